/*
 * Lays out the board list, canvas and outline in a splitter under a toolbar, and runs the one drag
 * that can be under way between pool and canvas. Gestures arrive as screen positions, are mapped
 * into the content widget and change the drag session, which setDragSession passes on to the
 * views. The drop is worked out on a copy of the state, then written to the session and saved.
 * Changes of the session's state in mid-drag rename the dragged pool card if needed and refresh
 * the attach preview. Outline visibility and divider positions go through the layout settings, and
 * export progress and errors come in by signal.
 */
#include "assembly/views/WritingAssemblyWorkspaceView.h"

#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblyBoardListView.h"
#include "assembly/views/WritingAssemblyCanvasView.h"
#include "assembly/views/WritingAssemblyDragAvatarView.h"
#include "workbench/PlainMessageBoxText.h"
#include "workbench/WritingAssemblyExportCommands.h"
#include "assembly/views/WritingAssemblyExportProgressOverlay.h"
#include "assembly/views/WritingAssemblyOutlineView.h"
#include "assembly/views/WritingAssemblySymbols.h"
#include "assembly/views/WritingAssemblyWorkspaceDrag.h"
#include "ui/Identifiers.h"
#include "ui/SeparatorLine.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

// Minimum and maximum become hard limits on a column; the ideal only feeds the splitter's starting
// sizes.
struct ColumnWidths {
    int minimum;
    int ideal;
    int maximum;
};

// Compact mode lowers the maximum and keeps the minimum, so a column that was dragged wide gives
// room back to the canvas.
ColumnWidths boardColumnWidths(bool compact)
{
    return compact ? ColumnWidths{170, 200, 230} : ColumnWidths{170, 260, 340};
}

ColumnWidths outlineColumnWidths(bool compact)
{
    return compact ? ColumnWidths{210, 230, 280} : ColumnWidths{210, 300, 420};
}

// With the side columns at their minimum this makes 170 + 480 + 210 = 860, which leaves 40 of the
// window's minimum width of 900 for the splitter handles. Raising any of the three can break that
// sum.
constexpr int canvasMinimumWidth = 480;

} // namespace

WritingAssemblyWorkspaceView::WritingAssemblyWorkspaceView(WritingAssemblySession &session, QSizeF canvasSize,
                                                           WritingAssemblyExportCommands &exportCommands,
                                                           WritingAssemblyLayoutSettings &layoutSettings,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_exportCommands(exportCommands)
    , m_layoutSettings(layoutSettings)
{
    setObjectName(QStringLiteral("writingAssembly.workspace"));
    // Read before the columns are built, because it decides below whether the outline shows and
    // whether the saved dividers are restored.
    m_isOutlineVisible = m_layoutSettings.isOutlineVisible();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolbar());
    layout->addWidget(new SeparatorLine(Qt::Horizontal, this));

    m_root = new QWidget(this);
    m_root->setObjectName(QStringLiteral("writingAssembly.workspace.content"));
    // The filter watches the content widget, whose width decides between the compact and the wide
    // column limits.
    m_root->installEventFilter(this);
    auto *rootLayout = new QHBoxLayout(m_root);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, m_root);
    m_splitter->setObjectName(QStringLiteral("writingAssembly.split"));
    // Without this a divider could be dragged past a column's minimum width and fold the column
    // away.
    m_splitter->setChildrenCollapsible(false);
    rootLayout->addWidget(m_splitter);
    layout->addWidget(m_root, 1);
    // The content widget is the origin for every measured frame, and the drag callbacks map the
    // pointer into the same widget. Both must stay the same widget, or pointer and frames would no
    // longer match.
    m_registry.report(WritingAssemblyWorkspaceMeasuredElement::root(), m_root);

    m_boardList = new WritingAssemblyBoardListView(session, m_registry, globalDragCallbacks());
    m_canvas = new WritingAssemblyCanvasView(session, canvasSize, m_registry, globalDragCallbacks());
    m_canvas->setMinimumWidth(canvasMinimumWidth);
    m_outline = new WritingAssemblyOutlineView(session);
    // A card put on the board by keyboard is the canvas's selected one;
    // the keyboard follows it there once the pool is empty.
    connect(m_boardList, &WritingAssemblyBoardListView::cardPlacedByKeyboard, m_canvas,
            [content = m_canvas->content()](const QString &itemID, bool poolIsEmpty) {
                content->setSelectedItemID(itemID);
                if (poolIsEmpty)
                    content->setFocus(Qt::TabFocusReason);
            });
    m_splitter->addWidget(m_boardList);
    m_splitter->addWidget(m_canvas);
    m_splitter->addWidget(m_outline);
    m_splitter->setStretchFactor(0, 0);
    // Only the canvas stretches, so extra window width goes to it and the side columns keep their
    // size.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    m_registry.report(WritingAssemblyWorkspaceMeasuredElement::poolPane(), m_boardList);
    m_registry.report(WritingAssemblyWorkspaceMeasuredElement::canvasPane(), m_canvas);
    m_outline->setVisible(m_isOutlineVisible);
    updateColumnWidths();
    // Starting sizes for a first run; saved divider positions replace them just below.
    m_splitter->setSizes({boardColumnWidths(false).ideal, 800, outlineColumnWidths(false).ideal});
    if (m_isOutlineVisible)
        restoreSplit();
    // Divider positions are kept for the three-column layout only.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        if (m_isOutlineVisible)
            saveSplit();
    });

    m_avatar = new WritingAssemblyDragAvatarView(session, m_root);
    m_overlay = new WritingAssemblyExportProgressOverlay(this);
    m_overlay->hide();

    // The overlay is placed each time it appears, because resizeEvent leaves it alone while it is
    // hidden.
    connect(&m_exportCommands, &WritingAssemblyExportCommands::isExportingChanged, this, [this](bool exporting) {
        m_overlay->setVisible(exporting);
        if (exporting)
            m_overlay->place();
        updateExportMenu();
    });
    connect(&m_exportCommands, &WritingAssemblyExportCommands::exportErrorChanged, this,
            &WritingAssemblyWorkspaceView::showExportError);
    // The dragged card's key is brought up to date before the preview is worked out, since the
    // preview looks the card up in the pool by that key.
    connect(&m_session, &WritingAssemblySession::stateChanged, this, [this] {
        updateExportMenu();
        followDraggedPoolCard();
        updateAttachPreview();
    });
    updateExportMenu();
    updateOutlineToggle();
}

WritingAssemblyWorkspaceView::~WritingAssemblyWorkspaceView() = default;

QWidget *WritingAssemblyWorkspaceView::buildToolbar()
{
    auto *toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("writingAssembly.toolbar"));
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(6);
    row->addStretch(1);

    m_exportButton = new QToolButton(toolbar);
    setIdentifier(m_exportButton, QStringLiteral("writingAssembly.export"), tr("Export Writing Assembly"));
    m_exportButton->setToolTip(tr("Export Writing Assembly"));
    m_exportButton->setText(tr("Export"));
    m_exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    m_exportButton->setAutoRaise(true);
    m_exportButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto *menu = new QMenu(m_exportButton);
    menu->setObjectName(QStringLiteral("writingAssembly.export.menu"));
    for (const WritingAssemblyExportFormInfo &info : writingAssemblyExportForms()) {
        QAction *action = menu->addAction(info.menuTitle);
        WritingAssemblySymbols::apply(action, info.symbol, palette().color(QPalette::WindowText));
        // Copied, because the queued handler runs long after the loop's reference is gone.
        const WritingAssemblyExportForm form = info.form;
        // Queued: the menu closes before the modal panel opens.
        connect(action, &QAction::triggered, this,
                [this, form] { m_exportCommands.run(form); }, Qt::QueuedConnection);
    }
    m_exportButton->setMenu(menu);
    WritingAssemblySymbols::apply(m_exportButton, QStringLiteral("square.and.arrow.up"));
    row->addWidget(m_exportButton);

    m_outlineToggle = new QToolButton(toolbar);
    setIdentifier(m_outlineToggle, QStringLiteral("writingAssembly.outline.toggle"));
    m_outlineToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_outlineToggle->setAutoRaise(true);
    connect(m_outlineToggle, &QToolButton::clicked, this, &WritingAssemblyWorkspaceView::toggleOutline);
    row->addWidget(m_outlineToggle);
    return toolbar;
}

WritingAssemblyDragCallbacks WritingAssemblyWorkspaceView::globalDragCallbacks()
{
    // The rows and cards report screen positions; the drag works in the
    // content's coordinates.
    return WritingAssemblyDragCallbacks{
        [this](const WritingAssemblyWorkspaceDragSource &source, QPointF global) {
            beginDrag(source, m_root->mapFromGlobal(global));
        },
        [this](QPointF global) { updateDrag(m_root->mapFromGlobal(global)); },
        [this](QPointF global) { finishDrag(m_root->mapFromGlobal(global)); },
    };
}

// A second begin while a drag is under way is ignored, and so is a source that cannot be measured;
// the updates and the finish that follow such a begin then do nothing.
void WritingAssemblyWorkspaceView::beginDrag(const WritingAssemblyWorkspaceDragSource &source, QPointF location)
{
    if (m_dragSession)
        return;
    auto drag = beginWorkspaceDrag(source, location, m_session.state(), m_registry);
    if (!drag)
        return;
    // Kept so that the card can be found again if its key changes in mid-drag. For a canvas item
    // it stays empty, which turns followDraggedPoolCard off.
    if (source.kind == WritingAssemblyWorkspaceDragSource::Kind::poolReference)
        m_draggedPoolReference = activePoolReference(m_session.state(), source.key);
    setDragSession(drag);
}

void WritingAssemblyWorkspaceView::updateDrag(QPointF location)
{
    if (!m_dragSession)
        return;
    auto drag = m_dragSession;
    drag->currentLocation = location;
    setDragSession(drag);
}

// The release point decides the drop, not the last location that updateDrag stored.
void WritingAssemblyWorkspaceView::finishDrag(QPointF location)
{
    if (!m_dragSession)
        return;
    // Copied out first, because clearing the session below empties the member.
    const WritingAssemblyWorkspaceDragSession drag = *m_dragSession;
    // The avatar goes before the drop takes effect.
    setDragSession(std::nullopt);
    m_draggedPoolReference.reset();
    // The drop works on a copy, so one that no zone takes leaves the session's state untouched and
    // causes no save.
    WritingAssemblyState state = m_session.state();
    if (!applyWorkspaceDrop(state, drag, location, m_registry))
        return;
    m_session.updateState([&state](WritingAssemblyState &current) { current = state; });
    m_session.saveState();
}

// Every change of the drag goes through here, so that list, canvas and avatar show the same
// session. The member is set first because updateAttachPreview reads it; an empty drag clears the
// preview as well.
void WritingAssemblyWorkspaceView::setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag)
{
    m_dragSession = drag;
    m_boardList->setDragSession(drag);
    m_canvas->content()->setDragSession(drag);
    m_avatar->setDragSession(drag);
    updateAttachPreview();
}

void WritingAssemblyWorkspaceView::followDraggedPoolCard()
{
    if (!m_dragSession || !m_draggedPoolReference)
        return;
    // A card the pool no longer holds keeps the drag as it is: its drop
    // places nothing.
    const std::optional<WritingAssemblyCardReference> now =
        draggedPoolReferenceNow(*m_draggedPoolReference, m_session.state(), m_session.vaultIndex());
    if (!now)
        return;
    m_draggedPoolReference = now;
    // With the key unchanged only the kept reference is renewed, and the views need not be told.
    if (now->id() == m_dragSession->source.key)
        return;
    std::optional<WritingAssemblyWorkspaceDragSession> drag = m_dragSession;
    // Only the key changes; start, avatar frame and pointer stay, so the card does not jump under
    // the pointer.
    drag->source.key = now->id();
    setDragSession(drag);
}

void WritingAssemblyWorkspaceView::updateAttachPreview()
{
    m_canvas->content()->setAttachPreviewTargetID(attachPreviewTargetID(m_dragSession, m_session.state(), m_registry));
}

void WritingAssemblyWorkspaceView::updateExportMenu()
{
    m_exportButton->setEnabled(m_exportCommands.canExport());
}

void WritingAssemblyWorkspaceView::toggleOutline()
{
    // Flipped without animation: the layout change that follows must not
    // overwrite the saved divider positions, which only moving a divider
    // of the three-column layout saves.
    m_isOutlineVisible = !m_isOutlineVisible;
    m_layoutSettings.setOutlineVisible(m_isOutlineVisible);
    m_outline->setVisible(m_isOutlineVisible);
    // Hiding needs no restore: the canvas takes the space, and dividers moved in the two-column
    // layout are not saved.
    if (m_isOutlineVisible)
        restoreSplit();
    updateOutlineToggle();
}

// The text names what a click will do, while the description and the value give the present state:
// a visible outline reads "Hide Outline" and "Shown".
void WritingAssemblyWorkspaceView::updateOutlineToggle()
{
    const QString text = m_isOutlineVisible ? tr("Hide Outline") : tr("Show Outline");
    m_outlineToggle->setText(text);
    m_outlineToggle->setToolTip(text);
    m_outlineToggle->setAccessibleName(text);
    m_outlineToggle->setAccessibleDescription(m_isOutlineVisible ? tr("Shown") : tr("Hidden"));
    m_outlineToggle->setProperty("accessibilityValue", m_isOutlineVisible ? tr("Shown") : tr("Hidden"));
    WritingAssemblySymbols::apply(m_outlineToggle, QStringLiteral("sidebar.right"));
}

// The limits are touched only when the width crosses compactWidth, so resizing within one mode
// leaves them alone.
void WritingAssemblyWorkspaceView::updateColumnWidths()
{
    const bool compact = m_root->width() < compactWidth;
    if (m_isCompact == compact)
        return;
    m_isCompact = compact;
    const ColumnWidths boards = boardColumnWidths(compact);
    const ColumnWidths outline = outlineColumnWidths(compact);
    m_boardList->setMinimumWidth(boards.minimum);
    m_boardList->setMaximumWidth(boards.maximum);
    m_outline->setMinimumWidth(outline.minimum);
    m_outline->setMaximumWidth(outline.maximum);
}

void WritingAssemblyWorkspaceView::saveSplit()
{
    m_layoutSettings.setSplitState(m_splitter->saveState());
}

void WritingAssemblyWorkspaceView::restoreSplit()
{
    const QByteArray saved = m_layoutSettings.splitState();
    // With nothing saved yet the splitter keeps the sizes it has.
    if (!saved.isEmpty())
        m_splitter->restoreState(saved);
    // Set again after the restore, so that the setting and not the saved splitter state decides
    // whether the outline shows.
    m_outline->setVisible(m_isOutlineVisible);
}

void WritingAssemblyWorkspaceView::showExportError()
{
    const std::optional<WritingAssemblyExportUIError> &error = m_exportCommands.exportError();
    // Clearing the error also leaves nothing to show, so a change to no error ends here.
    if (!error)
        return;
    if (m_alert) {
        // Cut off before closing, because the old alert's finished handler would clear the very
        // error that is about to be shown. That handler also deletes the alert, so the deletion
        // has to be asked for here.
        m_alert->disconnect(this);
        m_alert->close();
        m_alert->deleteLater();
    }
    auto *alert = new QMessageBox(QMessageBox::Warning, tr("Export Failed"), tr("Export Failed"), QMessageBox::Ok,
                                  this);
    alert->setObjectName(QStringLiteral("writingAssembly.exportFailed"));
    setPlainInformativeText(*alert, error->message);
    alert->setDefaultButton(QMessageBox::Ok);
    alert->setWindowModality(Qt::WindowModal);
    // However the alert closes, the error is cleared.
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        alert->deleteLater();
        m_exportCommands.clearExportError();
    });
    m_alert = alert;
    // open() returns at once, so the rest of the handling happens in the finished handler.
    alert->open();
}

bool WritingAssemblyWorkspaceView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && event->type() == QEvent::Resize)
        updateColumnWidths();
    // The resize is only observed and goes on to the content widget as usual.
    return QWidget::eventFilter(watched, event);
}

void WritingAssemblyWorkspaceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so it has to be placed again by hand when the view changes
    // size.
    if (m_overlay->isVisible())
        m_overlay->place();
}

void WritingAssemblyWorkspaceView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The palette can change while the view is still being built. The toggle is the last button
    // the toolbar creates, so once it exists the export button and its menu do too.
    if (event->type() == QEvent::PaletteChange && m_outlineToggle) {
        updateOutlineToggle();
        WritingAssemblySymbols::apply(m_exportButton, QStringLiteral("square.and.arrow.up"));
        // The symbols are applied again because the menu's were given the text colour of the old
        // palette.
        for (QAction *action : m_exportButton->menu()->actions())
            WritingAssemblySymbols::apply(action, action->property("symbol").toString(),
                                          palette().color(QPalette::WindowText));
    }
}

} // namespace sarvinel
