#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QEvent;

namespace sarvinel {

class MainThreadTurnBudget;
class TurnAllowance;

// The budget per turn that the long-body work of the card editors shares:
// a body going in and a parse's formats laid over a body's blocks.
MainThreadTurnBudget &longBodyTurnBudget();

// Puts a long body into an editor a step per turn of the event loop (within
// `longBodyTurnBudget()`), so that the window keeps answering while a body
// of megabytes goes in: Qt's document takes a line at a time, at a speed
// that differs between machines and bodies. Each step is sized by the
// speed of the last and the time left in the turn.
//
// The keys typed into the editor meanwhile (the editor is read-only) are
// held and handed to it, in the order typed, once it holds the whole body;
// the body goes in whole at once when its owner needs it (a save, an
// insertion, another text).
class LongBodyLoader final : public QObject {
    Q_OBJECT

public:
    struct Target {
        // Puts units [from, to) of the body in; a step from 0 is the first.
        std::function<void(qsizetype from, qsizetype to)> append;
        // The whole body is in; the held keys are handed over right after.
        std::function<void()> finished;
        // The held keys were handed over (none or many, in one go).
        std::function<void()> keysDelivered;
    };

    // `keyReceiver` is the editor whose keys are held while a body goes in.
    LongBodyLoader(QObject *keyReceiver, Target target, QObject *parent = nullptr);
    ~LongBodyLoader() override;

    // Whether a body this long goes in over several turns.
    static bool takesSteps(qsizetype length);

    // Starts putting `body` in (shared, not copied): the first step now, a
    // short one, since it shares its turn with whatever shows the editor.
    void start(const QString &body);
    // Puts the rest in now and hands over the held keys; nothing when no
    // body is going in.
    void finish();
    // Stops without putting the rest in, and drops the held keys: the body
    // is dropped with its unsaved edits (another document is loaded).
    void cancel();

    bool isLoading() const { return m_loaded.has_value(); }
    // How much of the body the editor holds while it goes in.
    qsizetype loadedLength() const { return m_loaded.value_or(0); }
    bool holdsKeys() const { return !m_heldKeys.empty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool step(const TurnAllowance &allowance);
    // Puts in the next `length` units, ending after a line when one ends in
    // the second half of them; false when the body is in.
    void putIn(qsizetype length);

    QObject *m_keyReceiver;
    Target m_target;
    QString m_body;
    std::optional<qsizetype> m_loaded;
    qsizetype m_lastStepLength = 0;
    // Units put in per nanosecond of the main thread's processor time, as
    // the last step went.
    double m_speed = 0;
    std::vector<std::unique_ptr<QEvent>> m_heldKeys;
};

} // namespace sarvinel
