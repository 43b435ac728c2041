#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace sarvinel {

// The keyboard focus ring of every window of the process: whichever control
// takes the focus by Tab, Shift+Tab or a shortcut gets a ring in the
// palette's focus colour around it, in a light and a dark palette alike;
// a click hides it, as the focus then is where the pointer is. A widget
// that draws a ring of its own sets the property `drawsOwnFocusRing`.
class FocusRingOverlay final : public QObject {
    Q_OBJECT

public:
    // Follows the focus of the whole application from now on.
    static void install();

    // The widget the ring is around now, or null while none is shown.
    static QWidget *ringedWidget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Ring;

    explicit FocusRingOverlay(QObject *parent);
    void showAround(QWidget *widget);
    void hide();
    void place();

    QPointer<QWidget> m_target;
    QPointer<Ring> m_ring;
};

} // namespace sarvinel
