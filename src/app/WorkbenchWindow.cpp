#include "app/WorkbenchWindow.h"

#include "app/ContextRailWiring.h"
#include "app/FirstLoadTypeAhead.h"
#include "app/MainBoxAssembly.h"
#include "app/RefreshIndicatorView.h"
#include "app/CardWorkSurfaceAssembly.h"
#include "app/WindowRegistry.h"
#include "app/WorkbenchPresentations.h"
#include "app/WorkbenchTabStops.h"
#include "app/WorkProgressView.h"
#include "card/CardBodyEditorCommandTarget.h"
#include "card/CardWorkSurface.h"
#include "platform/PathNames.h"
#include "rail/VaultInspector.h"
#include "ui/ContentUnavailableView.h"
#include "ui/Identifiers.h"
#include "ui/ReadingOrderFocusChain.h"
#include "ui/SeparatorSplitter.h"
#include "workbench/SplitViewAutosave.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"
#include "ui/VaultPlaceholderViews.h"
#include "vault/views/VaultStatusFooter.h"
#include "workbench/BibliographyExportCommands.h"
#include "workbench/CardMutationQueue.h"
#include "workbench/CardSaveActions.h"
#include "workbench/LiteratureNoteCommands.h"
#include "workbench/InboxDeletionCommands.h"
#include "workbench/NewCardCommands.h"
#include "workbench/PlainMessageBoxText.h"
#include "workbench/SecondaryWindowCommands.h"
#include "workbench/VaultCommands.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sarvinel {

QString workbenchWindowTitle(const VaultStatus &status)
{
    if (status.url) {
        const QString name = lastPathComponent(*status.url);
        if (!name.isEmpty())
            return name;
    }
    return WorkbenchWindow::tr("Duduradiduza Vault");
}

WorkbenchWindow::WorkbenchWindow(const std::optional<QString> &initialVaultURL, WorkbenchSessions *sessions,
    QWidget *parent)
    : QMainWindow(parent)
    // One render per turn of the event loop, however many fields changed.
    , m_render(this, [this] { render(); })
    // After the render's turn, when the widgets it made are shown.
    , m_shownFactsReport(this, [this] { reportShownFacts(); })
{
    setIdentifier(this, QStringLiteral("workbench"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_workbench = new Workbench(initialVaultURL, sessions, this);
    // "Under This" first lets the body editor open the reference under the
    // pointer or at the caret.
    m_workbench->newCards().setOpenReferenceAtPointerOrCaret(
        [] { return CardBodyEditorCommandTarget::shared().openReferenceAtPointerOrCaret(); });
    m_workbench->secondaryWindows().setOpenVaultMapWindow(
        [] { WindowRegistry::shared().openWindow(QString::fromLatin1(vaultMapWindowID)); });

    m_content = new QWidget(this);
    setIdentifier(m_content, QStringLiteral("workbench.content"));
    // On the content, not the window: the frame and menu bar come on top.
    m_content->setMinimumSize(minimumContentWidth, minimumContentHeight);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The Main Box column (its surface above the footer) beside the
    // context rail.
    auto *split = new SeparatorSplitter(Qt::Horizontal, m_content);
    setIdentifier(split, QStringLiteral("workbench.mainContextSplit"));
    split->setChildrenCollapsible(false);
    auto *mainBoxPane = new QWidget(split);
    mainBoxPane->setMinimumWidth(mainBoxColumnMinimumWidth);
    auto *mainBoxPaneColumn = new QVBoxLayout(mainBoxPane);
    mainBoxPaneColumn->setContentsMargins(0, 0, 0, 0);
    mainBoxPaneColumn->setSpacing(0);

    m_mainBoxColumn = new QStackedWidget(mainBoxPane);
    setIdentifier(m_mainBoxColumn, QStringLiteral("mainBox.column"));
    m_emptyVaultView = new EmptyVaultView(
        [workbench = QPointer<Workbench>(m_workbench)] {
            if (workbench)
                workbench->vaultCommands().openVault();
        },
        m_mainBoxColumn);
    setIdentifier(m_emptyVaultView, QStringLiteral("mainBox.noVault"));
    m_workspace = new MainBoxWorkspaceView(m_mainBoxColumn);
    m_cardWorkSurface = new CardWorkSurface(m_workspace);
    m_workspace->setWorkSurface(m_cardWorkSurface);
    // A command that moves or removes a card first saves what its pane holds.
    m_workbench->cardSaves().setEditorFlush([surface = QPointer<CardWorkSurface>(m_cardWorkSurface)] {
        if (surface)
            surface->finishEdits();
    });
    m_mainBoxColumn->addWidget(m_emptyVaultView);
    m_mainBoxColumn->addWidget(m_workspace);
    mainBoxPaneColumn->addWidget(m_mainBoxColumn, 1);

    m_workProgress = new WorkProgressView(
        [workbench = QPointer<Workbench>(m_workbench)] {
            if (workbench)
                workbench->bibliographyExportCommands().cancelPhysicalExport();
        },
        mainBoxPane);
    mainBoxPaneColumn->addWidget(m_workProgress);

    m_footer = new VaultStatusFooter(mainBoxPane);
    setIdentifier(m_footer, QStringLiteral("mainBox.footer"));
    mainBoxPaneColumn->addWidget(m_footer);

    m_contextRail = new VaultInspector(split);
    m_contextRail->setMinimumWidth(contextRailMinimumWidth);
    m_contextRail->setMaximumWidth(contextRailMaximumWidth);
    split->addWidget(mainBoxPane);
    split->addWidget(m_contextRail);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);
    split->setSizes({minimumContentWidth, contextRailMinimumWidth});
    column->addWidget(split, 1);
    setCentralWidget(m_content);

    m_refreshIndicator = new RefreshIndicatorView(m_content);
    m_refreshIndicator->hide();

    // The Main Box's own divider is kept by its browser, which comes and goes.
    m_mainContextAutosave = new SplitViewAutosave(split, 2, this);
    // Panes and rail tabs are rebuilt as the selection changes; Tab still
    // goes through them in reading order.
    new ReadingOrderFocusChain(
        this, [content = QPointer<QWidget>(m_content), pane = QPointer<QWidget>(m_cardWorkSurface)] {
            return content ? workbenchTabStops(content, pane) : QList<QWidget *>();
        });
    buildToolbar();
    m_presentations = new WorkbenchPresentations(this, m_workbench->state(),
        {[workbench = QPointer<Workbench>(m_workbench)](const UnplacedCard &card) {
             if (workbench)
                 workbench->inboxDeletion().deleteInboxNote(card);
         },
            [workbench = QPointer<Workbench>(m_workbench)](const PendingLiteratureNote &note) {
                if (workbench)
                    workbench->literatureNoteCommands().discardPendingLiteratureNote(note);
            },
            [workbench = QPointer<Workbench>(m_workbench)] {
                if (workbench)
                    workbench->vaultCommands().checkVaultHealth();
            },
            [workbench = QPointer<Workbench>(m_workbench)](const QString &path) {
                if (workbench)
                    workbench->vaultCommands().revealHealthCheckItem(path);
            }});

    // The menus and the key monitor reach this workbench from now on.
    m_commandTargetInstaller.emplace(m_content);
    m_commandTargetInstaller->update(m_workbench);
    m_titleSetter.emplace(m_content);
    m_focusClearer.emplace(m_content);
    m_focusClearer->update(m_workbench->state().focusResetToken());

    // Keys typed before the filter field exists wait for it.
    m_typeAhead = new FirstLoadTypeAhead(this, QStringLiteral("mainBox.globalFilterField"), this);

    connect(&m_workbench->state(), &WorkbenchState::changed, this, &WorkbenchWindow::handleStateChange);
    // The results of a large vault's search arrive after the keystroke.
    connect(&m_workbench->mainBoxSearch(), &MainBoxSearch::resultsArrived, this, [this] { m_render.request(); });
    // A quit ends the event loop without closing the windows.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WorkbenchWindow::finishCardEdits);
    resize(1200, 800);
    render();
}

WorkbenchWindow::~WorkbenchWindow()
{
    // Before the workbench and the editors go: their saves are still queued.
    finishCardEdits();
}

void WorkbenchWindow::finishCardEdits()
{
    m_cardWorkSurface->finishEdits();
    if (!m_workbench->cardMutationQueue().waitForDone(cardSavesWaitMilliseconds))
        qWarning("Card saves are still being written after %d ms.", cardSavesWaitMilliseconds);
}

void WorkbenchWindow::closeEvent(QCloseEvent *event)
{
    finishCardEdits();
    QMainWindow::closeEvent(event);
}

void WorkbenchWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar is not a new appearance.
    if (!event->spontaneous()) {
        m_workbench->handleAppear();
        // The appearance asks for the search field, which comes only with
        // the first load; the window takes the keyboard now, so that what
        // is typed meanwhile reaches it (the type-ahead keeps it for the
        // field) rather than whatever window had the keyboard before.
        activateWindow();
    }
}

void WorkbenchWindow::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    if (!event->spontaneous())
        m_workbench->handleDisappear();
}

void WorkbenchWindow::handleStateChange(WorkbenchState::Field field)
{
    switch (field) {
    case WorkbenchState::Field::focusResetToken:
        m_focusClearer->update(m_workbench->state().focusResetToken());
        break;
    case WorkbenchState::Field::cardError:
        presentCardError();
        break;
    case WorkbenchState::Field::inboxDeletionCandidate:
    case WorkbenchState::Field::pendingLiteratureDeletionCandidate:
    case WorkbenchState::Field::isVaultHealthCheckPresented:
    case WorkbenchState::Field::isCheckingVaultHealth:
    case WorkbenchState::Field::vaultHealthReport:
    case WorkbenchState::Field::vaultHealthCheckFailure:
        m_presentations->update(field);
        break;
    default:
        m_render.request();
        break;
    }
}

void WorkbenchWindow::render()
{
    const WorkbenchState &state = m_workbench->state();
    const VaultStatus &status = state.vaultStatus();
    showLoadError(state.vaultLoadError());
    QWidget *page = m_workspace;
    if (!status.hasVault())
        page = m_emptyVaultView;
    else if (state.vaultLoadError())
        page = m_loadErrorView;
    m_mainBoxColumn->setCurrentWidget(page);
    m_footer->setSnapshot(status, vaultFooterCardCount(state.vaultIndex()), state.isAwaitingFirstLoad());
    m_workProgress->setProgress(state.workProgress());
    m_cardWorkSurface->update(cardWorkSurfaceInputs(*m_workbench));
    m_contextRail->setVisible(state.isContextVisible());
    // The divider is kept only while both panes show.
    m_mainContextAutosave->setAutosaveName(
        state.isContextVisible() ? std::optional(QString::fromLatin1(mainContextSplitName)) : std::nullopt);
    updateContextRailToggle(state.isContextVisible());
    if (state.isContextVisible())
        m_contextRail->setInputs(vaultInspectorInputs(*m_workbench));
    m_refreshIndicator->setVisible(state.isRefreshingVault());
    if (state.isRefreshingVault())
        m_refreshIndicator->placeInParent();
    m_workspace->update(mainBoxBrowserInputs(*m_workbench));
    m_titleSetter->setTitle(workbenchWindowTitle(status));
    // Last: once the first load is applied, the filter field exists.
    m_typeAhead->setLoading(state.isAwaitingFirstLoad());
    const std::optional<CardFieldItem> selected = state.selectedCardFieldItem();
    m_renderedFacts = {
        .isLoaded = !state.isAwaitingFirstLoad(),
        .railTab = state.isContextVisible() ? rawValue(state.selectedContextRailTab()) : QStringLiteral("hidden"),
        .shownSelection = selected ? selected->displayID() : QString(),
    };
    m_shownFactsReport.request();
}

void WorkbenchWindow::reportShownFacts()
{
    // Layouts are settled on a later turn; a click must find the rows
    // where they will be drawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    RuntimeWindowFacts facts = m_renderedFacts;
    facts.hasKeyboard = isActiveWindow();
    m_workbench->setRuntimeWindowFacts(facts);
}

void WorkbenchWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        m_shownFactsReport.request();
}

void WorkbenchWindow::buildToolbar()
{
    QToolBar *toolbar = addToolBar(tr("Workbench"));
    setIdentifier(toolbar, QStringLiteral("workbench.toolbar"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    // The toolbar cannot be switched off: it holds the rail's only button.
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolbar->toggleViewAction()->setVisible(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button stands at the trailing end, above the rail it controls.
    auto *spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    m_contextRailToggle = toolbar->addAction(QString(), this, [workbench = QPointer<Workbench>(m_workbench)] {
        if (workbench)
            workbench->toggleContextRail();
    });
    m_contextRailToggle->setObjectName(QStringLiteral("mainBox.contextRail.toggle"));
    if (QWidget *button = toolbar->widgetForAction(m_contextRailToggle))
        button->setObjectName(QStringLiteral("mainBox.contextRail.toggle"));
}

void WorkbenchWindow::updateContextRailToggle(bool contextVisible)
{
    const QString label = contextVisible ? tr("Hide Context") : tr("Show Context");
    m_contextRailToggle->setText(label);
    m_contextRailToggle->setToolTip(label);
    m_contextRailToggle->setIcon(
        SymbolIcon::icon(QStringLiteral("sidebar.right"), ViewPalette::secondaryText(palette()), 16));
}

void WorkbenchWindow::showLoadError(const std::optional<QString> &error)
{
    if (!error || (m_loadErrorView && m_loadErrorView->description() == *error))
        return;
    // The placeholder's texts are fixed when it is made: a new sentence gets
    // a new placeholder.
    auto *view = new VaultNotLoadedView(*error, m_mainBoxColumn);
    setIdentifier(view, QStringLiteral("mainBox.loadError"));
    m_mainBoxColumn->addWidget(view);
    if (m_loadErrorView) {
        m_mainBoxColumn->removeWidget(m_loadErrorView);
        m_loadErrorView->deleteLater();
    }
    m_loadErrorView = view;
}

void WorkbenchWindow::presentCardError()
{
    const std::optional<CardOperationError> &error = m_workbench->state().cardError();
    if (!error) {
        if (m_alert)
            m_alert->close();
        return;
    }
    // One alert at a time: a newer error takes the place of the shown one.
    if (!m_alert) {
        m_alert = new QMessageBox(this);
        setIdentifier(m_alert, QStringLiteral("workbench.cardError"));
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        m_alert->setWindowModality(Qt::WindowModal);
        m_alert->setIcon(QMessageBox::Warning);
        QPushButton *ok = m_alert->addButton(tr("OK"), QMessageBox::AcceptRole);
        m_alert->setDefaultButton(ok);
        m_alert->setEscapeButton(ok);
        connect(m_alert, &QMessageBox::finished, this, [workbench = QPointer<Workbench>(m_workbench)] {
            if (workbench)
                workbench->state().setCardError(std::nullopt);
        });
    }
    m_alert->setWindowTitle(error->title);
    setPlainText(*m_alert, error->message);
    m_alert->open();
}

} // namespace sarvinel
