#include "card/EditableCardBody.h"

#include "card/CardImagePreviewStrip.h"
#include "model/LineViews.h"
#include "search/CardBodyInsertion.h"
#include "search/ImageImport.h"
#include "platform/BackgroundWork.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHideEvent>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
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
{
    m_autosaveTimer.setSingleShot(true);
    connect(&m_autosaveTimer, &QTimer::timeout, this, [this] {
        performBodyAutosave(m_autosaveDocumentID, m_autosaveText);
        draftDidChange();
        syncEditor();
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    outer->addWidget(m_scrollArea);

    auto *content = new QWidget(m_scrollArea);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    if (header)
        m_column->addWidget(header);
    m_editor = new CardMarkdownTextView(editorConfiguration(), content);
    m_column->addWidget(m_editor);
    m_column->addStretch(1);
    m_scrollArea->setWidget(content);

    connect(m_editor->textView(), &QPlainTextEdit::cursorPositionChanged, this, &EditableCardBody::keepCaretVisible);
    updateLayout();
}

EditableCardBody::~EditableCardBody()
{
    // Destroyed while shown: the pane goes away without being hidden first.
    if (m_isShown)
        flushBodySave();
}

CardImagePreviewStrip *EditableCardBody::previewStrip() const
{
    return m_previewStrip.data();
}

void EditableCardBody::update(const Inputs &inputs)
{
    const Inputs previous = std::exchange(m_inputs, inputs);
    if (m_isShown) {
        if (previous.accessibilityIdentifier != m_inputs.accessibilityIdentifier) {
            loadBodyDraft();
            draftDidChange();
            refreshImagePreviews(true);
        }
        if (previous.text != m_inputs.text)
            adoptExternalBodyText();
        if (insertionID(previous) != insertionID(m_inputs)) {
            handlePendingBodyInsertion();
            draftDidChange();
        }
    }
    syncEditor();
}

void EditableCardBody::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || m_isShown)
        return;
    m_isShown = true;
    loadBodyDraft();
    draftDidChange();
    refreshImagePreviews(true);
    syncEditor();
    updateLayout();
}

void EditableCardBody::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous() || !m_isShown)
        return;
    m_isShown = false;
    cancelImagePreviewRefresh();
    flushBodySave();
    // A gone pane handles no change of its draft.
    m_handledDraft = m_draft;
}

void EditableCardBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

// --- the draft --------------------------------------------------------------

void EditableCardBody::loadBodyDraft()
{
    // A draft not yet saved is dropped: it belongs to the document before.
    m_autosaveTimer.stop();
    m_activeDocumentID = m_inputs.accessibilityIdentifier;
    m_draft = m_inputs.text;
    m_lastSavedEditorText = m_inputs.text;
    m_lastSavedCanonicalText = m_inputs.text;
    m_lastEditorSelectionRange.reset();
    ++m_editorTextUpdateGeneration;
}

bool EditableCardBody::isReturningSave(const QString &text) const
{
    if (text == m_lastSavedCanonicalText || text == m_lastSavedEditorText)
        return true;
    // The store writes the body trimmed and reads it back with its line
    // ends unified: a save of "Hello " comes back as "Hello".
    return text == joinLinesAndTrim(m_lastSavedCanonicalText) || text == joinLinesAndTrim(m_lastSavedEditorText);
}

void EditableCardBody::adoptExternalBodyText()
{
    const QString &text = m_inputs.text;
    if (isReturningSave(text)) {
        m_lastSavedCanonicalText = text;
        return;
    }
    // Unsaved edits win over a change from outside; the autosave writes
    // them, and the store keeps the other version aside.
    if (isDirty())
        return;
    m_lastSavedCanonicalText = text;
    m_lastSavedEditorText = text;
    m_draft = text;
    ++m_editorTextUpdateGeneration;
    draftDidChange();
    refreshImagePreviews(true);
}

void EditableCardBody::draftDidChange()
{
    if (m_draft == m_handledDraft)
        return;
    m_handledDraft = m_draft;
    scheduleBodyAutosave();
    refreshImagePreviews(false);
}

void EditableCardBody::scheduleBodyAutosave()
{
    m_autosaveTimer.stop();
    if (!isDirty())
        return;
    m_autosaveText = normalizeTrailingAttachmentBlock(m_draft);
    m_autosaveDocumentID = m_activeDocumentID;
    m_autosaveTimer.start(m_timing.autosaveMilliseconds);
}

void EditableCardBody::performBodyAutosave(const QString &documentID, const QString &canonicalText)
{
    if (m_activeDocumentID != documentID || normalizeTrailingAttachmentBlock(m_draft) != canonicalText
        || canonicalText == m_lastSavedEditorText)
        return;
    if (m_draft != canonicalText) {
        m_draft = canonicalText;
        ++m_editorTextUpdateGeneration;
    }
    m_lastSavedEditorText = canonicalText;
    m_lastSavedCanonicalText = canonicalText;
    if (m_inputs.save)
        m_inputs.save(canonicalText);
}

void EditableCardBody::canonicalizeBodyDraft()
{
    const QString canonical = normalizeTrailingAttachmentBlock(m_draft);
    if (canonical != m_draft)
        m_draft = canonical;
}

void EditableCardBody::flushBodySave()
{
    m_autosaveTimer.stop();
    canonicalizeBodyDraft();
    if (!isDirty())
        return;
    m_lastSavedEditorText = m_draft;
    m_lastSavedCanonicalText = m_draft;
    if (m_inputs.save)
        m_inputs.save(m_draft);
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
    std::optional<TextRange> selection = m_lastEditorSelectionRange;
    // A block goes to the end of the text when no selection is known.
    if (placement == Placement::blockAtLastSelection && !selection)
        selection = TextRange{m_draft.size(), 0};
    std::optional<qsizetype> caretHint;
    if (placement == Placement::trailingAttachmentBlock && m_lastEditorSelectionRange)
        caretHint = m_lastEditorSelectionRange->location;

    const AppliedCardBodyInsertion applied = applyCardBodyInsertion(placement, text, m_draft, selection, caretHint);
    m_draft = applied.body;
    if (applied.caret) {
        m_pendingEditorSelectionLocation = *applied.caret;
        if (applied.selectsCaret)
            m_lastEditorSelectionRange = TextRange{*applied.caret, 0};
    }
    ++m_editorTextUpdateGeneration;
    flushBodySave();
}

void EditableCardBody::importDroppedImages(const QList<QUrl> &urls)
{
    QStringList images;
    for (const QUrl &url : urls) {
        if (url.isLocalFile() && isImageFile(url.toLocalFile()))
            images.append(url.toLocalFile());
    }
    if (images.isEmpty())
        return;
    const QString cardFileURL = m_inputs.fileURL;
    const QString documentID = m_activeDocumentID;
    runInBackground<QStringList>(
        this,
        [images, cardFileURL] {
            const QString vaultRoot = vaultRootForCard(cardFileURL);
            QStringList links;
            for (const QString &image : images) {
                try {
                    links.append(importImageIntoVault(image, vaultRoot, cardFileURL));
                } catch (const std::exception &) {
                    // A copy that fails is skipped; the others still go in.
                }
            }
            return links;
        },
        [this, documentID](const QStringList &links) {
            // The links belong to the card they were dropped on.
            if (links.isEmpty() || documentID != m_activeDocumentID)
                return;
            applyInsertion(PendingCardBodyInsertion::Placement::trailingAttachmentBlock, links.join(u'\n'));
            draftDidChange();
            syncEditor();
        },
        [](const QString &) {});
}

// --- previews and artifacts -------------------------------------------------

void EditableCardBody::cancelImagePreviewRefresh()
{
    ++m_previewGeneration;
}

void EditableCardBody::refreshImagePreviews(bool forced)
{
    cancelImagePreviewRefresh();
    if (!forced && m_draft == m_lastImagePreviewSource)
        return;
    const quint64 generation = m_previewGeneration;
    const QString source = m_draft;
    const QString cardFileURL = m_inputs.fileURL;
    const auto compute = [this, generation, source, cardFileURL] {
        if (generation != m_previewGeneration)
            return;
        runInBackground<QList<CardImagePreview>>(
            this, [source, cardFileURL] { return cardImagePreviews(source, cardFileURL); },
            [this, generation, source](const QList<CardImagePreview> &previews) {
                if (generation == m_previewGeneration)
                    applyImagePreviews(source, previews);
            },
            [](const QString &) {});
    };
    if (forced)
        compute();
    else
        QTimer::singleShot(m_timing.previewMilliseconds, this, compute);
}

void EditableCardBody::applyImagePreviews(const QString &source, const QList<CardImagePreview> &previews)
{
    if (m_draft != source)
        return;
    m_lastImagePreviewSource = source;
    if (m_imagePreviews == previews)
        return;
    m_imagePreviews = previews;
    if (m_imagePreviews.isEmpty()) {
        delete m_previewStrip.data();
    } else if (!m_previewStrip) {
        m_previewStrip = new CardImagePreviewStrip(m_scrollArea->widget());
        m_column->insertWidget(m_column->indexOf(m_editor) + 1, m_previewStrip);
    }
    updateLayout();
}

void EditableCardBody::openBodyArtifact(const ArtifactReference &reference)
{
    if (m_inputs.openArtifactReference) {
        m_inputs.openArtifactReference(reference);
        return;
    }
    if (reference.isLocalFile()) {
        const QString path = resolveArtifactURL(reference.destination, m_inputs.fileURL);
        runInBackground<bool>(
            this, [path] { return QFileInfo::exists(path); },
            [path](bool exists) {
                if (exists)
                    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
            },
            [](const QString &) {});
        return;
    }
    const QUrl url(reference.destination, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty())
        QDesktopServices::openUrl(url);
}

// --- the editor and the layout ----------------------------------------------

CardMarkdownTextView::Configuration EditableCardBody::editorConfiguration()
{
    const QPointer<EditableCardBody> self(this);
    CardMarkdownTextView::Configuration c;
    c.text = {[self] { return self ? self->m_draft : QString(); },
        [self](const QString &text) {
            if (!self || self->m_draft == text)
                return;
            self->m_draft = text;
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
    c.textUpdateGeneration = m_editorTextUpdateGeneration;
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
            self->importDroppedImages(urls);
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
        if (self)
            self->openBodyArtifact(reference);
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
    const bool hasPreviews = !m_imagePreviews.isEmpty();
    m_editor->setFixedHeight(int(std::ceil(bodyEditorHeight(m_measuredEditorHeight, available.height(), hasPreviews))));
    if (m_previewStrip)
        m_previewStrip->setPreviews(m_imagePreviews, previewMaximumDisplaySize(available));
}

void EditableCardBody::keepCaretVisible()
{
    // The editor grows with its text and never scrolls; the pane's scroll
    // area follows the caret instead.
    QPlainTextEdit *textView = m_editor->textView();
    const QRect caret = textView->cursorRect();
    const QPoint center = textView->viewport()->mapTo(m_scrollArea->widget(), caret.center());
    m_scrollArea->ensureVisible(center.x(), center.y(), 0, caret.height());
}

} // namespace sarvinel
