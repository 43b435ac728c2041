#include "ui/ReadingOrderFocusChain.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QSet>
#include <QSplitter>

namespace sarvinel {

namespace {

bool takesTabFocus(const QWidget *widget)
{
    // A widget with a focus proxy hands the focus on; the proxy is a stop
    // of its own where it sits.
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

struct ReadingOrderWalk {
    QSet<const QWidget *> visited;
    QList<QWidget *> stops;

    void visit(QWidget *widget)
    {
        if (!widget || widget->isWindow() || visited.contains(widget))
            return;
        visited.insert(widget);
        if (takesTabFocus(widget))
            stops.append(widget);
        visitChildren(widget);
    }

    void visitChildren(QWidget *widget)
    {
        // A splitter lays out its panes without a layout, and raising its
        // handles reorders its children.
        if (auto *splitter = qobject_cast<QSplitter *>(widget)) {
            for (int i = 0; i < splitter->count(); ++i)
                visit(splitter->widget(i));
        }
        if (QLayout *layout = widget->layout())
            visitLayout(layout);
        for (QObject *child : widget->children())
            visit(qobject_cast<QWidget *>(child));
    }

    void visitLayout(QLayout *layout)
    {
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (QWidget *widget = item->widget())
                visit(widget);
            else if (QLayout *inner = item->layout())
                visitLayout(inner);
        }
    }
};

} // namespace

ReadingOrderFocusChain::ReadingOrderFocusChain(QWidget *window, Stops stops)
    : QObject(window)
    , m_window(window)
    , m_stops(std::move(stops))
{
    qApp->installEventFilter(this);
}

void ReadingOrderFocusChain::apply()
{
    const QList<QWidget *> stops = m_stops();
    // Setting the order costs a walk of the chain per stop: on a window of
    // thousands of stops (a card's open drawer of references) every Tab
    // took a quarter of a second although the order was already right.
    if (followInChain(stops))
        return;
    for (qsizetype i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops.at(i - 1), stops.at(i));
}

bool ReadingOrderFocusChain::followInChain(const QList<QWidget *> &stops)
{
    if (stops.size() < 2)
        return true;
    QHash<const QWidget *, qsizetype> positions;
    positions.reserve(stops.size());
    for (qsizetype i = 0; i < stops.size(); ++i)
        positions.insert(stops.at(i), i);
    // One round of the chain from the first stop must meet every other
    // stop in turn; whatever lies between them Tab does not stop at.
    qsizetype expected = 1;
    QWidget *first = stops.constFirst();
    for (QWidget *widget = first->nextInFocusChain(); widget && widget != first && expected < stops.size();
         widget = widget->nextInFocusChain()) {
        const auto found = positions.constFind(widget);
        if (found == positions.constEnd())
            continue;
        if (*found != expected)
            return false;
        ++expected;
    }
    return expected == stops.size();
}

QList<QWidget *> ReadingOrderFocusChain::tabStopsBelow(QWidget *root)
{
    ReadingOrderWalk walk;
    // The root itself may be a window; only its descendants must not be.
    walk.visited.insert(root);
    if (takesTabFocus(root))
        walk.stops.append(root);
    walk.visitChildren(root);
    return walk.stops;
}

bool ReadingOrderFocusChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_window && watched->isWidgetType()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && static_cast<QWidget *>(watched)->window() == m_window)
            apply();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sarvinel
