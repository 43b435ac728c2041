#pragma once

#include "workbench/ContextRailTab.h"
#include "search/CardFieldItem.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QKeyEvent;

namespace sarvinel {

// The focus captured before a command, given back after it.
struct WorkbenchFocusSnapshot {
    MainBoxFocusMode focusMode = MainBoxFocusMode::search;
    QPointer<QWidget> firstResponder;
    QPointer<QWidget> window;
};

// The 26 actions one workbench publishes for its menus, shortcuts and
// native controls, in their fixed order. Every member acts on the live
// state of the workbench that built it; a member the workbench does not
// set does nothing (and declines every key).
struct WorkbenchCommandSet {
    std::function<MainBoxFocusMode()> focusMode = [] { return MainBoxFocusMode::search; };
    std::function<void(const WorkbenchFocusSnapshot &)> restoreFocus = [](const WorkbenchFocusSnapshot &) {};
    std::function<void()> createVault = [] {};
    std::function<void()> createTutorialVault = [] {};
    std::function<void()> openVault = [] {};
    std::function<void()> revealVaultInFinder = [] {};
    std::function<void()> revealCurrentCardInFinder = [] {};
    std::function<void()> focusSearch = [] {};
    std::function<void()> focusTitle = [] {};
    std::function<void()> centerActiveCard = [] {};
    std::function<void()> clearSearch = [] {};
    std::function<void(ContextRailTab)> selectTab = [](ContextRailTab) {};
    std::function<void()> createContinue = [] {};
    std::function<void()> createSibling = [] {};
    std::function<void()> togglePin = [] {};
    std::function<void()> reloadVault = [] {};
    std::function<void()> checkVaultHealth = [] {};
    std::function<void()> createInboxFromClipboard = [] {};
    std::function<void()> addSelectedCardToWritingAssembly = [] {};
    std::function<void()> openVaultMap = [] {};
    std::function<void()> insertImage = [] {};
    std::function<void()> chooseBibliography = [] {};
    std::function<void()> exportPhysicalDuduradiduza = [] {};
    std::function<void()> deleteSelectedInboxNote = [] {};
    std::function<void()> toggleContextRail = [] {};
    std::function<bool(QKeyEvent *)> handleKeyDown = [](QKeyEvent *) { return false; };
};

} // namespace sarvinel
