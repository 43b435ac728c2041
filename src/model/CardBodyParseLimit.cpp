#include "model/CardBodyParseLimit.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace sarvinel {

namespace {

// Read by every thread that loads cards; set only by tests.
std::atomic<qsizetype> limitInForce{defaultCardBodyParseLimit};

// The UTF-8 length of `text`, counted until it is past `limit` (then some
// more: a run of units is counted at a time, without a branch per unit,
// which a body of megabytes shown in the editor is asked about).
qsizetype utf8LengthUpTo(QStringView text, qsizetype limit)
{
    constexpr qsizetype run = 4096;
    static_assert(run * 3 <= 0xFFFF);
    const char16_t *units = text.utf16();
    qsizetype bytes = 0;
    for (qsizetype start = 0; start < text.size() && bytes <= limit; start += run) {
        const qsizetype end = std::min(start + run, text.size());
        // At most three bytes a unit: a run's count fits 16 bits, which
        // lets the compiler count many units at once.
        std::uint16_t runBytes = 0;
        for (qsizetype index = start; index < end; ++index) {
            const char16_t code = units[index];
            // A surrogate pair makes four bytes, two for each half.
            const bool isSurrogate = (code & 0xF800) == 0xD800;
            runBytes += std::uint16_t(1 + int(code >= 0x80) + int(code >= 0x800 && !isSurrogate));
        }
        bytes += runBytes;
    }
    return bytes;
}

} // namespace

qsizetype cardBodyParseLimit()
{
    return limitInForce.load(std::memory_order_relaxed);
}

bool isBeyondCardBodyParseLimit(QStringView body)
{
    const qsizetype limit = cardBodyParseLimit();
    // Each UTF-16 unit makes one to three bytes: most bodies are decided
    // by their length alone.
    if (body.size() > limit)
        return true;
    if (body.size() <= limit / 3)
        return false;
    return utf8LengthUpTo(body, limit) > limit;
}

QString cardBodyParseLimitText()
{
    const qsizetype limit = cardBodyParseLimit();
    if (limit > 0 && limit % (qsizetype(1) << 20) == 0)
        return QStringLiteral("%1 MB").arg(limit >> 20);
    if (limit > 0 && limit % 1024 == 0)
        return QStringLiteral("%1 KB").arg(limit >> 10);
    return QStringLiteral("%1 bytes").arg(limit);
}

ScopedCardBodyParseLimit::ScopedCardBodyParseLimit(qsizetype bytes)
    : m_previous(limitInForce.exchange(bytes))
{
}

ScopedCardBodyParseLimit::~ScopedCardBodyParseLimit()
{
    limitInForce.store(m_previous);
}

} // namespace sarvinel
