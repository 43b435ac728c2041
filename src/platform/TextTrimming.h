#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace sarvinel {

// The two character sets every card-file rule trims by:
// blanks are Unicode category Zs plus the tab; line ends are
// U+000A–U+000D, U+0085, U+2028 and U+2029.
bool isBlank(char32_t c);
bool isLineEnd(char32_t c);
bool isBlankOrLineEnd(char32_t c);

// Trims blanks only (line ends stay).
QString trimBlanks(QStringView text);
// Trims blanks and line ends.
QString trimBlanksAndLineEnds(QStringView text);
// The same; a text with nothing to trim is returned itself, sharing its
// characters instead of copying them.
QString trimBlanksAndLineEnds(const QString &text);
// Trims line ends only (blanks stay).
QString trimLineEnds(QStringView text);
// The same trims as views into the text, for scans that copy nothing.
QStringView trimBlanksView(QStringView text);
QStringView trimBlanksAndLineEndsView(QStringView text);
QStringView trimLineEndsView(QStringView text);

// Cuts text at every line-end character. A CR LF pair gives an empty line
// between them, exactly as a split at each line-end character does.
QList<QString> splitLines(QStringView text);
// The same, except that a CR LF pair ends one line: files saved with CR LF
// line ends must not gain an empty line after every line when rewritten.
QList<QString> splitLinesJoiningCRLF(QStringView text);

} // namespace sarvinel
