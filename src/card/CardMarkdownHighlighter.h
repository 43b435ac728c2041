#pragma once

#include "card/CardMarkdownLineFormats.h"
#include "card/CardMarkdownPresentation.h"
#include "model/LongCardBody.h"
#include "platform/SpareTextBuffer.h"

#include <QSet>
#include <QString>
#include <QSyntaxHighlighter>

#include <functional>
#include <optional>

namespace sarvinel {

class TurnAllowance;

// Lays the Markdown presentation over a plain-text document. The body is
// parsed whole once per change, and only the blocks whose formats differ
// from what they show are formatted again, so a keystroke re-lays the block
// it touched plus any block whose look it changed (an opened code span, a
// strike-out across lines). Formats live in the layout, never in the text
// or its undo history.
//
// A short body is parsed on the main thread and formatted whole, so it is
// never shown unformatted. A long one is parsed off the main thread, its
// first parse included (that parse alone took a tenth of a second per
// megabyte): until the parse is back, an edited block keeps its formats
// moved along with the edit, and a body just loaded shows plain. Only the
// blocks of a long body that were shown are formatted (the parse that comes
// back re-lays those); the others get their formats when they are first
// shown (`formatIfNeverFormatted`), so that a long body never has a layout
// made for each of its blocks at once.
class CardMarkdownHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Installs itself on the document; `parent` owns it.
    CardMarkdownHighlighter(QTextDocument *document, QObject *parent);
    ~CardMarkdownHighlighter() override;

    // The font and palette the formats are measured against; every block is
    // formatted again when they change.
    void setStyle(const CardMarkdownPresentation::Style &style);
    // The lower-cased addresses of the vault's placed cards.
    void setCardKeys(const QSet<QString> &cardKeys);
    const QSet<QString> &cardKeys() const { return m_cardKeys; }

    // The document's text as a body (line feeds between blocks), read once
    // per change of the document.
    const QString &text();
    // The number of changes of the document's text so far.
    quint64 textChanges() const { return m_textChanges; }
    // The document holds `text`, as it was after `textChanges` changes (a
    // body put in as written): taken as the text without reading the whole
    // document back, unless the document changed since.
    void takeKnownText(const QString &text, quint64 textChanges);
    // A long text is going in over several changes, and whoever puts it in
    // holds it whole: the highlighter keeps no copy of its own meanwhile
    // (following each change into one held the text once more), and takes
    // the text when it is in (takeKnownText) or reads it when asked.
    void leaveTextToItsHolder();

    // Brings every block's formats up to date with the text, the card keys
    // and the style; after an edit of a long body, once its parse is back.
    void refresh();
    // The editor has the keyboard: the first keystrokes in a long text find
    // the buffers for the copies of the text they make ready.
    void prepareForEdits();

    // Makes a change of the document (a text put in whole) without
    // formatting the blocks it touches as it is made: they are formatted
    // when shown, or by the parse that follows.
    void changeWithoutFormatting(const std::function<void()> &change);
    // Formats a block that was never formatted since its text came in (a
    // long body's block about to be shown).
    void formatIfNeverFormatted(const QTextBlock &block);

    // Whether the highlighter is laying formats over blocks itself, which
    // the document reports as changes of its contents.
    bool isRelaying() const { return m_isRelaying; }

    // Whether an edit's formats are still being worked out off the main
    // thread, or being laid over a long body's blocks a part per turn.
    bool isParsingInBackground() const { return m_backgroundParse.has_value() || m_relayedFrom.has_value(); }

signals:
    // The formats of a parse made off the main thread were laid over the
    // document.
    void backgroundFormatsApplied();
    // A block is being given its formats, which may change its height:
    // also while the document reports no change (a pass that follows an
    // edit to the blocks after it).
    void blockFormatted(int blockNumber);

protected:
    void highlightBlock(const QString &blockText) override;

private:
    // One edit of the document, in document positions.
    struct Edit {
        int position = 0;
        int removed = 0;
        int added = 0;
    };

    void noteContentsChange(int position, int removed, int added);
    // Brings the text, current before a change, up to date by the changed
    // part alone; false when the change cannot be followed so.
    bool followChange(int position, int removed, int added);
    void ensureCurrent();
    bool defersParse() const;
    void startBackgroundParse();
    void takeBackgroundFormats(quint64 generation, const LineFormatTable &lineFormats);
    void relayChangedBlocks();
    // Lays the formats of line `line` over its block when they differ from
    // those it was given.
    void relayIfChanged(const QTextBlock &block, qsizetype line);
    // A parse made off the main thread is laid over a long body's blocks a
    // part per turn of the event loop (within the long-body budget), from
    // `firstBlock` on: going over the blocks of a body of megabytes took
    // tens of milliseconds.
    void relayBackgroundFormatsFrom(int firstBlock);
    // Lays formats from `m_relayedFrom` on until the allowance is spent;
    // true when blocks are left for another turn.
    bool relayPart(const TurnAllowance &allowance);
    bool isLong() const { return m_text.size() >= LongCardBody::backgroundParseLength; }

    CardMarkdownPresentation::Style m_style;
    QSet<QString> m_cardKeys;
    QString m_text;
    // Where a keystroke's edit of a long `m_text` shared elsewhere is written.
    SpareTextBuffer m_textBuffer{LongCardBody::shortestSparedTextLength, LongCardBody::longestSparedTextLength};
    LineFormatTable m_lineFormats;
    bool m_textMayHaveChanged = true;
    quint64 m_textChanges = 0;
    bool m_formatsStale = true;
    bool m_styleChanged = false;
    // Set while this highlighter re-lays blocks itself: the document reports
    // those format passes as changes, which they are not.
    bool m_isRelaying = false;
    // Set while a block is formatted without reading the changed text
    // first: it keeps what it showed until the parse that follows.
    bool m_formatsWithoutReading = false;

    // Raised by every change of the text, the card keys or the style: a
    // parse made for an older generation is stale.
    quint64 m_generation = 0;
    // A parse off the main thread failed: the main thread parses.
    bool m_backgroundParseFailed = false;
    // A change of more than `followedChangeLength` units (a body going in,
    // a long paste) came since the last parse began: the next one hands the
    // heaps' freed pages back. A keystroke's parse does not.
    bool m_largeChangeSinceParse = false;
    // The last edit, for the formats of the edited block while its parse
    // runs.
    std::optional<Edit> m_lastEdit;
    // The generation of the parse running off the main thread.
    std::optional<quint64> m_backgroundParse;
    // Where the laying of a parse's formats goes on at the next turn, and
    // for which generation; none when it is done.
    std::optional<int> m_relayedFrom;
    quint64 m_relayGeneration = 0;
};

} // namespace sarvinel
