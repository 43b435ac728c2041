#pragma once

#include <QSet>
#include <QString>

namespace sarvinel {

// Hands out one shared string for all equal texts. A long body's references
// name the same few targets, keys and destinations thousands of times, each
// with a string of its own: a link-dense body of 8 MB kept about 15 MB of
// such strings in its references, and each save made them all once more
// beside those the index still held. Shared, they cost one string each.
// Only for a source of `LongCardBody::repeatedTextsSharedLength` units on:
// a short body has few references, and the lookups would only cost time.
class RepeatedTexts {
public:
    explicit RepeatedTexts(qsizetype sourceLength);

    // `text`, or an equal text handed out before.
    QString shared(QString text);

private:
    bool m_sharing;
    QSet<QString> m_seen;
};

} // namespace sarvinel
