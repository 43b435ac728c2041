#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>

namespace sarvinel {

// Replaces a part of a long text that is shared with other holders, as an
// edited body is with the draft and the editor's bookkeeping: the edit has
// to write a new copy of the whole text. A newly allocated copy of a body of
// megabytes is fresh memory, a page fault per page written (a 1 MB body:
// several milliseconds of a keystroke), and the release of the old one hands
// its pages back to the system. So the texts before the last edits are kept
// as spares: once the other holders of one have moved on to a newer text, it
// is this holder's alone, and the next edit writes into its pages, which are
// in memory already. Three, since two versions may be held a while longer at
// once: the one last saved, until the next save, and the one a parse still
// reads.
class SpareTextBuffer {
public:
    // Texts shorter than `shortestSparedLength` are copied plainly and keep
    // no spare: their copies cost little. Nor do texts longer than
    // `longestSparedLength`: two spares of those would hold more memory
    // than their copies cost time.
    SpareTextBuffer(qsizetype shortestSparedLength, qsizetype longestSparedLength)
        : m_shortestSparedLength(shortestSparedLength)
        , m_longestSparedLength(longestSparedLength)
    {
    }

    // `text` with its units [position, position + removed) replaced by
    // `piece`; in place when nobody else holds `text`.
    void replace(QString &text, qsizetype position, qsizetype removed, QStringView piece);
    // Drops the spares (the text was replaced whole, or is no longer kept).
    void release() { m_spares = {}; }
    // Makes the spares ready for edits of a text of `length` units, their
    // pages written once, but for those another holder still reads: the
    // first edits then write into memory that is there already rather than
    // fault in new copies. Nothing for a length that keeps no spare.
    void prepare(qsizetype length);

    // Whether the last replacement wrote into a spare's pages, for tests.
    bool lastReplacementReusedSpare() const { return m_reusedSpare; }

private:
    qsizetype m_shortestSparedLength;
    qsizetype m_longestSparedLength;
    static constexpr std::size_t spareCount = 3;
    std::array<QString, spareCount> m_spares;
    // The edit at which each spare last took a text: the one that took it
    // longest ago is given up first for a new buffer.
    std::array<quint64, spareCount> m_lastTaken{};
    quint64 m_edits = 0;
    bool m_reusedSpare = false;
};

} // namespace sarvinel
