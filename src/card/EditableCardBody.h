#pragma once

#include "card/CardBodyImagePreviews.h"
#include "card/CardMarkdownTextView.h"
#include "platform/TextRange.h"
#include "search/CardFieldItem.h"
#include "search/PendingCardBodyInsertion.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace sarvinel {

class CardBodyDraft;
class CardImagePreviewStrip;
class LargeCardBodyNotice;
class LongBodyLoader;

// The pauses of a card body: before an autosave and before a preview
// refresh that follows typing.
struct EditableCardBodyTiming {
    int autosaveMilliseconds = 1500;
    int previewMilliseconds = 300;
};

// The lower half of a card's detail pane: a header given by the pane, the
// Markdown editor of the card's body and, when the body embeds local
// images, a row of their previews. The editor's parts are attached to it:
// the draft with its autosave (CardBodyDraft: saved 1.5 s after the last
// change, at once after every insertion and when the pane goes away,
// hidden or destroyed while shown) and the image previews
// (CardBodyImagePreviews). The body itself applies insertions and lays the
// editor and the previews out.
//
// It touches no file: saves, dropped images, previews and opened links go
// through the actions of its inputs.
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
        // Opens an artifact the body links to.
        std::function<void(const ArtifactReference &)> openArtifactReference;
        // Copies the dropped files that are images into the vault; their
        // links come back as a pending insertion for this card.
        std::function<void(const QStringList &filePaths)> importImages;
        // Reads the previews of the images a body embeds.
        ReadCardImagePreviews readImagePreviews;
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
    // identifier loads the document (unless the draft holds unsaved edits:
    // the parent keeps a body for one card, so it is the same card under
    // another address), a new text is adopted or recognised, and a new
    // pending insertion is applied when it targets this card.
    void update(const Inputs &inputs);

    // Saves the draft now when it holds unsaved edits (the pane goes away,
    // the window closes, the application quits).
    void flushBodySave();

    // The editing copy of the body, and whether it holds unsaved edits.
    const QString &draft() const;
    bool isDirty() const;
    CardMarkdownTextView *editor() const { return m_editor; }
    // The line that says a body beyond the parse limit is shown read-only,
    // or nullptr while the body is edited.
    LargeCardBodyNotice *largeBodyNotice() const { return m_largeBodyNotice; }
    // The preview row, or nullptr while the body embeds no image.
    CardImagePreviewStrip *previewStrip() const;
    const QList<CardImagePreview> &imagePreviews() const { return m_previews->previews(); }

    // The editor's height for a content height and an available height.
    static qreal bodyEditorHeight(qreal measuredHeight, qreal availableHeight, bool hasPreviews);
    // The largest size of one preview tile for the available size.
    static QSizeF previewMaximumDisplaySize(const QSizeF &available);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadBodyDraft();
    // True when the draft took the new text in (it is clean again).
    bool adoptExternalBodyText();
    void draftDidChange();
    // A body beyond the parse limit is shown in part, read-only, with its
    // notice; any other is edited. Decided when a body is loaded, adopted
    // or given an insertion, never while the user types.
    void updateLargeBodyState();
    void openCardFileElsewhere();
    // A long body goes into the editor over several turns (LongBodyLoader),
    // the editor read-only meanwhile.
    void startLoading();
    void appendLoadedPart(qsizetype from, qsizetype to);
    void loadingFinished();

    // Insertions.
    void handlePendingBodyInsertion();
    void applyInsertion(PendingCardBodyInsertion::Placement placement, const QString &text);
    void importDroppedFiles(const QList<QUrl> &urls);

    void showPreviews();

    // The editor and the layout.
    CardMarkdownTextView::Configuration editorConfiguration();
    void syncEditor();
    void updateLayout();
    void keepCaretVisible();
    // Shows the pane from its top after a document was loaded.
    void openDocumentAtTop();
    // Tells the editor which part of it the scroll area shows.
    void updateShownEditorArea();

    Inputs m_inputs;
    Timing m_timing;
    bool m_isShown = false;

    CardBodyDraft *m_draft = nullptr;
    CardBodyImagePreviews *m_previews = nullptr;
    qreal m_measuredEditorHeight = 120;
    std::optional<qint64> m_pendingEditorSelectionLocation;
    std::optional<TextRange> m_lastEditorSelectionRange;
    // The caret moved below the editor's height: followed once it is there.
    bool m_caretAwaitsHeight = false;
    // Set from the load of a document until its first sync with the editor.
    bool m_isOpeningDocument = false;
    // Set while the editor takes a long body that went in whole.
    bool m_isTakingLoadedBody = false;

    QScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_column = nullptr;
    CardMarkdownTextView *m_editor = nullptr;
    QPointer<CardImagePreviewStrip> m_previewStrip;
    LargeCardBodyNotice *m_largeBodyNotice = nullptr;
    // What the editor shows of a body beyond the parse limit.
    std::optional<QString> m_shownPartOfLargeBody;
    // Puts a long body in over several turns and holds the keys typed
    // meanwhile.
    LongBodyLoader *m_loader = nullptr;
    // Raised with each part of a body that the editor takes as a new text
    // of the host's (the first part of a long body, and the whole once in).
    int m_loadSteps = 0;
};

} // namespace sarvinel
