#pragma once

#include <QObject>
#include <QtGlobal>

#include <vector>

class QPlainTextEdit;
class QTextBlock;

namespace sarvinel {

// The height a plain-text view's text takes when laid out `width` pixels
// wide, document margins included, with the formats its blocks carry.
// Walks every block: for a width the view's own layout does not have.
qreal fittedTextHeight(const QPlainTextEdit &view, qreal width);

// The heights of a plain-text view's blocks as its own layout lays them
// out, kept up to date block by block as the text and its formats change:
// the height of the whole text and the top of any block are then known
// without walking every block on every keystroke, which a body of tens of
// thousands of lines cannot afford. A new width of the view measures every
// block again.
//
// A long text is not laid out whole: that alone took most of a second for
// a body of a megabyte, and many times its size in memory. Its blocks that
// the view has not laid out are given an estimate from their length and the
// font (`estimatedBlockHeight`), which is replaced by the block's real
// height once it is shown (`measureShownBlocks`), or asked about as the
// line at a height or the block of the caret. A text of at most
// `LongCardBody::exactHeightLength` characters is measured whole, exactly.
class PlainTextBlockHeights final : public QObject {
    Q_OBJECT

public:
    explicit PlainTextBlockHeights(QPlainTextEdit &view);

    // The height of the whole text at the view's width, document margins
    // included.
    qreal textHeight();
    // The top of a block in the text laid out from the top: the document
    // margin and the heights of the blocks before it.
    qreal blockTop(const QTextBlock &block);
    // A block whose look changed without a change of the document's text
    // (its formats were laid again) is measured again.
    void markStale(int blockNumber);
    // Lays out the blocks from `firstBlock` whose heights are estimates,
    // until their real heights fill `height` pixels: the blocks a view
    // shows from there. True when any height changed.
    bool measureShownBlocks(int firstBlock, qreal height);
    // Whether any block's height is still an estimate.
    bool hasEstimates() const { return m_estimatedCount > 0; }

    // Visual lines, counted over the whole text from 0 as the view's
    // vertical scroll value counts them (a wrapped block has several).
    // The line that holds the height `y` of the text laid out from the top
    // (the last line below the text, the first above it).
    int visualLineAt(qreal y);
    // The top of a visual line in the text laid out from the top, as a
    // view scrolled to show it first takes it.
    qreal visualLineTop(int line);

signals:
    // A block whose height is not yet real is about to be laid out and
    // measured: what gives it its look comes first.
    void aboutToMeasure(const QTextBlock &block);
    // Estimates were replaced by real heights: the text's height moved.
    void estimatesMeasured();

private:
    enum class State : char { measured, stale, estimated };

    void documentChanged(int position, int charsRemoved, int charsAdded);
    void markAllStale();
    // Measures the blocks changed since the last call and brings the sums
    // up to date.
    void update();
    void addToSums(qsizetype block, qreal delta);
    qreal sumBefore(qsizetype block) const;
    // The number of whole blocks whose heights add up to at most `height`.
    qsizetype blocksWithin(qreal height) const;
    void rebuildSums();
    // The same for the entries that hold blocks from `firstBlock` on.
    void rebuildSumsFrom(qsizetype firstBlock);
    // Lays a block out and takes its real height in place of the one
    // known (stale or an estimate); true when the height changed.
    bool measure(qsizetype number, const QTextBlock &block);
    // What an estimate takes from the font and the view, found once per
    // pass over the blocks: the font's metrics are slow to ask for.
    struct EstimateMeasures {
        qreal averageCharWidth = 0;
        qreal lineSpacing = 0;
        qreal lineWidth = 1;
        qreal documentMargin = 0;
    };
    EstimateMeasures estimateMeasures() const;
    static qreal estimatedBlockHeight(const QTextBlock &block, const EstimateMeasures &measures);
    void setState(qsizetype number, State state);

    QPlainTextEdit &m_view;
    // By block number: the height last measured or estimated, and whether
    // it is real, an estimate or stale (the block changed since).
    std::vector<qreal> m_heights;
    std::vector<State> m_states;
    qsizetype m_estimatedCount = 0;
    // The stale blocks lie within this range (empty when first > last).
    qsizetype m_firstStale = 0;
    qsizetype m_lastStale = -1;
    // Prefix sums of `m_heights` as a binary indexed tree; rebuilt when
    // blocks come or go.
    std::vector<qreal> m_sums;
    bool m_sumsValid = false;
    int m_measuredWidth = -1;
};

} // namespace sarvinel
