#pragma once

#include <QPlainTextDocumentLayout>

#include <functional>

class QTextBlock;

namespace sarvinel {

// The plain-text layout of an editor that always wraps its lines at its
// width, which lays out a block without keeping track of the widest line.
//
// Qt's plain-text layout keeps the widest block's width for a horizontal
// scroll bar. Whenever the block it holds as the widest is laid out
// narrower (a keystroke in it), it walks every block of the text for the
// new widest one, and gives each a layout object on the way: a keystroke in
// a body of megabytes then took a tenth of a second, and the layout objects
// made by that walk held more than six times the card's bytes for as long
// as the card was open. A wrapped editor has no horizontal scroll bar, so
// here a block is laid out alone: the lines come out exactly as Qt's own
// layout makes them (a test holds the two side by side).
//
// Qt keeps the width it lays out at to itself: `wrapWidth` gives the same
// one, the width of the view the editor sets for each of its layouts.
class WrappedPlainTextLayout final : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    WrappedPlainTextLayout(QTextDocument *document, std::function<qreal()> wrapWidth);

    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Lays `block` out into its lines at `textWidth` (0 or less: unwrapped)
    // as Qt's plain-text layout lays it out.
    static void layOutBlock(const QTextBlock &block, qreal textWidth);
    // Lays `block` out, and tells of the document's new line count.
    void relayOutBlock(const QTextBlock &block) const;

    std::function<qreal()> m_wrapWidth;
    // The block count as Qt's layout last saw it: a change that adds or
    // removes blocks is left to it.
    int m_blockCount;
};

} // namespace sarvinel
