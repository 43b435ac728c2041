/*
 * Backs the term list with a copy of the entries and keeps the selection state beside it.
 * setEntries swaps everything inside one model reset; setExpandedHeight then fills in heights for
 * the selected rows one by one. data() joins both, so heights must be given again after each
 * setEntries.
 */
#include "rail/IndexEntryListModel.h"

#include "rail/IndexTabRules.h"

namespace sarvinel {

IndexEntryListModel::IndexEntryListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void IndexEntryListModel::setEntries(const QList<IndexEntry> &entries, const std::optional<QString> &selectedEntryID)
{
    beginResetModel();
    m_entries = entries;
    m_selectedEntryID = selectedEntryID;
    m_selectedRows.clear();
    // With no selection the condition ends the loop at once, so the dereference below never meets
    // an empty optional. Rows are appended in ascending order, which selectedRow() relies on.
    for (int row = 0; selectedEntryID && row < m_entries.size(); ++row) {
        if (m_entries.at(row).id == *selectedEntryID)
            m_selectedRows.append(row);
    }
    // Heights are keyed by row number and would stick to the wrong terms in a new list.
    m_expandedHeights.clear();
    endResetModel();
}

void IndexEntryListModel::setExpandedHeight(int row, int height)
{
    // value() yields 0 for a row without a height, so setting 0 there changes nothing and emits
    // nothing.
    if (!m_selectedRows.contains(row) || m_expandedHeights.value(row) == height)
        return;
    m_expandedHeights.insert(row, height);
    emit dataChanged(index(row), index(row), {ExpandedHeightRole});
}

int IndexEntryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant IndexEntryListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const IndexEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return entry.title;
    case Qt::AccessibleTextRole:
        return entry.title + QStringLiteral(", ") + indexZettelCountText(entry.links.size());
    case IdentifierRole:
        return indexEntryIdentifier(entry);
    case EntryIDRole:
        return entry.id;
    case CountTextRole:
        return indexZettelCountText(entry.links.size());
    case SelectedRole:
        // An empty optional equals no id, so without a selection this is false in every row.
        return m_selectedEntryID == entry.id;
    case ExpandedHeightRole:
        return m_expandedHeights.value(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> IndexEntryListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdentifierRole, "accessibilityIdentifier");
    names.insert(EntryIDRole, "entryID");
    names.insert(TitleRole, "title");
    names.insert(CountTextRole, "countText");
    names.insert(SelectedRole, "isSelected");
    names.insert(ExpandedHeightRole, "expandedHeight");
    return names;
}

} // namespace sarvinel
