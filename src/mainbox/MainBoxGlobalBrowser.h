#pragma once

#include "index/VaultIndex.h"
#include "mainbox/MainBoxResultKeyboardFocusView.h"
#include "mainbox/MainBoxResultTable.h"
#include "mainbox/ShortcutSearchTextField.h"
#include "search/CardFieldItem.h"
#include "search/CardFieldSearchCache.h"
#include "ui/Binding.h"
#include "ui/SnapshotView.h"

#include <QWidget>

class QLabel;
class QSplitter;
class QStackedWidget;

namespace sarvinel {

class ContentUnavailableView;
class SplitViewAutosave;
class VaultLoadingView;

// What the workbench hands the Main Box on every render: values copied out
// of its state, bindings to the state it owns and one action per
// operation; every action reads the live state when it runs.
struct MainBoxBrowserInputs {
    VaultIndex vaultIndex;
    // The vault's first load is still running: its empty index says nothing
    // about the folder yet.
    bool isFirstLoadRunning = false;
    Binding<std::optional<CardFieldItem::ID>> selectedItemID;
    Binding<QString> filterText;
    // The results of the filter, or while they are searched for the ones
    // found last.
    QList<CardFieldItem> results;
    // The first results of the vault are being searched for: `results` is
    // empty and says nothing yet.
    bool isSearchingFirstResults = false;
    Binding<MainBoxFocusMode> focusMode;
    QList<CardFieldItem::ID> pinnedItemIDs;
    std::optional<CardFieldItem::ID> scrollTargetID;
    int scrollRequest = 0;
    int recenterRequest = 0;
    // The Index tab's query while that tab is shown, else none.
    std::optional<QString> activeIndexTerm;
    // A vertical move while the result list owns the keyboard.
    Action<> moveResultUp;
    Action<> moveResultDown;
    Action<CardFieldItem> togglePinnedItem;
};

// The Main Box: on top the results column (the filter field, the header
// line, the result list, its empty state or, until the vault's first
// results are there, the loading view, and over its corner the
// invisible keyboard sink), below it the work surface. It shows the results
// it is handed for the filter text and wires the hand-offs
// between the field, the list and the sink: where a vertical move goes and
// where the focus goes. The keys that open, clear or centre are the
// workbench's, decoded by its key monitor.
class MainBoxGlobalBrowser final : public QWidget {
    Q_OBJECT

public:
    explicit MainBoxGlobalBrowser(QWidget *parent = nullptr);

    // Shows `surface` below the results in place of the empty work surface;
    // the browser takes it as a child.
    void setWorkSurface(QWidget *surface);

    // Takes the latest inputs and brings every part up to date.
    void update(MainBoxBrowserInputs inputs);

    ShortcutSearchTextField *searchField() const { return m_searchField; }
    MainBoxResultKeyboardFocusView *keyboardSink() const { return m_keyboardSink; }
    MainBoxResultTable *resultTable() const { return m_resultTable; }
    // Keeps the divider between the results and the work surface across runs.
    SplitViewAutosave *splitAutosave() const { return m_splitAutosave; }
    QLabel *headerLine() const { return m_headerLine; }
    ContentUnavailableView *noMatchesView() const { return m_noMatches; }

private:
    void render();
    bool isResultListMode() const;
    bool isCardMode() const;
    // The card a row shows, as the index holds it now (found by its uuid
    // after a rename); none once the card is gone. A row's action goes to
    // it, or nowhere.
    std::optional<CardFieldItem> itemAsHeldNow(const CardFieldItem &shown) const;
    void selectItem(const CardFieldItem::ID &shownID);
    void togglePinnedItem(const CardFieldItem &shown);
    void moveFromSink(bool up);
    Binding<bool> resultListOwnsKeyboard();

    MainBoxBrowserInputs m_inputs;
    int m_resultListFocusRequest = 0;

    QSplitter *m_split = nullptr;
    SplitViewAutosave *m_splitAutosave = nullptr;
    QWidget *m_workSurface = nullptr;
    QWidget *m_resultsColumn = nullptr;
    ShortcutSearchTextField *m_searchField = nullptr;
    QLabel *m_headerLine = nullptr;
    QStackedWidget *m_resultArea = nullptr;
    MainBoxResultTable *m_resultTable = nullptr;
    ContentUnavailableView *m_noMatches = nullptr;
    VaultLoadingView *m_loading = nullptr;
    MainBoxResultKeyboardFocusView *m_keyboardSink = nullptr;
};

} // namespace sarvinel
