#pragma once

#include "index/CardNeighborhood.h"
#include "model/CardKinds.h"
#include "rail/PlacementActionChooser.h"

#include <QList>
#include <QScrollArea>

#include <optional>

class QVBoxLayout;

namespace sarvinel {

// What the candidate neighbourhood shows of the anchor: the parent, the
// first siblings and children, and the neighbours in box order.
struct PlacementNeighborhoodContent {
    static constexpr qsizetype relationLimit = 5;

    std::optional<ZettelCard> anchor;
    std::optional<ZettelCard> parent;
    QList<ZettelCard> siblings;
    QList<ZettelCard> children;
    std::optional<ZettelCard> previousInBoxOrder;
    std::optional<ZettelCard> nextInBoxOrder;

    bool operator==(const PlacementNeighborhoodContent &) const = default;
};

PlacementNeighborhoodContent placementNeighborhoodContent(const std::optional<ZettelCard> &anchor,
    const CardNeighborhood &neighborhood);

// The lower pane of the placement rail: the anchor, the placement chooser
// and the anchor's parent, siblings, children and box-order neighbours, so
// that the user sees where the inbox card would land. Without an anchor it
// asks for one and offers only the Root placement. The chooser stays the
// same widget across renders (the Root field keeps focus while typing);
// the cards around it are rebuilt only when the neighbourhood changes.
class PlacementNeighborhoodRail final : public QWidget {
    Q_OBJECT

public:
    explicit PlacementNeighborhoodRail(QWidget *parent = nullptr);

    void setInputs(const PlacementNeighborhoodContent &content, const PlacementActionChooserInputs &chooser);

    PlacementActionChooser *chooser() const { return m_chooser; }
    const std::optional<PlacementNeighborhoodContent> &content() const { return m_content; }

private:
    void renderNeighborhood(const PlacementNeighborhoodContent &content);
    QWidget *section(const QString &title, const QList<QWidget *> &cards, const QString &emptyText, QWidget *parent);

    QScrollArea *m_scroll = nullptr;
    QWidget *m_above = nullptr;
    QWidget *m_below = nullptr;
    PlacementActionChooser *m_chooser = nullptr;
    std::optional<PlacementNeighborhoodContent> m_content;
};

} // namespace sarvinel
