#pragma once

#include "index/PlacedCardTable.h"
#include "index/VaultContextProjection.h"
#include "model/CardKinds.h"
#include "ui/Binding.h"
#include "ui/SnapshotView.h"

#include <QAbstractButton>
#include <QList>
#include <QScrollArea>

#include <optional>

class QVBoxLayout;

namespace sarvinel {

// How a Vault-tab row shows its card: hubs with their number of card
// links, recent cards with a line of their body, roots plain.
enum class GlobalVaultRowStyle { hub, recent, root };

struct GlobalVaultRowContent {
    ZettelCard card;
    GlobalVaultRowStyle style = GlobalVaultRowStyle::root;
    // Card links in the hub's own body, every occurrence counted.
    qsizetype linkCount = 0;

    bool operator==(const GlobalVaultRowContent &) const = default;
};

// The three sections of the Vault tab, each cut to its first rows after
// the ids without a card are dropped.
struct GlobalVaultContextLists {
    static constexpr qsizetype rowLimit = 5;

    QList<GlobalVaultRowContent> recent;
    QList<GlobalVaultRowContent> roots;
    QList<GlobalVaultRowContent> hubs;

    bool operator==(const GlobalVaultContextLists &) const = default;
};

GlobalVaultContextLists globalVaultContextLists(const PlacedCardLookup &cardsByID,
    const VaultContextProjection &projection);

// "1 link", else "n links" (0 included).
QString hubLinkCountText(qsizetype count);
// "address, title", and for a hub ", n link(s)".
QString globalVaultRowAccessibilityLabel(const GlobalVaultRowContent &row);

// One card of a Vault-tab section: address and title on a row surface (and
// the body's first line for a recent card, the link count for a hub).
// Clicking it selects the card, also when it is selected already; rows
// never show a selected state themselves.
class GlobalVaultRow final : public QAbstractButton {
    Q_OBJECT

public:
    GlobalVaultRow(const GlobalVaultRowContent &content, Binding<std::optional<QString>> selectedCardID,
        QWidget *parent = nullptr);

    const GlobalVaultRowContent &content() const { return m_content; }
    // The body line of a recent row (the body's first line), else empty;
    // a row without one is one line high.
    QString bodyLine() const;
    // The link count of a hub row ("2 links"), else empty.
    QString linkCountText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int padding() const;
    QFont addressFont() const;
    QFont titleFont() const;
    QFont smallFont() const;
    int firstLineHeight() const;

    GlobalVaultRowContent m_content;
    Binding<std::optional<QString>> m_selectedCardID;
};

// The Vault tab: the vault's recent cards, main branches and hubs, at most
// five of each, as rows that select their card.
class GlobalVaultContextRail final : public QScrollArea,
                                     public SnapshotView<GlobalVaultContextRail, GlobalVaultContextLists> {
    Q_OBJECT

public:
    explicit GlobalVaultContextRail(Binding<std::optional<QString>> selectedCardID, QWidget *parent = nullptr);

    void setInputs(const PlacedCardLookup &cardsByID, const VaultContextProjection &contextProjection)
    {
        setSnapshot(globalVaultContextLists(cardsByID, contextProjection));
    }
    void render(const GlobalVaultContextLists &lists);

private:
    QWidget *section(const QString &title, const QList<GlobalVaultRowContent> &rows, const QString &emptyTitle);

    Binding<std::optional<QString>> m_selectedCardID;
    QWidget *m_stack = nullptr;
    QVBoxLayout *m_sections = nullptr;
};

} // namespace sarvinel
