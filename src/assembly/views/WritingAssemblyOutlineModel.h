#pragma once

#include "assembly/WritingAssemblyBoard.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

namespace sarvinel {

// What one outline row shows: the depth, the outline number ("2.1.3") and
// the title and address snapshots of the item's reference.
struct WritingAssemblyOutlineEntry {
    int depth = 0;
    QString number;
    QString title;
    QString zettelID;

    bool operator==(const WritingAssemblyOutlineEntry &) const = default;
};

// The rows of a board in outline order; none without a board.
QList<WritingAssemblyOutlineEntry> writingAssemblyOutlineEntries(const WritingAssemblyBoard &board);

// The outline's rows as plain values: no item objects or variants per row,
// and a new list that shows the same rows leaves the views alone.
class WritingAssemblyOutlineModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { DepthRole = Qt::UserRole + 1, NumberRole, TitleRole, ZettelIDRole };

    explicit WritingAssemblyOutlineModel(QObject *parent = nullptr);

    // Resets the model when the rows differ from the shown ones.
    void setEntries(const QList<WritingAssemblyOutlineEntry> &entries);
    const QList<WritingAssemblyOutlineEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<WritingAssemblyOutlineEntry> m_entries;
};

// The entries of the boards seen before, so that a return to a board whose
// items stayed as they were numbers none of its rows again.
class WritingAssemblyOutlineEntryCache final {
public:
    QList<WritingAssemblyOutlineEntry> entries(const WritingAssemblyBoard &board);

private:
    struct Built {
        QList<WritingAssemblyItem> items;
        QList<WritingAssemblyOutlineEntry> entries;
    };
    QHash<QString, Built> m_byBoardID;
};

} // namespace sarvinel
