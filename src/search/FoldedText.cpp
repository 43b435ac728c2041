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

FoldedText::FoldedText(QString text)
{
    if (std::optional<QByteArray> latin1 = latin1Form(text)) {
        m_latin1 = std::move(*latin1);
    } else {
        m_wide = std::move(text);
        // Folding can lengthen a text ("ß" gives "ss"), and the text then
        // holds room for far more than it keeps for as long as the index.
        m_wide.squeeze();
        m_isWide = true;
    }
}

FoldedText FoldedText::folding(QStringView text)
{
    std::optional<QByteArray> latin1 = foldedLatin1(text);
    if (!latin1)
        return FoldedText(fold(text));
    FoldedText folded;
    folded.m_latin1 = std::move(*latin1);
    return folded;
}

QString FoldedText::toString() const
{
    return m_isWide ? m_wide : QString::fromLatin1(m_latin1);
}

CodeUnitPairs FoldedText::pairs() const
{
    return m_isWide ? CodeUnitPairs::of(m_wide) : CodeUnitPairs::ofLatin1(m_latin1);
}

bool FoldedText::contains(QStringView part) const
{
    return contains(part, m_isWide ? std::nullopt : latin1Form(part));
}

bool FoldedText::contains(QStringView part, const std::optional<QByteArray> &latin1Part) const
{
    if (m_isWide)
        return containsSubstring(QStringView(m_wide), part);
    // A part with a character the one-byte form cannot hold is not in it.
    return latin1Part && containsSubstring(QByteArrayView(m_latin1), QByteArrayView(*latin1Part));
}

} // namespace sarvinel
