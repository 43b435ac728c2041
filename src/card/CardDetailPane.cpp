#include "card/CardDetailPane.h"

#include "ui/ToneLabel.h"
#include "ui/ViewPalette.h"
#include "vault/CardOperationError.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace sarvinel {

CardPaneIdentifiers cardPaneIdentifiers(const CardFieldItem &item)
{
    switch (item.kind()) {
    case CardFieldItem::Kind::placed: {
        // The address as written, whatever characters it holds.
        const QString &address = item.placedCard()->zettelID;
        return {QStringLiteral("mainBox.currentCard.") + address, QStringLiteral("mainBox.cardTitle.") + address,
            QStringLiteral("mainBox.cardBody.") + address};
    }
    case CardFieldItem::Kind::unplaced:
        return {QStringLiteral("mainBox.currentUnplaced"), QStringLiteral("mainBox.unplacedTitle"),
            QStringLiteral("mainBox.unplacedBody")};
    case CardFieldItem::Kind::literature: {
        const QString key = accessibilityIdentifierComponent(item.literatureNote()->citekey, QStringLiteral("note"));
        return {QStringLiteral("mainBox.currentLiterature.") + key, QStringLiteral("mainBox.literatureTitle.") + key,
            QStringLiteral("mainBox.literatureBody.") + key};
    }
    case CardFieldItem::Kind::pendingLiterature: {
        const QString key =
            accessibilityIdentifierComponent(item.pendingLiteratureNote()->displayKey(), QStringLiteral("note"));
        return {QStringLiteral("mainBox.currentPendingLiterature.") + key,
            QStringLiteral("mainBox.pendingLiteratureTitle.") + key, QStringLiteral("mainBox.pendingLiteratureBody.") + key};
    }
    }
    return {};
}

QString cardPaneIdentityTag(const CardFieldItem &item)
{
    QString uuid;
    if (const ZettelCard *card = item.placedCard())
        uuid = card->uuid.value_or(QString());
    else if (const UnplacedCard *card = item.unplacedCard())
        uuid = card->uuid;
    else if (const LiteratureNote *note = item.literatureNote())
        uuid = note->uuid;
    else if (const PendingLiteratureNote *note = item.pendingLiteratureNote())
        uuid = note->uuid;
    // The kind too: a card placed from the inbox keeps its uuid but needs
    // the other kind's pane.
    const QString kind = QString::number(int(item.kind())) + u':';
    return uuid.isEmpty() ? kind + QStringLiteral("id:") + item.cardID() : kind + QStringLiteral("uuid:") + uuid;
}

CardDetailPane::CardDetailPane(const CardDetailPaneInputs &inputs, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_inputs(inputs)
    , m_bodyBase(inputs.item)
    , m_spacing(spacing)
{
}

CardDetailPane::~CardDetailPane()
{
    // While the pane's card and actions still exist: the editors' own
    // farewell saves would come after them.
    finishEdits();
    delete m_body;
    delete m_title;
}

void CardDetailPane::build()
{
    setObjectName(cardPaneIdentifiers(m_inputs.item).pane);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(m_spacing);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(12);
    m_keyLabel = new ToneLabel(QString(), ViewPalette::secondaryText, this);
    m_keyLabel->setObjectName(QStringLiteral("mainBox.cardKey"));
    m_keyLabel->setFont(hasMonospacedKey() ? ViewPalette::monospacedFont(font(), ViewPalette::TextStyle::headline)
                                           : ViewPalette::font(font(), ViewPalette::TextStyle::headline));
    titleRow->addWidget(m_keyLabel, 0, Qt::AlignVCenter);
    m_title = new EditableCardTitle(titleInputs(), this);
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    m_trailing = new QWidget(this);
    auto *trailingRow = new QHBoxLayout(m_trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(titleRow->spacing());
    addTrailingControls(trailingRow);
    titleRow->addWidget(m_trailing, 0, Qt::AlignVCenter);
    m_titleRow = titleRow;
    column->addLayout(titleRow);
    // Where the trailing controls go when the title row is too narrow for
    // them beside a readable title.
    m_trailingRow = new QHBoxLayout;
    column->addLayout(m_trailingRow);

    if (QWidget *line = makeLineUnderTitle())
        column->addWidget(line);

    // The drawer and a divider sit above the body text and scroll with it.
    auto *header = new QWidget;
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(8);
    headerColumn->addWidget(makeDrawer());
    auto *divider = new QFrame(header);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    ViewPalette::setForeground(divider, ViewPalette::separator(palette()));
    headerColumn->addWidget(divider);
    m_body = new EditableCardBody(bodyInputs(), header, EditableCardBody::Timing(), this);
    column->addWidget(m_body, 1);
    m_keyLabel->setText(keyText());
}

void CardDetailPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTrailingControls();
}

void CardDetailPane::placeTrailingControls()
{
    if (!m_trailing || !m_titleRow)
        return;
    const QMargins margins = layout()->contentsMargins();
    const int available = width() - margins.left() - margins.right();
    const int readableTitle = std::max(m_title->fontMetrics().averageCharWidth() * minimumTitleCharacters,
        m_title->minimumSizeHint().width());
    const int needed = m_keyLabel->sizeHint().width() + readableTitle + m_trailing->sizeHint().width()
        + 2 * m_titleRow->spacing();
    // At the shared row's own minimum already: the pane can only become
    // narrower once the controls have a line of their own.
    const bool wrap = needed >= available;
    if (wrap == (m_trailingRow->indexOf(m_trailing) >= 0))
        return;
    if (wrap) {
        m_titleRow->removeWidget(m_trailing);
        m_trailingRow->addWidget(m_trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    } else {
        m_trailingRow->removeWidget(m_trailing);
        m_titleRow->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
}

void CardDetailPane::update(const CardDetailPaneInputs &inputs)
{
    m_inputs = inputs;
    setObjectName(cardPaneIdentifiers(m_inputs.item).pane);
    m_keyLabel->setText(keyText());
    m_title->update(titleInputs());
    m_body->update(bodyInputs());
    // A new key or proposal changes what the title row needs.
    placeTrailingControls();
    // A clean body holds this card's text (adopted, or its own save come
    // back); a body with unsaved edits ignored it, but is saved to the
    // card's file as it now is: the one it left would come back. The save
    // still starts from the text the edits began from, so that a version
    // another program wrote to that file is found changed and kept aside;
    // the window's own save there is caught up by the card mutation queue.
    if (!m_body->isDirty())
        m_bodyBase = m_inputs.item;
    else if (m_bodyBase.cardID() != m_inputs.item.cardID())
        m_bodyBase = m_bodyBase.withFileOf(m_inputs.item);
    updateKindParts();
}

void CardDetailPane::finishEdits()
{
    if (m_title)
        m_title->commitShownText();
    if (m_body)
        m_body->flushBodySave();
}

EditableCardTitle::Inputs CardDetailPane::titleInputs() const
{
    const QPointer<const CardDetailPane> pane(this);
    EditableCardTitle::Inputs title;
    title.title = m_inputs.item.title();
    title.accessibilityIdentifier = cardPaneIdentifiers(m_inputs.item).title;
    title.focusToken = m_inputs.actions.titleFocusToken;
    title.canFocus = m_inputs.focus.canFocusTitle;
    title.tab = m_inputs.focus.focusBody;
    title.onFocus = m_inputs.focus.onTitleFocus;
    // The title saved with the card as the body last took it, as the body
    // is: while the body holds unsaved edits over a text another program
    // wrote, the store must find that text changed and keep it aside. Saved
    // from the card as it now is, that text would pass for the window's
    // own, and the body's save would then replace it without a copy.
    title.save = [pane](const QString &text) {
        if (pane && pane->m_inputs.actions.updateTitle)
            pane->m_inputs.actions.updateTitle(pane->titleSaveBase(), text);
    };
    completeTitleInputs(title);
    return title;
}

CardFieldItem CardDetailPane::titleSaveBase() const
{
    // A title typed over one another program wrote during the edit wins as
    // typing does; the card then carries the title the edit began from, so
    // that the store finds the file changed and keeps that version aside.
    const std::optional<QString> &typedOver = m_title ? m_title->titleBeforeOutsideChange() : std::nullopt;
    return typedOver ? m_bodyBase.withTitle(*typedOver) : m_bodyBase;
}

EditableCardBody::Inputs CardDetailPane::bodyInputs() const
{
    const QPointer<const CardDetailPane> pane(this);
    const CardFieldItem &item = m_inputs.item;
    EditableCardBody::Inputs body;
    body.text = item.body();
    body.fileURL = item.fileURL();
    body.accessibilityIdentifier = cardPaneIdentifiers(item).body;
    body.autoFocus = m_inputs.focus.autoFocusBody;
    body.canAutoFocus = m_inputs.focus.canFocusBody;
    body.consumeAutoFocus = m_inputs.focus.consumeBodyFocus;
    body.cardID = item.id();
    body.onFocus = m_inputs.focus.onBodyFocus;
    body.pendingInsertion = m_inputs.actions.pendingBodyInsertion;
    body.consumePendingInsertion = m_inputs.actions.consumePendingBodyInsertion;
    body.save = [pane](const QString &text) {
        if (pane && pane->m_inputs.actions.updateBody)
            pane->m_inputs.actions.updateBody(pane->m_bodyBase, text);
    };
    body.openArtifactReference = [open = m_inputs.actions.openBodyArtifact, fileURL = item.fileURL()](
                                     const ArtifactReference &artifact) {
        if (open)
            open(artifact, fileURL);
    };
    body.importImages = [import = m_inputs.actions.importImages, item](const QStringList &filePaths) {
        if (import)
            import(item, filePaths);
    };
    body.readImagePreviews = m_inputs.actions.readImagePreviews;
    completeBodyInputs(body);
    return body;
}

} // namespace sarvinel
