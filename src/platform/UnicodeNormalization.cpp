#include "platform/UnicodeNormalization.h"

#include "platform/CodePoints.h"

#include <QChar>

#include <algorithm>
#include <vector>

namespace sarvinel {

namespace {

// Runs up to this length cost Qt's insertion sort next to nothing.
constexpr qsizetype shortRun = 32;

bool isHangulSyllable(char32_t c)
{
    return c >= 0xAC00 && c <= 0xD7A3;
}

// Whether the code point may take part in a run of combining marks once
// decomposed: a mark itself, or anything with a canonical decomposition.
bool mayJoinMarkRun(char32_t c)
{
    return QChar::combiningClass(c) != 0
        || (QChar::decompositionTag(c) == QChar::Canonical && !isHangulSyllable(c));
}

bool hasLongMarkRun(QStringView text)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x300) { // below the combining marks: a starter without decomposition but for Latin-1
            run = unit < 0xC0 ? 0 : run + 1;
            ++i;
            continue;
        }
        run = mayJoinMarkRun(nextCodePoint(text, i)) ? run + 1 : 0;
        if (run > shortRun)
            return true;
    }
    return false;
}

// The full canonical decomposition; Hangul syllables are left to Qt, their
// parts are all starters.
void appendDecomposed(std::vector<char32_t> &out, char32_t c)
{
    if (QChar::decompositionTag(c) == QChar::Canonical && !isHangulSyllable(c)) {
        const QString mapping = QChar::decomposition(c);
        for (qsizetype i = 0; i < mapping.size();)
            appendDecomposed(out, nextCodePoint(mapping, i));
        return;
    }
    out.push_back(c);
}

// The text decomposed, each run of combining marks in canonical order:
// canonically equivalent to the text, so both normal forms stay the same.
QString inCanonicalOrder(QStringView text)
{
    std::vector<char32_t> points;
    points.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size();)
        appendDecomposed(points, nextCodePoint(text, i));
    const auto byClass = [](char32_t a, char32_t b) { return QChar::combiningClass(a) < QChar::combiningClass(b); };
    for (auto run = points.begin(); run != points.end();) {
        if (QChar::combiningClass(*run) == 0) {
            ++run;
            continue;
        }
        auto end = std::find_if(run, points.end(), [](char32_t c) { return QChar::combiningClass(c) == 0; });
        std::stable_sort(run, end, byClass);
        run = end;
    }
    QString ordered;
    ordered.reserve(qsizetype(points.size()));
    for (const char32_t c : points)
        appendCodePoint(ordered, c);
    return ordered;
}

QString normalized(QStringView text, QString::NormalizationForm form)
{
    if (hasLongMarkRun(text))
        return inCanonicalOrder(text).normalized(form);
    return text.toString().normalized(form);
}

} // namespace

QString composedNormalForm(QStringView text)
{
    return normalized(text, QString::NormalizationForm_C);
}

QString decomposedNormalForm(QStringView text)
{
    return normalized(text, QString::NormalizationForm_D);
}

} // namespace sarvinel
