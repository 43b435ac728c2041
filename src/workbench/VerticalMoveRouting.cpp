/*
 * Offers a vertical move to one control by testing its kind in turn. The first match handles the
 * move, and the result tells the caller whether the key was used up. Item views go through a row
 * helper.
 */
#include "workbench/VerticalMoveRouting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace sarvinel {

namespace {

bool moveCurrentRow(QAbstractItemView &view, VerticalMove move)
{
    QAbstractItemModel *model = view.model();
    // An empty view still uses up the key.
    if (!model || model->rowCount() == 0)
        return true;
    const int last = model->rowCount() - 1;
    const QModelIndex current = view.currentIndex();
    const bool up = move == VerticalMove::up;
    // With no current row, down starts at row 0 and up at the last; with three rows, down from row
    // 2 stays there.
    const int row = current.isValid() ? std::clamp(current.row() + (up ? -1 : 1), 0, last) : (up ? last : 0);
    view.setCurrentIndex(model->index(row, current.isValid() ? current.column() : 0));
    return true;
}

} // namespace

bool moveControlVertically(QWidget *control, VerticalMove move)
{
    if (!control || move == VerticalMove::none)
        return false;
    // Tested first because a responder may itself be a line edit; its false is final, with no
    // fallback to the standard move.
    if (auto *responder = dynamic_cast<VerticalMoveResponder *>(control))
        return responder->respondToVerticalMove(move);
    const bool up = move == VerticalMove::up;
    if (auto *lineEdit = qobject_cast<QLineEdit *>(control)) {
        lineEdit->setCursorPosition(up ? 0 : static_cast<int>(lineEdit->text().size()));
        return true;
    }
    if (auto *plain = qobject_cast<QPlainTextEdit *>(control)) {
        plain->moveCursor(up ? QTextCursor::Up : QTextCursor::Down);
        return true;
    }
    if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        rich->moveCursor(up ? QTextCursor::Up : QTextCursor::Down);
        return true;
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(control))
        return moveCurrentRow(*view, move);
    return false;
}

bool sendVerticalMoveToFocus(VerticalMove move)
{
    return moveControlVertically(QApplication::focusWidget(), move);
}

} // namespace sarvinel
