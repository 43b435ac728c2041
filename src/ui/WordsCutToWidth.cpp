#include "ui/WordsCutToWidth.h"

#include <QFontMetrics>
#include <QTextLayout>

namespace sarvinel {

namespace {

QString paragraphCutToWidth(const QString &paragraph, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QString shown;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const QString part = paragraph.mid(line.textStart(), line.textLength());
        if (line.naturalTextWidth() <= width) {
            shown += part;
            continue;
        }
        qsizetype wordEnd = part.size();
        while (wordEnd > 0 && part.at(wordEnd - 1).isSpace())
            --wordEnd;
        shown += metrics.elidedText(part.left(wordEnd), Qt::ElideMiddle, width) + part.mid(wordEnd);
    }
    layout.endLayout();
    return shown;
}

} // namespace

QString wordsCutToWidth(const QString &text, const QFont &font, int width)
{
    // A label breaks its lines at a line feed, which a text layout lays out
    // as a character of the line: each paragraph is laid out alone.
    QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (QString &paragraph : paragraphs)
        paragraph = paragraphCutToWidth(paragraph, font, width);
    return paragraphs.join(QLatin1Char('\n'));
}

} // namespace sarvinel
