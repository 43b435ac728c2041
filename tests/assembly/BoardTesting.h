#pragma once

// Small boards for the Writing Assembly tests, and text dumps of their
// outlines and positions so that a case compares one readable text.

#include "assembly/WritingAssemblyBoard.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sarvinel::testing {

// An item whose id is also its card's title and address.
inline WritingAssemblyItem boardItem(const QString &id, double x, double y,
                                     std::optional<QString> parent = std::nullopt, qint64 siblingOrder = 0,
                                     std::optional<QString> title = std::nullopt)
{
    return WritingAssemblyItem{id, {std::nullopt, id, title.value_or(id), id + QStringLiteral(".md")},
                               QPointF(x, y), std::move(parent), siblingOrder};
}

inline WritingAssemblyBoard boardOf(QList<WritingAssemblyItem> items)
{
    return WritingAssemblyBoard{QStringLiteral("B"), QStringLiteral("Board"), {}, std::move(items), 1.0};
}

inline QString number(double value)
{
    return QString::number(value, 'g', 12);
}

// Items as a damaged file may hold them: an orphan, an item under itself,
// two items under each other, and ids held twice, one copy of "y" inside
// the loop and one on top with a child, so that walks up the tree from
// outline rows meet missing parents and cycles.
inline WritingAssemblyBoard tangledBoard()
{
    return boardOf({boardItem("a", 0, 0), boardItem("b", 0, 0, "a"), boardItem("orphan", 0, 50, "gone"),
                    boardItem("self", 0, 90, "self"), boardItem("y", 0, 120, "z"), boardItem("z", 0, 120, "y"),
                    boardItem("y", 300, 0), boardItem("c", 0, 0, "y"), boardItem("d", 0, 0, "c", 1),
                    boardItem("b", 0, 0, "c", 0), boardItem("e", 0, 0, "z")});
}

// The outline, one row per line: indent by depth, outline number, id.
inline QString outlineDump(const WritingAssemblyBoard &board)
{
    QStringList lines;
    for (const WritingAssemblyOutlineRow &row : board.outlineRows()) {
        QStringList parts;
        for (const int part : board.outlineNumber(row.id()))
            parts.append(QString::number(part));
        lines.append(QString(row.depth * 2, u' ') + parts.join(u'.') + u' ' + row.id());
    }
    return lines.join(u'\n');
}

// Every item in items order: id, centre, parent and sibling order.
inline QString itemsDump(const WritingAssemblyBoard &board)
{
    QStringList lines;
    for (const WritingAssemblyItem &item : board.items) {
        lines.append(item.id + QStringLiteral(" (") + number(item.position.x()) + u',' + number(item.position.y())
                     + u')' + (item.parentItemID ? QStringLiteral(" in ") + *item.parentItemID : QString())
                     + u' ' + QString::number(item.siblingOrder));
    }
    return lines.join(u'\n');
}

// The pool's card addresses in pool order.
inline QString poolDump(const WritingAssemblyBoard &board)
{
    QStringList ids;
    for (const WritingAssemblyCardReference &reference : board.pool)
        ids.append(reference.zettelIDSnapshot);
    return ids.join(u' ');
}

} // namespace sarvinel::testing
