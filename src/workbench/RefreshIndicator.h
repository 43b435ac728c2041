#pragma once

#include <QObject>
#include <QTimer>
#include <QUuid>

#include <optional>

namespace sarvinel {

class WorkbenchState;

// The delayed "Refreshing vault…" indicator of one workbench: armed by the
// start of a load or refresh, shown half a second later if that request is
// still the current one, and hidden by the finish of the current request.
// A stale finish changes nothing, so the indicator always belongs to the
// newest request; short loads never flicker.
class RefreshIndicator final : public QObject {
    Q_OBJECT

public:
    static constexpr int delayMilliseconds = 500;

    explicit RefreshIndicator(WorkbenchState &state, QObject *parent = nullptr);

    // Cancels an armed timer, hides the indicator and arms it for `requestID`.
    void start(const QUuid &requestID);
    // For the current request only: disarms and hides.
    void finish(const QUuid &requestID);
    // Disarms without touching the indicator (the window went away).
    void cancel();

    bool isArmed() const { return m_timer.isActive(); }

private:
    void fire();

    WorkbenchState &m_state;
    QTimer m_timer;
    std::optional<QUuid> m_armedRequestID;
};

} // namespace sarvinel
