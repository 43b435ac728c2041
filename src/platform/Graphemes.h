#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace sarvinel {

// User-perceived characters (extended grapheme clusters). Limits on shown
// text count these, never UTF-16 code units.
qsizetype graphemeCount(QStringView text);
// The first `count` user-perceived characters of text (all of it when shorter).
QString graphemePrefix(QStringView text, qsizetype count);
// The text cut into its user-perceived characters.
QList<QString> graphemes(QStringView text);
// UTF-16 offsets at which user-perceived characters start, plus text.size().
QList<qsizetype> graphemeBoundaries(QStringView text);

} // namespace sarvinel
