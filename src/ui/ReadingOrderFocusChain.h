#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace sarvinel {

// Keeps a window's Tab order in reading order while its views rebuild
// their controls: Qt appends a new control to the end of the window's
// chain, so a rail tab or card pane made later would come after
// everything else. Right before Tab, Shift+Tab or Ctrl+Tab moves the focus
// in the window, the chain is set from the window's stops, in their order.
class ReadingOrderFocusChain final : public QObject {
    Q_OBJECT

public:
    // The window's controls in the order Tab should visit them.
    using Stops = std::function<QList<QWidget *>()>;

    // Orders `window`'s chain from now on; lives as long as the window.
    ReadingOrderFocusChain(QWidget *window, Stops stops);

    // Sets the chain from the stops now.
    void apply();

    // The controls below `root` that Tab can reach (itself included), in
    // reading order: a widget before its children, the panes of a splitter
    // and the children of a laid-out widget in the order they are shown
    // (top to bottom, leading to trailing), then the rest in the order
    // they were made.
    static QList<QWidget *> tabStopsBelow(QWidget *root);

    // Whether the window's chain already meets the stops in this order.
    static bool followInChain(const QList<QWidget *> &stops);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    Stops m_stops;
};

} // namespace sarvinel
