#pragma once

#include "mainbox/MainBoxResultKeyboardFocusView.h"
#include "mainbox/ShortcutSearchTextField.h"
#include "search/CardFieldItem.h"
#include "ui/Binding.h"
#include "ui/SnapshotView.h"

#include <QWidget>

class QVBoxLayout;

namespace sarvinel {

// What the workbench hands the Main Box: bindings to the state it owns and
// one action per operation; every action reads the live state when it runs.
struct MainBoxBrowserInputs {
    Binding<QString> filterText;
    Binding<MainBoxFocusMode> focusMode;
    // Return in the filter field; Return, Tab or Enter in the result list.
    Action<> submitSearch;
    Action<> focusSearch;
    Action<> moveResultUp;
    Action<> moveResultDown;
};

// The Main Box's results column: the filter field on top, the result list
// below it and, over its corner, the invisible keyboard sink that holds the
// keyboard for the result list. It wires the hand-offs between them: which
// keys move the selection, open the body, clear the search or centre the
// active row, and where the focus goes.
class MainBoxGlobalBrowser final : public QWidget {
    Q_OBJECT

public:
    explicit MainBoxGlobalBrowser(QWidget *parent = nullptr);

    // Takes the latest inputs and brings the field and the sink up to date.
    void update(MainBoxBrowserInputs inputs);

    ShortcutSearchTextField *searchField() const { return m_searchField; }
    MainBoxResultKeyboardFocusView *keyboardSink() const { return m_keyboardSink; }
    // Asks the result list to centre its active row (Meta+L in the field,
    // the list or the sink); grows by one per request.
    int resultListRecenterRequest() const { return m_resultListRecenterRequest; }

private:
    bool isResultListMode() const;
    void clearSearch();
    void centerActiveRow();
    void moveFromSink(bool up);
    void focusSearchFromSink();
    Binding<bool> resultListOwnsKeyboard();

    MainBoxBrowserInputs m_inputs;
    ShortcutSearchTextField *m_searchField = nullptr;
    MainBoxResultKeyboardFocusView *m_keyboardSink = nullptr;
    int m_resultListRecenterRequest = 0;
};

} // namespace sarvinel
