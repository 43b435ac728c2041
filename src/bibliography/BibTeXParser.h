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

// A BibTeX file as read: its entries, and where the entries start that the
// file holds but that gave nothing.
struct ParsedBibTeX {
    QList<BibTeXEntry> entries;
    // The line (from 1) of the "@" of each entry that could not be read, in
    // file order: one without a type or a key, one that ends before a comma
    // after its key (a string definition, preamble or comment may), one
    // whose closing brace or parenthesis is missing, and, since reading
    // stops at that one, every entry after it.
    QList<qsizetype> unreadableEntryLines;

    bool operator==(const ParsedBibTeX &) const = default;
};

// parseBibTeX, with the entries that could not be read.
ParsedBibTeX parseBibTeXFile(QStringView text, const QString &fileURL);

// Removes BibTeX braces and turns the common TeX letter commands ("\ss",
// "\o", …) and accent commands ("\'e", "\"{u}", "\c c", …) into Unicode
// characters. Other commands are kept as typed.
QString cleanBibTeXValue(QStringView value);

} // namespace sarvinel
