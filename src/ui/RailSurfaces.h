#pragma once

#include "ui/ContentUnavailableView.h"

#include <QColor>
#include <QLabel>
#include <QLayout>
#include <QRectF>
#include <QWidget>

#include <functional>

class QPainter;
class QScrollArea;
class QStyleOptionViewItem;

namespace sarvinel {

// How a selectable rail row is decorated: a rounded surface behind the
// content, `padding` points inside it on every edge, and a one-point border.
struct RailItemSurfaceStyle {
    bool isSelected = false;
    bool showsInactiveBorder = false;
    double backgroundOpacity = 1.0;
    qreal padding = 0;

    bool operator==(const RailItemSurfaceStyle &) const = default;
};

// The fill and border a row surface takes in a palette; a transparent
// border is not drawn.
struct RailSurfaceColors {
    QColor fill;
    QColor border;
};
RailSurfaceColors railItemSurfaceColors(const QPalette &palette, const RailItemSurfaceStyle &style);

// The rounded rectangle of every rail surface (corner radius 7 unless
// given), filled, then stroked inside its own bounds.
void paintRailSurface(QPainter &painter, const QRectF &bounds, const RailSurfaceColors &colors, qreal radius = 7.0);

// The dotted accent ring inside a painted list row's surface that marks the
// row the keyboard is on, while its list has the focus in the active
// window; nothing otherwise.
void paintRailRowFocusRing(QPainter &painter, const QStyleOptionViewItem &option, const QRect &surface);

// A vertical scroll area over `content` with no frame and no horizontal
// scrolling, through which the rail's background shows, named for
// assistive tools.
QScrollArea *railScrollArea(QWidget *content, QWidget *parent, const QString &accessibleName);

// Takes the widget out of view and deletes it once the event being handled
// is over: it may be the very widget being clicked.
void discardLater(QWidget *widget);
// Discards the layout's items and their widgets, all but the last `keep`.
void discardLayoutItems(QLayout *layout, int keep = 0);

// The widgets of the layout's items that are of one class, in order.
template <typename Widget>
QList<Widget *> layoutWidgets(const QLayout *layout)
{
    QList<Widget *> widgets;
    for (int position = 0; position < layout->count(); ++position) {
        if (auto *widget = qobject_cast<Widget *>(layout->itemAt(position)->widget()))
            widgets.append(widget);
    }
    return widgets;
}

// A container that lays a row surface behind its children; their layout
// gets the padding as its margins.
class RailItemSurface : public QWidget {
    Q_OBJECT

public:
    explicit RailItemSurface(const RailItemSurfaceStyle &style, QWidget *parent = nullptr);

    const RailItemSurfaceStyle &style() const { return m_style; }
    void setStyle(const RailItemSurfaceStyle &style);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    RailItemSurfaceStyle m_style;
};

// The decoration around an empty-slot text: 9 points inside, the empty
// background and the border colour.
class RailEmptySurface : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 9;

    explicit RailEmptySurface(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One line of text in a colour the rail palette derives from the current
// palette when it paints; a text too long for the width ends in "…". Line
// breaks in the text are drawn as blanks; the label's text and accessible
// name keep them.
class RailTextLabel : public QLabel {
    Q_OBJECT

public:
    using ColorRole = std::function<QColor(const QPalette &)>;

    RailTextLabel(const QString &text, const QFont &font, ColorRole color, QWidget *parent = nullptr);

    QColor textColor() const { return m_color(palette()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize minimumSizeHint() const override;

private:
    ColorRole m_color;
};

// A section heading: the title in upper case, caption, semibold, in the
// secondary text colour.
class ContextSectionLabel final : public RailTextLabel {
    Q_OBJECT

public:
    explicit ContextSectionLabel(const QString &title, QWidget *parent = nullptr);
};

// The caption-sized text of a relation or list without entries, with 5
// points of space above and below.
class EmptyRelationText final : public RailTextLabel {
    Q_OBJECT

public:
    EmptyRelationText(const QString &text, QWidget *parent);
};

// The line shown where a list has no cards, on an empty surface.
class EmptyNeighborhoodSlot final : public RailEmptySurface {
    Q_OBJECT

public:
    explicit EmptyNeighborhoodSlot(const QString &title, QWidget *parent = nullptr);

    QString title() const;

private:
    RailTextLabel *m_label = nullptr;
};

// The placeholder that fills a whole rail tab when it has nothing to show.
class ContextUnavailableRail final : public ContentUnavailableView {
    Q_OBJECT

public:
    ContextUnavailableRail(const QString &title, const QString &systemImage, const QString &message,
        QWidget *parent = nullptr);
};

// The colour of one Folgezettel branch: a position in the rail's branch
// colours, resolved for the palette at paint time.
struct BranchMarker {
    int colorIndex = 0;

    QColor color(const QPalette &palette) const;
    bool operator==(const BranchMarker &) const = default;
};

} // namespace sarvinel
