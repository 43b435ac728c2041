#pragma once

#include "card/CardMarkdownTextView.h"
#include "platform/TextRange.h"
#include "search/CardFieldItem.h"
#include "search/CardImagePreviews.h"
#include "search/PendingCardBodyInsertion.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace sarvinel {

class CardImagePreviewStrip;

// The pauses of a card body: before an autosave and before a preview
// refresh that follows typing.
struct EditableCardBodyTiming {
    int autosaveMilliseconds = 1500;
    int previewMilliseconds = 300;
};

// The lower half of a card's detail pane: a header given by the pane, the
// Markdown editor of the card's body and, when the body embeds local
// images, a row of their previews. It owns the editing copy of the body
// (the draft) and decides when the draft goes back through `save`: 1.5 s
// after the last change, at once after every insertion, and when the pane
// goes away (hidden, or destroyed while shown). Text it is handed while
// the draft holds unsaved edits is ignored (the edits win); its own saves
// coming back are recognised, also after the store trimmed them, and
// leave the draft and the caret alone.
//
// It never writes the card file itself; it only copies dropped images into
// the vault's images folder, and reads image previews, both off the main
// thread.
class EditableCardBody final : public QWidget {
    Q_OBJECT

public:
    // What the parent pane hands the body on every update.
    struct Inputs {
        // The body as the open vault's index holds it.
        QString text;
        // The card file: base of image previews, dropped images and local
        // artifacts.
        QString fileURL;
        // The editor's identifier, and the identity of the loaded document.
        QString accessibilityIdentifier;
        bool autoFocus = false;
        std::function<bool()> canAutoFocus;
        std::function<void()> consumeAutoFocus;
        // The shown item: a pending insertion applies only when it targets it.
        std::optional<CardFieldItem::ID> cardID;
        std::function<void()> onFocus;
        std::optional<PendingCardBodyInsertion> pendingInsertion;
        std::function<void(const PendingCardBodyInsertion &)> consumePendingInsertion;
        // Lower-cased addresses of the placed cards, for card-link colours.
        QSet<QString> cardKeys;
        std::function<void(const QString &)> openCardID;
        // Opens an artifact; without it the body opens local files and
        // addresses itself.
        std::function<void(const ArtifactReference &)> openArtifactReference;
        std::function<void(const QString &)> focusBibTeXKey;
        std::function<void(const QString &)> stageSelectionForIndex;
        // Writes a new body for the shown card.
        std::function<void(const QString &)> save;
    };

    using Timing = EditableCardBodyTiming;

    explicit EditableCardBody(const Inputs &inputs, QWidget *header = nullptr, Timing timing = Timing(),
        QWidget *parent = nullptr);
    ~EditableCardBody() override;

    // Takes the parent's newest inputs; while the body is shown, a new
    // identifier loads the document, a new text is adopted or recognised,
    // and a new pending insertion is applied when it targets this card.
    void update(const Inputs &inputs);

    // Saves the draft now when it holds unsaved edits (the pane goes away,
    // the window closes, the application quits).
    void flushBodySave();

    // The editing copy of the body, and whether it holds unsaved edits.
    const QString &draft() const { return m_draft; }
    bool isDirty() const { return m_draft != m_lastSavedEditorText; }
    CardMarkdownTextView *editor() const { return m_editor; }
    // The preview row, or nullptr while the body embeds no image.
    CardImagePreviewStrip *previewStrip() const;
    const QList<CardImagePreview> &imagePreviews() const { return m_imagePreviews; }

    // The editor's height for a content height and an available height.
    static qreal bodyEditorHeight(qreal measuredHeight, qreal availableHeight, bool hasPreviews);
    // The largest size of one preview tile for the available size.
    static QSizeF previewMaximumDisplaySize(const QSizeF &available);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The draft's life.
    void loadBodyDraft();
    void adoptExternalBodyText();
    bool isReturningSave(const QString &text) const;
    void scheduleBodyAutosave();
    void performBodyAutosave(const QString &documentID, const QString &canonicalText);
    void canonicalizeBodyDraft();
    void draftDidChange();

    // Insertions.
    void handlePendingBodyInsertion();
    void applyInsertion(PendingCardBodyInsertion::Placement placement, const QString &text);
    void importDroppedImages(const QList<QUrl> &urls);

    // Previews and artifacts.
    void refreshImagePreviews(bool forced);
    void cancelImagePreviewRefresh();
    void applyImagePreviews(const QString &source, const QList<CardImagePreview> &previews);
    void openBodyArtifact(const ArtifactReference &reference);

    // The editor and the layout.
    CardMarkdownTextView::Configuration editorConfiguration();
    void syncEditor();
    void updateLayout();
    void keepCaretVisible();

    Inputs m_inputs;
    Timing m_timing;
    bool m_isShown = false;

    QString m_draft;
    // The draft as its change was last handled.
    QString m_handledDraft;
    QString m_lastSavedEditorText;
    QString m_lastSavedCanonicalText;
    QString m_activeDocumentID;
    qreal m_measuredEditorHeight = 120;
    int m_editorTextUpdateGeneration = 0;
    std::optional<qint64> m_pendingEditorSelectionLocation;
    std::optional<TextRange> m_lastEditorSelectionRange;

    // The pending autosave: the document and canonical text it will save.
    QTimer m_autosaveTimer;
    QString m_autosaveDocumentID;
    QString m_autosaveText;

    QList<CardImagePreview> m_imagePreviews;
    QString m_lastImagePreviewSource;
    // Raised to cancel the running preview refresh.
    quint64 m_previewGeneration = 0;

    QScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_column = nullptr;
    CardMarkdownTextView *m_editor = nullptr;
    QPointer<CardImagePreviewStrip> m_previewStrip;
};

} // namespace sarvinel
