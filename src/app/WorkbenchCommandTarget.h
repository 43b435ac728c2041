#pragma once

#include "rail/ContextRailTab.h"
#include "search/CardFieldItem.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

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
// state of the workbench that built it.
struct WorkbenchCommandSet {
    std::function<MainBoxFocusMode()> focusMode;
    std::function<void(const WorkbenchFocusSnapshot &)> restoreFocus;
    std::function<void()> createVault;
    std::function<void()> createTutorialVault;
    std::function<void()> openVault;
    std::function<void()> revealVaultInFinder;
    std::function<void()> revealCurrentCardInFinder;
    std::function<void()> focusSearch;
    std::function<void()> focusTitle;
    std::function<void()> centerActiveCard;
    std::function<void()> clearSearch;
    std::function<void(ContextRailTab)> selectTab;
    std::function<void()> createContinue;
    std::function<void()> createSibling;
    std::function<void()> togglePin;
    std::function<void()> reloadVault;
    std::function<void()> checkVaultHealth;
    std::function<void()> createInboxFromClipboard;
    std::function<void()> addSelectedCardToWritingAssembly;
    std::function<void()> openVaultMap;
    std::function<void()> insertImage;
    std::function<void()> chooseBibliography;
    std::function<void()> exportPhysicalDuduradiduza;
    std::function<void()> deleteSelectedInboxNote;
    std::function<void()> toggleContextRail;
    std::function<bool(QKeyEvent *)> handleKeyDown;
};

// The one place where menus, the key monitor and native controls find the
// workbench: the set installed last, with its window.
//
// The set is held together with the object that owns it (the workbench
// whose state its members capture). Once that owner is destroyed the set
// counts as absent, so a menu shortcut fired from another window after the
// workbench closed does nothing instead of reaching a deleted object.
class WorkbenchCommandTarget final {
public:
    static WorkbenchCommandTarget &shared();

    // Replaces the set; `owner` is the object the members act on.
    void install(QObject *owner, WorkbenchCommandSet commands);
    // The installed set while its owner lives, else none.
    const WorkbenchCommandSet *commands() const;
    // The registered workbench window; empty once it is destroyed.
    QWidget *window() const { return m_window.data(); }
    void setWindow(QWidget *window) { m_window = window; }

private:
    std::optional<WorkbenchCommandSet> m_commands;
    QPointer<QObject> m_owner;
    QPointer<QWidget> m_window;
};

} // namespace sarvinel
