#pragma once

#include "index/VaultIndexEntryProjection.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <optional>

namespace sarvinel {

// The terms the Index tab lists, one row per entry, with the tab's
// selected entry marked. No widget per row: a filter that matches
// thousands of terms costs only the rows on screen (the selected rows are
// the ones the tab covers with their expanded widgets; more than one when
// copied Index cards share the selected id).
class IndexEntryListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // "index.entry." and the entry id: the title button's identifier.
        IdentifierRole = Qt::UserRole + 1,
        EntryIDRole,
        TitleRole,
        // "3 Zettels".
        CountTextRole,
        SelectedRole,
        // The height a selected row takes, set by the tab from its
        // expanded widget; 0 for every other row.
        ExpandedHeightRole,
    };

    explicit IndexEntryListModel(QObject *parent = nullptr);

    // Lists the entries afresh, `selectedEntryID` marked.
    void setEntries(const QList<IndexEntry> &entries, const std::optional<QString> &selectedEntryID);
    void setExpandedHeight(int row, int height);

    const QList<IndexEntry> &entries() const { return m_entries; }
    const std::optional<QString> &selectedEntryID() const { return m_selectedEntryID; }
    // The rows of the selected entry, top to bottom.
    const QList<int> &selectedRows() const { return m_selectedRows; }
    // The first of them, or -1.
    int selectedRow() const { return m_selectedRows.isEmpty() ? -1 : m_selectedRows.first(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<IndexEntry> m_entries;
    std::optional<QString> m_selectedEntryID;
    QList<int> m_selectedRows;
    QHash<int, int> m_expandedHeights;
};

} // namespace sarvinel
