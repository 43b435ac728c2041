#pragma once

#include <QString>
#include <QStringView>

namespace sarvinel {

// A card body larger than this, in bytes of UTF-8, is not parsed for its
// card links, citations and artifacts: the Markdown parser and the
// reference lists of a body of tens of megabytes (text pasted from a log or
// an export) took many times its size and stalled the load of the whole
// vault. No card written by hand comes near it. Such a card is still
// listed with its drawer, title and body; the vault index reports it, and
// nothing is written to its file because of it. The other sizes at which a
// body is handled as a long one are in LongCardBody.h.
inline constexpr qsizetype defaultCardBodyParseLimit = qsizetype(8) << 20;

// The limit in force: the default, or the one a test put in place.
qsizetype cardBodyParseLimit();

// Whether `body` is larger than the limit, counted in bytes of UTF-8.
bool isBeyondCardBodyParseLimit(QStringView body);

// The limit as the user reads it: "8 MB", "64 KB" or "100 bytes".
QString cardBodyParseLimitText();

// Puts a smaller limit in force for the life of the object, so that a test
// shows the rule with a small card. Not for concurrent tests.
class ScopedCardBodyParseLimit {
public:
    explicit ScopedCardBodyParseLimit(qsizetype bytes);
    ~ScopedCardBodyParseLimit();
    ScopedCardBodyParseLimit(const ScopedCardBodyParseLimit &) = delete;
    ScopedCardBodyParseLimit &operator=(const ScopedCardBodyParseLimit &) = delete;

private:
    qsizetype m_previous;
};

} // namespace sarvinel
