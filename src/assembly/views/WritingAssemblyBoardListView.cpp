#include "assembly/views/WritingAssemblyBoardListView.h"

#include "assembly/WritingAssemblyDropRules.h"
#include "assembly/WritingAssemblySession.h"
#include "assembly/views/WritingAssemblyPoolCardView.h"
#include "assembly/views/WritingAssemblySymbols.h"
#include "assembly/views/WritingAssemblyWindow.h"
#include "ui/Identifiers.h"
#include "ui/OneLineText.h"
#include "ui/SeparatorLine.h"
#include "ui/ViewPalette.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QToolButton>

#include <algorithm>

namespace sarvinel {

namespace {

QToolButton *makeBoardButton(QWidget *parent, const QString &symbol, const QString &help, const QString &identifier)
{
    auto *button = new QToolButton(parent);
    setIdentifier(button, identifier, help);
    button->setToolTip(help);
    button->setAutoRaise(true);
    button->setIconSize(QSize(14, 14));
    button->setProperty("symbol", symbol);
    return button;
}

} // namespace

WritingAssemblyBoardListView::WritingAssemblyBoardListView(WritingAssemblySession &session,
                                                           WritingAssemblyWorkspaceFrameRegistry &registry,
                                                           WritingAssemblyDragCallbacks dragCallbacks,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_registry(registry)
    , m_dragCallbacks(std::move(dragCallbacks))
{
    setObjectName(QStringLiteral("writingAssembly.boardList"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(14);
    buildHeader(layout);

    m_picker = new QComboBox(this);
    setIdentifier(m_picker, QStringLiteral("writingAssembly.board.picker"), tr("Board"));
    m_picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_picker->setMinimumContentsLength(6);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout->addWidget(m_picker);
    connect(m_picker, &QComboBox::activated, this, &WritingAssemblyBoardListView::chooseBoard);

    layout->addWidget(new SeparatorLine(Qt::Horizontal, this));

    buildPool(layout);

    connect(&m_session, &WritingAssemblySession::stateChanged, this, &WritingAssemblyBoardListView::refresh);
    connect(&m_session, &WritingAssemblySession::vaultURLChanged, this, &WritingAssemblyBoardListView::refresh);
    updateSymbols();
    refresh();
}

void WritingAssemblyBoardListView::buildHeader(QVBoxLayout *layout)
{
    m_header = new QWidget(this);
    m_headerLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_header);
    m_headerLayout->setContentsMargins(0, 0, 0, 0);
    m_headerLayout->setSpacing(6);
    m_boardsLabel = new QLabel(tr("Boards"), m_header);
    m_boardsLabel->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::headline));
    m_boardsLabel->setMinimumWidth(m_boardsLabel->sizeHint().width());
    m_headerLayout->addWidget(m_boardsLabel);
    m_headerSpacer = new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_headerLayout->addItem(m_headerSpacer);

    m_buttonRow = new QWidget(m_header);
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    m_createButton = makeBoardButton(m_buttonRow, QStringLiteral("plus"), tr("Create Board"),
                                     QStringLiteral("writingAssembly.board.create"));
    m_renameButton = makeBoardButton(m_buttonRow, QStringLiteral("pencil"), tr("Rename Board"),
                                     QStringLiteral("writingAssembly.board.rename"));
    m_deleteButton = makeBoardButton(m_buttonRow, QStringLiteral("trash"), tr("Delete Board"),
                                     QStringLiteral("writingAssembly.board.delete"));
    for (QToolButton *button : {m_createButton, m_renameButton, m_deleteButton})
        buttons->addWidget(button);
    buttons->addStretch(1);
    m_headerLayout->addWidget(m_buttonRow);
    layout->addWidget(m_header);

    connect(m_createButton, &QToolButton::clicked, this, &WritingAssemblyBoardListView::createBoard);
    connect(m_renameButton, &QToolButton::clicked, this, &WritingAssemblyBoardListView::renameBoard);
    connect(m_deleteButton, &QToolButton::clicked, this, &WritingAssemblyBoardListView::deleteBoard);
}

void WritingAssemblyBoardListView::buildPool(QVBoxLayout *layout)
{
    auto *heading = new QLabel(tr("Pool"), this);
    heading->setObjectName(QStringLiteral("writingAssembly.pool.heading"));
    heading->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::callout, QFont::DemiBold));
    layout->addWidget(heading);

    m_poolHint = new QLabel(tr("Cards added from Main Box appear here."), this);
    m_poolHint->setObjectName(QStringLiteral("writingAssembly.pool.hint"));
    m_poolHint->setWordWrap(true);
    m_poolHint->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::callout));
    ViewPalette::setForeground(m_poolHint, ViewPalette::secondaryText(palette()));
    layout->addWidget(m_poolHint);

    m_poolScroll = new QScrollArea(this);
    m_poolScroll->setObjectName(QStringLiteral("writingAssembly.pool.list"));
    m_poolScroll->setFrameShape(QFrame::NoFrame);
    m_poolScroll->setWidgetResizable(true);
    m_poolScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take the keyboard, not the list around them.
    m_poolScroll->setFocusPolicy(Qt::NoFocus);
    m_poolScroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto *rows = new QWidget;
    rows->setAutoFillBackground(false);
    m_poolRowsLayout = new QVBoxLayout(rows);
    m_poolRowsLayout->setContentsMargins(0, 2, 0, 2);
    m_poolRowsLayout->setSpacing(8);
    m_poolRowsLayout->addStretch(1);
    m_poolScroll->setWidget(rows);
    m_poolScroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_poolScroll, 1);
    // Keeps the content at the top when the pool list is not shown.
    layout->addStretch(0);
}

void WritingAssemblyBoardListView::setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag)
{
    m_dragSession = drag;
    for (WritingAssemblyPoolRow *row : std::as_const(m_rows))
        row->setDragSession(drag);
    // Possibly from within the release of the kept row: it goes later.
    if (!drag && m_draggedRow) {
        WritingAssemblyPoolRow *row = std::exchange(m_draggedRow, nullptr);
        row->hide();
        row->deleteLater();
    }
}

void WritingAssemblyBoardListView::refresh()
{
    const WritingAssemblyState &state = m_session.state();
    const std::optional<WritingAssemblyBoard> active = state.activeBoard();
    m_renameButton->setEnabled(active.has_value());
    m_deleteButton->setEnabled(state.boards.size() >= 2);
    refreshPicker();
    refreshPool();
    // A change of the active board is saved, whatever made it; the first
    // state the column shows is no change.
    if (m_lastActiveBoardID && *m_lastActiveBoardID != state.activeBoardID)
        m_session.saveState();
    m_lastActiveBoardID = state.activeBoardID;
}

void WritingAssemblyBoardListView::refreshPicker()
{
    const WritingAssemblyState &state = m_session.state();
    const QSignalBlocker blocker(m_picker);
    m_picker->clear();
    // A title with line breaks would show two clipped lines in the closed
    // picker.
    for (const WritingAssemblyBoard &board : state.boards)
        m_picker->addItem(oneLineText(board.title), board.id);
    m_picker->setCurrentIndex(m_picker->findData(state.activeBoardID));
}

void WritingAssemblyBoardListView::refreshPool()
{
    const std::optional<WritingAssemblyBoard> active = m_session.state().activeBoard();
    const QList<WritingAssemblyCardReference> pool = active ? active->pool : QList<WritingAssemblyCardReference>{};
    m_poolHint->setVisible(pool.isEmpty());
    m_poolScroll->setVisible(!pool.isEmpty());
    if (m_shownPool && *m_shownPool == pool)
        return;
    m_shownPool = pool;
    // Every row is made anew, also for a refresh of the vault that only
    // renews the cards' snapshots. The row with the keyboard would send it
    // on to the controls above the pool as it goes: the pool holds it
    // meanwhile, and it goes back to the new row of the same card.
    std::optional<QString> keyboardKey;
    for (const WritingAssemblyPoolRow *row : std::as_const(m_rows)) {
        if (row->hasFocus())
            keyboardKey = row->key();
    }
    if (keyboardKey)
        m_poolScroll->setFocus(Qt::OtherFocusReason);
    // A row may be the one whose release made this change: it goes later.
    // The row a card is being dragged from stays shown, out of the list and
    // still transparent, until the drag ends: the rest of the pointer's
    // gesture goes to the widget it pressed, and to none once that widget
    // is hidden, which would leave the drop undone.
    for (WritingAssemblyPoolRow *row : std::as_const(m_rows)) {
        if (m_dragSession && row->isDragging()) {
            m_poolRowsLayout->removeWidget(row);
            m_draggedRow = row;
            continue;
        }
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    QWidget *container = m_poolScroll->widget();
    for (const WritingAssemblyCardReference &reference : pool) {
        auto *row = new WritingAssemblyPoolRow(reference, m_dragCallbacks, container);
        row->setDragSession(m_dragSession);
        m_poolRowsLayout->insertWidget(m_poolRowsLayout->count() - 1, row);
        // Shown now, not on the layout's later turn: the keyboard can go to
        // it before the next key comes, and a row given the keyboard while
        // hidden would take it only when shown, with no focus ring.
        row->show();
        m_registry.report(WritingAssemblyWorkspaceMeasuredElement::poolCard(row->key()), row);
        connect(row, &WritingAssemblyPoolRow::stepRequested, this,
                [this, key = row->key()](int direction) { stepPoolRow(key, direction); });
        connect(row, &WritingAssemblyPoolRow::addRequested, this, &WritingAssemblyBoardListView::placePoolCardByKeyboard);
        m_rows.append(row);
        if (row->key() == keyboardKey)
            row->setFocus(Qt::TabFocusReason);
    }
}

std::optional<qsizetype> WritingAssemblyBoardListView::keyboardPoolIndex(const QString &rowKey) const
{
    const std::optional<WritingAssemblyBoard> active = m_session.state().activeBoard();
    if (!active)
        return std::nullopt;
    const auto indexOf = [&active](const QString &key) -> std::optional<qsizetype> {
        for (qsizetype i = 0; i < active->pool.size(); ++i) {
            if (active->pool.at(i).id() == key)
                return i;
        }
        return std::nullopt;
    };
    if (const std::optional<qsizetype> index = indexOf(rowKey))
        return index;
    return m_keyboardCardKey ? indexOf(*m_keyboardCardKey) : std::nullopt;
}

void WritingAssemblyBoardListView::focusPoolRow(qsizetype index)
{
    const std::optional<WritingAssemblyBoard> active = m_session.state().activeBoard();
    if (!active || index < 0 || index >= active->pool.size())
        return;
    m_keyboardCardKey = active->pool.at(index).id();
    // The rows stand for the pool as it is: they are made anew with every
    // change of it.
    if (index >= m_rows.size())
        return;
    m_rows.at(index)->setFocus(Qt::TabFocusReason);
    m_poolScroll->ensureWidgetVisible(m_rows.at(index));
}

void WritingAssemblyBoardListView::stepPoolRow(const QString &rowKey, int direction)
{
    if (const std::optional<qsizetype> index = keyboardPoolIndex(rowKey))
        focusPoolRow(*index + direction);
}

void WritingAssemblyBoardListView::placePoolCardByKeyboard(const QString &rowKey)
{
    const std::optional<qsizetype> poolIndex = keyboardPoolIndex(rowKey);
    if (!poolIndex)
        return;
    const QString key = m_session.state().activeBoard()->pool.at(*poolIndex).id();
    std::optional<QString> placedID;
    m_session.updateState([&](WritingAssemblyState &state) {
        const std::optional<qsizetype> index = state.activeBoardIndex();
        if (!index)
            return;
        WritingAssemblyBoard &board = state.boards[*index];
        const QPointF point = board.keyboardPlacementPoint(writingAssemblyCardSize, writingAssemblyCanvasSize);
        if (const std::optional<WritingAssemblyItem> placed = board.placePoolReference(key, point, std::nullopt))
            placedID = placed->id;
    });
    if (!placedID)
        return;
    m_session.saveState();
    // The card that takes the added card's place, else the one above it.
    const qsizetype left = m_session.state().activeBoard()->pool.size();
    m_keyboardCardKey.reset();
    focusPoolRow(std::min(*poolIndex, left - 1));
    emit cardPlacedByKeyboard(*placedID, left == 0);
}

void WritingAssemblyBoardListView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateHeaderArrangement();
}

void WritingAssemblyBoardListView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_poolHint) {
        ViewPalette::setForeground(m_poolHint, ViewPalette::secondaryText(palette()));
        updateSymbols();
    }
}

void WritingAssemblyBoardListView::updateSymbols()
{
    for (QToolButton *button : {m_createButton, m_renameButton, m_deleteButton}) {
        if (button)
            WritingAssemblySymbols::apply(button, button->property("symbol").toString());
    }
}

void WritingAssemblyBoardListView::updateHeaderArrangement()
{
    // Side by side only when the row's ideal width fits the column.
    const int ideal = m_boardsLabel->sizeHint().width() + 8 + 2 * m_headerLayout->spacing()
        + m_buttonRow->sizeHint().width();
    const bool sideBySide = width() - 2 * padding >= ideal;
    if (sideBySide == m_headerSideBySide)
        return;
    m_headerSideBySide = sideBySide;
    m_headerLayout->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_headerLayout->setSpacing(sideBySide ? 6 : 8);
    m_headerSpacer->changeSize(sideBySide ? 8 : 0, 0, sideBySide ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                               QSizePolicy::Fixed);
    m_headerLayout->invalidate();
}

void WritingAssemblyBoardListView::createBoard()
{
    const auto count = m_session.state().boards.size();
    presentSheet(WritingAssemblyBoardNameDialog::makeNew(tr("Board ") + QString::number(count + 1)));
}

void WritingAssemblyBoardListView::renameBoard()
{
    const std::optional<WritingAssemblyBoard> active = m_session.state().activeBoard();
    if (!active)
        return;
    presentSheet(WritingAssemblyBoardNameDialog::makeRename(active->id, active->title));
}

void WritingAssemblyBoardListView::deleteBoard()
{
    if (m_session.state().boards.size() < 2)
        return;
    m_session.updateState([](WritingAssemblyState &state) { state.deleteActiveBoard(); });
    m_session.saveState();
}

void WritingAssemblyBoardListView::chooseBoard(int index)
{
    const QString boardID = m_picker->itemData(index).toString();
    if (boardID == m_session.state().activeBoardID)
        return;
    m_session.updateState([boardID](WritingAssemblyState &state) { state.activeBoardID = boardID; });
}

void WritingAssemblyBoardListView::presentSheet(const WritingAssemblyBoardNameDialog &dialog)
{
    dismissSheet();
    m_boardNameDialog = dialog;
    auto *sheet = new WritingAssemblyBoardNameSheet(
        dialog, [this](const QString &title, const WritingAssemblyBoardNameDialog &d) { commitSheet(title, d); },
        [this] { dismissSheet(); }, this);
    m_sheet = sheet;
    sheet->open();
}

void WritingAssemblyBoardListView::dismissSheet()
{
    m_boardNameDialog.reset();
    if (WritingAssemblyBoardNameSheet *sheet = m_sheet.data()) {
        m_sheet.clear();
        sheet->hide();
        sheet->deleteLater();
    }
}

void WritingAssemblyBoardListView::commitSheet(const QString &title, const WritingAssemblyBoardNameDialog &dialog)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return;
    // A board file loaded while the sheet was open may no longer hold the
    // board: made active, its id would name none, and a file whose active
    // board is missing is not read back.
    if (dialog.kind == WritingAssemblyBoardNameDialog::Kind::rename
        && std::none_of(m_session.state().boards.cbegin(), m_session.state().boards.cend(),
            [&](const WritingAssemblyBoard &board) { return board.id == dialog.boardID; })) {
        dismissSheet();
        return;
    }
    // Set when the name typed replaces one a loaded board file gave the
    // board while the sheet was open, which the user never saw.
    bool overridesUnseenName = false;
    m_session.updateState([&](WritingAssemblyState &state) {
        if (dialog.kind == WritingAssemblyBoardNameDialog::Kind::rename) {
            state.activeBoardID = dialog.boardID;
            // The name proposed, left as it was, is no change of the user's:
            // a name a loaded board file gave the board meanwhile stands.
            const bool leftAsProposed = trimmed == dialog.proposedTitle.trimmed();
            const QString titleNow = state.activeBoard()->title;
            const bool renamedMeanwhile = titleNow != dialog.proposedTitle;
            if (!leftAsProposed || !renamedMeanwhile)
                state.renameBoard(trimmed);
            overridesUnseenName = renamedMeanwhile && state.activeBoard()->title != titleNow;
        } else {
            state.createBoard(trimmed);
        }
    });
    dismissSheet();
    // The typed name wins; the file that holds the other one is kept.
    if (overridesUnseenName)
        m_session.saveStateKeepingFileAside();
    else
        m_session.saveState();
}

} // namespace sarvinel
