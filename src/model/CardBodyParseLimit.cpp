#include "model/CardBodyParseLimit.h"

#include <atomic>

namespace sarvinel {

namespace {

// Read by every thread that loads cards; set only by tests.
std::atomic<qsizetype> limitInForce{defaultCardBodyParseLimit};

// The UTF-8 length of `text`, counted up to just past `limit`.
qsizetype utf8LengthUpTo(QStringView text, qsizetype limit)
{
    qsizetype bytes = 0;
    for (const QChar unit : text) {
        const char16_t code = unit.unicode();
        // A surrogate pair makes four bytes, two for each half.
        bytes += code < 0x80 ? 1 : code < 0x800 || unit.isSurrogate() ? 2 : 3;
        if (bytes > limit)
            break;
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
