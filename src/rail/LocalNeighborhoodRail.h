#pragma once

#include "index/CardNeighborhood.h"
#include "index/VaultIndex.h"
#include "map/VaultMapSession.h"
#include "model/CardKinds.h"
#include "rail/LocalNeighborhoodContent.h"
#include "ui/Binding.h"
#include "ui/SnapshotView.h"

#include <QScrollArea>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace sarvinel {

class ContextMiniCard;
class NearbyLinkCountSummary;
class NeighborhoodColumn;

struct LocalNeighborhoodSnapshot {
    std::optional<ZettelCard> selectedCard;
    CardNeighborhood neighborhood;
    // The vault's placed cards, for the link counts.
    VaultIndex index;

    bool operator==(const LocalNeighborhoodSnapshot &) const = default;
};

// The Nearby tab for a selected placed card: its parent, then three
// columns (the cards beside it with itself as current, the cards directly
// under it, the cards deeper down coloured by the child they descend
// from), and below them a footer counting the links in and out, each count
// opening the Vault Map on the card. Clicking a card selects it, so the tab
// walks the tree.
class LocalNeighborhoodRail final : public QWidget,
                                    public SnapshotView<LocalNeighborhoodRail, LocalNeighborhoodSnapshot> {
    Q_OBJECT

public:
    // `openWindow` opens a single window by its identifier.
    LocalNeighborhoodRail(Binding<std::optional<QString>> selectedCardID,
        Action<const QString &> openWindow, QWidget *parent = nullptr);

    void setInputs(const std::optional<ZettelCard> &selectedCard, const CardNeighborhood &neighborhood,
        const VaultIndex &index)
    {
        setSnapshot({selectedCard, neighborhood, index});
    }
    void render(const LocalNeighborhoodSnapshot &snapshot);

    const LocalNeighborhoodContent &content() const { return m_content; }
    NeighborhoodColumn *besideColumn() const { return m_beside; }
    NeighborhoodColumn *underColumn() const { return m_under; }
    NeighborhoodColumn *deeperColumn() const { return m_deeper; }
    NearbyLinkCountSummary *linkSummary() const { return m_summary; }

    // Asks the Vault Map to focus the selected card with the links of one
    // direction shown, then opens the map; nothing without a card.
    void showInVaultMap(VaultMapRequestedLinkOverlay direction);

private:
    // Counts the links out of a card with a long list of them on the
    // background pool; the count is shown when it comes back for the content
    // still shown. Meanwhile the badge keeps the count it shows of the same
    // card (an edit seldom changes it much) and is blank for another card.
    void countOutgoingLinksApart(const ZettelCard &card, const VaultIndex &index);

    Binding<std::optional<QString>> m_selectedCardID;
    Action<const QString &> m_openWindow;
    std::optional<QString> m_selectedCardIDShown;
    LocalNeighborhoodContent m_content;
    // Which render a count coming back belongs to: one of an earlier render
    // is dropped.
    quint64 m_renders = 0;
    // The card whose links out the badge counts, if it shows a count.
    std::optional<QString> m_outgoingCountCardID;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_stack = nullptr;
    QWidget *m_parentSection = nullptr;
    ContextMiniCard *m_parentCard = nullptr;
    NeighborhoodColumn *m_beside = nullptr;
    NeighborhoodColumn *m_under = nullptr;
    NeighborhoodColumn *m_deeper = nullptr;
    NearbyLinkCountSummary *m_summary = nullptr;
};

} // namespace sarvinel
