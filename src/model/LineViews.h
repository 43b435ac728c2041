#pragma once

#include <QString>
#include <QStringView>

namespace sarvinel {

// Walks the lines of a text as views, cut exactly where
// splitLinesJoiningCRLF cuts (a CR LF pair ends one line; text that ends
// with a line end has an empty last line), without copying any line.
class LineCursor {
public:
    explicit LineCursor(QStringView text) : m_text(text) {}

    bool hasNext() const { return !m_done; }
    // The offset in the text where the next line starts; the text's size
    // once every line has been read.
    qsizetype position() const { return m_position; }
    QStringView next();

private:
    QStringView m_text;
    qsizetype m_position = 0;
    bool m_done = false;
};

// The lines of the text joined by line feeds, trimmed of blanks and line
// ends: trimBlanksAndLineEnds(splitLinesJoiningCRLF(text).join(u'\n')).
QString joinLinesAndTrim(QStringView text);

} // namespace sarvinel
