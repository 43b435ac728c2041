#pragma once

#include "model/CardKinds.h"
#include "ui/RailSurfaces.h"
#include "ui/Binding.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace sarvinel {

class ContextMiniCard;

// The cards of one Nearby column as they are drawn.
struct NeighborhoodCards {
    QList<ZettelCard> cards;
    // The card drawn as current; none for no card.
    std::optional<QString> currentCardID;
    QHash<QString, BranchMarker> branchMarkers;

    bool operator==(const NeighborhoodCards &) const = default;
};

// A flat button with a rounded capsule behind its caption: the toggle of a
// card list. On one line where it fits; in a column narrower than that its
// words go on more lines, so that no word is cut.
class RailCapsuleButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit RailCapsuleButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // As wide as its widest word.
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static constexpr int textFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
};

// The mini cards of a column: the first `limit` of them, and a toggle that
// shows the rest ("Show 3 more") or hides them again ("Show fewer"). The
// list remembers whether it is expanded while it is given new cards.
class ExpandableContextCardList final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    ExpandableContextCardList(int limit, const QString &accessibilityID,
        Binding<std::optional<QString>> selectedCardID, QWidget *parent = nullptr);

    void setCards(const NeighborhoodCards &cards);
    bool isExpanded() const { return m_isExpanded; }
    void setExpanded(bool expanded);

    QList<ContextMiniCard *> miniCards() const;
    // The toggle, or nullptr when every card fits within the limit.
    RailCapsuleButton *toggle() const { return m_toggle; }

private:
    void rebuild();

    int m_limit;
    QString m_accessibilityID;
    Binding<std::optional<QString>> m_selectedCardID;
    NeighborhoodCards m_cards;
    bool m_isExpanded = false;
    QVBoxLayout *m_layout = nullptr;
    RailCapsuleButton *m_toggle = nullptr;
};

// One column of the Nearby tab: its upper-case title over its cards, or
// over "None" when it has none. Turning to "None" forgets whether the list
// was expanded.
class NeighborhoodColumn final : public QWidget {
    Q_OBJECT

public:
    static constexpr int cardLimit = 5;

    NeighborhoodColumn(const QString &title, Binding<std::optional<QString>> selectedCardID, QWidget *parent = nullptr);

    void setCards(const NeighborhoodCards &cards);
    // The list, or nullptr while the column shows "None".
    ExpandableContextCardList *list() const { return m_list; }

private:
    QString m_title;
    Binding<std::optional<QString>> m_selectedCardID;
    QVBoxLayout *m_layout = nullptr;
    ExpandableContextCardList *m_list = nullptr;
    QWidget *m_empty = nullptr;
};

} // namespace sarvinel
