#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class QSplitter;

namespace sarvinel {

// The autosave names of the application's split views.
inline constexpr auto mainContextSplitName = "Sarvinel.MainContextSplit";
inline constexpr auto mainWorkbenchSplitName = "Sarvinel.MainWorkbenchSplit";

// Keeps a splitter's divider positions in the user settings under an
// autosave name, and puts them back when the splitter gets the name.
//
// The name is given on a later turn of the event loop, once the splitter
// shows `minimumPaneCount` panes: a pane that is being shown is given a
// few turns to appear (eight retries 20 ms apart), after which the name is
// given anyway. While the splitter carries a name, every move of a divider
// is saved under it; without a name nothing is saved, so a layout with a
// pane hidden never overwrites the positions of the full one.
class SplitViewAutosave final : public QObject {
    Q_OBJECT

public:
    static constexpr int retryMilliseconds = 20;
    static constexpr int maximumRetries = 8;
    // How long after the last move of a divider its position is written.
    static constexpr int saveDelayMilliseconds = 300;

    SplitViewAutosave(QSplitter *splitter, int minimumPaneCount, QObject *parent = nullptr);
    ~SplitViewAutosave() override;

    // The name the splitter should carry (none: no name). Takes effect on a
    // later turn; every call starts a fresh attempt, as does a name the
    // splitter lost through `clearAutosaveName`.
    void setAutosaveName(const std::optional<QString> &name);
    // The name the splitter carries now.
    const std::optional<QString> &autosaveName() const { return m_currentName; }
    // Takes the name off at once, saving nothing more until the next
    // `setAutosaveName` gives it back.
    void clearAutosaveName();

    // The panes shown now (hidden panes do not count).
    int shownPaneCount() const;

private:
    void scheduleAttempt(int attempt);
    void attemptInstall(int attempt);
    void takeName(const std::optional<QString> &name);
    void saveNow();

    QPointer<QSplitter> m_splitter;
    int m_minimumPaneCount;
    std::optional<QString> m_requestedName;
    std::optional<QString> m_currentName;
    QTimer m_saveTimer;
};

namespace SplitViewAutosaveRegistry {

// Takes the name off the splitter that received it last, before a pane is
// added or removed. A name never given, or whose splitter is gone, changes
// nothing.
void clearAutosaveName(const QString &name);

} // namespace SplitViewAutosaveRegistry

// The sizes a saved splitter state holds, in pane order; empty when the
// bytes are no splitter state.
QList<int> savedSplitterSizes(const QByteArray &state);

} // namespace sarvinel
