#include "card/CardMarkdownHighlighter.h"

#include "card/LongBodyLoader.h"
#include "card/PlainTextEditing.h"
#include "index/BackgroundRelease.h"
#include "model/CardBodyParseLimit.h"
#include "model/LongCardBody.h"
#include "platform/ThreadProcessorTime.h"
#include "platform/BackgroundWork.h" // no file work: the body is parsed off the main thread
#include "platform/BackgroundWorkPool.h"
#include "platform/HeapTuning.h"
#include "platform/MainThreadTurnBudget.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace sarvinel {

namespace {

// The formats a block was given last, so that a refresh can tell which
// blocks need another pass without touching the others.
class AppliedFormats final : public QTextBlockUserData {
public:
    explicit AppliedFormats(LineFormats formats)
        : formats(std::move(formats))
    {
    }
    LineFormats formats;
};

const LineFormats &appliedFormats(const QTextBlock &block)
{
    static const LineFormats none;
    const auto *applied = static_cast<const AppliedFormats *>(block.userData());
    return applied ? applied->formats : none;
}

// A block's formats carried through an edit at `position` (block-relative)
// that replaced `removed` units by `added`, for a block now `length` units
// long: ranges after the edit move with the text, a range around it grows
// or shrinks, and a range that reached the end of the line still does
// (typing at the end of a heading keeps the heading's look).
LineFormats movedThroughEdit(const LineFormats &formats, int position, int removed, int added, int length)
{
    const int oldLength = std::max(0, length - added + removed);
    const auto movedStart = [&](int x) {
        if (x < position)
            return x;
        return x >= position + removed ? x + added - removed : position + added;
    };
    const auto movedEnd = [&](int x) {
        if (x == oldLength && x >= position)
            return length;
        if (x <= position)
            return x;
        return x >= position + removed ? x + added - removed : position;
    };
    const bool inBlock = position >= 0 && position <= length;
    LineFormats moved;
    for (const QTextLayout::FormatRange &range : formats) {
        int start = range.start;
        int end = range.start + range.length;
        if (inBlock) {
            start = movedStart(start);
            end = movedEnd(end);
        }
        start = std::clamp(start, 0, length);
        end = std::clamp(end, 0, length);
        if (end > start)
            moved.append(QTextLayout::FormatRange{start, end - start, range.format});
    }
    return moved;
}

// The formats of every line of a body. A body too large for the index to
// parse is shown plain: its Markdown tree would take many times its size and
// minutes of the main thread.
// A long body's parse builds and frees tens of megabytes in steps, and each
// step's large lists are made anew beside what the step before freed, which
// the heaps keep: with `handsBackFreedPages`, what is freed goes back to the
// system before each step (first what the body's loading left) and after
// the last.
LineFormatTable parsedLineFormats(const QString &text, const QSet<QString> &cardKeys,
                                  const CardMarkdownPresentation::Looks &looks, bool handsBackFreedPages = false)
{
    if (isBeyondCardBodyParseLimit(text))
        return {};
    const auto handBackFreedPages = [handBack = handsBackFreedPages && text.size() >= LongCardBody::heapHandBackLength] {
        if (handBack)
            returnFreedHeapToSystem();
    };
    handBackFreedPages();
    const QList<CardMarkdownPresentation::Span> spans = CardMarkdownPresentation::spans(text, cardKeys);
    handBackFreedPages();
    LineFormatTable formats = formatsByLine(text, spans, looks);
    handBackFreedPages();
    return formats;
}

// Drops formats no longer shown. A long body's are hundreds of thousands,
// each holding a shared format, whose freeing took milliseconds of the main
// thread after every parse and when the card was left: it happens on the
// release thread instead.
void releaseFormats(LineFormatTable &&formats)
{
    if (formats.rangeCount() < 4096) {
        formats = {};
        return;
    }
    releaseInBackground([released = std::move(formats)]() mutable { released = {}; });
}

} // namespace

CardMarkdownHighlighter::~CardMarkdownHighlighter()
{
    longBodyTurnBudget().cancel(this);
    releaseFormats(std::move(m_lineFormats));
}

CardMarkdownHighlighter::CardMarkdownHighlighter(QTextDocument *document, QObject *parent)
    : QSyntaxHighlighter(parent)
{
    // Connected before the highlighter's own reaction to the change, so the
    // blocks it formats at once see the changed text.
    connect(document, &QTextDocument::contentsChange, this, &CardMarkdownHighlighter::noteContentsChange);
    setDocument(document);
}

void CardMarkdownHighlighter::setStyle(const CardMarkdownPresentation::Style &style)
{
    m_style = style;
    m_formatsStale = true;
    m_styleChanged = true;
    ++m_generation;
}

void CardMarkdownHighlighter::setCardKeys(const QSet<QString> &cardKeys)
{
    if (cardKeys == m_cardKeys)
        return;
    m_cardKeys = cardKeys;
    m_formatsStale = true;
    ++m_generation;
}

const QString &CardMarkdownHighlighter::text()
{
    if (m_textMayHaveChanged && document()) {
        m_textMayHaveChanged = false;
        QString current = documentText(*document());
        if (current != m_text) {
            m_text = std::move(current);
            m_formatsStale = true;
            ++m_generation;
        }
    }
    return m_text;
}

void CardMarkdownHighlighter::takeKnownText(const QString &text, quint64 textChanges)
{
    if (!m_textMayHaveChanged || textChanges != m_textChanges)
        return;
    m_textMayHaveChanged = false;
    if (text != m_text) {
        m_text = text;
        m_formatsStale = true;
        ++m_generation;
    }
}

void CardMarkdownHighlighter::leaveTextToItsHolder()
{
    m_textMayHaveChanged = true;
    m_text = QString();
    m_textBuffer.release();
}

void CardMarkdownHighlighter::noteContentsChange(int position, int removed, int added)
{
    if (m_isRelaying)
        return;
    ++m_textChanges;
    m_lastEdit = Edit{position, removed, added};
    m_largeChangeSinceParse = m_largeChangeSinceParse || added > LongCardBody::followedChangeLength;
    // A keystroke in a body of megabytes reads the few units it changed
    // rather than the whole text again.
    m_textMayHaveChanged = m_textMayHaveChanged || added > LongCardBody::followedChangeLength || !followChange(position, removed, added);
    // The text is read anew: the spare of the text before is of no use.
    if (m_textMayHaveChanged)
        m_textBuffer.release();
    Q_ASSERT(m_textMayHaveChanged || m_text == documentText(*document()));
}

bool CardMarkdownHighlighter::followChange(int position, int removed, int added)
{
    QTextDocument *const changed = document();
    const qsizetype oldLength = m_text.size();
    const qsizetype newLength = changed->characterCount() - 1;
    if (position < 0 || position > oldLength || removed < 0 || added < 0)
        return false;
    // The last block's separator is no part of the text: a change that
    // reaches it ends at the text's end.
    const qsizetype removedInText = std::min<qsizetype>(removed, oldLength - position);
    const qsizetype addedInText = std::min<qsizetype>(added, newLength - position);
    if (addedInText < 0 || oldLength - removedInText + addedInText != newLength)
        return false;
    QTextCursor range(changed);
    range.setPosition(position);
    range.setPosition(int(position + addedInText), QTextCursor::KeepAnchor);
    QString piece = range.selectedText();
    if (piece.size() != addedInText)
        return false;
    piece.replace(QChar::ParagraphSeparator, u'\n');
    // A pass that laid formats over the blocks is reported as a change too.
    if (QStringView(m_text).sliced(position, removedInText) == piece)
        return true;
    m_textBuffer.replace(m_text, position, removedInText, piece);
    m_formatsStale = true;
    ++m_generation;
    return true;
}

void CardMarkdownHighlighter::prepareForEdits()
{
    // A text read whole again at the next edit has no use for spares.
    if (!m_textMayHaveChanged)
        m_textBuffer.prepare(m_text.size());
}

bool CardMarkdownHighlighter::defersParse() const
{
    return isLong() && !m_backgroundParseFailed;
}

void CardMarkdownHighlighter::ensureCurrent()
{
    text();
    if (!m_formatsStale)
        return;
    if (defersParse()) {
        startBackgroundParse();
        return;
    }
    m_formatsStale = false;
    m_lineFormats = parsedLineFormats(m_text, m_cardKeys, CardMarkdownPresentation::looks(m_style));
}

void CardMarkdownHighlighter::startBackgroundParse()
{
    // One parse at a time: one that comes back stale starts the next, for
    // the text as it is by then. On the lane of large parses, after those of
    // other editors and of image previews.
    if (m_backgroundParse)
        return;
    const quint64 generation = m_generation;
    m_backgroundParse = generation;
    runInBackground<LineFormatTable>( // no file work: a parse of the text in hand
        this,
        [text = m_text, cardKeys = m_cardKeys, looks = CardMarkdownPresentation::looks(m_style),
         handBack = std::exchange(m_largeChangeSinceParse, false)]() mutable {
            // The text is let go before the parse is reported done: the
            // pool drops this work only later, and an edit that finds the
            // text still held here has to copy it anew (SpareTextBuffer).
            const QString parsed = std::exchange(text, QString());
            return parsedLineFormats(parsed, cardKeys, looks, handBack);
        },
        [this, generation](const LineFormatTable &lineFormats) { takeBackgroundFormats(generation, lineFormats); },
        [this](const QString &) {
            // The parse never fails; should it, the main thread parses.
            m_backgroundParse.reset();
            m_backgroundParseFailed = true;
            refresh();
        },
        largeTextParseLane());
}

void CardMarkdownHighlighter::takeBackgroundFormats(quint64 generation, const LineFormatTable &lineFormats)
{
    m_backgroundParse.reset();
    // Changes nobody has read yet (a long body still going in, a part per
    // turn): the parse is stale, and reading the text to be sure copies all
    // of it. The refresh that follows every change parses the text as it is
    // by then.
    if (m_textMayHaveChanged)
        return;
    if (generation != m_generation) {
        if (m_formatsStale && defersParse())
            startBackgroundParse();
        return;
    }
    releaseFormats(std::exchange(m_lineFormats, lineFormats));
    m_formatsStale = false;
    // A new style shows in the formats that differ.
    m_styleChanged = false;
    m_relayGeneration = m_generation;
    relayBackgroundFormatsFrom(0);
}

void CardMarkdownHighlighter::relayBackgroundFormatsFrom(int firstBlock)
{
    m_relayedFrom = firstBlock;
    // The first part at once, so that the blocks shown get their formats
    // in the turn the parse came back; the rest within the budget of the
    // turns after, shared with a body still going in.
    const TurnAllowance allowance(threadProcessorNanoseconds(), longBodyTurnBudget().budgetNanoseconds());
    if (relayPart(allowance))
        longBodyTurnBudget().schedule(this, [this](const TurnAllowance &turn) { return relayPart(turn); });
    else
        longBodyTurnBudget().cancel(this);
}

bool CardMarkdownHighlighter::relayPart(const TurnAllowance &allowance)
{
    // A change since: its own parse lays the formats.
    if (!m_relayedFrom || !document() || m_relayGeneration != m_generation || m_formatsStale || m_textMayHaveChanged) {
        m_relayedFrom.reset();
        return false;
    }
    m_isRelaying = true;
    int line = *m_relayedFrom;
    m_relayedFrom.reset();
    QTextBlock block = document()->findBlockByNumber(line);
    for (; block.isValid(); block = block.next(), ++line) {
        // Blocks never formatted are formatted when shown.
        if (block.userData())
            relayIfChanged(block, line);
        if (line % 512 == 511 && block.next().isValid() && allowance.isSpent()) {
            m_relayedFrom = line + 1;
            break;
        }
    }
    m_isRelaying = false;
    if (!m_relayedFrom)
        emit backgroundFormatsApplied();
    return m_relayedFrom.has_value();
}

void CardMarkdownHighlighter::refresh()
{
    if (!document())
        return;
    ensureCurrent();
    // A long body's parse is still running: it re-lays the blocks itself.
    if (m_formatsStale)
        return;
    if (m_styleChanged && !isLong()) {
        m_styleChanged = false;
        m_isRelaying = true;
        rehighlight();
        m_isRelaying = false;
    } else {
        relayChangedBlocks();
    }
}

void CardMarkdownHighlighter::relayChangedBlocks()
{
    m_styleChanged = false;
    // A long body's blocks never formatted are formatted when shown.
    const bool everyBlock = !isLong();
    m_isRelaying = true;
    qsizetype line = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++line) {
        if (everyBlock || block.userData())
            relayIfChanged(block, line);
    }
    m_isRelaying = false;
}

void CardMarkdownHighlighter::relayIfChanged(const QTextBlock &block, qsizetype line)
{
    if (m_lineFormats.line(line) != appliedFormats(block))
        rehighlightBlock(block);
}

void CardMarkdownHighlighter::changeWithoutFormatting(const std::function<void()> &change)
{
    // QSyntaxHighlighter formats every block of a change as it is made, and
    // makes a layout for each while it does. Its reaction is a private slot
    // of the Qt version in use; should it not be found, the blocks are
    // formatted as before, only slower.
    QTextDocument *const target = document();
    const bool detached = target
        && disconnect(target, SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
    change();
    if (detached)
        connect(target, SIGNAL(contentsChange(int, int, int)), this, SLOT(_q_reformatBlocks(int, int, int)));
}

void CardMarkdownHighlighter::formatIfNeverFormatted(const QTextBlock &block)
{
    if (!block.isValid() || block.userData() || m_isRelaying)
        return;
    m_isRelaying = true;
    // Reading a long text anew after it changed copies all of it (while a
    // body goes in, at every step); a block shown before the text was read
    // gets its formats from the parse that follows the change.
    m_formatsWithoutReading = m_textMayHaveChanged;
    rehighlightBlock(block);
    m_formatsWithoutReading = false;
    m_isRelaying = false;
}

void CardMarkdownHighlighter::highlightBlock(const QString &blockText)
{
    if (!m_formatsWithoutReading)
        ensureCurrent();
    const QTextBlock block = currentBlock();
    emit blockFormatted(block.blockNumber());
    if (m_formatsStale || m_formatsWithoutReading) {
        // The parse runs off the main thread: the block keeps the formats it
        // showed, carried through the edit.
        LineFormats moved = appliedFormats(block);
        if (m_lastEdit)
            moved = movedThroughEdit(moved, m_lastEdit->position - block.position(), m_lastEdit->removed,
                                     m_lastEdit->added, int(blockText.size()));
        for (const QTextLayout::FormatRange &range : std::as_const(moved))
            setFormat(range.start, range.length, range.format);
        setCurrentBlockUserData(new AppliedFormats(std::move(moved)));
        return;
    }
    LineFormats formats = m_lineFormats.line(block.blockNumber());
    for (const QTextLayout::FormatRange &range : std::as_const(formats))
        setFormat(range.start, range.length, range.format);
    // Every block formatted carries what it was given, also nothing: the
    // blocks of a long body without it were never formatted.
    setCurrentBlockUserData(new AppliedFormats(std::move(formats)));
}

} // namespace sarvinel
