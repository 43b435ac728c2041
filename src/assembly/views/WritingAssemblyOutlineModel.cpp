#include "assembly/views/WritingAssemblyOutlineModel.h"

namespace sarvinel {

QList<WritingAssemblyOutlineEntry> writingAssemblyOutlineEntries(const WritingAssemblyBoard &board)
{
    const QList<WritingAssemblyOutlineRow> rows = board.outlineRows();
    if (rows.isEmpty())
        return {};
    const QHash<QString, QList<int>> numbers = board.outlineNumbers();
    QList<WritingAssemblyOutlineEntry> entries;
    entries.reserve(rows.size());
    for (const WritingAssemblyOutlineRow &row : rows) {
        QString number;
        for (const int part : numbers.value(row.id())) {
            if (!number.isEmpty())
                number += QLatin1Char('.');
            number += QString::number(part);
        }
        entries.append({row.depth, number, row.item.cardReference.titleSnapshot,
                        row.item.cardReference.zettelIDSnapshot});
    }
    return entries;
}

WritingAssemblyOutlineModel::WritingAssemblyOutlineModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void WritingAssemblyOutlineModel::setEntries(const QList<WritingAssemblyOutlineEntry> &entries)
{
    if (entries == m_entries)
        return;
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int WritingAssemblyOutlineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant WritingAssemblyOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const WritingAssemblyOutlineEntry &entry = m_entries.at(index.row());
    switch (role) {
    case DepthRole: return entry.depth;
    case NumberRole: return entry.number;
    case TitleRole:
    case Qt::ToolTipRole: return entry.title;
    case ZettelIDRole: return entry.zettelID;
    case Qt::AccessibleTextRole: return entry.number + QLatin1Char(' ') + entry.title;
    default: return {};
    }
}

QList<WritingAssemblyOutlineEntry> WritingAssemblyOutlineEntryCache::entries(const WritingAssemblyBoard &board)
{
    const auto found = m_byBoardID.constFind(board.id);
    // Items kept as they were compare at once: they share their storage.
    if (found != m_byBoardID.cend() && found->items == board.items)
        return found->entries;
    // Boards are few; a vault with very many keeps only the latest.
    if (m_byBoardID.size() >= 32)
        m_byBoardID.clear();
    const QList<WritingAssemblyOutlineEntry> built = writingAssemblyOutlineEntries(board);
    m_byBoardID.insert(board.id, Built{board.items, built});
    return built;
}

} // namespace sarvinel
