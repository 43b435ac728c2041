#pragma once

#include "bibliography/BibTeXEntry.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace sarvinel {

// Reads the entries of a BibTeX file, in file order, duplicate keys included;
// each entry carries `fileURL`. Tolerant: malformed text gives fewer entries,
// never an error. String macros are not expanded and "#" concatenation is not
// interpreted: a value is read as it stands up to its end.
QList<BibTeXEntry> parseBibTeX(QStringView text, const QString &fileURL);

// Removes BibTeX braces and turns the common TeX letter commands ("\ss",
// "\o", …) and accent commands ("\'e", "\"{u}", "\c c", …) into Unicode
// characters. Other commands are kept as typed.
QString cleanBibTeXValue(QStringView value);

} // namespace sarvinel
