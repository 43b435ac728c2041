#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <iterator>
#include <utility>

namespace sarvinel {

// The entries of a ":ZETTEL:" or ":INDEX:" drawer, keys and values trimmed,
// keys exactly as written (readers look them up in lower case), in key
// order. Every card holds one of a handful of entries for as long as the
// index, so they live in one sorted list: a hash's smallest table, or a
// tree's node for each entry, would take more memory than the card's text.
// Copies share the list until one of them changes.
class DrawerMetadata {
public:
    using Entry = std::pair<QString, QString>;

    // Walks the entries in key order; `*it` is the value, as in Qt's maps.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = qsizetype;
        using value_type = QString;
        using pointer = const QString *;
        using reference = const QString &;

        const_iterator() = default;
        explicit const_iterator(QList<Entry>::const_iterator at) : m_at(at) {}

        const QString &key() const { return m_at->first; }
        const QString &value() const { return m_at->second; }
        const QString &operator*() const { return m_at->second; }
        const QString *operator->() const { return &m_at->second; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        bool operator==(const const_iterator &) const = default;

    private:
        QList<Entry>::const_iterator m_at;
    };

    DrawerMetadata() = default;
    DrawerMetadata(std::initializer_list<Entry> entries);

    // Sets the key's value, replacing the one it had.
    void insert(const QString &key, const QString &value);
    // Removes the key; how many entries went (0 or 1).
    qsizetype remove(const QString &key);

    // Gives back the room the list grew into: a card keeps its drawer for as
    // long as the index.
    void squeeze() { m_entries.squeeze(); }

    bool contains(const QString &key) const { return find(key) >= 0; }
    QString value(const QString &key, const QString &defaultValue = QString()) const;
    const_iterator constFind(const QString &key) const;

    qsizetype size() const { return m_entries.size(); }
    QList<QString> keys() const;

    const_iterator cbegin() const { return const_iterator(m_entries.cbegin()); }
    const_iterator cend() const { return const_iterator(m_entries.cend()); }
    const_iterator constBegin() const { return cbegin(); }
    const_iterator constEnd() const { return cend(); }

    friend bool operator==(const DrawerMetadata &, const DrawerMetadata &) = default;

private:
    // The entry's place, or -1.
    qsizetype find(const QString &key) const;
    // Where the key is or would go.
    qsizetype lowerBound(const QString &key) const;

    QList<Entry> m_entries;
};

} // namespace sarvinel
