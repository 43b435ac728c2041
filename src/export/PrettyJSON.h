#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace sarvinel {

// The indented JSON layout with sorted keys that the export manifest keeps:
// two blanks per level, "key" : value, keys in UTF-8 byte order, "/"
// escaped, an empty object as "{", a blank line and the closing brace.
// Values are passed already written (by these functions) for the level
// they stand at.

// A string literal with its quotes.
QString prettyJSONString(const QString &text);
// An object whose members stand at `level` + 1 (the object itself at `level`).
QString prettyJSONObject(QList<std::pair<QString, QString>> members, int level);
// An array whose elements stand at `level` + 1.
QString prettyJSONArray(const QList<QString> &elements, int level);

} // namespace sarvinel
