#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace sarvinel {

// Stops the text caret of every field from blinking once the user has
// given no input for a while, as desktop text fields do (their blink
// timeout is 10 seconds): the caret then stays shown, steady, and the next
// key, click or focus change sets it blinking again. A blinking caret
// repaints its field twice a second, which alone kept an idle window
// waking the processor several times a second.
//
// It works through the application's cursor flash time, which every text
// field follows as it changes. A desktop that does not blink the caret at
// all is left alone. One per process, on the main thread.
class CaretBlinkTimeout final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds desktopTimeout{10000};

    explicit CaretBlinkTimeout(std::chrono::milliseconds timeout = desktopTimeout, QObject *parent = nullptr);
    // Gives the caret its blinking back.
    ~CaretBlinkTimeout() override;

    bool isBlinking() const { return m_isBlinking; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopBlinking();
    void resumeBlinking();

    // The desktop's flash time, restored on input.
    int m_flashTime = 0;
    bool m_isBlinking = true;
    QTimer m_idle;
};

} // namespace sarvinel
