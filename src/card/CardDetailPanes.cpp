/*
 * Supplies the parts in which the four kinds of pane differ and picks the pane for an item. Each
 * concrete constructor runs build(), which calls back into the kind's hooks to make its controls
 * and drawer, and then updateKindParts(), which fills them. Later snapshots arrive through the
 * base's update(), which ends in updateKindParts() again, so the widgets are made once and only
 * refilled. Callbacks given to them either carry a copy of the action they need or look it up in
 * the pane's newest inputs when they fire.
 */
#include "card/CardDetailPanes.h"

#include "card/CardMethodCommandBar.h"
#include "card/MetadataDrawer.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace sarvinel {

namespace {

// The vertical space between the rows of the pane's column, handed to the base constructor.
constexpr int placedSpacing = 16;
constexpr int otherSpacing = 10;

// A borderless trash button in the secondary tone of the palette it is in.
class TrashButton final : public QToolButton {
public:
    TrashButton(const QString &help, const QString &identifier, QWidget *parent)
        : QToolButton(parent)
    {
        setObjectName(identifier);
        setAutoRaise(true);
        setCursor(Qt::PointingHandCursor);
        setToolTip(help);
        applyTone();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QToolButton::changeEvent(event);
        // The icon is made in one fixed colour, so a new palette leaves it in the old tone until
        // it is made again.
        if (event->type() == QEvent::PaletteChange)
            applyTone();
    }

private:
    void applyTone() { setIcon(SymbolIcon::icon(QStringLiteral("trash"), ViewPalette::secondaryText(palette()), 16)); }
};

// "Pending bibliography" on a capsule of faint fill, painted in the tones
// of the palette it is in.
class PendingBadge final : public QLabel {
public:
    explicit PendingBadge(QWidget *parent)
        : QLabel(QObject::tr("Pending bibliography"), parent)
    {
        setObjectName(QStringLiteral("mainBox.pendingLiterature.badge"));
        setFont(ViewPalette::font(parent->font(), ViewPalette::TextStyle::caption, QFont::DemiBold));
        // The room between the text and the capsule's edge: the size hint counts these margins in,
        // and painting centres the text in what they leave.
        setContentsMargins(7, 3, 7, 3);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Read at each paint, so a palette change needs no handler here as it does for the trash
        // button's icon.
        QColor fill = ViewPalette::primaryText(palette());
        fill.setAlphaF(0.1f);
        // Half a pixel in on every side: a label of 100 by 20 gives a capsule of 99 by 19, and the
        // radius of 9.5, half its height, makes both ends half circles.
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(ViewPalette::secondaryText(palette()));
        painter.setFont(font());
        painter.drawText(contentsRect(), Qt::AlignCenter, text());
    }
};

// Card links, keys and the bibliography for the notes that cite sources.
void addNoteBodyActions(const CardDetailPaneInputs &inputs, EditableCardBody::Inputs &body)
{
    // The inbox pane does not call this, so its body keeps the inputs as the base filled them.
    body.cardKeys = inputs.actions.cardKeys;
    body.openCardID = inputs.actions.openCardID;
    body.focusBibTeXKey = inputs.actions.focusBibTeXKey;
}

} // namespace

// --- CurrentCardView ------------------------------------------------------------

CurrentCardView::CurrentCardView(const CardDetailPaneInputs &inputs, QWidget *parent)
    : CardDetailPane(inputs, placedSpacing, parent)
{
    // Has to run here and not in the base constructor, where virtual calls would not yet reach
    // this class's hooks. updateKindParts() follows because it uses the bar, the address label and
    // the drawer, which build() makes, without checking for null.
    build();
    updateKindParts();
}

QString CurrentCardView::keyText() const
{
    return card().zettelID;
}

void CurrentCardView::addTrailingControls(QHBoxLayout *titleRow)
{
    m_methodBar = new CardMethodCommandBar(this);
    titleRow->addWidget(m_methodBar, 0, Qt::AlignVCenter);
}

QWidget *CurrentCardView::makeLineUnderTitle()
{
    // Always there, shown only for a legacy or invalid address.
    m_addressStatus = new AddressStatusLabel(card().folgezettel, true, this);
    return m_addressStatus;
}

AddressStatusLabel *CurrentCardView::addressStatus() const
{
    // Asks whether the label itself is hidden, whatever the state of the window: isVisible() would
    // also be false for an invalid address while the pane is not on screen.
    return m_addressStatus->isVisibleTo(this) ? m_addressStatus : nullptr;
}

QWidget *CurrentCardView::makeDrawer()
{
    MetadataDrawer::Inputs initial;
    initial.references.card = card();
    // Made without a parent: build() adds it to the header's layout, which gives it one. The
    // bibliography and the callbacks follow in updateDrawer().
    m_drawer = new MetadataDrawer(initial);
    return m_drawer;
}

void CurrentCardView::updateKindParts()
{
    m_methodBar->update(inputs().actions.proposals, inputs().actions.createFromProposal);
    updateAddressStatus();
    updateDrawer();
}

void CurrentCardView::updateAddressStatus()
{
    m_addressStatus->setAddress(card().folgezettel, true);
    // A card with a uuid keeps its pane when its address changes, so the label is shown or hidden
    // anew for each snapshot.
    m_addressStatus->setVisible(!card().folgezettel.conformance.isValid());
}

void CurrentCardView::updateDrawer()
{
    const QPointer<CurrentCardView> pane(this);
    const CardPaneActions &actions = inputs().actions;
    MetadataDrawer::Inputs drawer;
    MetadataDerivedReferencesSection::Inputs &references = drawer.references;
    references.card = card();
    references.bibliography = actions.bibliography;
    // Holds its own copy of the action and passes on only the target's address; with no action
    // set, the click does nothing.
    references.openCardLink = [open = actions.openCardID](const CardLinkReference &link) {
        if (open)
            open(link.targetZettelID);
    };
    references.openArtifactReference = actions.openArtifactReference;
    references.revealArtifactReference = actions.revealArtifactReference;
    references.focusBibTeXKey = actions.focusBibTeXKey;
    // From the card the body's unsaved typing started from, as the title.
    drawer.updateHubStatus = [pane](bool isHub) {
        if (!pane || !pane->inputs().actions.updateCardHubStatus)
            return;
        // Falls back to the pane's own card should the base hold no placed card, rather than
        // dereference null.
        const ZettelCard *base = pane->bodyBase().placedCard();
        pane->inputs().actions.updateCardHubStatus(base ? *base : pane->card(), isHub);
    };
    m_drawer->update(drawer);
}

void CurrentCardView::completeTitleInputs(EditableCardTitle::Inputs &title) const
{
    // Only this kind passes on a request to focus the title by itself; the other panes leave the
    // base's title inputs as they are.
    title.autoFocus = inputs().focus.autoFocusTitle;
    title.consumeAutoFocus = inputs().focus.consumeTitleFocus;
    // Return in a placed card's title goes on into its body.
    title.submit = inputs().focus.focusBody;
}

void CurrentCardView::completeBodyInputs(EditableCardBody::Inputs &body) const
{
    addNoteBodyActions(inputs(), body);
    // Replaces the handler the base has just set, which passes the file's URL, with one that
    // passes the whole card. This works because the base calls this hook after filling its own
    // inputs. The card is copied into the callback, so it stays valid when a later snapshot
    // replaces the pane's inputs.
    body.openArtifactReference = [open = inputs().actions.openArtifactReference, card = card()](
                                     const ArtifactReference &artifact) {
        if (open)
            open(artifact, card);
    };
    body.stageSelectionForIndex = inputs().actions.stageSelectionForIndex;
}

// --- ItemDrawerCardDetail -------------------------------------------------------

ItemDrawerCardDetail::ItemDrawerCardDetail(const CardDetailPaneInputs &inputs, QWidget *parent)
    : CardDetailPane(inputs, otherSpacing, parent)
{
}

QWidget *ItemDrawerCardDetail::makeDrawer()
{
    // Both hooks are pure virtual in this class, so build(), which leads here, must be called from
    // the concrete kind's constructor. The names are given this once, while the rows are set again
    // on each update.
    m_drawer = new ItemMetadataDrawer(drawerNames(), drawerRows());
    return m_drawer;
}

void ItemDrawerCardDetail::updateKindParts()
{
    updateControls();
    m_drawer->setRows(drawerRows());
}

// --- UnplacedCardDetail ---------------------------------------------------------

UnplacedCardDetail::UnplacedCardDetail(const CardDetailPaneInputs &inputs, QWidget *parent)
    : ItemDrawerCardDetail(inputs, parent)
{
    build();
    updateKindParts();
}

QString UnplacedCardDetail::keyText() const
{
    return tr("Inbox");
}

void UnplacedCardDetail::addTrailingControls(QHBoxLayout *titleRow)
{
    m_removeButton = new TrashButton(tr("Remove inbox note"), QStringLiteral("mainBox.unplaced.delete"), this);
    // Connected once: the action and the card are read at the click, so the button acts on the
    // newest snapshot. The card is dereferenced unchecked because the pane is made for this kind,
    // and the kind is part of the pane's identity tag.
    connect(m_removeButton, &QToolButton::clicked, this, [this] {
        if (inputs().actions.deleteUnplacedCard)
            inputs().actions.deleteUnplacedCard(*inputs().item.unplacedCard());
    });
    titleRow->addWidget(m_removeButton, 0, Qt::AlignVCenter);
}

MetadataDrawerNames UnplacedCardDetail::drawerNames() const
{
    return unplacedMetadataDrawerNames();
}

QList<MetadataDrawerRow> UnplacedCardDetail::drawerRows() const
{
    return metadataDrawerRows(*inputs().item.unplacedCard());
}

void UnplacedCardDetail::updateControls()
{
    // Carries the title, so it is set again with each snapshot, unlike the tooltip. The space at
    // the end of the translated text is what parts it from the title, and a translation has to
    // keep it.
    m_removeButton->setAccessibleName(tr("Remove inbox note ") + inputs().item.unplacedCard()->title);
}

// --- LiteratureNoteDetail ---------------------------------------------------------

LiteratureNoteDetail::LiteratureNoteDetail(const CardDetailPaneInputs &inputs, QWidget *parent)
    : ItemDrawerCardDetail(inputs, parent)
{
    // There is no control to fill here: addTrailingControls() is empty but has to exist, as the
    // base leaves it pure virtual, and updateControls() stays the inherited one that does nothing.
    build();
    updateKindParts();
}

QString LiteratureNoteDetail::keyText() const
{
    return inputs().item.literatureNote()->citekey;
}

void LiteratureNoteDetail::addTrailingControls(QHBoxLayout *)
{
}

MetadataDrawerNames LiteratureNoteDetail::drawerNames() const
{
    return literatureMetadataDrawerNames();
}

QList<MetadataDrawerRow> LiteratureNoteDetail::drawerRows() const
{
    return metadataDrawerRows(*inputs().item.literatureNote());
}

void LiteratureNoteDetail::completeBodyInputs(EditableCardBody::Inputs &body) const
{
    // Artifact references keep the base's handler, which opens them with the note's file URL.
    addNoteBodyActions(inputs(), body);
}

// --- PendingLiteratureNoteDetail ----------------------------------------------------

PendingLiteratureNoteDetail::PendingLiteratureNoteDetail(const CardDetailPaneInputs &inputs, QWidget *parent)
    : ItemDrawerCardDetail(inputs, parent)
{
    build();
    updateKindParts();
}

QString PendingLiteratureNoteDetail::keyText() const
{
    return inputs().item.pendingLiteratureNote()->displayKey();
}

void PendingLiteratureNoteDetail::addTrailingControls(QHBoxLayout *titleRow)
{
    // No pointer is kept, as the text is fixed and updates have nothing to change in it; its
    // parent widget deletes it.
    titleRow->addWidget(new PendingBadge(this), 0, Qt::AlignVCenter);
    m_discardButton = new TrashButton(tr("Discard pending source"), QStringLiteral("mainBox.pendingLiterature.discard"), this);
    connect(m_discardButton, &QToolButton::clicked, this, [this] {
        if (inputs().actions.discardPendingLiteratureNote)
            inputs().actions.discardPendingLiteratureNote(*inputs().item.pendingLiteratureNote());
    });
    titleRow->addWidget(m_discardButton, 0, Qt::AlignVCenter);
}

MetadataDrawerNames PendingLiteratureNoteDetail::drawerNames() const
{
    return pendingLiteratureMetadataDrawerNames();
}

QList<MetadataDrawerRow> PendingLiteratureNoteDetail::drawerRows() const
{
    return metadataDrawerRows(*inputs().item.pendingLiteratureNote());
}

void PendingLiteratureNoteDetail::updateControls()
{
    m_discardButton->setAccessibleName(tr("Discard pending source ") + inputs().item.pendingLiteratureNote()->title);
}

void PendingLiteratureNoteDetail::completeBodyInputs(EditableCardBody::Inputs &body) const
{
    addNoteBodyActions(inputs(), body);
}

CardDetailPane *makeCardDetailPane(const CardDetailPaneInputs &inputs, QWidget *parent)
{
    // Panes dereference their own kind's item without a check, so an item that changes kind needs
    // a new pane from here. With no default label, compilers that warn about unhandled enumerators
    // point here when a kind is added.
    switch (inputs.item.kind()) {
    case CardFieldItem::Kind::placed: return new CurrentCardView(inputs, parent);
    case CardFieldItem::Kind::unplaced: return new UnplacedCardDetail(inputs, parent);
    case CardFieldItem::Kind::literature: return new LiteratureNoteDetail(inputs, parent);
    case CardFieldItem::Kind::pendingLiterature: return new PendingLiteratureNoteDetail(inputs, parent);
    }
    return nullptr;
}

} // namespace sarvinel
