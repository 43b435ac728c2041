#include "card/PlainTextHeight.h"

#include "model/LongCardBody.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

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

// The block at a document position; the last one past the end.
QTextBlock blockAtPosition(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    return block.isValid() ? block : document.lastBlock();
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

// --- PlainTextBlockHeights ----------------------------------------------------

PlainTextBlockHeights::PlainTextBlockHeights(QPlainTextEdit &view)
    : QObject(&view)
    , m_view(view)
{
    connect(view.document(), &QTextDocument::contentsChange, this, &PlainTextBlockHeights::documentChanged);
    markAllStale();
}

void PlainTextBlockHeights::markAllStale()
{
    const qsizetype count = m_view.document()->blockCount();
    m_heights.assign(size_t(count), 0);
    m_states.assign(size_t(count), State::stale);
    m_estimatedCount = 0;
    m_firstStale = 0;
    m_lastStale = count - 1;
    m_sumsValid = false;
}

void PlainTextBlockHeights::setState(qsizetype number, State state)
{
    State &current = m_states[size_t(number)];
    m_estimatedCount += (state == State::estimated) - (current == State::estimated);
    current = state;
}

void PlainTextBlockHeights::markStale(int blockNumber)
{
    if (blockNumber < 0 || blockNumber >= qsizetype(m_states.size()))
        return;
    setState(blockNumber, State::stale);
    m_firstStale = std::min<qsizetype>(m_firstStale, blockNumber);
    m_lastStale = std::max<qsizetype>(m_lastStale, blockNumber);
}

void PlainTextBlockHeights::documentChanged(int position, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    const QTextDocument &document = *m_view.document();
    const qsizetype count = document.blockCount();
    const qsizetype delta = count - qsizetype(m_heights.size());
    // The blocks [first, last] of the changed text took the place of the
    // blocks [first, oldLast] it had before.
    const qsizetype first = blockAtPosition(document, position).blockNumber();
    const qsizetype last = blockAtPosition(document, position + charsAdded).blockNumber();
    const qsizetype oldLast = last - delta;
    if (first < 0 || last < first || oldLast < first - 1 || oldLast >= qsizetype(m_heights.size())) {
        markAllStale();
        return;
    }
    if (delta != 0) {
        // A change that reaches the last block (a body going in step by
        // step, typing at its end) leaves the sums of the blocks before it
        // as they are: only the sums from `first` on are made again, not
        // all of them at each step.
        const bool reachesTheEnd = oldLast == qsizetype(m_heights.size()) - 1;
        const auto at = [first](auto &list) { return list.begin() + first; };
        m_estimatedCount -= std::count(at(m_states), at(m_states) + (oldLast - first + 1), State::estimated);
        m_heights.erase(at(m_heights), at(m_heights) + (oldLast - first + 1));
        m_heights.insert(at(m_heights), size_t(last - first + 1), qreal(0));
        m_states.erase(at(m_states), at(m_states) + (oldLast - first + 1));
        m_states.insert(at(m_states), size_t(last - first + 1), State::stale);
        if (m_sumsValid && reachesTheEnd)
            rebuildSumsFrom(first);
        else
            m_sumsValid = false;
        if (m_firstStale > oldLast)
            m_firstStale += delta;
        if (m_lastStale > oldLast)
            m_lastStale += delta;
    }
    for (qsizetype block = first; block <= last; ++block)
        setState(block, State::stale);
    m_firstStale = std::min(m_firstStale, first);
    m_lastStale = std::max(m_lastStale, last);
}

PlainTextBlockHeights::EstimateMeasures PlainTextBlockHeights::estimateMeasures() const
{
    const QTextDocument &document = *m_view.document();
    const QFontMetricsF metrics(document.defaultFont());
    return EstimateMeasures{metrics.averageCharWidth(), metrics.lineSpacing(),
        std::max<qreal>(m_view.viewport()->width() - 2 * document.documentMargin(), 1), document.documentMargin()};
}

qreal PlainTextBlockHeights::estimatedBlockHeight(const QTextBlock &block, const EstimateMeasures &measures)
{
    // As many lines as the block's characters fill at an average width,
    // each as tall as a line of the plain font.
    const qreal textWidth = qreal(std::max(block.length() - 1, 0)) * measures.averageCharWidth;
    const qreal lines = std::max<qreal>(1, std::ceil(textWidth / measures.lineWidth));
    const qreal lastBlockMargin = block.next().isValid() ? 0 : measures.documentMargin;
    return lines * measures.lineSpacing + lastBlockMargin;
}

bool PlainTextBlockHeights::measure(qsizetype number, const QTextBlock &block)
{
    if (m_states[size_t(number)] == State::estimated)
        emit aboutToMeasure(block);
    setState(number, State::measured);
    // The plain-text layout lays a block out when it is first asked.
    const qreal height = m_view.document()->documentLayout()->blockBoundingRect(block).height();
    const qreal delta = height - m_heights[size_t(number)];
    addToSums(number, delta);
    m_heights[size_t(number)] = height;
    return delta != 0;
}

void PlainTextBlockHeights::update()
{
    if (m_view.viewport()->width() != m_measuredWidth) {
        m_measuredWidth = m_view.viewport()->width();
        markAllStale();
    }
    if (qsizetype(m_heights.size()) != m_view.document()->blockCount())
        markAllStale();
    if (!m_sumsValid) {
        // Blocks came or went: the sums are laid anew from the heights
        // still known, and the stale ones are added as they are measured.
        for (qsizetype block = m_firstStale; block <= m_lastStale; ++block) {
            if (m_states[size_t(block)] == State::stale)
                m_heights[size_t(block)] = 0;
        }
        rebuildSums();
    }
    if (m_firstStale > m_lastStale)
        return;
    const QTextDocument &document = *m_view.document();
    const bool isExact = document.characterCount() <= LongCardBody::exactHeightLength;
    std::optional<EstimateMeasures> measures;
    QTextBlock block = document.findBlockByNumber(int(m_firstStale));
    for (qsizetype number = m_firstStale; number <= m_lastStale && block.isValid(); ++number, block = block.next()) {
        if (m_states[size_t(number)] != State::stale)
            continue;
        if (isExact) {
            measure(number, block);
            continue;
        }
        setState(number, State::estimated);
        if (!measures)
            measures = estimateMeasures();
        const qreal height = estimatedBlockHeight(block, *measures);
        addToSums(number, height - m_heights[size_t(number)]);
        m_heights[size_t(number)] = height;
    }
    m_firstStale = qsizetype(m_heights.size());
    m_lastStale = -1;
}

bool PlainTextBlockHeights::measureShownBlocks(int firstBlock, qreal height)
{
    update();
    if (m_estimatedCount == 0)
        return false;
    bool changed = false;
    QTextBlock block = m_view.document()->findBlockByNumber(firstBlock);
    for (qsizetype number = firstBlock; block.isValid() && height > 0; ++number, block = block.next()) {
        if (m_states[size_t(number)] == State::estimated)
            changed |= measure(number, block);
        height -= m_heights[size_t(number)];
    }
    if (changed)
        emit estimatesMeasured();
    return changed;
}

void PlainTextBlockHeights::rebuildSums()
{
    const size_t count = m_heights.size();
    m_sums.assign(count + 1, 0);
    for (size_t index = 1; index <= count; ++index) {
        m_sums[index] += m_heights[index - 1];
        const size_t parent = index + (index & (~index + 1));
        if (parent <= count)
            m_sums[parent] += m_sums[index];
    }
    m_sumsValid = true;
}

void PlainTextBlockHeights::rebuildSumsFrom(qsizetype firstBlock)
{
    // Entry i of the tree holds the heights of the blocks [i - low(i), i),
    // where low(i) is the lowest set bit of i: the entries up to
    // `firstBlock` hold none from it on. Each later one is its own block's
    // height and the entries of its children, which come before it.
    const size_t count = m_heights.size();
    m_sums.resize(size_t(firstBlock) + 1);
    m_sums.resize(count + 1, 0);
    for (size_t index = size_t(firstBlock) + 1; index <= count; ++index) {
        qreal sum = m_heights[index - 1];
        const size_t start = index - (index & (~index + 1));
        for (size_t child = index - 1; child > start; child -= child & (~child + 1))
            sum += m_sums[child];
        m_sums[index] = sum;
    }
}

void PlainTextBlockHeights::addToSums(qsizetype block, qreal delta)
{
    if (delta == 0)
        return;
    for (size_t index = size_t(block) + 1; index < m_sums.size(); index += index & (~index + 1))
        m_sums[index] += delta;
}

qreal PlainTextBlockHeights::sumBefore(qsizetype block) const
{
    qreal sum = 0;
    for (size_t index = size_t(block); index > 0; index -= index & (~index + 1))
        sum += m_sums[index];
    return sum;
}

qsizetype PlainTextBlockHeights::blocksWithin(qreal height) const
{
    // Down the binary indexed tree: each step takes a span of blocks when
    // their heights still fit.
    const size_t count = m_heights.size();
    size_t step = 1;
    while (step * 2 <= count)
        step *= 2;
    size_t blocks = 0;
    for (; step > 0; step /= 2) {
        if (blocks + step <= count && m_sums[blocks + step] <= height) {
            blocks += step;
            height -= m_sums[blocks];
        }
    }
    return qsizetype(blocks);
}

int PlainTextBlockHeights::visualLineAt(qreal y)
{
    update();
    const QTextDocument &document = *m_view.document();
    const qsizetype count = qsizetype(m_heights.size());
    if (count == 0)
        return 0;
    qsizetype number = std::min(blocksWithin(y - document.documentMargin()), count - 1);
    QTextBlock block = document.findBlockByNumber(int(number));
    // The block found by an estimate is measured: if it ends above `y` now,
    // the height lies in a block further down (the tops of the blocks up to
    // the one measured stay where they were).
    bool measuredAny = false;
    while (m_states[size_t(number)] == State::estimated) {
        measuredAny |= measure(number, block);
        const qsizetype found = std::min(blocksWithin(y - document.documentMargin()), count - 1);
        if (found == number)
            break;
        number = found;
        block = document.findBlockByNumber(int(number));
    }
    if (measuredAny)
        emit estimatesMeasured();
    const QTextLayout *layout = block.layout();
    const qreal yInBlock = y - document.documentMargin() - sumBefore(number);
    int line = 0;
    while (line + 1 < layout->lineCount() && layout->lineAt(line + 1).y() <= yInBlock)
        ++line;
    return block.firstLineNumber() + line;
}

qreal PlainTextBlockHeights::visualLineTop(int line)
{
    update();
    const QTextDocument &document = *m_view.document();
    const QTextBlock block = document.findBlockByLineNumber(line);
    if (!block.isValid())
        return textHeight();
    const QTextLayout *layout = block.layout();
    const int lineInBlock = std::clamp(line - block.firstLineNumber(), 0, std::max(0, layout->lineCount() - 1));
    // A view scrolled to a line within a block takes the bottom of the
    // line above it as its top (which lies a fraction of a pixel above the
    // line's own top when line heights are rounded).
    const qreal lineY = lineInBlock > 0 ? layout->lineAt(lineInBlock - 1).naturalTextRect().bottom() : 0;
    return document.documentMargin() + sumBefore(block.blockNumber()) + lineY;
}

qreal PlainTextBlockHeights::textHeight()
{
    update();
    // The last block's rectangle holds the bottom margin already.
    return m_view.document()->documentMargin() + sumBefore(qsizetype(m_heights.size()));
}

qreal PlainTextBlockHeights::blockTop(const QTextBlock &block)
{
    update();
    const qsizetype number = std::clamp<qsizetype>(block.blockNumber(), 0, qsizetype(m_heights.size()));
    return m_view.document()->documentMargin() + sumBefore(number);
}

} // namespace sarvinel
