#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace sarvinel {

// Case- and diacritic-insensitive folding of typed text for matching:
// "Café Noir" folds to "cafe noir", "Straße" to "strasse". Does not trim.
// Search records and queries must both go through this one function.
QString fold(QStringView text);

// What `fold` gives as Latin-1 bytes, one a character, made without the
// UTF-16 text between: absent for text whose fold is not quickly known to
// lie below U+0100 (it may still do so).
std::optional<QByteArray> foldedLatin1(QStringView text);

// What `fold` gives, found by the whole rule at once without its shortcuts
// for common text: slow, the reference those shortcuts are checked against.
QString foldByWholeRule(QStringView text);

} // namespace sarvinel
