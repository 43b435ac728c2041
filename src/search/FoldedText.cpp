#include "search/FoldedText.h"

#include "platform/Folding.h"
#include "search/SubstringSearch.h"

#include <algorithm>

namespace sarvinel {

std::optional<QByteArray> latin1Form(QStringView text)
{
    const bool narrow = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    if (!narrow)
        return std::nullopt;
    return text.toLatin1();
}

std::optional<QByteArray> utf8Form(QStringView text)
{
    if (!text.isValidUtf16())
        return std::nullopt;
    return text.toUtf8();
}

FoldedText::FoldedText(QString text)
{
    if (std::optional<QByteArray> latin1 = latin1Form(text)) {
        m_bytes = std::move(*latin1);
        return;
    }
    if (std::optional<QByteArray> utf8 = utf8Form(text); utf8 && utf8->size() <= 2 * text.size()) {
        m_bytes = std::move(*utf8);
        // The conversion makes room for three bytes a unit.
        m_bytes.squeeze();
        m_form = Form::utf8;
        return;
    }
    m_wide = std::move(text);
    // Folding can lengthen a text ("ß" gives "ss"), and the text then
    // holds room for far more than it keeps for as long as the index.
    m_wide.squeeze();
    m_form = Form::utf16;
}

FoldedText FoldedText::folding(QStringView text)
{
    std::optional<QByteArray> latin1 = foldedLatin1(text);
    if (!latin1)
        return FoldedText(fold(text));
    FoldedText folded;
    folded.m_bytes = std::move(*latin1);
    return folded;
}

qsizetype FoldedText::size() const
{
    switch (m_form) {
    case Form::latin1:
        return m_bytes.size();
    case Form::utf8:
        return toString().size();
    case Form::utf16:
        return m_wide.size();
    }
    return 0;
}

QString FoldedText::toString() const
{
    switch (m_form) {
    case Form::latin1:
        return QString::fromLatin1(m_bytes);
    case Form::utf8:
        return QString::fromUtf8(m_bytes);
    case Form::utf16:
        return m_wide;
    }
    return QString();
}

CodeUnitPairs FoldedText::pairs() const
{
    return m_form == Form::latin1 ? CodeUnitPairs::ofLatin1(m_bytes) : CodeUnitPairs::of(toString());
}

bool FoldedText::contains(QStringView part) const
{
    return contains(part, latin1Form(part), utf8Form(part));
}

bool FoldedText::contains(QStringView part, const std::optional<QByteArray> &latin1Part,
    const std::optional<QByteArray> &utf8Part) const
{
    switch (m_form) {
    case Form::latin1:
        // A part with a character the one-byte form cannot hold is not in it.
        return latin1Part && containsSubstring(QByteArrayView(m_bytes), QByteArrayView(*latin1Part));
    case Form::utf8:
        // A lone surrogate can still match half of a pair: such a part is
        // looked for in the text's UTF-16.
        return utf8Part ? containsSubstring(QByteArrayView(m_bytes), QByteArrayView(*utf8Part))
                        : containsSubstring(QStringView(toString()), part);
    case Form::utf16:
        return containsSubstring(QStringView(m_wide), part);
    }
    return false;
}

} // namespace sarvinel
