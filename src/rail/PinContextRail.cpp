#include "rail/PinContextRail.h"

#include "model/RenamedItemLookup.h"
#include "platform/TextTrimming.h"
#include "rail/PinnedItemRow.h"
#include "ui/RailSurfaces.h"
#include "ui/Identifiers.h"
#include "ui/SeparatorSplitter.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace sarvinel {

namespace {

constexpr int listMargin = 12;
constexpr int pinRowSpacing = 12;

// The uuid an item keeps when its file is renamed, trimmed and lower-cased;
// empty without one.
QString uuidKey(const CardFieldItem &item)
{
    if (const ZettelCard *card = item.placedCard())
        return card->uuid ? trimBlanksAndLineEnds(*card->uuid).toLower() : QString();
    if (const LiteratureNote *note = item.literatureNote())
        return trimBlanksAndLineEnds(note->uuid).toLower();
    return {};
}

} // namespace

PinPaneHeights pinPaneHeights(int height)
{
    const double room = std::max(height, 1);
    return {int(std::lround(0.25 * room)), int(std::lround(0.75 * room)), int(std::lround(0.42 * height)),
        int(std::lround(0.58 * height))};
}

PinContextRail::PinContextRail(PinContextActions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
{
    setIdentifier(this, QStringLiteral("mainBox.pinContext"), tr("Pin"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_splitter = new SeparatorSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    layout->addWidget(m_splitter);

    auto *content = new QWidget;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(listMargin, listMargin, listMargin, listMargin);
    m_rows->setSpacing(pinRowSpacing);
    m_rows->addStretch(1);
    m_list = railScrollArea(content, m_splitter, tr("Pinned items"));
    m_splitter->addWidget(m_list);
}

const CardFieldItem *PinContextRail::pinnedItem(const CardFieldItem::ID &id) const
{
    if (!snapshot())
        return nullptr;
    for (const CardFieldItem &item : snapshot()->items) {
        if (item.id() == id)
            return &item;
    }
    return nullptr;
}

const CardFieldItem *PinContextRail::pinnedItemAsHeldNow(const CardFieldItem &asked) const
{
    if (const CardFieldItem *pinned = pinnedItem(asked.id()))
        return pinned;
    // Renamed by a save of its title or by another program.
    const QString uuid = uuidKey(asked);
    if (uuid.isEmpty() || !snapshot())
        return nullptr;
    return renamedItemInFolder(snapshot()->items, asked.fileURL(),
        [&](const CardFieldItem &item) { return item.kind() == asked.kind() && uuidKey(item) == uuid; },
        [](const CardFieldItem &item) { return item.fileURL(); });
}

const CardFieldItem *PinContextRail::previewedItem() const
{
    return m_previewItemID ? pinnedItem(*m_previewItemID) : nullptr;
}

void PinContextRail::render(const PinContextSnapshot &)
{
    // A previewed item that is no longer pinned takes its preview along.
    if (m_previewItemID && !previewedItem())
        m_previewItemID.reset();
    rebuildRows();
    updatePreview();
}

void PinContextRail::openPreview(const CardFieldItem::ID &id)
{
    if (m_previewItemID == id)
        return;
    m_previewItemID = id;
    rebuildRows();
    updatePreview();
}

void PinContextRail::closePreview()
{
    m_previewItemID.reset();
    rebuildRows();
    updatePreview();
}

QList<PinnedItemRow *> PinContextRail::rows() const
{
    return layoutWidgets<PinnedItemRow>(m_rows);
}

void PinContextRail::rebuildRows()
{
    // Rows made anew (a key that opens a preview makes them) would take
    // the keyboard along: it goes back to the same control of the item's
    // new row, by the control's identifier, which names the item. The list
    // holds it meanwhile, or it would move on to a control elsewhere.
    QWidget *focused = QApplication::focusWidget();
    const QString focusedIdentifier = focused && m_list->isAncestorOf(focused) ? focused->objectName() : QString();
    if (!focusedIdentifier.isEmpty())
        m_list->setFocus(Qt::OtherFocusReason);
    makeRows();
    if (focusedIdentifier.isEmpty())
        return;
    if (QWidget *again = m_list->widget()->findChild<QWidget *>(focusedIdentifier))
        again->setFocus(Qt::OtherFocusReason);
}

void PinContextRail::makeRows()
{
    // The stretch at the end stays.
    discardLayoutItems(m_rows, 1);
    QWidget *content = m_list->widget();
    const QList<CardFieldItem> items = snapshot() ? snapshot()->items : QList<CardFieldItem>();
    if (items.isEmpty()) {
        auto *empty = new ContextUnavailableRail(tr("Pin"), QStringLiteral("pin"),
            tr("Pin cards and literature notes here to keep text in view while working elsewhere."), content);
        empty->setMinimumHeight(emptyStateMinimumHeight);
        m_rows->insertWidget(0, empty);
        return;
    }
    int position = 0;
    // A row's menu may stay open while a refresh makes the rows anew:
    // what is chosen then goes to the item as it is pinned now (another
    // program may have changed the card's address, a save of its title
    // renamed its file), and nowhere once it is no longer pinned.
    const auto withPinned = [this](const CardFieldItem &shown, auto act) {
        return [this, shown, act] {
            if (const CardFieldItem *pinned = pinnedItemAsHeldNow(shown))
                act(CardFieldItem(*pinned));
        };
    };
    for (const CardFieldItem &item : items) {
        const CardFieldItem::ID id = item.id();
        PinnedItemRow::Actions actions;
        actions.openItem = withPinned(item, [this](const CardFieldItem &pinned) { m_actions.openItem(pinned); });
        actions.openPreview = [this, id] { openPreview(id); };
        actions.unpin = withPinned(item, [this](const CardFieldItem &pinned) { m_actions.unpinItem(pinned); });
        if (item.placedCard()) {
            actions.insertReference = withPinned(item, [this](const CardFieldItem &pinned) {
                if (const ZettelCard *card = pinned.placedCard())
                    m_actions.insertCardReference(*card);
            });
            actions.insertLink = withPinned(item, [this](const CardFieldItem &pinned) {
                if (const ZettelCard *card = pinned.placedCard())
                    m_actions.insertCardLink(*card);
            });
        }
        const bool isPreviewing = m_previewItemID && *m_previewItemID == item.id();
        m_rows->insertWidget(position++, new PinnedItemRow(item, isPreviewing, std::move(actions), content));
    }
}

void PinContextRail::updatePreview()
{
    const CardFieldItem *item = previewedItem();
    if (m_preview && item && m_preview->item() == *item)
        return;
    // A preview that turns to another item (or to a new version of its
    // item) keeps the divider where it was.
    QList<int> keptSizes;
    if (m_preview) {
        keptSizes = m_splitter->sizes();
        discardLater(m_preview);
        m_preview = nullptr;
    }
    if (!item) {
        m_list->setMinimumHeight(0);
        m_list->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    m_preview = new PinnedItemPreviewPanel(*item, snapshot()->cardKeys, m_actions.makeBodyView,
        [this] { closePreview(); }, m_splitter);
    m_splitter->addWidget(m_preview);
    applyPaneHeights(keptSizes.size() < 2);
    if (keptSizes.size() >= 2)
        m_splitter->setSizes(keptSizes);
}

void PinContextRail::applyPaneHeights(bool toIdeal)
{
    if (!m_preview)
        return;
    const PinPaneHeights heights = pinPaneHeights(height());
    for (QWidget *pane : {static_cast<QWidget *>(m_list), static_cast<QWidget *>(m_preview)}) {
        pane->setMinimumHeight(heights.minimum);
        pane->setMaximumHeight(heights.maximum);
    }
    if (toIdeal)
        m_splitter->setSizes({heights.idealList, heights.idealPreview});
}

void PinContextRail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyPaneHeights(false);
}

} // namespace sarvinel
