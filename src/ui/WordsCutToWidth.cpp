#include "ui/WordsCutToWidth.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace sarvinel {

namespace {

void appendParagraphCutToWidth(CutText &cut, const QString &paragraph, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const QString part = paragraph.mid(line.textStart(), line.textLength());
        if (line.naturalTextWidth() <= width) {
            cut.appendKept(part);
            continue;
        }
        qsizetype wordEnd = part.size();
        while (wordEnd > 0 && part.at(wordEnd - 1).isSpace())
            --wordEnd;
        const QString word = part.left(wordEnd);
        cut.appendCut(metrics.elidedText(word, Qt::ElideMiddle, width), word);
        cut.appendKept(part.mid(wordEnd));
    }
    layout.endLayout();
}

} // namespace

CutText cutWordsToWidth(const QString &text, const QFont &font, int width)
{
    // A label breaks its lines at a line feed, which a text layout lays out
    // as a character of the line: each paragraph is laid out alone.
    CutText cut;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            cut.appendKept(QStringLiteral("\n"));
        appendParagraphCutToWidth(cut, paragraphs[i], font, width);
    }
    return cut;
}

} // namespace sarvinel
