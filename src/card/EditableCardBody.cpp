#include "card/EditableCardBody.h"

#include "card/CardBodyDraft.h"
#include "card/CardImagePreviewStrip.h"
#include "card/LargeCardBodyNotice.h"
#include "card/LongBodyLoader.h"
#include "model/CardBodyParseLimit.h"
#include "model/CardReferences.h"
#include "search/CardBodyInsertion.h"

#include <QFileInfo>
#include <QHideEvent>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sarvinel {

namespace {

constexpr qreal minimumEditorHeight = 84;
// What the pane leaves below an editor that fills the available height.
constexpr qreal editorBottomAllowance = 72;

std::optional<QUuid> insertionID(const EditableCardBody::Inputs &inputs)
{
    if (!inputs.pendingInsertion)
        return std::nullopt;
    return inputs.pendingInsertion->id;
}

} // namespace

qreal EditableCardBody::bodyEditorHeight(qreal measuredHeight, qreal availableHeight, bool hasPreviews)
{
    qreal height = std::max(measuredHeight, minimumEditorHeight);
    if (!hasPreviews)
        height = std::max(height, availableHeight - editorBottomAllowance);
    return height;
}

QSizeF EditableCardBody::previewMaximumDisplaySize(const QSizeF &available)
{
    return QSizeF(std::clamp<qreal>(available.width() * 0.33, 160, 280),
        std::clamp<qreal>(available.height() * 0.33, 130, 240));
}

EditableCardBody::EditableCardBody(const Inputs &inputs, QWidget *header, Timing timing, QWidget *parent)
    : QWidget(parent)
    , m_inputs(inputs)
    , m_timing(timing)
    , m_draft(new CardBodyDraft(timing.autosaveMilliseconds, this))
    , m_previews(new CardBodyImagePreviews(*m_draft, timing.previewMilliseconds, this))
{
    m_draft->setSave(m_inputs.save);
    m_previews->setReader(m_inputs.readImagePreviews);
    connect(m_draft, &CardBodyDraft::changed, this, [this] { m_previews->refresh(m_inputs.fileURL, false); });
    connect(m_draft, &CardBodyDraft::autosaved, this, &EditableCardBody::syncEditor);
    connect(m_previews, &CardBodyImagePreviews::previewsChanged, this, &EditableCardBody::showPreviews);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // It takes the keyboard to scroll the card, and is read out by name.
    m_scrollArea->setAccessibleName(tr("Card"));
    outer->addWidget(m_scrollArea);

    auto *content = new QWidget(m_scrollArea);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    if (header)
        m_column->addWidget(header);
    m_editor = new CardMarkdownTextView(editorConfiguration(), content);
    m_loader = new LongBodyLoader(m_editor->textView(),
        {[this](qsizetype from, qsizetype to) { appendLoadedPart(from, to); }, [this] { loadingFinished(); },
            [this] { m_editor->endHeldKeys(); }},
        this);
    m_column->addWidget(m_editor);
    m_column->addStretch(1);
    m_scrollArea->setWidget(content);

    connect(m_editor->textView(), &QPlainTextEdit::cursorPositionChanged, this, &EditableCardBody::keepCaretVisible);
    // The editor shows only what the scroll area shows of it: it hears of
    // every scroll, and of every move of it or resize of the scroll area.
    QScrollBar *scrollBar = m_scrollArea->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this, &EditableCardBody::updateShownEditorArea);
    connect(scrollBar, &QScrollBar::rangeChanged, this, &EditableCardBody::updateShownEditorArea);
    connect(scrollBar, &QScrollBar::rangeChanged, this, [this] {
        if (m_caretAwaitsHeight)
            keepCaretVisible();
    });
    m_editor->installEventFilter(this);
    m_editor->textView()->installEventFilter(this);
    m_scrollArea->viewport()->installEventFilter(this);
    // When the editor scrolls itself to follow its caret or a dragged
    // selection, the pane scrolls instead.
    connect(m_editor, &CardMarkdownTextView::scrollRequested, this,
        [scrollBar](int dy) { scrollBar->setValue(scrollBar->value() + dy); });
    updateLayout();
}

bool EditableCardBody::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_editor && event->type() == QEvent::Move)
        || (watched == m_scrollArea->viewport() && event->type() == QEvent::Resize))
        updateShownEditorArea();
    return QWidget::eventFilter(watched, event);
}

void EditableCardBody::updateShownEditorArea()
{
    QWidget *viewport = m_scrollArea->viewport();
    m_editor->setShownArea(QRect(m_editor->mapFrom(viewport, QPoint(0, 0)), viewport->size()));
}

EditableCardBody::~EditableCardBody()
{
    // Destroyed while shown: the pane goes away without being hidden first.
    if (m_isShown)
        flushBodySave();
}

const QString &EditableCardBody::draft() const
{
    return m_draft->text();
}

bool EditableCardBody::isDirty() const
{
    return m_draft->isDirty();
}

CardImagePreviewStrip *EditableCardBody::previewStrip() const
{
    return m_previewStrip.data();
}

void EditableCardBody::update(const Inputs &inputs)
{
    const Inputs previous = std::exchange(m_inputs, inputs);
    m_draft->setSave(m_inputs.save);
    m_previews->setReader(m_inputs.readImagePreviews);
    bool adopted = false;
    if (m_isShown) {
        // The pane keeps its body for one card only: a new identifier is the
        // card under another address. Unsaved edits stay, as they do over a
        // text from outside.
        if (previous.accessibilityIdentifier != m_inputs.accessibilityIdentifier && !m_draft->isDirty()) {
            loadBodyDraft();
            draftDidChange();
            m_previews->refresh(m_inputs.fileURL, true);
        }
        if (previous.text != m_inputs.text)
            adopted = adoptExternalBodyText();
        if (insertionID(previous) != insertionID(m_inputs)) {
            handlePendingBodyInsertion();
            draftDidChange();
        }
    }
    syncEditor();
    // A text written elsewhere is no edit of the user's: an undo must not
    // take it out, and its save write the card without it.
    if (adopted)
        m_editor->textView()->document()->clearUndoRedoStacks();
    openDocumentAtTop();
}

void EditableCardBody::openDocumentAtTop()
{
    if (!std::exchange(m_isOpeningDocument, false))
        return;
    m_caretAwaitsHeight = false;
    m_scrollArea->verticalScrollBar()->setValue(0);
}

void EditableCardBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_isShown)
        return;
    m_isShown = true;
    loadBodyDraft();
    draftDidChange();
    m_previews->refresh(m_inputs.fileURL, true);
    syncEditor();
    openDocumentAtTop();
    updateLayout();
}

void EditableCardBody::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_isShown)
        return;
    m_isShown = false;
    m_previews->cancel();
    flushBodySave();
    // A gone pane handles no change of its draft.
    m_draft->forgetChange();
}

void EditableCardBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

// --- the draft --------------------------------------------------------------

void EditableCardBody::loadBodyDraft()
{
    // A card opens at its top: the caret its editor is given does not
    // scroll the pane (openDocumentAtTop).
    m_isOpeningDocument = true;
    // The unsaved draft of the document before is dropped, and with it
    // what of it had still to go in and the keys typed meanwhile.
    m_loader->cancel();
    m_draft->load(m_inputs.accessibilityIdentifier, m_inputs.text);
    m_lastEditorSelectionRange.reset();
    updateLargeBodyState();
    startLoading();
}

void EditableCardBody::startLoading()
{
    if (m_shownPartOfLargeBody || !LongBodyLoader::takesSteps(m_draft->text().size()))
        return;
    m_editor->textView()->setReadOnly(true);
    m_loader->start(m_draft->text());
}

void EditableCardBody::appendLoadedPart(qsizetype from, qsizetype to)
{
    if (from == 0) {
        // The first part loads the document.
        ++m_loadSteps;
        syncEditor();
    } else {
        m_editor->appendLoadedText(m_draft->text(), from, to);
    }
}

void EditableCardBody::loadingFinished()
{
    const QScopedValueRollback<bool> taking(m_isTakingLoadedBody, true);
    ++m_loadSteps;
    m_editor->textView()->setReadOnly(m_shownPartOfLargeBody.has_value());
    syncEditor();
    // Nothing of the user's is in the history yet: an undo must not take
    // out what went in last.
    m_editor->textView()->document()->clearUndoRedoStacks();
    // The keys held meanwhile come next, all in this turn: the body learns
    // of them once, not once per key (each a pass over megabytes).
    m_editor->beginHeldKeys();
}

void EditableCardBody::updateLargeBodyState()
{
    const QString &draft = m_draft->text();
    if (!isBeyondCardBodyParseLimit(draft)) {
        m_shownPartOfLargeBody.reset();
        delete m_largeBodyNotice;
        m_largeBodyNotice = nullptr;
        m_editor->textView()->setReadOnly(false);
        return;
    }
    m_shownPartOfLargeBody = LargeCardBodyNotice::shownPart(draft);
    m_editor->textView()->setReadOnly(true);
    if (!m_largeBodyNotice) {
        const QPointer<EditableCardBody> self(this);
        m_largeBodyNotice = new LargeCardBodyNotice(
            [self] {
                if (self)
                    self->openCardFileElsewhere();
            },
            this);
        // Above the scrolled column, so that it stays in sight wherever the
        // body is scrolled to.
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_largeBodyNotice);
    }
}

void EditableCardBody::openCardFileElsewhere()
{
    if (!m_inputs.openArtifactReference)
        return;
    // The card's own file, as a link relative to it.
    ArtifactReference file;
    file.kind = ArtifactReference::Kind::link;
    file.destination = QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(m_inputs.fileURL).fileName()));
    file.label = QFileInfo(m_inputs.fileURL).fileName();
    file.rawText = file.destination;
    m_inputs.openArtifactReference(file);
}

bool EditableCardBody::adoptExternalBodyText()
{
    // Keys typed while a long body goes in are edits: they land first, and
    // win over a change from outside as typing does.
    if (m_loader->holdsKeys())
        m_loader->finish();
    if (!m_draft->adoptStoredText(m_inputs.text))
        return false;
    // What went in of the text before is replaced whole by the next sync.
    m_loader->cancel();
    updateLargeBodyState();
    draftDidChange();
    m_previews->refresh(m_inputs.fileURL, true);
    return true;
}

void EditableCardBody::draftDidChange()
{
    m_draft->handleChange();
}

void EditableCardBody::flushBodySave()
{
    // Keys typed while the body went in are saved with it; without them
    // the draft is whole already.
    if (m_loader->holdsKeys())
        m_loader->finish();
    m_draft->flush();
}

// --- insertions -------------------------------------------------------------

void EditableCardBody::handlePendingBodyInsertion()
{
    const std::optional<PendingCardBodyInsertion> insertion = m_inputs.pendingInsertion;
    if (!insertion || !m_inputs.cardID || insertion->targetID != *m_inputs.cardID)
        return;
    applyInsertion(insertion->placement, insertion->text);
    if (m_inputs.consumePendingInsertion)
        m_inputs.consumePendingInsertion(*insertion);
}

void EditableCardBody::applyInsertion(PendingCardBodyInsertion::Placement placement, const QString &text)
{
    using Placement = PendingCardBodyInsertion::Placement;
    m_loader->finish();
    const QString &draft = m_draft->text();
    std::optional<TextRange> selection = m_lastEditorSelectionRange;
    // A block goes to the end of the text when no selection is known.
    if (placement == Placement::blockAtLastSelection && !selection)
        selection = TextRange{draft.size(), 0};
    std::optional<qsizetype> caretHint;
    if (placement == Placement::trailingAttachmentBlock && m_lastEditorSelectionRange)
        caretHint = m_lastEditorSelectionRange->location;

    const AppliedCardBodyInsertion applied = applyCardBodyInsertion(placement, text, draft, selection, caretHint);
    if (applied.caret) {
        m_pendingEditorSelectionLocation = *applied.caret;
        if (applied.selectsCaret)
            m_lastEditorSelectionRange = TextRange{*applied.caret, 0};
    }
    m_draft->replaceText(applied.body);
    updateLargeBodyState();
    flushBodySave();
}

void EditableCardBody::importDroppedFiles(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // The links come back as an insertion for this card.
    if (!paths.isEmpty() && m_inputs.importImages)
        m_inputs.importImages(paths);
}

// --- previews ---------------------------------------------------------------

void EditableCardBody::showPreviews()
{
    if (m_previews->previews().isEmpty()) {
        delete m_previewStrip.data();
    } else if (!m_previewStrip) {
        m_previewStrip = new CardImagePreviewStrip(m_scrollArea->widget());
        m_column->insertWidget(m_column->indexOf(m_editor) + 1, m_previewStrip);
    }
    updateLayout();
}

// --- the editor and the layout ----------------------------------------------

CardMarkdownTextView::Configuration EditableCardBody::editorConfiguration()
{
    const QPointer<EditableCardBody> self(this);
    CardMarkdownTextView::Configuration c;
    c.text = {[self] {
                  if (!self)
                      return QString();
                  if (self->m_shownPartOfLargeBody)
                      return *self->m_shownPartOfLargeBody;
                  if (self->m_loader && self->m_loader->isLoading())
                      return self->m_draft->text().left(self->m_loader->loadedLength());
                  return self->m_draft->text();
              },
        [self](const QString &text) {
            // The part shown of a large body, or of one still going in, is
            // never its text.
            if (!self || self->m_shownPartOfLargeBody || (self->m_loader && self->m_loader->isLoading()) || self->m_draft->text() == text)
                return;
            self->m_draft->setText(text);
            self->draftDidChange();
        }};
    c.measuredContentHeight = {[self] { return self ? self->m_measuredEditorHeight : qreal(0); },
        [self](const qreal &height) {
            if (self) {
                self->m_measuredEditorHeight = height;
                self->updateLayout();
            }
        }};
    c.pendingSelectionLocation = {[self] { return self ? self->m_pendingEditorSelectionLocation : std::nullopt; },
        [self](const std::optional<qint64> &location) {
            if (self)
                self->m_pendingEditorSelectionLocation = location;
        }};
    c.lastSelectionRange = {[self] { return self ? self->m_lastEditorSelectionRange : std::nullopt; },
        [self](const std::optional<TextRange> &range) {
            if (self)
                self->m_lastEditorSelectionRange = range;
        }};
    c.textUpdateGeneration = m_draft->replacements() + m_loadSteps;
    c.accessibilityIdentifier = m_inputs.accessibilityIdentifier;
    c.cardKeys = m_inputs.cardKeys;
    c.autoFocus = m_inputs.autoFocus;
    c.canAutoFocus = m_inputs.canAutoFocus;
    c.consumeAutoFocus = m_inputs.consumeAutoFocus;
    c.onFocus = m_inputs.onFocus;
    c.showsVerticalScroller = false;
    c.fitsContentHeight = true;
    c.onImageFilesDropped = [self](const QList<QUrl> &urls) {
        if (self)
            self->importDroppedFiles(urls);
    };
    c.onLinkClick = [self](const QString &target) {
        if (self && self->m_inputs.openCardID)
            self->m_inputs.openCardID(target);
    };
    c.onCitationClick = [self](const QString &key) {
        if (self && self->m_inputs.focusBibTeXKey)
            self->m_inputs.focusBibTeXKey(key);
    };
    c.onArtifactClick = [self](const ArtifactReference &reference) {
        if (self && self->m_inputs.openArtifactReference)
            self->m_inputs.openArtifactReference(reference);
    };
    c.onAddSelectionToIndex = m_inputs.stageSelectionForIndex;
    return c;
}

void EditableCardBody::syncEditor()
{
    m_editor->updateConfiguration(editorConfiguration());
}

void EditableCardBody::updateLayout()
{
    const QSizeF available = size();
    const QList<CardImagePreview> &previews = m_previews->previews();
    m_editor->setFixedHeight(int(std::ceil(bodyEditorHeight(m_measuredEditorHeight, available.height(), !previews.isEmpty()))));
    if (m_previewStrip)
        m_previewStrip->setPreviews(previews, previewMaximumDisplaySize(available));
}

void EditableCardBody::keepCaretVisible()
{
    // The editor grows with its text and never scrolls; the pane's scroll
    // area follows the caret instead.
    // Nor while a body goes in: the caret at its end moves with each part
    // appended and as the whole is taken, and the keys are held until then.
    if (m_isOpeningDocument || m_loader->isLoading() || m_isTakingLoadedBody)
        return;
    const QRect caret = m_editor->caretRect();
    // A caret below the editor's present height (a long body just went in,
    // text was typed at the bottom: the height follows a turn later) is out
    // of the scroll area's reach: it is followed again when the range grows.
    m_caretAwaitsHeight = caret.bottom() >= m_editor->height();
    const QPoint center = m_editor->mapTo(m_scrollArea->widget(), caret.center());
    m_scrollArea->ensureVisible(center.x(), center.y(), 0, caret.height());
}

} // namespace sarvinel
