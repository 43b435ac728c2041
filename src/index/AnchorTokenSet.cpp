#include "index/AnchorTokenSet.h"

#include "index/AnchorSearchTables.h"

#include <algorithm>

namespace sarvinel {

AnchorTokenSet::AnchorTokenSet(std::shared_ptr<const AnchorSearchTables> tables, qint32 position)
    : m_tables(std::move(tables))
    , m_position(position)
{
}

const qint32 *AnchorTokenSet::begin() const
{
    return m_position < 0 ? nullptr : m_tables->tokensBegin(m_position);
}

const qint32 *AnchorTokenSet::end() const
{
    return m_position < 0 ? nullptr : m_tables->tokensEnd(m_position);
}

qsizetype AnchorTokenSet::size() const
{
    return end() - begin();
}

bool AnchorTokenSet::contains(QStringView token) const
{
    if (m_position < 0)
        return false;
    const qint32 id = m_tables->tokens.find(token);
    return id >= 0 && std::binary_search(begin(), end(), id);
}

QSet<QString> AnchorTokenSet::toSet() const
{
    QSet<QString> result;
    for (const qint32 *id = begin(); id != end(); ++id)
        result.insert(m_tables->tokens.text(*id).toString());
    return result;
}

bool AnchorTokenSet::operator==(const AnchorTokenSet &other) const
{
    if (m_tables == other.m_tables && m_position == other.m_position)
        return true;
    if (size() != other.size())
        return false;
    if (m_tables == other.m_tables)
        return std::equal(begin(), end(), other.begin());
    return std::all_of(begin(), end(), [&](qint32 id) { return other.contains(m_tables->tokens.text(id)); });
}

} // namespace sarvinel
