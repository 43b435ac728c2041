#pragma once

#include "index/VaultIndexEntryProjection.h"

#include <QAbstractListModel>
#include <QList>

#include <optional>

namespace sarvinel {

// The terms the Index tab lists, one row per entry, with the tab's
// selected entry marked. No widget per row: a filter that matches
// thousands of terms costs only the rows on screen (the selected row is
// the one the tab covers with its expanded widget).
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
        // The height the selected row takes, set by the tab from its
        // expanded widget; 0 for every other row.
        ExpandedHeightRole,
    };

    explicit IndexEntryListModel(QObject *parent = nullptr);

    // Lists the entries afresh, `selectedEntryID` marked.
    void setEntries(const QList<IndexEntry> &entries, const std::optional<QString> &selectedEntryID);
    void setExpandedHeight(int height);

    const QList<IndexEntry> &entries() const { return m_entries; }
    const std::optional<QString> &selectedEntryID() const { return m_selectedEntryID; }
    // The first row of the selected entry, or -1.
    int selectedRow() const { return m_selectedRow; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<IndexEntry> m_entries;
    std::optional<QString> m_selectedEntryID;
    int m_selectedRow = -1;
    int m_expandedHeight = 0;
};

} // namespace sarvinel
