#include "card/CardMarkdownTextView.h"

#include "card/CardBodyEditorCommandTarget.h"
#include "card/CardMarkdownHighlighter.h"
#include "card/PlainTextEditing.h"
#include "card/PlainTextHeight.h"
#include "card/PlainTextWindow.h"
#include "model/LongCardBody.h"
#include "search/CardBodyEditing.h"
#include "search/CardBodyInsertion.h"

#include <QEvent>
#include <QPointer>
#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <cmath>
#include <utility>

namespace sarvinel {

namespace {

// The narrowest width the text is measured at, so that a view squeezed to
// almost nothing does not report a height of one character per line.
constexpr qreal minimumMeasuringWidth = 220;

// Sets a flag for the lifetime of the guard.
class ProgrammaticUpdate {
public:
    explicit ProgrammaticUpdate(bool &flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~ProgrammaticUpdate() { m_flag = false; }
    ProgrammaticUpdate(const ProgrammaticUpdate &) = delete;
    ProgrammaticUpdate &operator=(const ProgrammaticUpdate &) = delete;

private:
    bool &m_flag;
};

} // namespace

CardMarkdownTextView::CardMarkdownTextView(const Configuration &configuration, QWidget *parent)
    : QWidget(parent)
    , m_parent(configuration)
    , m_documentID(configuration.accessibilityIdentifier)
    , m_textUpdateGeneration(configuration.textUpdateGeneration)
{
    // The text view is laid out by hand: it covers this view, or only its
    // shown part (PlainTextWindow).
    m_textView = new CardMarkdownTextEdit(this);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(configuration.showsVerticalScroller ? Qt::ScrollBarAsNeeded
                                                                               : Qt::ScrollBarAlwaysOff);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // No background of its own: the view shows what lies behind it, and
    // code spans stand out on their own background.
    m_textView->setBackgroundVisible(false);
    m_textView->viewport()->setAutoFillBackground(false);
    m_textView->setAttribute(Qt::WA_TranslucentBackground);
    m_textView->setUndoRedoEnabled(true);
    m_textView->setObjectName(configuration.accessibilityIdentifier);
    m_textView->setAccessibleName(tr("Card body"));

    // Made before the highlighter, so that it hears of each change of the
    // document before the highlighter lays formats over the changed blocks.
    m_blockHeights = new PlainTextBlockHeights(*m_textView);
    m_textWindow = new PlainTextWindow(*m_textView, *m_blockHeights, *this);
    connect(m_textWindow, &PlainTextWindow::scrollRequested, this, &CardMarkdownTextView::scrollRequested);
    connect(m_blockHeights, &PlainTextBlockHeights::estimatesMeasured, this, &CardMarkdownTextView::reportContentHeight);
    m_highlighter = new CardMarkdownHighlighter(m_textView->document(), this);
    connect(m_highlighter, &CardMarkdownHighlighter::blockFormatted, m_blockHeights,
        &PlainTextBlockHeights::markStale);
    // A long body's blocks get their formats as they are first shown.
    connect(m_blockHeights, &PlainTextBlockHeights::aboutToMeasure, m_highlighter,
        &CardMarkdownHighlighter::formatIfNeverFormatted);
    // Formats laid after a parse off the main thread may change the heights
    // of lines above the shown part.
    connect(m_highlighter, &CardMarkdownHighlighter::backgroundFormatsApplied, this,
        &CardMarkdownTextView::placeTextWindow);
    updateStyle();
    {
        ProgrammaticUpdate guard(m_isProgrammaticUpdate);
        loadText(configuration.text.value());
    }
    m_lastKnownText = currentText();

    connect(m_textView, &QPlainTextEdit::textChanged, this, &CardMarkdownTextView::textDidChange);
    connect(m_textView, &QPlainTextEdit::cursorPositionChanged, this, &CardMarkdownTextView::selectionDidChange);
    connect(m_textView, &QPlainTextEdit::selectionChanged, this, &CardMarkdownTextView::selectionDidChange);
    m_textView->installEventFilter(this);
    m_lastSeenSelection = m_textView->selectionRange();

    installEditorCallbacks();
    applyPresentationIfNeeded();
    reportContentHeight();
    scheduleAutoFocus();
}

CardMarkdownTextView::~CardMarkdownTextView()
{
    CardBodyEditorCommandTarget::shared().unregisterTextView(m_textView);
}

const QString &CardMarkdownTextView::currentText() const
{
    if (m_lastKnownTextExactAt)
        m_highlighter->takeKnownText(m_lastKnownText, *m_lastKnownTextExactAt);
    return m_highlighter->text();
}

bool CardMarkdownTextView::holdsText(const QString &text) const
{
    if (m_loading && m_loading->exactAt == m_highlighter->textChanges())
        return QStringView(m_loading->text).first(m_loading->length) == text;
    return currentText() == text;
}

void CardMarkdownTextView::updateConfiguration(const Configuration &configuration)
{
    m_parent = configuration;
    m_textView->setVerticalScrollBarPolicy(configuration.showsVerticalScroller ? Qt::ScrollBarAsNeeded
                                                                               : Qt::ScrollBarAlwaysOff);
    installEditorCallbacks();

    const QString text = configuration.text.value();
    if (m_documentID == configuration.accessibilityIdentifier) {
        if (!holdsText(text)) {
            if (configuration.textUpdateGeneration != m_textUpdateGeneration) {
                // The host replaced the text: it wins even over typing.
                m_textUpdateGeneration = configuration.textUpdateGeneration;
                const std::optional<qint64> pending = configuration.pendingSelectionLocation.value();
                // The first text of an editor made empty and never edited is
                // the body loaded: the caret goes to its end, but the view
                // is not scrolled there, so that a card opens at its top.
                const bool isLoad = !pending && currentText().isEmpty()
                    && m_textView->document()->availableUndoSteps() == 0;
                {
                    ProgrammaticUpdate guard(m_isProgrammaticUpdate);
                    replaceText(text);
                    const qint64 caret = pending ? std::clamp<qint64>(*pending, 0, text.size()) : text.size();
                    setSelection(TextRange{caret, 0});
                    if (!isLoad)
                        m_textView->ensureCursorVisible();
                    if (pending) {
                        m_textView->setFocus(Qt::OtherFocusReason);
                        QTimer::singleShot(0, this, [binding = configuration.pendingSelectionLocation] {
                            binding.setValue(std::nullopt);
                        });
                    }
                }
            } else if (!isFirstResponder()) {
                ProgrammaticUpdate guard(m_isProgrammaticUpdate);
                replaceText(text);
            }
            // Otherwise the text the user is typing wins; it reaches the
            // host as it changes.
        }
    } else {
        // Another document in the same editor.
        m_documentID = configuration.accessibilityIdentifier;
        m_textUpdateGeneration = configuration.textUpdateGeneration;
        m_lastPresentationText.reset();
        m_lastPresentationCardKeys.clear();
        m_textView->setObjectName(configuration.accessibilityIdentifier);
        ProgrammaticUpdate guard(m_isProgrammaticUpdate);
        const qint64 previousLocation = m_textView->selectionRange().location;
        loadText(text);
        m_textView->document()->clearUndoRedoStacks();
        m_lastKnownText = currentText();
        setSelection(TextRange{std::min<qint64>(previousLocation, text.size()), 0});
    }

    // A part of a text still going in is not presented: a parse of it would
    // be stale before it came back.
    if (!m_loading)
        applyPresentationIfNeeded();
    reportContentHeight();
    placeTextWindow();
    if (!configuration.autoFocus)
        m_isAutoFocusScheduled = false;
    scheduleAutoFocus();
}

void CardMarkdownTextView::setShownArea(const QRect &area)
{
    m_shownArea = area;
    placeTextWindow();
}

void CardMarkdownTextView::placeTextWindow()
{
    // Only an editor that grows with its text and leaves the scrolling to
    // its host has a part that is not shown.
    const bool hostScrolls = m_parent.fitsContentHeight && !m_parent.showsVerticalScroller;
    m_textWindow->setShownArea(hostScrolls ? m_shownArea : std::nullopt);
}

void CardMarkdownTextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTextWindow();
}

QSize CardMarkdownTextView::sizeHint() const
{
    return m_textView->sizeHint();
}

QSize CardMarkdownTextView::minimumSizeHint() const
{
    return m_textView->minimumSizeHint();
}

void CardMarkdownTextView::replaceText(const QString &text)
{
    m_loading.reset();
    QTextDocument &document = *m_textView->document();
    const TextDifference difference = textDifference(currentText(), text);
    // The first text of an editor that was empty and never edited is the
    // body loaded: an undo must not take it out again, which would empty
    // the body and save it so.
    const bool isLoad = currentText().isEmpty() && document.availableUndoSteps() == 0;
    if (isLoad || difference.insertedLength >= LongCardBody::wholesaleReplacementLength) {
        // A body loaded, or replaced nearly whole: put in as one edit with
        // the undo history off, which is several times faster for a long
        // text, and leaves nothing to undo.
        document.setUndoRedoEnabled(false);
        m_highlighter->changeWithoutFormatting([&] { replaceDocumentText(document, difference, text); });
        document.setUndoRedoEnabled(true);
    } else {
        replaceDocumentText(document, difference, text);
    }
    // The document held the text read before, with the middle replaced: it
    // holds `text` now unless the middle did not go in as written.
    if (isKeptAsWritten(QStringView(text).sliced(difference.prefixLength, difference.insertedLength))) {
        m_lastKnownText = text;
        noteLastKnownTextExact(true);
    } else {
        m_lastKnownText = currentText();
    }
}

void CardMarkdownTextView::loadText(const QString &text)
{
    m_loading.reset();
    if (text.size() < LongCardBody::wholesaleReplacementLength) {
        m_textView->setPlainText(text);
    } else {
        // A long body's blocks are formatted as they are shown.
        m_highlighter->changeWithoutFormatting([&] { m_textView->setPlainText(text); });
    }
    m_lastKnownText = text;
    noteLastKnownTextExact(isKeptAsWritten(text));
}

void CardMarkdownTextView::noteLastKnownTextExact(bool isExact)
{
    m_lastKnownTextExactAt = isExact ? std::optional(m_highlighter->textChanges()) : std::nullopt;
}

void CardMarkdownTextView::appendLoadedText(const QString &text, qsizetype from, qsizetype to)
{
    ProgrammaticUpdate guard(m_isProgrammaticUpdate);
    const quint64 changesBefore = m_highlighter->textChanges();
    // Whether the document held the first `from` units of `text` as written.
    const bool wasExact = m_loading ? m_loading->exactAt == changesBefore && m_loading->length == from
                                    : m_lastKnownTextExactAt == changesBefore && m_lastKnownText.size() == from;
    const QString part = text.sliced(from, to - from);
    m_highlighter->leaveTextToItsHolder();
    QTextDocument &document = *m_textView->document();
    document.setUndoRedoEnabled(false);
    m_highlighter->changeWithoutFormatting([&] {
        QTextCursor cursor(&document);
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(part);
    });
    document.setUndoRedoEnabled(true);
    const bool isExact = wasExact && isKeptAsWritten(part);
    if (to < text.size()) {
        m_lastKnownText = QString();
        m_lastKnownTextExactAt.reset();
        m_loading = LoadingText{text, to, isExact ? std::optional(m_highlighter->textChanges()) : std::nullopt};
    } else {
        // The whole text is in: when every part went in as written, the
        // document need not be read back, and the host's text is kept.
        m_loading.reset();
        m_lastKnownText = isExact ? text : documentText(document);
        noteLastKnownTextExact(isExact);
    }
    reportContentHeight();
    placeTextWindow();
}

void CardMarkdownTextView::setSelection(TextRange selection)
{
    QTextCursor cursor = m_textView->textCursor();
    cursor.setPosition(int(selection.location));
    cursor.setPosition(int(selection.end()), QTextCursor::KeepAnchor);
    m_textView->setTextCursor(cursor);
}

bool CardMarkdownTextView::isFirstResponder() const
{
    return m_textView->window()->focusWidget() == m_textView;
}

void CardMarkdownTextView::installEditorCallbacks()
{
    const QPointer<CardMarkdownTextView> self(this);
    m_textView->onImageFilesDropped = m_parent.onImageFilesDropped;
    m_textView->onCommandReturn = [self] { return self && self->openReferenceAt(std::nullopt); };
    m_textView->onTabIndent = [self] {
        if (self) {
            if (const std::optional<BodyWithSelection> edit =
                    replacingRange(self->m_textView->selectionRange(), QStringLiteral("  "), self->currentText()))
                self->applyEdit(edit->body, edit->selection);
        }
        return true;
    };
    m_textView->onAddSelectionToIndex = m_parent.onAddSelectionToIndex;
    m_textView->onToggleStrikethrough = [self] { return self && self->toggleStrikethroughIn(); };
    registerWithCommandTarget();
}

void CardMarkdownTextView::registerWithCommandTarget()
{
    const QPointer<CardMarkdownTextView> self(this);
    CardBodyEditorCommandTarget::shared().registerTextView(
        m_textView,
        [self](CardMarkdownTextEdit *, std::optional<qint64> offset) { return self && self->openReferenceAt(offset); },
        m_parent.onAddSelectionToIndex,
        [self](CardMarkdownTextEdit *) { return self && self->toggleStrikethroughIn(); });
}

void CardMarkdownTextView::prepareForEditsSoon()
{
    // In a turn of its own, after the one that gave the keyboard and its
    // paint; the first key comes later.
    QTimer::singleShot(0, this, [this] {
        if (!m_textView->hasFocus() || m_textView->isReadOnly())
            return;
        // The highlighter takes the text the editor knows it holds, so that
        // the spares are sized for it and the keystrokes follow it.
        currentText();
        m_highlighter->prepareForEdits();
    });
}

bool CardMarkdownTextView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textView) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (m_parent.onFocus)
                m_parent.onFocus();
            registerWithCommandTarget();
            prepareForEditsSoon();
            break;
        case QEvent::Resize: reportContentHeight(); break;
        case QEvent::PaletteChange:
        case QEvent::FontChange:
            updateStyle();
            m_highlighter->refresh();
            placeTextWindow();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CardMarkdownTextView::updateStyle()
{
    m_highlighter->setStyle(CardMarkdownPresentation::Style{m_textView->font(), m_textView->palette()});
}

void CardMarkdownTextView::textDidChange()
{
    // A format pass changes no text: not even worth comparing the text, which
    // for a long body takes milliseconds per block formatted.
    if (m_isProgrammaticUpdate || m_highlighter->isRelaying() || m_isTakingHeldKeys)
        return;
    const QString text = currentText();
    if (text == m_lastKnownText)
        return;
    // An undo or redo brings back a text as it was; putting it in order
    // again would be a new edit that empties the redo history.
    const QString normalized = m_textView->isUndoingOrRedoing() ? text : normalizeTrailingAttachmentBlock(text);
    if (normalized != text) {
        const qsizetype caret = caretThroughChange(text, normalized, m_textView->selectionRange().location);
        ProgrammaticUpdate guard(m_isProgrammaticUpdate);
        const int undoStepsBefore = m_textView->document()->availableUndoSteps();
        replaceDocumentText(*m_textView->document(), text, normalized);
        // One undo takes back the keystroke and its normalisation together.
        m_textView->pairLastStepWithPrevious(undoStepsBefore, text, normalized);
        setSelection(TextRange{caret, 0});
    }
    m_lastKnownText = normalized;
    m_parent.text.setValue(normalized);
    applyPresentationIfNeeded();
    reportContentHeight();
    placeTextWindow();
}

void CardMarkdownTextView::endHeldKeys()
{
    if (!std::exchange(m_isTakingHeldKeys, false))
        return;
    textDidChange();
}

void CardMarkdownTextView::selectionDidChange()
{
    const TextRange selection = m_textView->selectionRange();
    if (m_lastSeenSelection == selection)
        return;
    m_lastSeenSelection = selection;
    if (m_isProgrammaticUpdate) {
        QTimer::singleShot(0, this, [binding = m_parent.lastSelectionRange, selection] {
            binding.setValue(selection);
        });
        return;
    }
    CardBodyEditorCommandTarget &target = CardBodyEditorCommandTarget::shared();
    if (target.currentTextView() == m_textView)
        target.scheduleSelectionRevisionUpdate();
    m_parent.lastSelectionRange.setValue(selection);
}

void CardMarkdownTextView::applyPresentationIfNeeded()
{
    const QString &text = currentText();
    if (m_lastPresentationText && *m_lastPresentationText == text && m_lastPresentationCardKeys == m_parent.cardKeys)
        return;
    m_highlighter->setCardKeys(m_parent.cardKeys);
    m_highlighter->refresh();
    m_lastPresentationText = text;
    m_lastPresentationCardKeys = m_parent.cardKeys;
}

void CardMarkdownTextView::reportContentHeight()
{
    if (!m_parent.fitsContentHeight || m_isHeightReportScheduled)
        return;
    // Measured on the next turn, like the report itself: the keystroke is
    // painted first, and keys typed within one turn measure once.
    m_isHeightReportScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_isHeightReportScheduled = false;
        if (!m_parent.fitsContentHeight)
            return;
        const qreal viewWidth = m_textView->viewport()->width();
        const qreal width = std::max<qreal>(viewWidth, minimumMeasuringWidth);
        // At the view's own width the heights its layout gives are summed
        // as they change; only a view squeezed below the narrowest width is
        // measured apart, block by block.
        const qreal textHeight = qAbs(width - viewWidth) < 0.5 ? m_blockHeights->textHeight()
                                                               : fittedTextHeight(*m_textView, width);
        const qreal height = std::ceil(textHeight + 4);
        if (std::isfinite(height) && std::abs(height - m_parent.measuredContentHeight.value()) > 1)
            m_parent.measuredContentHeight.setValue(height);
    });
}

QRect CardMarkdownTextView::caretRect() const
{
    const QPoint viewOrigin = m_textView->viewport()->mapTo(this, QPoint(0, 0));
    // A text view that covers this whole view but scrolled itself (its
    // text outgrew it before its new height came back): its own rectangle
    // is the one to trust.
    if (!m_textWindow->isWindowed() && m_textView->verticalScrollBar()->value() != 0)
        return m_textView->cursorRect().translated(viewOrigin);
    const QTextCursor cursor = m_textView->textCursor();
    const QTextBlock block = cursor.block();
    // Asking for the block's rectangle lays it out when it is not yet.
    m_textView->document()->documentLayout()->blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(cursor.positionInBlock());
    if (!line.isValid())
        return m_textView->cursorRect().translated(viewOrigin);
    const qreal top = m_blockHeights->blockTop(block) + line.y();
    const qreal x = viewOrigin.x() + line.cursorToX(cursor.positionInBlock()) - m_textView->horizontalScrollBar()->value();
    return QRectF(x, top, m_textView->cursorWidth(), line.height()).toAlignedRect();
}

void CardMarkdownTextView::scheduleAutoFocus()
{
    if (!m_parent.autoFocus || m_isAutoFocusScheduled)
        return;
    m_isAutoFocusScheduled = true;
    m_pendingAutoFocus = m_parent;
    QTimer::singleShot(0, this, [this] { runPendingAutoFocus(); });
}

bool CardMarkdownTextView::runPendingAutoFocus()
{
    if (!m_pendingAutoFocus)
        return false;
    const Configuration configuration = *std::exchange(m_pendingAutoFocus, std::nullopt);
    m_isAutoFocusScheduled = false;
    if (configuration.canAutoFocus && !configuration.canAutoFocus())
        return false;
    if (configuration.onFocus)
        configuration.onFocus();
    m_textView->setFocus(Qt::OtherFocusReason);
    const qint64 caret = textLengthBeforeTrailingAttachments(currentText());
    setSelection(TextRange{caret, 0});
    configuration.lastSelectionRange.setValue(TextRange{caret, 0});
    m_textView->ensureCursorVisible();
    if (configuration.consumeAutoFocus)
        configuration.consumeAutoFocus();
    return true;
}

bool CardMarkdownTextView::openReferenceAt(std::optional<qint64> offset)
{
    const std::optional<CardBodyCursorReference> reference =
        cursorReference(currentText(), offset.value_or(m_textView->selectionRange().location));
    if (!reference)
        return false;
    switch (reference->kind) {
    case CardBodyCursorReference::Kind::cardLink:
        if (m_parent.onLinkClick)
            m_parent.onLinkClick(reference->text);
        break;
    case CardBodyCursorReference::Kind::citation:
        if (m_parent.onCitationClick)
            m_parent.onCitationClick(reference->text);
        break;
    case CardBodyCursorReference::Kind::artifact:
        if (m_parent.onArtifactClick && reference->artifact)
            m_parent.onArtifactClick(*reference->artifact);
        break;
    }
    return true;
}

bool CardMarkdownTextView::toggleStrikethroughIn()
{
    const std::optional<BodyWithSelection> edit = toggleStrikethrough(currentText(), m_textView->selectionRange());
    if (!edit)
        return false;
    applyEdit(edit->body, edit->selection);
    return true;
}

void CardMarkdownTextView::applyEdit(const QString &text, TextRange selection)
{
    {
        ProgrammaticUpdate guard(m_isProgrammaticUpdate);
        replaceText(text);
        setSelection(selection);
    }
    m_parent.text.setValue(text);
    m_parent.lastSelectionRange.setValue(selection);
    applyPresentationIfNeeded();
    reportContentHeight();
    placeTextWindow();
}

} // namespace sarvinel
