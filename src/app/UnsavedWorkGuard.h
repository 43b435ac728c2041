#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QWidget;

namespace sarvinel {

class WorkbenchWindow;

// Asks before a quit, a window close or a workbench's switch to another
// vault throws away what could not be saved: the text of card saves that
// failed in a workbench window, and the Writing Assembly's boards while
// their save fails. It first saves what it can (the drafts being typed, the
// boards once more) and asks only about what is still unsaved then: "Quit
// Anyway" goes on, "Cancel" keeps the program running, the window open or
// the vault, with the text. A termination signal quits without it.
class UnsavedWorkGuard final : public QObject {
    Q_OBJECT

public:
    // The guard of the process, made on first use, on the main thread.
    static UnsavedWorkGuard &shared();

    // Asks before this top-level window closes: about its own failed card
    // saves, and about the boards when no other window stays open. A
    // workbench window also asks before it leaves its vault for another.
    void watchWindow(QWidget *window);
    // Before `window` replaces its open vault by another: true when nothing
    // of the vault stays unsaved or the user lets it go. The window's failed
    // card saves are dropped with the vault, and so are the boards when
    // they follow that vault.
    bool mayLeaveVault(WorkbenchWindow &window);
    // The Quit command: asks when something would be lost, then closes
    // every window and ends the program; on Cancel it does nothing.
    void quit();
    // Ends the program without a question (a termination signal): the
    // windows still close as in a quit and save what they can.
    void quitWithoutAsking();

    // Tests answer the question here instead of the user: given the
    // question's text, true for "Quit Anyway" (or "Close Anyway", "Open
    // Anyway"). None: the dialog asks.
    using Answer = std::function<bool(const QString &question)>;
    void setAnswerForTesting(Answer answer) { m_answer = std::move(answer); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the unsaved work would be lost by.
    enum class Departure { closeWindow, quit, switchVault };

    // What closing `window` would lose, after saving what can be saved;
    // all windows and the boards for a quit (`window` null).
    QStringList unsavedWork(QWidget *window, bool endsProgram);
    bool confirmDiscarding(QWidget *parent, const QStringList &unsaved, Departure departure);

    Answer m_answer;
    // Set while a quit closes the windows: it asked already, or must not.
    bool m_quitConfirmed = false;
};

} // namespace sarvinel
