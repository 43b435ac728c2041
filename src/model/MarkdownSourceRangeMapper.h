#pragma once

#include "model/MarkdownTree.h"
#include "platform/TextRange.h"

#include <QByteArray>
#include <QByteArrayView>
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
    // Encodes the body as UTF-8 for the tree (a lone surrogate becomes
    // U+FFFD).
    explicit MarkdownSourceRangeMapper(const QString &source);
    // Reads `utf8`, which must be exactly the body's UTF-8 (as a strictly
    // decoded file gives it) and outlive the mapper, instead of encoding
    // the body again.
    MarkdownSourceRangeMapper(const QString &source, QByteArrayView utf8);

    const QString &source() const { return m_source; }
    // The body in UTF-8, as the Markdown tree reads it.
    QByteArrayView utf8() const { return m_utf8; }
    // The UTF-8 offset at which each line starts. Only a line feed ends a
    // line: a lone carriage return starts none.
    const QList<qsizetype> &lineStartUTF8Offsets() const;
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
    // Reads the UTF-8 on from where the runs end up to `utf8Offset` (or the
    // next character start past it), recording its wide characters.
    void scanWideRunsTo(qsizetype utf8Offset) const;
    void addWideCharacter(qsizetype utf8Start, qsizetype utf16Start, qint8 bytes, qint8 units) const;

    QString m_source;
    // Holds the UTF-8 when the mapper encoded it itself.
    QByteArray m_encoded;
    QByteArrayView m_utf8;
    // Most bodies never need a position (the load maps code spans only):
    // the line starts and the runs below are found on first need, and the
    // runs only as far into the text as a position asks.
    mutable std::optional<QList<qsizetype>> m_lineStarts;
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
    mutable std::vector<WideRun> m_wideRuns;
    // How far the runs are known: the UTF-8 read so far and the UTF-16
    // units it holds.
    mutable qsizetype m_scannedBytes = 0;
    mutable qsizetype m_scannedUnits = 0;
    bool m_hasLoneSurrogate = false;
    // Built on the first position that needs it: most bodies never do.
    mutable std::optional<QTextBoundaryFinder> m_graphemes;
};

} // namespace sarvinel
