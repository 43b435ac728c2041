#include "card/PlainTextHeight.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <cmath>

namespace sarvinel {

namespace {

// A block laid out on its own, the way the plain-text layout lays it out.
qreal blockHeightAt(const QTextBlock &block, const QFont &font, const QTextOption &option, qreal lineWidth)
{
    QTextLayout layout(block.text(), font);
    layout.setTextOption(option);
    layout.setFormats(block.layout()->formats());
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(lineWidth);
        height += line.height();
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout.endLayout();
    return height;
}

} // namespace

qreal fittedTextHeight(const QPlainTextEdit &view, qreal width)
{
    const QTextDocument &document = *view.document();
    const qreal margin = document.documentMargin();
    qreal height = 2 * margin;
    if (qAbs(width - view.viewport()->width()) < 0.5) {
        // The view's own layout already has this width: sum its blocks
        // (it lays out only those it has not laid out yet).
        const QAbstractTextDocumentLayout *layout = document.documentLayout();
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            height += layout->blockBoundingRect(block).height();
        // The last block's rectangle holds the bottom margin already.
        return height - margin;
    }
    const qreal lineWidth = std::max<qreal>(width - 2 * margin, 1);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        height += blockHeightAt(block, view.font(), document.defaultTextOption(), lineWidth);
    return height;
}

} // namespace sarvinel
