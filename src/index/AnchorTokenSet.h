#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

#include <memory>

namespace sarvinel {

class AnchorSearchTables;

// The anchor tokens of one record, as a set. Records built together share
// one vocabulary and hold only the ids of their words, which keeps a vault's
// records small; sets from different builds still compare by their words.
class AnchorTokenSet {
public:
    AnchorTokenSet() = default;
    AnchorTokenSet(std::shared_ptr<const AnchorSearchTables> tables, qint32 position);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    bool contains(QStringView token) const;
    QSet<QString> toSet() const;

    bool operator==(const AnchorTokenSet &other) const;

private:
    // Calls `visit(id)` for each of the record's token ids, ascending.
    template<typename Visit>
    void forEachID(Visit visit) const;

    std::shared_ptr<const AnchorSearchTables> m_tables;
    // The record's position in the tables it was built with.
    qint32 m_position = -1;
};

} // namespace sarvinel
