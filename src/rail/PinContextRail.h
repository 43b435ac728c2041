#pragma once

#include "model/CardKinds.h"
#include "rail/PinnedItemRow.h"
#include "search/CardFieldItem.h"
#include "ui/SnapshotView.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <optional>

class QScrollArea;
class QSplitter;
class QVBoxLayout;

namespace sarvinel {

class PinnedItemPreviewPanel;
class PinnedItemRow;

struct PinContextSnapshot {
    // The pinned items in the order shown.
    QList<CardFieldItem> items;
    // The lower-cased addresses of the vault's placed cards, for the card
    // links of the preview.
    QSet<QString> cardKeys;

    bool operator==(const PinContextSnapshot &) const = default;
};

struct PinContextActions {
    Action<const CardFieldItem &> openItem;
    Action<const CardFieldItem &> unpinItem;
    Action<const ZettelCard &> insertCardReference;
    Action<const ZettelCard &> insertCardLink;
    PinnedBodyViewFactory makeBodyView;
};

// The heights of the list and the preview while an item is previewed, in
// a tab `height` points high: each pane between a quarter and three
// quarters of it, ideally 42 and 58 per cent.
struct PinPaneHeights {
    int minimum = 0;
    int maximum = 0;
    int idealList = 0;
    int idealPreview = 0;

    bool operator==(const PinPaneHeights &) const = default;
};
PinPaneHeights pinPaneHeights(int height);

// The Pin tab: one row per pinned item, and, once a row's identifier or
// title is clicked, that item's preview below the list, behind a divider
// the user can drag. The preview closes with its close button or when its
// item is no longer pinned.
class PinContextRail final : public QWidget, public SnapshotView<PinContextRail, PinContextSnapshot> {
    Q_OBJECT

public:
    static constexpr int emptyStateMinimumHeight = 220;

    explicit PinContextRail(PinContextActions actions, QWidget *parent = nullptr);

    void setInputs(const QList<CardFieldItem> &items, const QSet<QString> &cardKeys)
    {
        setSnapshot({items, cardKeys});
    }
    void render(const PinContextSnapshot &snapshot);

    const std::optional<CardFieldItem::ID> &previewItemID() const { return m_previewItemID; }
    void openPreview(const CardFieldItem::ID &id);
    void closePreview();

    QList<PinnedItemRow *> rows() const;
    // The preview panel, or nullptr without a previewed item.
    PinnedItemPreviewPanel *previewPanel() const { return m_preview; }
    QScrollArea *listPane() const { return m_list; }
    QSplitter *splitter() const { return m_splitter; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The item pinned under `id` in the latest snapshot, or nullptr.
    const CardFieldItem *pinnedItem(const CardFieldItem::ID &id) const;
    // The pinned item that `asked` is now: the one under its id, else the
    // only one of its kind under its uuid in its folder; or nullptr.
    const CardFieldItem *pinnedItemAsHeldNow(const CardFieldItem &asked) const;
    const CardFieldItem *previewedItem() const;
    // Makes the rows anew, keeping the keyboard on the control it was on.
    void rebuildRows();
    void makeRows();
    void updatePreview();
    void applyPaneHeights(bool toIdeal);

    PinContextActions m_actions;
    std::optional<CardFieldItem::ID> m_previewItemID;
    QSplitter *m_splitter = nullptr;
    QScrollArea *m_list = nullptr;
    QVBoxLayout *m_rows = nullptr;
    PinnedItemPreviewPanel *m_preview = nullptr;
};

} // namespace sarvinel
