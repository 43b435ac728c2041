/*
 * Turns typed text into a scope and folded terms, and each term into the forms that matching
 * needs. parseQuery takes off at most one scope prefix, then sorts the remaining words into
 * positive and excluded terms. prepareTerm runs later, on one term at a time; it does no folding
 * itself and so relies on terms that are already folded.
 */
#include "search/CardFieldQuery.h"

#include "platform/CodePoints.h"
#include "platform/Folding.h"
#include "platform/Graphemes.h"
#include "platform/TextTrimming.h"
#include "platform/UnicodeProperties.h"

#include <QChar>

#include <array>
#include <utility>

namespace sarvinel::CardFieldSearch {

namespace {

// Tested in this order against the lower-cased text; the first match wins.
constexpr std::array<std::pair<QStringView, Scope>, 10> scopePrefixes{{
    {u"hub:", Scope::hubs},
    {u"h:", Scope::hubs},
    {u"index:", Scope::index},
    {u"i:", Scope::index},
    {u"pending:", Scope::pending},
    {u"p:", Scope::pending},
    {u"lit:", Scope::literature},
    {u"l:", Scope::literature},
    {u"source:", Scope::pendingLiterature},
    {u"s:", Scope::pendingLiterature},
}};

// Splits at every Unicode white-space character, dropping empty pieces.
QList<QStringView> words(QStringView text)
{
    // The pieces are views into the given text and must not outlive it.
    QList<QStringView> result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size();) {
        // nextCodePoint moves i past the character, so its start is kept to end the word there. In
        // "a  b" the first space yields "a", and the second finds nothing between start and
        // itself.
        const qsizetype at = i;
        const char32_t c = nextCodePoint(text, i);
        if (QChar::isSpace(c)) {
            if (at > start)
                result.append(text.mid(start, at - start));
            start = i;
        }
    }
    if (text.size() > start)
        result.append(text.mid(start));
    return result;
}

// The text must not be empty; prepareTerm returns early for an empty term.
char32_t firstCodePoint(QStringView text)
{
    qsizetype index = 0;
    return nextCodePoint(text, index);
}

} // namespace

Query parseQuery(QStringView text)
{
    const QString trimmed = trimBlanksAndLineEnds(text);
    const QString lowered = trimmed.toLower();

    Query query;
    QString remaining = trimmed;
    for (const auto &[prefix, scope] : scopePrefixes) {
        // Case is ignored for the prefix, but the rest is cut from the unlowered text: "HUB: Foo"
        // gives the hubs scope and "Foo". The loop stops at one prefix, so "h:l:x" looks for "l:x"
        // among hubs.
        if (lowered.startsWith(prefix)) {
            query.scope = scope;
            remaining = trimBlanksAndLineEnds(QStringView(trimmed).mid(prefix.size()));
            break;
        }
    }

    query.normalizedTermText = fold(remaining);
    for (const QStringView word : words(remaining)) {
        QString folded = fold(word);
        // front() below needs at least one code unit.
        if (folded.isEmpty())
            continue;
        if (folded.front() == u'-' || folded.front() == u'!') {
            // Characters are user-perceived ones: "-" followed only by a
            // spacing mark is one character and stays a positive term.
            const QList<qsizetype> boundaries = graphemeBoundaries(folded);
            // The boundaries include both ends, so more than two means something follows the mark.
            // "-foo" is cut at boundary 1 and excludes "foo"; a lone "-" stays a positive term,
            // and "--a" excludes "-a".
            if (boundaries.size() > 2) {
                query.excludedTerms.append(folded.mid(boundaries.at(1)));
                continue;
            }
        }
        query.positiveTerms.append(std::move(folded));
    }
    return query;
}

PreparedTerm prepareTerm(const QString &term)
{
    PreparedTerm prepared;
    prepared.text = term;
    prepared.pairs = CodeUnitPairs::of(term);
    prepared.latin1Text = latin1Form(term);
    prepared.utf8Text = utf8Form(term);
    // Without this return the flags below would start out true with no character to refute them,
    // and there would be no first character to read.
    if (term.isEmpty())
        return prepared;

    bool allNumeric = true;
    bool allNumericOrLetter = true;
    // A character is a user-perceived character; its first scalar decides.
    for (const QString &character : graphemes(term)) {
        const char32_t c = firstCodePoint(character);
        const bool numeric = hasNumericType(c);
        allNumeric = allNumeric && numeric;
        allNumericOrLetter = allNumericOrLetter && (numeric || isAlphabetic(c));
    }
    prepared.isNumericAddress = allNumeric;
    // "12" sets both flags, "4a" only this one, and "a4" or "4-a" neither.
    prepared.isAddressLike = allNumericOrLetter && hasNumericType(firstCodePoint(term));
    return prepared;
}

} // namespace sarvinel::CardFieldSearch
