/*
 * Switches between a placeholder, a loading view and the card browser according to what the vault
 * index holds. The browser is created on the first update that has cards and discarded when none
 * are left. The work surface is handed from one browser to the next and parked here in between.
 */
#include "mainbox/MainBoxWorkspaceView.h"

#include "ui/Identifiers.h"
#include "ui/VaultPlaceholderViews.h"

namespace sarvinel {

namespace {

bool holdsNoCards(const VaultIndex &index)
{
    return index.cards().isEmpty() && index.unplacedCards().isEmpty() && index.literatureNotes().isEmpty()
           && index.pendingLiteratureNotes().isEmpty();
}

} // namespace

MainBoxWorkspaceView::MainBoxWorkspaceView(QWidget *parent)
    : QStackedWidget(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.workspace"));
    m_noCards = new NoCardsView(this);
    addWidget(m_noCards);
    m_loading = new VaultLoadingView(this);
    addWidget(m_loading);
}

void MainBoxWorkspaceView::setWorkSurface(QWidget *surface)
{
    m_workSurface = surface;
    if (m_browser) {
        m_browser->setWorkSurface(surface);
    } else if (surface) {
        surface->hide();
        surface->setParent(this);
    }
}

void MainBoxWorkspaceView::update(MainBoxBrowserInputs inputs)
{
    if (holdsNoCards(inputs.vaultIndex)) {
        if (m_browser) {
            // The surface leaves the browser before the browser is deleted, because a QWidget
            // destroys its children with it.
            if (m_workSurface) {
                m_workSurface->hide();
                m_workSurface->setParent(this);
            }
            removeWidget(m_browser);
            // Deletion waits for the event loop, so a call still running inside the browser can
            // finish.
            m_browser->deleteLater();
            m_browser = nullptr;
        }
        // Not "No Card Files" before the folder has been read.
        setCurrentWidget(inputs.isFirstLoadRunning ? static_cast<QWidget *>(m_loading) : m_noCards);
        return;
    }
    if (!m_browser) {
        m_browser = new MainBoxGlobalBrowser(this);
        addWidget(m_browser);
        // A new browser gets the surface that was set earlier, possibly while no browser existed.
        m_browser->setWorkSurface(m_workSurface);
    }
    setCurrentWidget(m_browser);
    m_browser->update(std::move(inputs));
}

} // namespace sarvinel
