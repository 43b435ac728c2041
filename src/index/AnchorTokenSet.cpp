#include "index/AnchorTokenSet.h"

#include "index/AnchorSearchTables.h"

#include <algorithm>

namespace sarvinel {

AnchorTokenSet::AnchorTokenSet(std::shared_ptr<const AnchorSearchTables> tables, qint32 position)
    : m_tables(std::move(tables))
    , m_position(position)
{
}

template<typename Visit>
void AnchorTokenSet::forEachID(Visit visit) const
{
    if (m_position < 0)
        return;
    m_tables->visitTokens(m_position, [&](const auto *begin, const auto *end) {
        for (const auto *id = begin; id != end; ++id)
            visit(qint32(*id));
    });
}

qsizetype AnchorTokenSet::size() const
{
    if (m_position < 0)
        return 0;
    return m_tables->visitTokens(m_position, [](const auto *begin, const auto *end) { return qsizetype(end - begin); });
}

bool AnchorTokenSet::contains(QStringView token) const
{
    if (m_position < 0)
        return false;
    const qint32 id = m_tables->tokens.find(token);
    return id >= 0 && m_tables->visitTokens(m_position, [id](const auto *begin, const auto *end) {
        return std::binary_search(begin, end, id, [](auto left, auto right) { return qint32(left) < qint32(right); });
    });
}

QSet<QString> AnchorTokenSet::toSet() const
{
    QSet<QString> result;
    forEachID([&](qint32 id) { result.insert(m_tables->tokens.text(id).toString()); });
    return result;
}

bool AnchorTokenSet::operator==(const AnchorTokenSet &other) const
{
    if (m_tables == other.m_tables && m_position == other.m_position)
        return true;
    if (size() != other.size())
        return false;
    if (size() == 0)
        return true;
    if (m_tables == other.m_tables) {
        // The same tables hold every record's ids in one width.
        return m_tables->visitTokens(m_position, [&](const auto *begin, const auto *end) {
            return other.m_tables->visitTokens(other.m_position, [&](const auto *otherBegin, const auto *otherEnd) {
                return std::equal(begin, end, otherBegin, otherEnd,
                    [](auto left, auto right) { return qint32(left) == qint32(right); });
            });
        });
    }
    bool all = true;
    forEachID([&](qint32 id) { all = all && other.contains(m_tables->tokens.text(id)); });
    return all;
}

} // namespace sarvinel
