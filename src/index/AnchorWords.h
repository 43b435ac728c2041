#pragma once

// How anchor matching cuts text into words: the tokens that suggestions
// compare and the runs of characters that the filter searches within.

#include "platform/CodePoints.h"
#include "platform/Graphemes.h"
#include "platform/UnicodeProperties.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <iterator>

namespace sarvinel::anchors {

inline constexpr qsizetype minimumTokenLength = 4;

inline bool isStopWord(QStringView word)
{
    static constexpr QStringView stopWords[] = {u"and", u"are", u"but", u"can", u"for", u"from", u"has", u"not",
        u"that", u"the", u"this", u"what", u"when", u"where", u"with"};
    return word.size() <= 5 && std::find(std::cbegin(stopWords), std::cend(stopWords), word) != std::cend(stopWords);
}

inline bool isAsciiAlphanumeric(char16_t unit)
{
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || (unit >= u'0' && unit <= u'9');
}

inline bool isAscii(char16_t unit)
{
    return unit < 0x80;
}

// Below U+0300 no code unit extends or joins the character before it, so
// each is a user-perceived character of its own (CR LF aside, which are two
// here, neither of them a word character, as their one character is not).
inline constexpr char16_t firstUnitThatMayJoin = 0x300;

inline bool eachUnitIsACharacter(QStringView stretch)
{
    return std::all_of(stretch.begin(), stretch.end(), [](QChar c) { return c.unicode() < firstUnitThatMayJoin; });
}

// Whether a code unit below U+0300 starts a word character, read from a
// table made once.
inline bool isWordUnit(char16_t unit)
{
    static const auto table = [] {
        std::array<bool, firstUnitThatMayJoin> wordUnits{};
        for (char16_t c = 0; c < firstUnitThatMayJoin; ++c)
            wordUnits[c] = isAlphabetic(c) || hasNumericType(c);
        return wordUnits;
    }();
    return table[unit];
}

// Calls `onWord(word, length)` for each maximal run of word characters: user-
// perceived characters whose first code point is alphabetic or has a numeric
// type. `length` counts user-perceived characters.
//
// Two adjacent ASCII characters other than CR LF always lie in different
// user-perceived characters, so only the stretches around other characters
// need the boundary analysis; cut at such pairs, they segment as they would
// within the whole text.
template<typename Emit>
void forEachWord(QStringView text, Emit onWord)
{
    qsizetype start = -1;
    qsizetype length = 0;
    const auto character = [&](qsizetype at, bool isWordCharacter) {
        if (isWordCharacter) {
            if (start < 0) {
                start = at;
                length = 0;
            }
            ++length;
        } else if (start >= 0) {
            onWord(text.mid(start, at - start), length);
            start = -1;
        }
    };
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const char16_t unit = text.at(i).unicode();
        if (isAscii(unit) && (i + 1 == size || isAscii(text.at(i + 1).unicode()))) {
            character(i, isAsciiAlphanumeric(unit));
            ++i;
            continue;
        }
        qsizetype stretchEnd = i + 1;
        while (stretchEnd < size) {
            const char16_t before = text.at(stretchEnd - 1).unicode();
            const char16_t after = text.at(stretchEnd).unicode();
            if (isAscii(before) && isAscii(after) && !(before == u'\r' && after == u'\n'))
                break;
            ++stretchEnd;
        }
        const QStringView stretch = text.mid(i, stretchEnd - i);
        if (eachUnitIsACharacter(stretch)) {
            for (qsizetype k = i; k < stretchEnd; ++k)
                character(k, isWordUnit(text.at(k).unicode()));
            i = stretchEnd;
            continue;
        }
        const QList<qsizetype> boundaries = graphemeBoundaries(stretch);
        for (qsizetype b = 0; b + 1 < boundaries.size(); ++b) {
            qsizetype index = boundaries.at(b);
            const char32_t first = nextCodePoint(stretch, index);
            character(i + boundaries.at(b), isAlphabetic(first) || hasNumericType(first));
        }
        i = stretchEnd;
    }
    if (start >= 0)
        onWord(text.mid(start), length);
}

template<typename Emit>
void forEachToken(QStringView lowerCasedText, Emit onToken)
{
    forEachWord(lowerCasedText, [&](QStringView word, qsizetype length) {
        if (length >= minimumTokenLength && !isStopWord(word))
            onToken(word);
    });
}

// Code units that never occur inside a token: ASCII other than letters and
// digits, white space and control characters. Every occurrence of a token in
// a searchable text therefore lies inside one run of other code units.
inline bool separatesSearchWords(char16_t unit)
{
    if (unit < 0x80)
        return !isAsciiAlphanumeric(unit);
    return QChar::isSpace(unit) || QChar::category(char32_t(unit)) == QChar::Other_Control;
}

// Calls `onWord(word)` for each maximal run of code units that do not
// separate search words.
template<typename Emit>
void forEachSearchWord(QStringView text, Emit onWord)
{
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool inWord = i < text.size() && !separatesSearchWords(text.at(i).unicode());
        if (inWord && start < 0) {
            start = i;
        } else if (!inWord && start >= 0) {
            onWord(text.mid(start, i - start));
            start = -1;
        }
    }
}

inline QString joinedCardText(const QString &first, const QString &second)
{
    return first + u' ' + second;
}

// `text.toLower()`, with ASCII lowered where it stands: the lower case maps
// each code point on its own, so only the runs of other units need Qt's
// tables, and a run whose lower case changes its length has the whole text
// lowered by them instead (lowering ASCII twice changes nothing). Text with
// surrogates is left to Qt whole: whether it keeps a lone one depends on
// more than the one code point.
inline QString loweredText(QString text)
{
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); }))
        return std::move(text).toLower();
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        if (units[i] < 0x80) {
            if (units[i] >= u'A' && units[i] <= u'Z')
                units[i] = char16_t(units[i] + 32);
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < size && units[end] >= 0x80)
            ++end;
        const QString run = QStringView(units + i, end - i).toString().toLower();
        if (run.size() != end - i)
            return std::move(text).toLower();
        std::copy(run.utf16(), run.utf16() + run.size(), units + i);
        i = end;
    }
    return text;
}

} // namespace sarvinel::anchors
