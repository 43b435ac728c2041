#pragma once

#include "app/WindowBridges.h"
#include "platform/OncePerTurn.h"
#include "workbench/RuntimeStateFile.h"
#include "workbench/Workbench.h"

#include <QMainWindow>
#include <QPointer>

#include <optional>

class QAction;
class QMessageBox;
class QStackedWidget;

namespace sarvinel {

class FirstLoadTypeAhead;
class ContentUnavailableView;
class MainBoxWorkspaceView;
class RefreshIndicatorView;
class CardWorkSurface;
class SplitViewAutosave;
class WorkbenchPresentations;
class WorkProgressView;
class VaultInspector;
class VaultStatusFooter;

// The title of the workbench window: the vault folder's name, else
// "Duduradiduza Vault".
QString workbenchWindowTitle(const VaultStatus &status);

// The main window: hosts one workbench and shows its state. It builds its
// children once and then only hands them new snapshots; every user action
// goes to the workbench, and no widget here reads or writes a vault file.
//
// Closing the window deletes it together with its workbench, so nothing
// (a menu shortcut from another window, a late background result) can
// reach the workbench afterwards.
class WorkbenchWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int minimumContentWidth = 900;
    static constexpr int minimumContentHeight = 700;
    static constexpr int mainBoxColumnMinimumWidth = 480;
    static constexpr int contextRailMinimumWidth = 340;
    static constexpr int contextRailMaximumWidth = 560;

    explicit WorkbenchWindow(const std::optional<QString> &initialVaultURL, WorkbenchSessions *sessions = nullptr,
        QWidget *parent = nullptr);
    ~WorkbenchWindow() override;

    Workbench &workbench() { return *m_workbench; }
    // The toolbar's button that shows or hides the context rail.
    QAction *contextRailToggle() const { return m_contextRailToggle; }
    WorkbenchPresentations &presentations() const { return *m_presentations; }

    // How long closing the window or quitting waits for card saves.
    static constexpr int cardSavesWaitMilliseconds = 10000;
    // Saves every draft of the window's editors now and waits (at most
    // `cardSavesWaitMilliseconds`) until the card saves are written: run
    // when the window closes and when the application quits, so nothing
    // typed is lost.
    void finishCardEdits();
    // Shows the workbench's newest state now when it waits for its turn:
    // a key typed before that turn must meet the panes it was typed for.
    void renderIfRequested() { m_render.runNowIfRequested(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void handleStateChange(WorkbenchState::Field field);
    void render();
    // Tells the workbench what the window shows once the render's widgets
    // are laid out, for the runtime-state file.
    void reportShownFacts();
    void presentCardError();
    // Puts the sentence of a failed load on the load-error page.
    void showLoadError(const std::optional<QString> &error);
    void buildToolbar();
    void updateContextRailToggle(bool contextVisible);

    Workbench *m_workbench = nullptr;
    QWidget *m_content = nullptr;
    WorkProgressView *m_workProgress = nullptr;
    QStackedWidget *m_mainBoxColumn = nullptr;
    QWidget *m_emptyVaultView = nullptr;
    MainBoxWorkspaceView *m_workspace = nullptr;
    CardWorkSurface *m_cardWorkSurface = nullptr;
    ContentUnavailableView *m_loadErrorView = nullptr;
    VaultStatusFooter *m_footer = nullptr;
    VaultInspector *m_contextRail = nullptr;
    RefreshIndicatorView *m_refreshIndicator = nullptr;
    QAction *m_contextRailToggle = nullptr;
    // The divider between the Main Box and the rail, kept across runs.
    SplitViewAutosave *m_mainContextAutosave = nullptr;
    WorkbenchPresentations *m_presentations = nullptr;
    QPointer<QMessageBox> m_alert;

    std::optional<WorkbenchCommandTargetInstaller> m_commandTargetInstaller;
    std::optional<WindowTitleSetter> m_titleSetter;
    std::optional<WindowFocusClearer> m_focusClearer;
    FirstLoadTypeAhead *m_typeAhead = nullptr;
    OncePerTurn m_render;
    OncePerTurn m_shownFactsReport;
    // What the last render laid out.
    RuntimeWindowFacts m_renderedFacts;
};

} // namespace sarvinel
