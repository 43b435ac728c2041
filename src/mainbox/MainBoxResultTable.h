#pragma once

#include "mainbox/MainBoxResultModel.h"
#include "mainbox/MainBoxResultsTableView.h"
#include "ui/Binding.h"
#include "ui/SnapshotView.h"

#include <QObject>

namespace sarvinel {

class MainBoxResultDelegate;

// What the Main Box hands its result table on every render.
struct MainBoxResultTableInputs {
    QList<CardFieldItem> items;
    // The workbench's selection; the table only reads it.
    Binding<std::optional<CardFieldItem::ID>> selectedItemID;
    // The row drawn as selected; the list's own selection follows it.
    std::optional<CardFieldItem::ID> highlightedItemID;
    QList<CardFieldItem::ID> pinnedItemIDs;
    std::optional<QString> activeIndexTerm;
    QHash<CardFieldItem::ID, QList<QString>> indexMembershipsByItemID;
    bool isKeyboardActive = false;
    // Request counters: each new value (1 or more) is carried out once.
    int focusRequest = 0;
    std::optional<CardFieldItem::ID> scrollTargetID;
    int scrollRequest = 0;
    int recenterRequest = 0;
    Action<CardFieldItem::ID> selectItem;
    Action<CardFieldItem> togglePinnedItem;
    Action<> moveUp;
    Action<> moveDown;
};

// Keeps the result list in step with the Main Box: each render is diffed
// against the last one (the model resets only when the list of ids
// changed), the highlighted item is mirrored into the list's selection
// without coming back as a user choice, and focus, scroll and re-centre
// requests are carried out once per new counter value. A row the user
// chooses, a pin button and the list's keys go out through the actions.
class MainBoxResultTable final : public QObject {
    Q_OBJECT

public:
    explicit MainBoxResultTable(QWidget *parent = nullptr);

    MainBoxResultsTableView *view() const { return m_view; }
    MainBoxResultModel *model() const { return m_model; }

    // Takes the latest inputs; returns what the render changed.
    MainBoxResultRenderUpdate update(MainBoxResultTableInputs inputs);

private:
    // Mirrors the highlighted item into the list's selection; true when
    // the mirrored item or row changed.
    bool syncSelection();
    void applyFocusAndScrollRequests(bool selectionChanged);
    void handleUserSelection();
    void togglePin(int row);

    MainBoxResultTableInputs m_inputs;
    MainBoxResultsTableView *m_view = nullptr;
    MainBoxResultModel *m_model = nullptr;
    MainBoxResultDelegate *m_delegate = nullptr;
    int m_lastFocusRequest = 0;
    int m_lastScrollRequest = 0;
    int m_lastRecenterRequest = 0;
    std::optional<CardFieldItem::ID> m_lastSyncedSelectionID;
    std::optional<int> m_lastSyncedSelectionRow;
    bool m_isSynchronizingSelection = false;
};

} // namespace sarvinel
