#pragma once

#include "ui/Binding.h"
#include "card/CardMarkdownTextEdit.h"
#include "model/CardReferences.h"
#include "platform/TextRange.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace sarvinel {

class CardMarkdownHighlighter;
class PlainTextBlockHeights;
class PlainTextWindow;

// The editor of a card's Markdown body: plain text with the Markdown
// presentation laid over it. The host owns the text and hands the editor a
// new configuration whenever its state changes; the editor keeps apart what
// the user types from what the host replaces:
// - another `accessibilityIdentifier` is another document: its text is
//   loaded into this same editor, the undo history is emptied and the caret
//   keeps its offset, clamped to the new text;
// - a new `textUpdateGeneration` with a differing text replaces the text
//   even while the user types (insertions, canonical saves, adopted outside
//   changes), and puts the caret at `pendingSelectionLocation` or the end;
// - a differing text without a new generation is taken only while the
//   editor does not have the keyboard, so typing wins.
// Typing keeps the trailing attachment block in canonical form at once.
class CardMarkdownTextView final : public QWidget {
    Q_OBJECT

public:
    struct Configuration {
        // The body being edited.
        Binding<QString> text;
        // Receives the height the text needs, in pixels, when
        // `fitsContentHeight`.
        Binding<qreal> measuredContentHeight;
        // Where the caret goes after the host replaced the text; cleared by
        // the editor once used.
        Binding<std::optional<qint64>> pendingSelectionLocation;
        // Receives the editor's selection.
        Binding<std::optional<TextRange>> lastSelectionRange;
        // Raised by the host whenever it replaces the text itself.
        int textUpdateGeneration = 0;
        // The text view's object name and the identity of the document.
        QString accessibilityIdentifier;
        // The lower-cased addresses of the vault's placed cards: card links
        // to others are shown as missing.
        QSet<QString> cardKeys;
        // The host wants the editor focused; asked `canAutoFocus` just
        // before, `consumeAutoFocus` after the focus was taken.
        bool autoFocus = false;
        std::function<bool()> canAutoFocus;
        std::function<void()> consumeAutoFocus;
        // The editor gained the keyboard focus.
        std::function<void()> onFocus;
        bool showsVerticalScroller = true;
        bool fitsContentHeight = false;
        std::function<void(const QList<QUrl> &)> onImageFilesDropped;
        // A card link (its target), citation (its key) or artifact reference
        // was opened from the body.
        std::function<void(const QString &)> onLinkClick;
        std::function<void(const QString &)> onCitationClick;
        std::function<void(const ArtifactReference &)> onArtifactClick;
        // Files a term in the Index; without it the context menu has no
        // Index item.
        std::function<void(const QString &)> onAddSelectionToIndex;
    };

    explicit CardMarkdownTextView(const Configuration &configuration, QWidget *parent = nullptr);
    ~CardMarkdownTextView() override;

    // Takes the host's newest configuration.
    void updateConfiguration(const Configuration &configuration);

    CardMarkdownTextEdit *textView() const { return m_textView; }
    // The caret's rectangle in this view's coordinates, found through the
    // heights of the blocks above it rather than by walking them.
    QRect caretRect() const;

    // The part of this view that the host's scroll area shows, in this
    // view's coordinates. An editor that fits its content height and is
    // taller than that part lays its text view over the shown part only
    // (see PlainTextWindow); the text shows where it would anyway.
    void setShownArea(const QRect &area);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The text view scrolled by `dy` pixels to follow its caret or a
    // dragged selection: the host's scroll area scrolls by as much.
    void scrollRequested(int dy);

public:

    // Opens the card link, citation or artifact at the offset, or at the
    // caret when none is given; false when there is none.
    bool openReferenceAt(std::optional<qint64> offset);
    // Wraps or unwraps the selection in "~~"; false when nothing changed.
    bool toggleStrikethroughIn();
    // Puts a text and a selection into the editor as one undoable edit and
    // reports both to the host.
    void applyEdit(const QString &text, TextRange selection);
    // Adds `text`'s units from `from` to `to` at the end, with nothing to
    // undo: the next part of a text that the host puts in over several
    // turns, of which the editor holds the first `from` units. Once `to`
    // reaches the end, the editor keeps the host's text itself rather than
    // a copy of its own. (Cheaper than a new configuration per part, which
    // compares and copies the whole text.)
    void appendLoadedText(const QString &text, qsizetype from, qsizetype to);
    // Keys typed while a long body went in are handed to the text view
    // between these two calls: the host hears of the text they made once,
    // at the end, rather than after each of them.
    void beginHeldKeys() { m_isTakingHeldKeys = true; }
    void endHeldKeys();
    // Takes the focus asked for by the configuration now rather than on
    // the turn it waits for: a key typed before that turn belongs here,
    // not to the control that had the focus. True when it took the focus.
    bool runPendingAutoFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void installEditorCallbacks();
    void registerWithCommandTarget();
    // Readies the highlighter for the keystrokes of a long text, once the
    // editor took the keyboard.
    void prepareForEditsSoon();
    void textDidChange();
    void selectionDidChange();
    void applyPresentationIfNeeded();
    void reportContentHeight();
    void scheduleAutoFocus();
    void updateStyle();
    void placeTextWindow();
    bool isFirstResponder() const;
    // Replaces the text view's text under the programmatic guard.
    void replaceText(const QString &text);
    // Puts a document's text in, with no undo history.
    void loadText(const QString &text);
    void noteLastKnownTextExact(bool isExact);
    void setSelection(TextRange selection);
    const QString &currentText() const;
    // Whether the document holds `text`; while a text goes in, without
    // reading the document back or copying the part already in.
    bool holdsText(const QString &text) const;

    Configuration m_parent;
    CardMarkdownTextEdit *m_textView = nullptr;
    CardMarkdownHighlighter *m_highlighter = nullptr;
    PlainTextBlockHeights *m_blockHeights = nullptr;
    PlainTextWindow *m_textWindow = nullptr;
    std::optional<QRect> m_shownArea;
    bool m_isProgrammaticUpdate = false;
    bool m_isTakingHeldKeys = false;
    QString m_documentID;
    int m_textUpdateGeneration = 0;
    bool m_isAutoFocusScheduled = false;
    // The configuration that asked for the focus, until it is taken.
    std::optional<Configuration> m_pendingAutoFocus;
    bool m_isHeightReportScheduled = false;
    std::optional<QString> m_lastPresentationText;
    QSet<QString> m_lastPresentationCardKeys;
    // The text as last taken or set, so that format passes of the
    // highlighter, which the document reports as changes, are told apart
    // from edits.
    QString m_lastKnownText;
    // The highlighter's count of text changes after which the document held
    // `m_lastKnownText` as written (a body put in or appended while loading),
    // so that the whole text need not be read back from the document.
    std::optional<quint64> m_lastKnownTextExactAt;
    // A text going in part by part: the host's whole text (shared, not
    // copied), how much of it the document holds, and the highlighter's
    // count of text changes after which it held that part as written.
    // Meanwhile `m_lastKnownText` is left empty: a second copy growing
    // beside the document's took twice the body's bytes.
    struct LoadingText {
        QString text;
        qsizetype length = 0;
        std::optional<quint64> exactAt;
    };
    std::optional<LoadingText> m_loading;
    std::optional<TextRange> m_lastSeenSelection;
};

} // namespace sarvinel
