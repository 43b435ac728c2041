#pragma once

#include "assembly/WritingAssemblyCardReference.h"
#include "assembly/views/WritingAssemblyBoardNameSheet.h"
#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

namespace sarvinel {

class WritingAssemblySession;
class WritingAssemblyPoolRow;

// The left column of the workspace: the boards of the vault (create,
// rename, delete, choose) above the pool of the active board. Every change
// goes into the session and is saved at once; so is every change of the
// active board while the column is shown, whatever made it.
class WritingAssemblyBoardListView final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 14;

    WritingAssemblyBoardListView(WritingAssemblySession &session, WritingAssemblyWorkspaceFrameRegistry &registry,
                                 WritingAssemblyDragCallbacks dragCallbacks, QWidget *parent = nullptr);

    void setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag);

    const std::optional<WritingAssemblyBoardNameDialog> &boardNameDialog() const { return m_boardNameDialog; }
    // The sheet shown for the dialog, or nullptr.
    WritingAssemblyBoardNameSheet *boardNameSheet() const { return m_sheet; }
    // Whether "Boards" stands beside the buttons (else above them).
    bool isHeaderSideBySide() const { return m_headerSideBySide; }
    QList<WritingAssemblyPoolRow *> poolRows() const { return m_rows; }

signals:
    // A pool card went onto the board by keyboard as the item; the pool may
    // now be empty.
    void cardPlacedByKeyboard(const QString &itemID, bool poolIsEmpty);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildHeader(QVBoxLayout *layout);
    void buildPool(QVBoxLayout *layout);
    void refresh();
    void refreshPicker();
    void refreshPool();
    // The pool card a key typed on the row of `rowKey` acts on: that card
    // while the pool holds it, else the card the keyboard was sent to last.
    // Keys come in faster than the window shows their effect: a second
    // Return can reach the row of the card the first one placed.
    std::optional<qsizetype> keyboardPoolIndex(const QString &rowKey) const;
    // Gives the keyboard to the pool card at the index of the pool, if
    // there is one.
    void focusPoolRow(qsizetype index);
    void stepPoolRow(const QString &rowKey, int direction);
    // Puts the pool card on the board below its cards, as a drag onto an
    // empty place would, and keeps the keyboard in the pool.
    void placePoolCardByKeyboard(const QString &rowKey);
    void updateHeaderArrangement();
    void updateSymbols();

    void createBoard();
    void renameBoard();
    void deleteBoard();
    void chooseBoard(int index);
    void presentSheet(const WritingAssemblyBoardNameDialog &dialog);
    void dismissSheet();
    void commitSheet(const QString &title, const WritingAssemblyBoardNameDialog &dialog);

    WritingAssemblySession &m_session;
    WritingAssemblyWorkspaceFrameRegistry &m_registry;
    WritingAssemblyDragCallbacks m_dragCallbacks;
    std::optional<WritingAssemblyWorkspaceDragSession> m_dragSession;

    QWidget *m_header = nullptr;
    QBoxLayout *m_headerLayout = nullptr;
    QSpacerItem *m_headerSpacer = nullptr;
    QLabel *m_boardsLabel = nullptr;
    QWidget *m_buttonRow = nullptr;
    bool m_headerSideBySide = true;
    QToolButton *m_createButton = nullptr;
    QToolButton *m_renameButton = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QComboBox *m_picker = nullptr;
    QLabel *m_poolHint = nullptr;
    QScrollArea *m_poolScroll = nullptr;
    QVBoxLayout *m_poolRowsLayout = nullptr;
    QList<WritingAssemblyPoolRow *> m_rows;
    // The row a card was dragged from when the pool was made anew, kept
    // until the drag ends: the rest of the gesture goes to it.
    QPointer<WritingAssemblyPoolRow> m_draggedRow;
    std::optional<QList<WritingAssemblyCardReference>> m_shownPool;
    // The pool card the keyboard was last sent to by a key of the pool.
    std::optional<QString> m_keyboardCardKey;

    std::optional<QString> m_lastActiveBoardID;
    std::optional<WritingAssemblyBoardNameDialog> m_boardNameDialog;
    QPointer<WritingAssemblyBoardNameSheet> m_sheet;
};

} // namespace sarvinel
