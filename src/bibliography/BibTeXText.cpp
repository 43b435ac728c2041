/*
 * Marks once, at construction, which UTF-16 offsets begin a grapheme, so that stepping and
 * delimiter tests need only look up flags. The character classes answer ASCII directly and ask the
 * Unicode tables about the rest.
 */
#include "bibliography/BibTeXText.h"

#include "platform/CodePoints.h"
#include "platform/UnicodeProperties.h"

#include <QChar>
#include <QTextBoundaryFinder>

namespace sarvinel {

BibTeXText::BibTeXText(QStringView text)
    : m_text(text)
    , m_boundary(size_t(text.size()) + 1, false)
{
    if (text.isEmpty())
        return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder gives -1 once it is past the end. The end offset is a boundary too, hence one
    // flag more than code units: "a\r\nb" sets 0, 1, 3 and 4.
    for (qsizetype position = 0; position != -1; position = finder.toNextBoundary())
        m_boundary[size_t(position)] = true;
}

char32_t BibTeXText::firstScalar(qsizetype position) const
{
    return nextCodePoint(m_text, position);
}

bool BibTeXText::isWhitespace(qsizetype position) const
{
    const char16_t unit = m_text.at(position).unicode();
    if (unit < 0x80)
        return unit == u' ' || (unit >= 0x09 && unit <= 0x0D);
    return QChar::isSpace(firstScalar(position));
}

bool BibTeXText::isLetter(qsizetype position) const
{
    const char16_t unit = m_text.at(position).unicode();
    if (unit < 0x80)
        return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
    return isAlphabetic(firstScalar(position));
}

bool BibTeXText::isNumber(qsizetype position) const
{
    const char16_t unit = m_text.at(position).unicode();
    if (unit < 0x80)
        return unit >= u'0' && unit <= u'9';
    return hasNumericType(firstScalar(position));
}

} // namespace sarvinel
