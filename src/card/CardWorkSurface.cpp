#include "card/CardWorkSurface.h"

#include "card/CardDetailPanes.h"
#include "ui/ContentUnavailableView.h"

#include <QVBoxLayout>

namespace sarvinel {

CardPaneFocus cardPaneFocus(const CardWorkSurfaceInputs &inputs, const CardFieldItem &item)
{
    const CardFieldItem::ID itemID = item.id();
    const bool isPlaced = item.kind() == CardFieldItem::Kind::placed;
    const QString cardID = item.cardID();
    const auto titleRequest = inputs.pendingPlacedTitleFocusID;
    const auto bodyRequest = inputs.pendingBodyFocusID;
    const auto focusMode = inputs.focusMode;
    const auto selection = inputs.selectedItemID;
    // A title request names a placed card by id; a body request names an
    // item of one kind, so unplaced(x) never matches placed(x).
    const auto titleRequestNamesCard = [titleRequest, cardID] { return titleRequest.value() == cardID; };
    const auto bodyRequestNamesItem = [bodyRequest, itemID] { return bodyRequest.value() == itemID; };

    CardPaneFocus focus;
    focus.autoFocusTitle = isPlaced && titleRequestNamesCard();
    focus.canFocusTitle = [focusMode, isPlaced, titleRequestNamesCard] {
        return focusMode.value() == MainBoxFocusMode::title && (!isPlaced || titleRequestNamesCard());
    };
    if (isPlaced) {
        focus.consumeTitleFocus = [titleRequest, titleRequestNamesCard] {
            if (titleRequestNamesCard())
                titleRequest.setValue(std::nullopt);
        };
    }
    focus.autoFocusBody = bodyRequestNamesItem();
    focus.canFocusBody = [focusMode, bodyRequestNamesItem] {
        return focusMode.value() == MainBoxFocusMode::body && bodyRequestNamesItem();
    };
    focus.consumeBodyFocus = [bodyRequest, bodyRequestNamesItem] {
        if (bodyRequestNamesItem())
            bodyRequest.setValue(std::nullopt);
    };
    focus.focusBody = [focusMode, bodyRequest, selection] {
        focusMode.setValue(MainBoxFocusMode::body);
        bodyRequest.setValue(selection.value());
    };
    focus.onTitleFocus = [focusMode] { focusMode.setValue(MainBoxFocusMode::title); };
    focus.onBodyFocus = [focusMode] { focusMode.setValue(MainBoxFocusMode::body); };
    return focus;
}

CardWorkSurface::CardWorkSurface(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainBox.workSurface"));
    setMinimumHeight(280);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_emptySurface = new ContentUnavailableView(
        {QStringLiteral("doc.text.magnifyingglass"), tr("No Card Selected"),
            tr("Filter or choose a placed or inbox card above. The card work surface stays here."), QString(), QString(),
            QString()},
        {}, this);
    m_emptySurface->setObjectName(QStringLiteral("card.emptySurface"));
    layout->addWidget(m_emptySurface);
}

CardWorkSurface::~CardWorkSurface()
{
    // Before the pane's actions lose what they act on.
    removePane();
}

void CardWorkSurface::update(const CardWorkSurfaceInputs &inputs)
{
    if (!inputs.selectedItem) {
        removePane();
        m_emptySurface->show();
        return;
    }
    const CardFieldItem &item = *inputs.selectedItem;
    const QString tag = cardPaneIdentityTag(item);
    // Another card under the same tag, not the same card renamed: the old
    // id is still in the index.
    const bool isOtherCardSameTag = m_pane && m_pane->item().cardID() != item.cardID() && inputs.containsItem
        && inputs.containsItem(m_pane->item().id());
    // The same file of the same kind under a new tag: a card whose drawer
    // had no uuid gets one with its first save. A new pane would take the
    // keyboard and the caret from the editor the user is typing in.
    const bool isSameCardFile
        = m_pane && m_pane->item().kind() == item.kind() && m_pane->item().cardID() == item.cardID();
    if (m_pane && !isSameCardFile && (tag != m_paneTag || isOtherCardSameTag))
        removePane();

    const CardDetailPaneInputs paneInputs{item, inputs.actions, cardPaneFocus(inputs, item)};
    m_emptySurface->hide();
    if (m_pane) {
        m_paneTag = tag;
        m_pane->update(paneInputs);
        return;
    }
    m_paneTag = tag;
    m_pane = makeCardDetailPane(paneInputs, this);
    layout()->addWidget(m_pane);
    m_pane->show();
}

void CardWorkSurface::finishEdits()
{
    if (m_pane)
        m_pane->finishEdits();
}

void CardWorkSurface::removePane()
{
    m_paneTag.clear();
    if (!m_pane)
        return;
    CardDetailPane *pane = m_pane;
    m_pane = nullptr;
    // Saved through the old pane, which still holds its own card.
    pane->finishEdits();
    pane->hide();
    pane->deleteLater();
}

} // namespace sarvinel
