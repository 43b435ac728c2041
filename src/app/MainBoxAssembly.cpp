#include "app/MainBoxAssembly.h"

#include "workbench/Workbench.h"

#include <QPointer>

namespace sarvinel {

MainBoxBrowserInputs mainBoxBrowserInputs(Workbench &workbench)
{
    // The Main Box may outlive a turn of its workbench (a late key during
    // the window's destruction): every member checks that it still exists.
    const QPointer<Workbench> bench(&workbench);
    MainBoxBrowserInputs inputs;
    inputs.filterText = {[bench] { return bench ? bench->state().mainBoxFilterText() : QString(); },
                         [bench](const QString &text) {
                             if (bench)
                                 bench->state().setMainBoxFilterText(text);
                         }};
    inputs.focusMode = {[bench] { return bench ? bench->state().mainBoxFocusMode() : MainBoxFocusMode::search; },
                        [bench](const MainBoxFocusMode &mode) {
                            if (bench)
                                bench->state().setMainBoxFocusMode(mode);
                        }};
    inputs.submitSearch = [bench] {
        if (bench)
            bench->focusMovement().submitMainBoxFilter();
    };
    inputs.focusSearch = [bench] {
        if (bench)
            bench->focusSearchField();
    };
    inputs.moveResultUp = [bench] {
        if (bench)
            bench->focusMovement().moveResultSelection(MoveDirection::up);
    };
    inputs.moveResultDown = [bench] {
        if (bench)
            bench->focusMovement().moveResultSelection(MoveDirection::down);
    };
    return inputs;
}

} // namespace sarvinel
