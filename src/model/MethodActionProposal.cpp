/*
 * Works out the addresses at which a new card could be placed under or beside a given one. An
 * address is split into runs of digits and letters; the one proposal appends a run of the other
 * kind, the other advances the last run, and both then step upwards until an address is free. The
 * conformance check sits in methodActionProposals alone, so a direct call to either proposal
 * function skips it. Nothing is reserved: the same card and occupied set give the same answer
 * again.
 */
#include "model/MethodActionProposal.h"

#include "platform/AsciiDecimal.h"
#include "platform/CodePoints.h"
#include "platform/Graphemes.h"
#include "platform/UnicodeProperties.h"

#include <limits>

#include <QCoreApplication>

namespace sarvinel {

namespace {

constexpr qint64 largestNumber = std::numeric_limits<qint64>::max();

// Tries the first free address from `suffix` upwards. Ends because the
// occupied set is finite, unless the suffix cannot be advanced any more.
std::optional<QString> firstFreeAddress(const QString &prefix, RawMethodSegment suffix,
                                        const QSet<QString> &occupiedZettelIDs)
{
    for (;;) {
        // `suffix` is the function's own copy, so advancing it leaves the caller's run alone. With
        // prefix "4a", suffix "1" and both 4a1 and 4a2 taken, the result is 4a3.
        const QString candidate = prefix + suffix.rawValue;
        // The set holds lower-cased addresses, so only the lookup is lowered; the returned address
        // keeps the prefix's case.
        if (!occupiedZettelIDs.contains(candidate.toLower()))
            return candidate;
        if (!suffix.increment())
            return std::nullopt;
    }
}

MethodActionProposal proposal(MethodActionKind kind, const QString &zettelID, const QString &candidate)
{
    const QString summary = kind == MethodActionKind::continueThought
        ? QCoreApplication::translate("MethodActionProposal", "Place under this card.")
        : QCoreApplication::translate("MethodActionProposal", "Place beside this card under the same parent.");
    return MethodActionProposal{kind, candidate, summary, zettelID + QStringLiteral(" -> ") + candidate};
}

} // namespace

bool RawMethodSegment::increment()
{
    if (kind == Kind::letter) {
        // Letters have no upper limit, as a full run grows by one letter.
        rawValue = nextLetterRun(rawValue);
        return true;
    }
    // Text that cannot be read counts as 0.
    const qint64 value = parseASCIIDecimal(rawValue).value_or(0);
    // Checked before adding, because a signed overflow in `value + 1` would be undefined.
    if (value == largestNumber)
        return false;
    rawValue = QString::number(value + 1);
    return true;
}

QList<RawMethodSegment> rawMethodSegments(QStringView text)
{
    // Neighbouring runs always differ in kind, since characters of one kind are merged. "12a3"
    // gives "12", "a", "3"; one unsuitable character discards the runs found so far.
    QList<RawMethodSegment> runs;
    const QList<qsizetype> boundaries = graphemeBoundaries(text);
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        qsizetype index = boundaries.at(i);
        // The first code point alone decides the kind, so a combining mark stays with its letter.
        const char32_t first = nextCodePoint(text, index);
        RawMethodSegment::Kind kind;
        // Tested first, so a character that is both numeric and alphabetic counts as a number.
        if (hasNumericType(first))
            kind = RawMethodSegment::Kind::number;
        else if (isAlphabetic(first))
            kind = RawMethodSegment::Kind::letter;
        else
            return {};
        const QStringView character = text.mid(boundaries.at(i), boundaries.at(i + 1) - boundaries.at(i));
        if (!runs.isEmpty() && runs.last().kind == kind)
            runs.last().rawValue += character;
        else
            runs.append(RawMethodSegment{kind, character.toString()});
    }
    return runs;
}

QString nextLetterRun(QStringView run)
{
    // Whole code points, so that a surrogate pair is one position.
    const QList<uint> scalars = run.toString().toLower().toUcs4();
    if (scalars.isEmpty())
        return QStringLiteral("a");
    QList<uint> digits;
    digits.reserve(scalars.size() + 1);
    // Maps a to 0 and z to 25. Anything below "b" becomes 0, which keeps the unsigned subtraction
    // from wrapping.
    for (const uint scalar : scalars)
        digits.append(scalar < 98 ? 0 : scalar - 97);

    bool carried = true;
    // Adds one from the right with carry: "bzz" is 1, 25, 25 and becomes 2, 0, 0, "caa".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits.at(i) < 25) {
            ++digits[i];
            carried = false;
            break;
        }
        digits[i] = 0;
    }
    // Every position overflowed, so the run grows by a leading "a": 25, 25 becomes 0, 0, 0.
    if (carried)
        digits.prepend(0);

    QString next;
    for (const uint digit : std::as_const(digits))
        next.append(QChar(char16_t(digit + 97)));
    return next;
}

std::optional<MethodActionProposal> continueThoughtProposal(const ZettelCard &card,
                                                            const QSet<QString> &occupiedZettelIDs)
{
    const QList<RawMethodSegment> runs = rawMethodSegments(card.zettelID);
    if (runs.isEmpty())
        return std::nullopt;
    // The new run must differ in kind from the last one, or the two would merge: "4" followed by
    // "1" would read as 41, not as a card under 4.
    const RawMethodSegment suffix = runs.last().kind == RawMethodSegment::Kind::number
                                        ? RawMethodSegment{RawMethodSegment::Kind::letter, QStringLiteral("a")}
                                        : RawMethodSegment{RawMethodSegment::Kind::number, QStringLiteral("1")};
    const auto candidate = firstFreeAddress(card.zettelID, suffix, occupiedZettelIDs);
    if (!candidate)
        return std::nullopt;
    return proposal(MethodActionKind::continueThought, card.zettelID, *candidate);
}

std::optional<MethodActionProposal> branchThoughtProposal(const ZettelCard &card,
                                                          const QSet<QString> &occupiedZettelIDs)
{
    const QList<RawMethodSegment> runs = rawMethodSegments(card.zettelID);
    if (runs.isEmpty())
        return std::nullopt;
    // Joining all runs but the last restores the address up to it, case included: "4a2" gives
    // "4a", and the single run "4" gives an empty prefix.
    QString prefix;
    for (qsizetype i = 0; i + 1 < runs.size(); ++i)
        prefix += runs.at(i).rawValue;
    // The search starts at the successor, so "4a2" first tries "4a3"; lower gaps are not filled.
    RawMethodSegment next = runs.last();
    // A number run at the largest 64-bit value has no successor.
    if (!next.increment())
        return std::nullopt;
    const auto candidate = firstFreeAddress(prefix, next, occupiedZettelIDs);
    if (!candidate)
        return std::nullopt;
    return proposal(MethodActionKind::branchThought, card.zettelID, *candidate);
}

MethodActionProposals methodActionProposals(const ZettelCard &card, const QSet<QString> &occupiedZettelIDs)
{
    if (!card.folgezettel.conformance.isValid())
        return {};
    // The two are independent: either can be absent while the other is present.
    return MethodActionProposals{continueThoughtProposal(card, occupiedZettelIDs),
                                 branchThoughtProposal(card, occupiedZettelIDs)};
}

MethodActionProposals methodActionProposals(const std::optional<ZettelCard> &card,
                                            const QSet<QString> &occupiedZettelIDs)
{
    if (!card)
        return {};
    return methodActionProposals(*card, occupiedZettelIDs);
}

} // namespace sarvinel
