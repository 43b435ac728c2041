/*
 * Turns selected text into a one-line Index term and cuts long terms for display. Neither function
 * keeps state; the first reads code points, the second counts graphemes.
 */
#include "card/IndexTermSelection.h"

#include "platform/CodePoints.h"
#include "platform/Graphemes.h"
#include "platform/TextTrimming.h"

#include <QStringList>

namespace sarvinel {

std::optional<QString> indexTermFromSelection(QStringView selectedText)
{
    QStringList words;
    qsizetype wordStart = 0;
    qsizetype index = 0;
    while (index < selectedText.size()) {
        const qsizetype characterStart = index;
        if (isBlankOrLineEnd(nextCodePoint(selectedText, index))) {
            // A second blank in a row finds characterStart equal to wordStart, so no empty word is
            // added: "a", two blanks and "b" give "a b".
            if (characterStart > wordStart)
                words.append(selectedText.mid(wordStart, characterStart - wordStart).toString());
            wordStart = index;
        }
    }
    if (index > wordStart)
        words.append(selectedText.mid(wordStart).toString());
    if (words.isEmpty())
        return std::nullopt;
    return words.join(u' ');
}

QString shortenedIndexTerm(const QString &term)
{
    // 44 characters pass whole; 45 become 43 and the ellipsis, 44 in all.
    if (graphemeCount(term) < 45)
        return term;
    return graphemePrefix(term, 43) + QStringLiteral("…");
}

} // namespace sarvinel
