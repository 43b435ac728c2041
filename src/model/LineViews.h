#pragma once

#include "platform/TextRange.h"

#include <QString>
#include <QStringView>

#include <optional>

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
// The same as a view of the text when joining changes nothing (every line
// end inside the trimmed text is a line feed already); absent otherwise.
std::optional<QStringView> joinedLinesAndTrimmedView(QStringView text);
// joinLinesAndTrim of text.mid(from), made of the text itself, cut down in
// place (no copy unless it is shared), when joining changes nothing; then
// `keptRange` receives the stretch of the text that was kept, else it is
// left absent.
QString joinLinesAndTrim(QString &&text, qsizetype from, std::optional<TextRange> *keptRange);

} // namespace sarvinel
