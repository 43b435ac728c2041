/*
 * Keeps a drawer's entries in a list sorted by key, with one entry for each key. Lookups and
 * changes find their place by the same binary search, so the list must stay sorted after every
 * change.
 */
#include "model/DrawerMetadata.h"

#include <algorithm>

namespace sarvinel {

DrawerMetadata::DrawerMetadata(std::initializer_list<Entry> entries)
{
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

// With keys "a" and "c", "b" gives 1 and "d" gives 2, the size; callers therefore check the bound
// before reading the entry.
qsizetype DrawerMetadata::lowerBound(const QString &key) const
{
    const auto at = std::lower_bound(m_entries.cbegin(), m_entries.cend(), key,
        [](const Entry &entry, const QString &wanted) { return entry.first < wanted; });
    return at - m_entries.cbegin();
}

qsizetype DrawerMetadata::find(const QString &key) const
{
    const qsizetype at = lowerBound(key);
    return at < m_entries.size() && m_entries.at(at).first == key ? at : -1;
}

void DrawerMetadata::insert(const QString &key, const QString &value)
{
    const qsizetype at = lowerBound(key);
    // An existing key is overwritten in place, so when an initializer list repeats a key, its last
    // value wins.
    if (at < m_entries.size() && m_entries.at(at).first == key)
        m_entries[at].second = value;
    else
        m_entries.insert(at, Entry{key, value});
}

qsizetype DrawerMetadata::remove(const QString &key)
{
    const qsizetype at = find(key);
    if (at < 0)
        return 0;
    m_entries.removeAt(at);
    return 1;
}

QString DrawerMetadata::value(const QString &key, const QString &defaultValue) const
{
    const qsizetype at = find(key);
    return at < 0 ? defaultValue : m_entries.at(at).second;
}

DrawerMetadata::const_iterator DrawerMetadata::constFind(const QString &key) const
{
    const qsizetype at = find(key);
    return at < 0 ? cend() : const_iterator(m_entries.cbegin() + at);
}

QList<QString> DrawerMetadata::keys() const
{
    QList<QString> result;
    result.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        result.append(entry.first);
    return result;
}

} // namespace sarvinel
