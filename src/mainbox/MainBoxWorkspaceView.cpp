#include "mainbox/MainBoxWorkspaceView.h"

#include "ui/Identifiers.h"
#include "vault/views/VaultPlaceholderViews.h"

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
}

void MainBoxWorkspaceView::update(MainBoxBrowserInputs inputs)
{
    if (holdsNoCards(inputs.vaultIndex)) {
        if (m_browser) {
            removeWidget(m_browser);
            m_browser->deleteLater();
            m_browser = nullptr;
        }
        setCurrentWidget(m_noCards);
        return;
    }
    if (!m_browser) {
        m_browser = new MainBoxGlobalBrowser(this);
        addWidget(m_browser);
    }
    setCurrentWidget(m_browser);
    m_browser->update(std::move(inputs));
}

} // namespace sarvinel
