#pragma once

#include "model/MarkdownTree.h"
#include "platform/TextRange.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTextBoundaryFinder>

#include <optional>
#include <vector>

namespace sarvinel {

// Turns the Markdown tree's line-and-UTF-8-column positions into UTF-16
// ranges of the body text.
class MarkdownSourceRangeMapper {
public:
    explicit MarkdownSourceRangeMapper(const QString &source);

    const QString &source() const { return m_source; }
    // The body in UTF-8, as the Markdown tree reads it.
    const QByteArray &utf8() const { return m_utf8; }
    // The UTF-8 offset at which each line starts. Only a line feed ends a
    // line: a lone carriage return starts none.
    const QList<qsizetype> &lineStartUTF8Offsets() const { return m_lineStarts; }
    // Whether the text holds a surrogate that is not part of a pair (it is
    // then not valid UTF-16).
    bool hasLoneSurrogate() const { return m_hasLoneSurrogate; }

    // The UTF-16 offset of a position, absent when the position lies outside
    // the text or inside a character (a user-perceived one included).
    std::optional<qsizetype> offset(const MarkdownSourcePosition &position) const;
    // Absent when either end has no place or the end lies before the start.
    std::optional<TextRange> map(const MarkdownSourceRange &range) const;

private:
    bool isCharacterBoundary(qsizetype index) const;

    QString m_source;
    QByteArray m_utf8;
    QList<qsizetype> m_lineStarts;
    // Runs of characters of one UTF-8 length (two to four bytes) and one
    // UTF-16 length, in text order. Everything between them is ASCII, one
    // byte for one UTF-16 unit, so a position is found by halving the runs
    // instead of from a table of every byte, which a huge card could not
    // afford.
    struct WideRun {
        qsizetype utf8Start = 0;
        qsizetype utf16Start = 0;
        qsizetype count = 0;
        qint8 bytes = 0;
        qint8 units = 0;
    };
    std::vector<WideRun> m_wideRuns;
    bool m_hasLoneSurrogate = false;
    // Built on the first position that needs it: most bodies never do.
    mutable std::optional<QTextBoundaryFinder> m_graphemes;
};

} // namespace sarvinel
