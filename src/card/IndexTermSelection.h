#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace sarvinel {

// Selected text as an Index term: its words (split at blanks and line
// breaks) joined by single blanks; none when no word is left.
std::optional<QString> indexTermFromSelection(QStringView selectedText);

// How a term is shown in a menu title: whole when it has fewer than 45
// characters, else its first 43 followed by "…". Characters are the
// user-perceived ones, so no emoji or accent is cut in half.
QString shortenedIndexTerm(const QString &term);

} // namespace sarvinel
