/*
 * Lays out a plain-text document one block at a time at a width asked for anew each time. Both an
 * edit inside one block and a request for the bounds of a block without lines go through
 * relayOutBlock, which breaks the block into lines and announces a changed line total. Other edits
 * go to Qt's base layout, after which the stored block count is brought up to date.
 */
#include "card/WrappedPlainTextLayout.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace sarvinel {

// The width function is called at each layout, so a resized view is wrapped at its new width.
// Whatever it captures must outlive this layout.
WrappedPlainTextLayout::WrappedPlainTextLayout(QTextDocument *document, std::function<qreal()> wrapWidth)
    : QPlainTextDocumentLayout(document)
    , m_wrapWidth(std::move(wrapWidth))
    , m_blockCount(document->blockCount())
{
}

void WrappedPlainTextLayout::layOutBlock(const QTextBlock &block, qreal textWidth)
{
    const QTextDocument *document = block.document();
    const qreal margin = document->documentMargin();
    QTextLayout *layout = block.layout();
    const QTextOption option = document->defaultTextOption();
    layout->setTextOption(option);
    int extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin += QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(0x21B5));
    // A width of 300 with a margin of 4 and no separator space leaves 292 for the text.
    const qreal availableWidth = (textWidth > 0 ? textWidth : qreal(INT_MAX)) - 2 * margin - extraMargin;
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(availableWidth);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        // A negative leading pulls the next line up: -1.5 rounds to -1, so it starts one pixel
        // higher.
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout->endLayout();
    // A hidden block counts as zero lines, so it adds nothing to the document's total that
    // relayOutBlock compares.
    const_cast<QTextBlock &>(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
}

void WrappedPlainTextLayout::relayOutBlock(const QTextBlock &block) const
{
    const int linesBefore = document()->lineCount();
    layOutBlock(block, m_wrapWidth());
    if (document()->lineCount() != linesBefore)
        emit const_cast<WrappedPlainTextLayout *>(this)->documentSizeChanged(documentSize());
}

QRectF WrappedPlainTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    // Qt's layout would lay an unlaid block out itself, widest line and all.
    if (block.isValid() && block.layout()->lineCount() == 0)
        relayOutBlock(block);
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void WrappedPlainTextLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *document = this->document();
    const int blockCount = document->blockCount();
    if (blockCount == m_blockCount) {
        // A change within one block (a keystroke, the formats of a line):
        // that block is laid out again, as Qt's layout does, and repainted,
        // or everything when its height changed.
        const QTextBlock block = document->findBlock(from);
        // One character typed at 5 gives 5. Removed and added lengths are summed, so a replacement
        // near the block's end may point past it and take the general path below.
        const int last = std::max(0, from + charsRemoved + charsAdded - 1);
        if (block.isValid() && block.length() > 0 && block.contains(last)) {
            QTextLayout *layout = block.layout();
            // No laid out block has a height of -1, so a block without lines before leads to the
            // full repaint.
            const qreal heightBefore = layout->lineCount() > 0 ? layout->boundingRect().height() : -1;
            relayOutBlock(block);
            if (layout->boundingRect().height() == heightBefore) {
                emit updateBlock(block);
                return;
            }
            // Everything from the top, as Qt's layout asks for then.
            emit update(QRectF(0., -document->documentMargin(), 1000000000., 1000000000.));
            return;
        }
    }
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    m_blockCount = blockCount;
}

} // namespace sarvinel
