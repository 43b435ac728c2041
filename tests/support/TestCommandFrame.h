#pragma once

// A temporary vault folder with one window's state and command frame and
// no workbench around them: what a family of commands needs in a test.
// Needs a QApplication.

#include "workbench/CardMutationQueue.h"
#include "workbench/CardSaveActions.h"
#include "workbench/CommandFrame.h"
#include "workbench/RefreshIndicator.h"
#include "workbench/VaultChangeDelivery.h"
#include "workbench/VaultLoading.h"
#include "workbench/VaultRefresh.h"
#include "workbench/WorkbenchSessions.h"
#include "workbench/WorkbenchState.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace sarvinel::testing {

struct TestCommandFrame {
    QTemporaryDir dir;
    NoWorkbenchSessions sessions;
    WorkbenchState state;
    RefreshIndicator indicator{state};
    PendingIndexChanges pending;
    VaultChangeDelivery delivery{state, sessions, indicator, pending};
    CommandFrame frame{state, sessions, indicator, pending, [this] { delivery.cancel(); }};
    // The card saves a command that moves a card waits for.
    CardMutationQueue cardQueue;
    CardSaveActions cardSaves{state, cardQueue};

    // `open`: the folder is the open vault; call `load` once its files are
    // written. Else no vault is open.
    explicit TestCommandFrame(bool open)
        : state(open ? std::optional<QString>(dir.path()) : std::nullopt)
    {
    }

    void load() { applyLoadedVault(state, sessions, loadVaultSnapshot(dir.path(), std::nullopt), dir.path()); }

    // Waits until the started commands have run and the refresh they asked
    // for has been applied.
    void settle()
    {
        // A command that moves a card starts once the card saves before it
        // have landed.
        cardQueue.waitForDone();
        cardQueue.deliverFinishedOutcomes();
        frame.waitForCommandWorkers();
        // The workers' outcomes are posted to this thread: take them, so that
        // a refresh they start is under way before waiting for its end.
        QCoreApplication::sendPostedEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isRefreshingVault() && !indicator.isArmed(), 20000);
        QTest::qWait(50);
    }

    QString errorMessage() const { return state.cardError() ? state.cardError()->message : QString(); }
};

} // namespace sarvinel::testing
