#include "app/HelpViewer.h"

#include "app/HelpBook.h"
#include "app/WindowRegistry.h"
#include "ui/Identifiers.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QKeySequence>
#include <QTextBrowser>
#include <QToolBar>

// The pages are compiled into the UI library; a static library's resources
// must be registered by name, outside any namespace.
static void registerHelpResources()
{
    Q_INIT_RESOURCE(help);
}

namespace sarvinel {

namespace {

QPointer<HelpViewer> &theViewer()
{
    static QPointer<HelpViewer> viewer;
    return viewer;
}

QUrl resourceURL(const QString &pageName)
{
    return QUrl(QStringLiteral("qrc") + helpPagePath(pageName));
}

} // namespace

HelpViewer *HelpViewer::open()
{
    QPointer<HelpViewer> &viewer = theViewer();
    if (!viewer) {
        registerHelpResources();
        viewer = new HelpViewer;
        viewer->showPage(startPageName());
        // The application's menus, and the keys that close the window
        // (Ctrl+W, Escape).
        WindowRegistry::shared().prepareWindow(viewer);
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer.data();
}

HelpViewer *HelpViewer::existing()
{
    return theViewer().data();
}

HelpViewer::HelpViewer(QWidget *parent)
    : QMainWindow(parent)
{
    setIdentifier(this, QString::fromLatin1(helpWindowID));
    // Closing only hides the window: the next Help item shows it again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);

    m_browser = new QTextBrowser(this);
    setIdentifier(m_browser, QStringLiteral("help.browser"), tr("Help page"));
    // Links to web pages go to the desktop's browser; the help's own pages
    // open here.
    m_browser->setOpenExternalLinks(true);
    m_browser->setFrameShape(QFrame::NoFrame);
    m_browser->document()->setDocumentMargin(24);
    applyStyleSheet();
    setCentralWidget(m_browser);

    auto *toolbar = addToolBar(tr("Navigation"));
    setIdentifier(toolbar, QStringLiteral("help.toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_back = toolbar->addAction(tr("Back"), m_browser, &QTextBrowser::backward);
    m_back->setShortcut(QKeySequence::Back);
    m_back->setEnabled(false);
    m_forward = toolbar->addAction(tr("Forward"), m_browser, &QTextBrowser::forward);
    m_forward->setShortcut(QKeySequence::Forward);
    m_forward->setEnabled(false);
    toolbar->addSeparator();
    toolbar->addAction(tr("Contents"), this, [this] { showPage(startPageName()); });
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] { updateTitle(); });

    resize(760, 680);
    updateTitle();
}

void HelpViewer::showPage(const QString &pageName)
{
    const QString page = QFile::exists(helpPagePath(pageName)) ? pageName : startPageName();
    m_browser->setSource(resourceURL(page));
}

QUrl HelpViewer::currentPage() const
{
    return m_browser->source();
}

void HelpViewer::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The page's colours come from the palette: a change of the desktop's
    // light or dark appearance lays the page out again in the new one.
    if (event->type() == QEvent::PaletteChange && m_browser) {
        applyStyleSheet();
        m_browser->reload();
    }
}

void HelpViewer::applyStyleSheet()
{
    const QPalette colours = palette();
    const QString link = colours.color(QPalette::Link).name();
    const QString quiet = colours.color(QPalette::PlaceholderText).name();
    m_browser->document()->setDefaultStyleSheet(QStringLiteral(
        "body { font-size: 10.5pt; }"
        "h1 { font-size: 20pt; font-weight: 600; margin-bottom: 10px; }"
        "h2 { font-size: 14pt; font-weight: 600; margin-top: 20px; margin-bottom: 6px; }"
        "h3 { font-size: 11pt; font-weight: 600; margin-top: 14px; margin-bottom: 4px; }"
        "p, li { margin-top: 4px; margin-bottom: 4px; }"
        "a { color: %1; text-decoration: none; }"
        "code, kbd { font-family: monospace; }"
        "th { text-align: left; font-weight: 600; }"
        "p.lead { font-size: 11.5pt; }"
        "p.nav { color: %2; }")
            .arg(link, quiet));
}

void HelpViewer::updateTitle()
{
    // The start page is titled like the window; every other page adds its
    // own title.
    const QString helpTitle = tr("Sarvinel Help");
    const QString pageTitle = m_browser->documentTitle();
    setWindowTitle(pageTitle.isEmpty() || pageTitle == helpTitle ? helpTitle
                                                                 : tr("%1 — %2").arg(helpTitle, pageTitle));
}

} // namespace sarvinel
