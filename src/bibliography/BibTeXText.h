#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace sarvinel {

// BibTeX text read as user-perceived characters: a CR LF pair is one
// character, and a delimiter followed by a combining mark is no delimiter.
// Positions are UTF-16 offsets that always lie on a character boundary, so
// slicing stays cheap; `next` steps over one whole character.
class BibTeXText {
public:
    explicit BibTeXText(QStringView text);

    qsizetype size() const { return m_text.size(); }
    QStringView slice(qsizetype begin, qsizetype end) const { return m_text.mid(begin, end - begin); }

    // The offset just past the character that starts at `position`.
    qsizetype next(qsizetype position) const
    {
        ++position;
        while (position < size() && !m_boundary[size_t(position)])
            ++position;
        return position;
    }

    // The character at `position` is exactly `c`, with nothing combined onto it.
    bool is(qsizetype position, char16_t c) const
    {
        return m_text.at(position).unicode() == c && next(position) == position + 1;
    }

    // Character classes go by the first scalar of the character.
    bool isWhitespace(qsizetype position) const;
    bool isLetter(qsizetype position) const;
    bool isNumber(qsizetype position) const;

    // The first position at or after `from` (and before `end`) whose character
    // is `c`, or `end` when there is none.
    qsizetype find(qsizetype from, qsizetype end, char16_t c) const
    {
        for (qsizetype p = from; p < end; p = next(p)) {
            if (is(p, c))
                return p;
        }
        return end;
    }

    qsizetype skipWhitespace(qsizetype from, qsizetype end) const
    {
        while (from < end && isWhitespace(from))
            from = next(from);
        return from;
    }

private:
    char32_t firstScalar(qsizetype position) const;

    QStringView m_text;
    std::vector<bool> m_boundary; // one flag per UTF-16 offset
};

} // namespace sarvinel
