#pragma once

#include "search/CodeUnitPairs.h"
#include "search/FoldedText.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace sarvinel::CardFieldSearch {

// Which kind of card a Main Box query looks at; chosen by a prefix such as
// "hub:" or "lit:", `main` without one.
enum class Scope { main, pending, hubs, literature, pendingLiterature, index };

// A parsed Main Box query. All texts are folded for case and diacritics.
struct Query {
    Scope scope = Scope::main;
    // The whole text after the prefix, trimmed and folded; the search cache
    // compares it to decide whether a new query refines the previous one.
    QString normalizedTermText;
    QList<QString> positiveTerms;
    // Without their leading "-" or "!".
    QList<QString> excludedTerms;

    bool operator==(const Query &) const = default;
};

// One term ready for matching against a search record.
struct PreparedTerm {
    QString text;
    // Not empty, and every character numeric: read as a Folgezettel address.
    bool isNumericAddress = false;
    // Not empty, starts with a numeric character, and every character is
    // numeric or a letter (such as "4a").
    bool isAddressLike = false;
    // The pairs of code units a text must hold to hold the term.
    CodeUnitPairs pairs;
    // The term's Latin-1 bytes, for texts held one byte a character; absent
    // when the term holds a character from U+0100 on.
    std::optional<QByteArray> latin1Text;
    // The term's UTF-8, for texts held so; absent when it is not
    // well-formed.
    std::optional<QByteArray> utf8Text;

    bool operator==(const PreparedTerm &) const = default;
};

Query parseQuery(QStringView text);
PreparedTerm prepareTerm(const QString &term);

} // namespace sarvinel::CardFieldSearch
