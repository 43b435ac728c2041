#include "model/FolgezettelID.h"

#include "platform/CodePoints.h"
#include "platform/Graphemes.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "platform/UnicodeProperties.h"

#include "platform/AsciiDecimal.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>

namespace sarvinel {

namespace {

constexpr qint64 maxValue = std::numeric_limits<qint64>::max();

// A decimal run of ASCII digits; absent for any other character, for a
// leading zero in a run of two or more characters and beyond 64 bits.
std::optional<qint64> readNumberRun(QStringView run)
{
    if (run.size() > 1 && run.front() == u'0')
        return std::nullopt;
    return parseASCIIDecimal(run);
}

// Two different letter runs may share a value: saturated long runs, or
// letters beyond z ("é" counts like "eg"). Those are ordered by their
// scalars, shorter first, so the order stays strict and total.
bool isLowerASCIIRun(const QString &run)
{
    return std::all_of(run.cbegin(), run.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

int compareLetterRuns(const QString &left, const QString &right)
{
    if (left == right)
        return 0;
    // Parsed addresses hold lower-case ASCII runs; these need no copy in
    // lower case and count one scalar for each code unit.
    if (isLowerASCIIRun(left) && isLowerASCIIRun(right)) {
        const qint64 leftValue = folgezettelLetterValue(left);
        const qint64 rightValue = folgezettelLetterValue(right);
        if (leftValue != rightValue)
            return leftValue < rightValue ? -1 : 1;
        if (left.size() != right.size())
            return left.size() < right.size() ? -1 : 1;
        return QStringView(left).compare(QStringView(right)) < 0 ? -1 : 1;
    }
    const QString l = left.toLower();
    const QString r = right.toLower();
    const qint64 leftValue = folgezettelLetterValue(l);
    const qint64 rightValue = folgezettelLetterValue(r);
    if (leftValue != rightValue)
        return leftValue < rightValue ? -1 : 1;
    const qsizetype leftCount = l.toUcs4().size();
    const qsizetype rightCount = r.toUcs4().size();
    if (leftCount != rightCount)
        return leftCount < rightCount ? -1 : 1;
    if (const int byScalars = codePointCompare(l, r))
        return byScalars;
    // Runs that differ only in case before lowercasing.
    return codePointCompare(left, right);
}

int compareSegments(const FolgezettelID::Segment &left, const FolgezettelID::Segment &right)
{
    if (left.kind() != right.kind())
        return left.isNumber() ? -1 : 1;
    if (left.isNumber()) {
        if (left.number() == right.number())
            return 0;
        return left.number() < right.number() ? -1 : 1;
    }
    // Plain runs with equal values are the same run.
    if (left.isPlainLetters() && right.isPlainLetters()) {
        if (left.plainLetterValue() == right.plainLetterValue())
            return 0;
        return left.plainLetterValue() < right.plainLetterValue() ? -1 : 1;
    }
    return compareLetterRuns(left.letters(), right.letters());
}

FolgezettelID invalidID(QStringView input, const char *reason)
{
    return FolgezettelID{input.toString(), {},
        FolgezettelID::Conformance::invalid(QCoreApplication::translate("FolgezettelID", reason))};
}

} // namespace

qint64 folgezettelLetterValue(QStringView run)
{
    qint64 value = 0;
    qsizetype index = 0;
    while (index < run.size()) {
        const char32_t scalar = nextCodePoint(run, index);
        const qint64 digit = scalar < 97 ? 0 : qint64(scalar) - 96;
        if (value > (maxValue - digit) / 26)
            return maxValue;
        value = value * 26 + digit;
    }
    return value;
}

namespace {

// The one-letter runs a-z, as nearly every run of an address is: shared
// strings that are never copied.
const QString &singleLetter(char16_t letter)
{
    static const QString singleLetters[] = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
        QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"), QStringLiteral("h"),
        QStringLiteral("i"), QStringLiteral("j"), QStringLiteral("k"), QStringLiteral("l"), QStringLiteral("m"),
        QStringLiteral("n"), QStringLiteral("o"), QStringLiteral("p"), QStringLiteral("q"), QStringLiteral("r"),
        QStringLiteral("s"), QStringLiteral("t"), QStringLiteral("u"), QStringLiteral("v"), QStringLiteral("w"),
        QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    return singleLetters[letter - u'a'];
}

// A letter run in lower case.
QString loweredLetterRun(QStringView run)
{
    if (run.size() == 1) {
        const char16_t c = run.front().unicode();
        if (c >= u'a' && c <= u'z')
            return singleLetter(c);
        if (c >= u'A' && c <= u'Z')
            return singleLetter(char16_t(c - u'A' + u'a'));
    }
    return run.toString().toLower();
}

// The texts of the letter runs that are not plain (letters beyond a-z, or
// runs so long that their value saturates), each kept once for the life of
// the process and named by its place: such runs are rare, and the segments
// that hold one stay as small as the others.
class LetterRunSpellings {
public:
    static LetterRunSpellings &instance()
    {
        static LetterRunSpellings spellings;
        return spellings;
    }

    qint32 placeOf(const QString &run)
    {
        const std::lock_guard lock(m_mutex);
        if (const auto found = m_places.constFind(run); found != m_places.cend())
            return *found;
        const qint32 place = qint32(m_texts.size());
        m_texts.append(run);
        m_places.insert(run, place);
        return place;
    }

    QString text(qint32 place) const
    {
        const std::lock_guard lock(m_mutex);
        return m_texts.at(place);
    }

private:
    mutable std::mutex m_mutex;
    QHash<QString, qint32> m_places;
    QList<QString> m_texts;
};

// `trimmed` is `text` trimmed of blanks and line ends.
FolgezettelID parseTrimmed(QStringView text, const QString &trimmed)
{
    using Segment = FolgezettelID::Segment;
    using Conformance = FolgezettelID::Conformance;
    if (trimmed.isEmpty())
        return invalidID(text, QT_TRANSLATE_NOOP("FolgezettelID", "Empty ID"));

    QList<Segment> segments;
    bool hasZero = false;
    // Reading starts in the number kind, so an address that opens with a
    // letter closes an empty run.
    Segment::Kind kind = Segment::Kind::number;
    qsizetype runStart = 0;

    auto closeRun = [&](qsizetype end) -> bool {
        const QStringView run = QStringView(trimmed).mid(runStart, end - runStart);
        if (run.isEmpty())
            return false;
        if (kind == Segment::Kind::letters) {
            segments.append(Segment::makeLetters(loweredLetterRun(run)));
            return true;
        }
        const std::optional<qint64> number = readNumberRun(run);
        if (!number)
            return false;
        if (*number == 0)
            hasZero = true;
        segments.append(Segment::makeNumber(*number));
        return true;
    };

    const QList<qsizetype> boundaries = graphemeBoundaries(trimmed);
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        qsizetype index = boundaries.at(i);
        const char32_t first = nextCodePoint(trimmed, index);
        Segment::Kind characterKind;
        if (hasNumericType(first))
            characterKind = Segment::Kind::number;
        else if (isAlphabetic(first))
            characterKind = Segment::Kind::letters;
        else
            return invalidID(text, QT_TRANSLATE_NOOP("FolgezettelID", "Contains unsupported character"));
        if (characterKind != kind) {
            if (!closeRun(boundaries.at(i)))
                return invalidID(text, QT_TRANSLATE_NOOP("FolgezettelID", "Malformed segment"));
            kind = characterKind;
            runStart = boundaries.at(i);
        }
    }
    if (!closeRun(trimmed.size()))
        return invalidID(text, QT_TRANSLATE_NOOP("FolgezettelID", "Malformed final segment"));

    // Every placed card keeps its address for as long as the index.
    segments.squeeze();
    return FolgezettelID{trimmed, segments,
        hasZero ? Conformance::legacy(QCoreApplication::translate("FolgezettelID", "Zero numeric segment"))
                : Conformance::valid()};
}

} // namespace

FolgezettelID::Segment FolgezettelID::Segment::makeLetters(const QString &run)
{
    if (isLowerASCIIRun(run)) {
        const qint64 value = folgezettelLetterValue(run);
        if (value < maxValue)
            return Segment(Kind::letters, value, noSpelling);
    }
    return Segment(Kind::letters, 0, LetterRunSpellings::instance().placeOf(run));
}

QString FolgezettelID::Segment::letters() const
{
    if (isNumber())
        return QString();
    if (m_spelling != noSpelling)
        return LetterRunSpellings::instance().text(m_spelling);
    if (m_value >= 1 && m_value <= 26)
        return singleLetter(char16_t(u'a' + m_value - 1));
    // Bijective base 26: a = 1 … z = 26, aa = 27; the last letter first.
    QString run;
    for (qint64 value = m_value; value > 0; value = (value - 1) / 26)
        run.append(QChar(char16_t(u'a' + (value - 1) % 26)));
    std::reverse(run.begin(), run.end());
    return run;
}

FolgezettelID FolgezettelID::parse(QStringView text)
{
    return parseTrimmed(text, trimBlanksAndLineEnds(text));
}

FolgezettelID FolgezettelID::parse(const QString &text)
{
    return parseTrimmed(text, trimBlanksAndLineEnds(text));
}

QString FolgezettelID::segmentDisplayText() const
{
    const QLocale locale;
    QStringList parts;
    parts.reserve(segments.size());
    for (const Segment &segment : segments)
        parts.append(segment.isNumber() ? locale.toString(segment.number()) : segment.letters());
    return parts.join(QStringLiteral(" / "));
}

bool operator<(const FolgezettelID::Segment &left, const FolgezettelID::Segment &right)
{
    return compareSegments(left, right) < 0;
}

int FolgezettelID::compare(const FolgezettelID &left, const FolgezettelID &right)
{
    const bool leftInvalid = left.conformance.isInvalid();
    const bool rightInvalid = right.conformance.isInvalid();
    if (leftInvalid || rightInvalid) {
        if (leftInvalid && rightInvalid)
            return left.rawValue == right.rawValue ? 0 : standardCompare(left.rawValue, right.rawValue);
        return leftInvalid ? 1 : -1;
    }
    const qsizetype common = std::min(left.segments.size(), right.segments.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int order = compareSegments(left.segments.at(i), right.segments.at(i)))
            return order;
    }
    if (left.segments.size() != right.segments.size())
        return left.segments.size() < right.segments.size() ? -1 : 1;
    // The standard comparison is zero only for identical text.
    return left.rawValue == right.rawValue ? 0 : standardCompare(left.rawValue, right.rawValue);
}

bool operator<(const FolgezettelID &left, const FolgezettelID &right)
{
    return FolgezettelID::compare(left, right) < 0;
}

size_t qHash(const FolgezettelID::Segment &segment, size_t seed)
{
    return qHashMulti(seed, int(segment.m_kind), segment.m_value, segment.m_spelling);
}

size_t qHash(const FolgezettelID::Conformance &conformance, size_t seed)
{
    return qHashMulti(seed, int(conformance.kind), conformance.reason);
}

size_t qHash(const FolgezettelID &id, size_t seed)
{
    return qHashMulti(seed, id.rawValue, qHashRange(id.segments.begin(), id.segments.end()), id.conformance);
}

bool isNumericRootText(QStringView text)
{
    const QList<QString> characters = graphemes(text);
    for (const QString &character : characters) {
        qsizetype position = 0;
        if (!hasNumericType(nextCodePoint(character, position)))
            return false;
    }
    return !characters.isEmpty();
}

} // namespace sarvinel
