#pragma once

#include "card/CardDetailPane.h"
#include "card/CardPaneInputs.h"
#include "ui/Binding.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace sarvinel {

class ContentUnavailableView;

// What the workbench hands the work surface on every update.
struct CardWorkSurfaceInputs {
    // The selection as an item of the open index, or none.
    std::optional<CardFieldItem> selectedItem;
    // Whether the open index holds an item with this id.
    std::function<bool(const CardFieldItem::ID &)> containsItem;
    CardPaneActions actions;
    Binding<std::optional<CardFieldItem::ID>> selectedItemID;
    // The one-shot focus requests of the workbench: a placed card's title
    // (by card id) and any item's body.
    Binding<std::optional<QString>> pendingPlacedTitleFocusID;
    Binding<std::optional<CardFieldItem::ID>> pendingBodyFocusID;
    Binding<MainBoxFocusMode> focusMode;
};

// The focus inputs of the pane of `item`: which request names it, whether
// it may take the keyboard now, and how it clears a request it served
// (only while the request still names it, so a newer one survives).
CardPaneFocus cardPaneFocus(const CardWorkSurfaceInputs &inputs, const CardFieldItem &item);

// The lower half of the Main Box: the pane of the selected item, or a
// placeholder while nothing is selected. The pane stays while its identity
// tag stays, so saves and renames keep the open editors; another item gets
// a new pane, and the old one first saves what it holds into its own card.
// A different card under the same tag (two files sharing a uuid) gets a
// new pane too: the tag alone would hand one card's draft to the other.
class CardWorkSurface final : public QWidget {
    Q_OBJECT

public:
    explicit CardWorkSurface(QWidget *parent = nullptr);
    ~CardWorkSurface() override;

    void update(const CardWorkSurfaceInputs &inputs);
    // Saves what the shown pane's editors hold.
    void finishEdits();

    // The shown pane, or nullptr while the placeholder is shown.
    CardDetailPane *pane() const { return m_pane; }
    ContentUnavailableView *emptySurface() const { return m_emptySurface; }

private:
    void removePane();

    QPointer<CardDetailPane> m_pane;
    QString m_paneTag;
    ContentUnavailableView *m_emptySurface = nullptr;
};

} // namespace sarvinel
