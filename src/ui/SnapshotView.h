#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace sarvinel {

// How every view of the application is fed. A view is built once, then
// receives a snapshot: a plain value (a struct with `operator==`) copied
// out of the workbench's state, holding all it shows. It never keeps a
// pointer to the workbench, never reads its state and never reads or
// writes a vault file; what the user does goes back through one action per
// thing the user can do, and the workbench does the work (file work off
// the main thread) and hands the view a new snapshot.
//
//     struct Snapshot { QString title; bool isPinned = false; bool operator==(const Snapshot &) const = default; };
//     struct Actions { Action<> togglePin; Action<QString> rename; };
//
//     class CardHeader : public QWidget, public SnapshotView<CardHeader, CardHeaderSnapshot> { … };
//
// `setSnapshot` skips a snapshot equal to the one shown, so a workbench may
// hand every view a fresh snapshot after any change without redrawing the
// views it did not touch.
template <typename View, typename Snapshot>
class SnapshotView {
public:
    void setSnapshot(const Snapshot &snapshot)
    {
        if (m_snapshot && *m_snapshot == snapshot)
            return;
        m_snapshot = snapshot;
        static_cast<View *>(this)->render(*m_snapshot);
    }
    // The snapshot shown; none before the first.
    const std::optional<Snapshot> &snapshot() const { return m_snapshot; }

protected:
    ~SnapshotView() = default;

private:
    std::optional<Snapshot> m_snapshot;
};

// One thing the user can do in a view, handed in by the workbench. Calling
// an action that was not given does nothing, so a view can be shown (in a
// test, or before every command exists) with only the actions it needs.
// The callable reads the workbench's live state when it runs, not a copy
// taken when the view was built.
template <typename... Arguments>
class Action {
public:
    Action() = default;
    // Only a callable that takes the action's arguments: anything else is
    // refused here rather than deep inside std::function.
    template <typename Callable>
        requires(!std::is_same_v<std::decay_t<Callable>, Action>
            && std::is_invocable_v<std::decay_t<Callable> &, Arguments...>)
    Action(Callable callable)
        : m_callable(std::move(callable))
    {
    }

    void operator()(Arguments... arguments) const
    {
        if (m_callable)
            m_callable(std::forward<Arguments>(arguments)...);
    }
    explicit operator bool() const { return bool(m_callable); }

private:
    std::function<void(Arguments...)> m_callable;
};

} // namespace sarvinel
