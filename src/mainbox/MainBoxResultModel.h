#pragma once

#include "mainbox/MainBoxResultRenderUpdate.h"

#include <QAbstractListModel>
#include <QHash>

namespace sarvinel {

// What the result list shows, one row per search result: no widget per row,
// so a list of every card in the vault costs only the rows on screen.
// Each render is diffed against the last: the model resets only when the
// ordered ids changed, else it announces just the rows that changed.
class MainBoxResultModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // The row's stable identifier ("mainBox.globalCard.4a1"), also
        // reachable as the object-name role of views and tests.
        IdentifierRole = Qt::UserRole + 1,
        ItemIDRole, // the row's CardFieldItem::ID
        DisplayIDRole,
        TitleRole,
        SnippetRole,
        KindLabelRole,
        HighlightedRole,
        PinnedRole,
        // Whether the pin button shows: placed cards and literature notes
        // that are highlighted or pinned.
        PinVisibleRole,
        PinButtonIdentifierRole,
        PinToolTipRole,
        IndexStatusToolTipRole,
        IndexStatusIdentifierRole,
        // Whether the row is a placed card: the kind label is a translated
        // text and no key to compare.
        PlacedRole,
    };

    struct Render {
        QList<CardFieldItem> items;
        std::optional<CardFieldItem::ID> highlightedItemID;
        QSet<CardFieldItem::ID> pinnedItemIDs;
        std::optional<QString> activeIndexTerm;
        QHash<CardFieldItem::ID, QList<QString>> indexMembershipsByItemID;
    };

    explicit MainBoxResultModel(QObject *parent = nullptr);

    // Takes a new render and tells the views what changed.
    MainBoxResultRenderUpdate render(Render next);
    // The highlight a user's choice gives before the next render arrives.
    void setHighlightedItemID(const std::optional<CardFieldItem::ID> &id);

    // The items of the latest render (what actions act on).
    const QList<CardFieldItem> &items() const { return m_render.items; }
    const std::optional<CardFieldItem::ID> &highlightedItemID() const { return m_render.highlightedItemID; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refreshRows(const QSet<int> &rows, const QList<int> &roles);

    // Takes the highlighted row's item when its change was not shown,
    // keeping the snippet the row was shown with.
    void takeHighlightedItemKeepingSnippet();

    Render m_render;
    // The item of each row as shown.
    QList<CardFieldItem> m_shown;
    // A row that was not reloaded keeps the snippet it was last shown with
    // (the open card's, while its body is edited), by item. Only the
    // snippet: the row's earlier item would hold its whole body, megabytes
    // for a long card, beside the index's.
    QHash<CardFieldItem::ID, QString> m_keptSnippets;
};

} // namespace sarvinel
