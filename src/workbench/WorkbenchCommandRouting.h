#pragma once

#include "search/CardFieldItem.h"

#include <QPointer>
#include <QWidget>

namespace sarvinel {

// The focus captured before a command, given back after it.
struct WorkbenchFocusSnapshot {
    MainBoxFocusMode focusMode = MainBoxFocusMode::search;
    QPointer<QWidget> firstResponder;
    QPointer<QWidget> window;
};

// The focus of the active window, taken before a command.
WorkbenchFocusSnapshot captureFocusSnapshot(MainBoxFocusMode focusMode);

// Gives the captured widget the keyboard focus again. True only when it
// still exists, can take focus and its window's focus widget is it now.
bool restoreFirstResponder(const WorkbenchFocusSnapshot &snapshot);

} // namespace sarvinel
