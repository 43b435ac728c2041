/*
 * Paints named symbols as vector strokes and hands them out as pixmaps and icons. A request builds
 * a cache key, looks in the shared pixmap cache when that is allowed, and otherwise sets up a
 * transparent pixmap and a painter scaled to the 24 unit grid, on which one long chain of name
 * tests picks the strokes. The small helpers share that painter and change its pen and brush
 * without putting them back, so the order of calls inside a symbol matters. The list of known
 * names is kept separately from the drawing chain, and a new symbol has to be added to both.
 */
#include "ui/SymbolIcon.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QThread>

#include <cmath>
#include <initializer_list>

namespace sarvinel::SymbolIcon {
namespace {

// All symbols are drawn on a 24 by 24 grid.
constexpr qreal grid = 24.0;

// The width is in grid units and shrinks with the painter's scale: 1.8 becomes 1.2 logical pixels
// in a 16 pixel symbol. Round caps reach half the width past each end point, so strokes look
// slightly longer than their coordinates.
QPen linePen(const QColor &color, qreal width = 1.8)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A filled circle with no outline; the painter keeps the fill.
void dot(QPainter &p, const QColor &color, QPointF centre, qreal radius)
{
    // The pen is lost as well as the brush being set. A caller that strokes anything afterwards
    // has to set its pen again, which is why dots mostly come last in a symbol.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, radius, radius);
}

// The disc under the white mark of the ".fill" symbols.
void filledDisc(QPainter &p, const QColor &color)
{
    dot(p, color, QPointF(12, 12), 10);
}

// The bar runs down from `top` and the dot follows 3.2 units below its end. With the bar's cap of
// 1.1 and the dot's radius of 1.3, a gap of 0.8 stays visible. On the triangle, top 8.8 and length
// 5.6 put the bar's end at 14.4 and the dot's centre at 17.6, above the base at 20.5. On return
// the painter has no pen.
void exclamation(QPainter &p, const QColor &color, QPointF top, qreal length)
{
    p.setPen(linePen(color, 2.2));
    p.drawLine(top, top + QPointF(0, length));
    dot(p, color, top + QPointF(0, length + 3.2), 1.3);
}

// Strokes from start over tip to end in a heavier pen than the default. A polyline is not closed
// or filled, so the current brush has no effect here.
void chevron(QPainter &p, const QColor &color, QPointF start, QPointF tip, QPointF end)
{
    p.setPen(linePen(color, 2.2));
    p.drawPolyline(QPolygonF{start, tip, end});
}

void checkmark(QPainter &p, const QColor &color, qreal width)
{
    // After `filledDisc` the painter has no pen and a coloured brush, so the pen must be set here
    // for the mark to appear on the disc at all.
    p.setPen(linePen(color, width));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(7.5, 12.5), QPointF(10.8, 15.8), QPointF(16.5, 8.8)});
}

// Each rounded corner is a quadratic curve whose control point is the square corner itself: from
// (3, 7) by way of (3, 5) to (5, 5) gives a corner of 2 units. The slope from (9.5, 5) to (11.5,
// 7) forms the tab, and closing the path draws the left side.
QPainterPath folderPath()
{
    QPainterPath path;
    path.moveTo(3, 7);
    path.quadTo(3, 5, 5, 5);
    path.lineTo(9.5, 5);
    path.lineTo(11.5, 7);
    path.lineTo(19, 7);
    path.quadTo(21, 7, 21, 9);
    path.lineTo(21, 17);
    path.quadTo(21, 19, 19, 19);
    path.lineTo(5, 19);
    path.quadTo(3, 19, 3, 17);
    path.closeSubpath();
    return path;
}

// The outline of a page whose top right corner is cut off.
QPainterPath pageOutline()
{
    QPainterPath path;
    path.moveTo(14, 3);
    path.lineTo(6.5, 3);
    path.quadTo(4.5, 3, 4.5, 5);
    path.lineTo(4.5, 19);
    path.quadTo(4.5, 21, 6.5, 21);
    path.lineTo(17.5, 21);
    path.quadTo(19.5, 21, 19.5, 19);
    path.lineTo(19.5, 8.5);
    path.closeSubpath();
    return path;
}

// A page with its top right corner folded over.
void page(QPainter &p)
{
    // The outline is already closed, so the fold starts a new open part of the same path. The path
    // is drawn with the current brush, which has to be empty for the page to stay an outline.
    QPainterPath path = pageOutline();
    path.moveTo(14, 3);
    path.lineTo(14, 8.5);
    path.lineTo(19.5, 8.5);
    p.drawPath(path);
}

// A closed book standing upright, its spine on the left.
void closedBook(QPainter &p)
{
    p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
    p.drawLine(QPointF(8.5, 3), QPointF(8.5, 21));
}

// Draws one line for each given height, all of the same length, with the current pen. Symbols
// whose last line is shorter draw that one themselves.
void textLines(QPainter &p, qreal left, qreal right, std::initializer_list<qreal> ys)
{
    for (const qreal y : ys)
        p.drawLine(QPointF(left, y), QPointF(right, y));
}

// The angle is the direction the arrow points in. As y grows downwards on the grid, angles turn
// clockwise: 0 points right, 90 down and -60 up to the right.
void arrowHead(QPainter &p, QPointF tip, qreal angleDegrees)
{
    const qreal a = qDegreesToRadians(angleDegrees);
    // `back` is the unit vector towards the tip and `side` is at right angles to it. Subtracting
    // 3.2 times `back` steps behind the tip, and 2.6 times `side` spreads the barbs: at angle 0
    // they end 3.2 to the left of the tip, 2.6 above and below.
    const QPointF back(std::cos(a), std::sin(a));
    const QPointF side(-back.y(), back.x());
    p.drawPolyline(QPolygonF{tip - 3.2 * back + 2.6 * side, tip, tip - 3.2 * back - 2.6 * side});
}

// Expects a painter already scaled to the grid. A name that matches no branch draws nothing, which
// leaves the pixmap transparent. Two branches test a prefix instead of the whole name, so a new
// symbol whose name starts with "pin" or "exclamationmark.triangle" must be tested before them.
void draw(QPainter &p, const QString &name, const QColor &color)
{
    const QColor onFill = Qt::white;
    // Each branch starts from this state: the default pen in the given colour and no fill.
    // Branches that need something else set it themselves.
    p.setBrush(Qt::NoBrush);
    p.setPen(linePen(color));
    if (name == QLatin1String("checkmark.circle")) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        checkmark(p, color, 1.8);
    } else if (name == QLatin1String("checkmark.circle.fill")) {
        filledDisc(p, color);
        checkmark(p, onFill, 2.2);
    } else if (name.startsWith(QLatin1String("exclamationmark.triangle"))) {
        QPainterPath triangle;
        triangle.moveTo(12, 3);
        triangle.lineTo(22, 20.5);
        triangle.lineTo(2, 20.5);
        triangle.closeSubpath();
        const bool fill = name.endsWith(QLatin1String(".fill"));
        // The outline is stroked in both variants, so the filled triangle has the same outer size
        // as the open one. The mark turns white on the fill, whatever the symbol's colour.
        p.setPen(linePen(color, 1.8));
        p.setBrush(fill ? QBrush(color) : Qt::NoBrush);
        p.drawPath(triangle);
        exclamation(p, fill ? onFill : color, QPointF(12, 8.8), 5.6);
    } else if (name == QLatin1String("exclamationmark.octagon.fill")) {
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            // The half step of 22.5 degrees puts flat sides at the top, bottom, left and right
            // instead of corners. The corners at 67.5 and 112.5 degrees share y = 12 + 10 *
            // sin(67.5°), about 21.2, and form the bottom side.
            const qreal a = qDegreesToRadians(22.5 + 45.0 * i);
            octagon << QPointF(12 + 10 * std::cos(a), 12 + 10 * std::sin(a));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(octagon);
        exclamation(p, onFill, QPointF(12, 6.8), 6.5);
    } else if (name == QLatin1String("sidebar.right")) {
        // A window with a panel along its trailing edge.
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
        p.drawLine(QPointF(14.5, 5), QPointF(14.5, 19));
        for (const qreal y : {8.8, 11.6, 14.4})
            p.drawLine(QPointF(16.8, y), QPointF(18.6, y));
    } else if (name == QLatin1String("folder")) {
        p.drawPath(folderPath());
        p.drawLine(QPointF(3, 9.5), QPointF(21, 9.5));
    } else if (name == QLatin1String("folder.badge.plus")) {
        p.drawPath(folderPath());
        p.drawLine(QPointF(12, 10.5), QPointF(12, 16.5));
        p.drawLine(QPointF(9, 13.5), QPointF(15, 13.5));
    } else if (name == QLatin1String("stethoscope")) {
        QPainterPath tube;
        tube.moveTo(5, 3);
        tube.lineTo(5, 9);
        tube.cubicTo(5, 14, 13, 14, 13, 9);
        tube.lineTo(13, 3);
        // The second part starts where the loop above is lowest: that curve's middle lies at (9,
        // 12.75). It ends at (18, 14), the bottom of the circle with centre (18, 11.5) and radius
        // 2.5.
        tube.moveTo(9, 13);
        tube.lineTo(9, 16);
        tube.cubicTo(9, 21, 18, 21, 18, 16);
        tube.lineTo(18, 14);
        p.drawPath(tube);
        p.drawEllipse(QPointF(18, 11.5), 2.5, 2.5);
    } else if (name == QLatin1String("icloud")) {
        QPainterPath cloud;
        // Three curves make the left, top and right bulges. Closing the path draws the flat base
        // from (17.5, 18) back to (7, 18).
        cloud.moveTo(7, 18);
        cloud.cubicTo(2.5, 18, 2.5, 11.5, 7, 11.5);
        cloud.cubicTo(7.5, 6, 15.5, 5, 17, 10.5);
        cloud.cubicTo(22, 10.5, 22, 18, 17.5, 18);
        cloud.closeSubpath();
        p.drawPath(cloud);
    } else if (name == QLatin1String("number")) {
        p.drawLine(QPointF(9.5, 4), QPointF(7.5, 20));
        p.drawLine(QPointF(16.5, 4), QPointF(14.5, 20));
        p.drawLine(QPointF(4.5, 9), QPointF(20, 9));
        p.drawLine(QPointF(4, 15), QPointF(19.5, 15));
    } else if (name == QLatin1String("link")) {
        // With the origin at the centre and the axes turned, the two links are plain level boxes.
        // They span -10 to 1 and -1 to 10, overlapping by 2 units, and -45 degrees makes the chain
        // rise to the right. The transform is not undone because nothing is drawn after it.
        p.translate(12, 12);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-10, -3.5, 11, 7), 3.5, 3.5);
        p.drawRoundedRect(QRectF(-1, -3.5, 11, 7), 3.5, 3.5);
    } else if (name == QLatin1String("link.badge.plus")) {
        // The plus sign below uses untransformed grid coordinates, so the turned axes must be
        // undone first. The chain is shorter than in "link" and centred at (10, 13), which leaves
        // the top right corner free for the plus.
        p.save();
        p.translate(10, 13);
        p.rotate(-45);
        p.drawRoundedRect(QRectF(-8.5, -3, 9, 6), 3, 3);
        p.drawRoundedRect(QRectF(-0.5, -3, 9, 6), 3, 3);
        p.restore();
        p.drawLine(QPointF(19, 2.5), QPointF(19, 9.5));
        p.drawLine(QPointF(15.5, 6), QPointF(22.5, 6));
    } else if (name == QLatin1String("xmark")) {
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
    } else if (name == QLatin1String("ellipsis.circle")) {
        // The ring has to come before the dots: once a dot is drawn there is no pen, and the ring
        // would come out as a filled disc.
        p.drawEllipse(QPointF(12, 12), 9, 9);
        for (const qreal x : {8.0, 12.0, 16.0})
            dot(p, color, QPointF(x, 12), 1.3);
    } else if (name == QLatin1String("arrow.up.forward.app")) {
        // The frame is left open between (11, 4) and (20, 13), so that the arrow can pass out
        // through the top right corner.
        QPainterPath frame;
        frame.moveTo(11, 4);
        frame.lineTo(6.5, 4);
        frame.quadTo(4, 4, 4, 6.5);
        frame.lineTo(4, 17.5);
        frame.quadTo(4, 20, 6.5, 20);
        frame.lineTo(17.5, 20);
        frame.quadTo(20, 20, 20, 17.5);
        frame.lineTo(20, 13);
        p.drawPath(frame);
        p.drawLine(QPointF(10.5, 13.5), QPointF(19.5, 4.5));
        p.drawPolyline(QPolygonF{QPointF(13.5, 4.5), QPointF(19.5, 4.5), QPointF(19.5, 10.5)});
    } else if (name == QLatin1String("books.vertical")) {
        p.drawRoundedRect(QRectF(3, 5, 4.5, 15), 1, 1);
        p.drawRoundedRect(QRectF(9.5, 3.5, 4.5, 16.5), 1, 1);
        // The third book is drawn around its own centre, so that it turns in place. A negative
        // angle turns anticlockwise and tips its top to the left, against the other two.
        p.translate(18.5, 12);
        p.rotate(-14);
        p.drawRoundedRect(QRectF(-2.2, -7.5, 4.5, 15), 1, 1);
    } else if (name == QLatin1String("arrow.triangle.2.circlepath")) {
        // `drawArc` counts in sixteenths of a degree, anticlockwise from three o'clock. The arcs
        // cover 30 to 180 and 210 to 360 degrees, which leaves two gaps of 30 degrees.
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        // Arc angles run anticlockwise while y grows downwards, hence the minus before the sine:
        // 30 degrees on a radius of 8 is (18.9, 8). The second tip is the same point mirrored
        // through the centre, (5.1, 16), and its head is turned by half a circle.
        arrowHead(p, QPointF(12 + 8 * std::cos(qDegreesToRadians(30.0)), 12 - 8 * std::sin(qDegreesToRadians(30.0))), 120);
        arrowHead(p, QPointF(12 - 8 * std::cos(qDegreesToRadians(30.0)), 12 + 8 * std::sin(qDegreesToRadians(30.0))), -60);
    } else if (name == QLatin1String("arrow.clockwise")) {
        // The arc runs from 75 degrees anticlockwise to 375, which is 15, leaving a gap of 60
        // degrees at the upper right. The head sits at the 75 degree end, about (14.1, 4.3), and
        // points right into the gap, so the arrow reads as clockwise.
        p.drawArc(QRectF(4, 4, 16, 16), 75 * 16, 300 * 16);
        arrowHead(p, QPointF(12 + 8 * std::cos(qDegreesToRadians(75.0)), 12 - 8 * std::sin(qDegreesToRadians(75.0))), 0);
    } else if (name == QLatin1String("shippingbox")) {
        QPainterPath box;
        box.moveTo(12, 3);
        box.lineTo(20.5, 7.5);
        box.lineTo(20.5, 16.5);
        box.lineTo(12, 21);
        box.lineTo(3.5, 16.5);
        box.lineTo(3.5, 7.5);
        box.closeSubpath();
        // The closed hexagon is the box's silhouette. The open parts that follow add the edges
        // meeting at the front corner (12, 12) and one stripe across the lid.
        box.moveTo(3.5, 7.5);
        box.lineTo(12, 12);
        box.lineTo(20.5, 7.5);
        box.moveTo(12, 12);
        box.lineTo(12, 21);
        box.moveTo(7.8, 5.2);
        box.lineTo(16.3, 9.8);
        p.drawPath(box);
    } else if (name == QLatin1String("point.3.connected.trianglepath.dotted")) {
        const QPointF top(12, 5.5), left(5, 18), right(19, 18);
        QPen dotted = linePen(color, 1.6);
        // Dash lengths are multiples of the pen width: 1.0 and 2.2 at width 1.6 are 1.6 drawn and
        // 3.52 left out. The round caps take 1.6 from each gap, so about 1.9 stays visible. A
        // larger width stretches the whole pattern.
        dotted.setDashPattern({1.0, 2.2});
        p.setPen(dotted);
        p.drawLine(top, left);
        p.drawLine(left, right);
        p.drawLine(right, top);
        // The dots cover the ends of the lines. They must come after them, since `dot` removes the
        // dotted pen.
        for (const QPointF &point : {top, left, right})
            dot(p, color, point, 2.6);
    } else if (name.startsWith(QLatin1String("pin"))) {
        // A push pin: round head, a collar, and the needle below it.
        QPainterPath head;
        head.moveTo(8, 3.5);
        head.lineTo(16, 3.5);
        head.lineTo(15, 10);
        head.lineTo(18.5, 14.5);
        head.lineTo(5.5, 14.5);
        head.lineTo(9, 10);
        head.closeSubpath();
        // Only the head is affected by the brush. The needle and the slash are plain lines and
        // look the same in each variant.
        if (name.endsWith(QLatin1String(".fill")))
            p.setBrush(color);
        p.drawPath(head);
        p.drawLine(QPointF(12, 14.5), QPointF(12, 21));
        if (name.endsWith(QLatin1String(".slash")))
            p.drawLine(QPointF(4, 3.5), QPointF(20, 20.5));
    } else if (name == QLatin1String("tray")) {
        QPainterPath tray;
        tray.moveTo(3, 13);
        tray.lineTo(6, 5);
        tray.lineTo(18, 5);
        tray.lineTo(21, 13);
        tray.lineTo(21, 18);
        tray.quadTo(21, 20, 19, 20);
        tray.lineTo(5, 20);
        tray.quadTo(3, 20, 3, 18);
        tray.closeSubpath();
        // The second part is the front rim with its dip in the middle. It starts and ends on the
        // outline's side corners at y = 13.
        tray.moveTo(3, 13);
        tray.lineTo(8.5, 13);
        tray.lineTo(9.5, 15.5);
        tray.lineTo(14.5, 15.5);
        tray.lineTo(15.5, 13);
        tray.lineTo(21, 13);
        p.drawPath(tray);
    } else if (name == QLatin1String("doc.text.magnifyingglass")) {
        QPainterPath doc;
        doc.moveTo(14, 3);
        doc.lineTo(6, 3);
        doc.quadTo(4, 3, 4, 5);
        doc.lineTo(4, 19);
        doc.quadTo(4, 21, 6, 21);
        // The page's outline stops at (10, 21) and, on the right, at (19, 11), so that the glass
        // in the lower right corner does not cross it. Each `moveTo` begins a separate stroke.
        doc.lineTo(10, 21);
        doc.moveTo(14, 3);
        doc.lineTo(19, 8);
        doc.lineTo(19, 11);
        doc.moveTo(14, 3);
        doc.lineTo(14, 8);
        doc.lineTo(19, 8);
        p.drawPath(doc);
        p.drawLine(QPointF(7, 11), QPointF(12, 11));
        p.drawLine(QPointF(7, 14.5), QPointF(10, 14.5));
        p.drawEllipse(QPointF(15.5, 15.5), 3.3, 3.3);
        // The handle starts 3.5 units from the glass's centre, just outside its radius of 3.3, so
        // it touches the rim without entering the glass.
        p.drawLine(QPointF(18, 18), QPointF(21, 21));
    } else if (name == QLatin1String("doc.richtext")) {
        page(p);
        textLines(p, 8, 16, {12.5, 15.5, 18});
    } else if (name == QLatin1String("doc.badge.questionmark")) {
        page(p);
        QPainterPath question;
        question.moveTo(9.5, 12);
        question.cubicTo(9.5, 9, 14.5, 9, 14.5, 12);
        question.cubicTo(14.5, 14, 12, 14, 12, 16);
        p.drawPath(question);
        // The dot comes last because it takes away the pen that the page and the hook are stroked
        // with.
        dot(p, color, QPointF(12, 18.6), 1.1);
    } else if (name == QLatin1String("note.text")) {
        p.drawRoundedRect(QRectF(4, 4, 16, 16), 3, 3);
        textLines(p, 7.5, 16.5, {9, 12.5});
        p.drawLine(QPointF(7.5, 16), QPointF(13, 16));
    } else if (name == QLatin1String("text.quote")) {
        p.setPen(linePen(color, 2.4));
        p.drawLine(QPointF(5, 5), QPointF(5, 19));
        // The bar on the left is heavier than the text, so the default pen is put back before the
        // lines.
        p.setPen(linePen(color));
        textLines(p, 9.5, 20, {7, 12});
        p.drawLine(QPointF(9.5, 17), QPointF(16, 17));
    } else if (name == QLatin1String("quote.opening")) {
        for (const qreal x : {8.0, 16.0}) {
            QPainterPath tail;
            tail.moveTo(x - 3.2, 14);
            tail.quadTo(x - 3.2, 8, x + 1.5, 6.5);
            p.drawPath(tail);
            dot(p, color, QPointF(x - 0.6, 14.5), 2.8);
            // `dot` left a fill and no pen. Without this reset the second mark's tail would be
            // filled instead of stroked.
            p.setBrush(Qt::NoBrush);
            p.setPen(linePen(color));
        }
    } else if (name == QLatin1String("book.closed")) {
        closedBook(p);
    } else if (name == QLatin1String("safari")) {
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        // The compass needle is two triangles sharing the edge from (10.8, 10.8) to (13.2, 13.2):
        // the upper right half is filled, the lower left half only outlined, in a thinner pen.
        p.drawPolygon(QPolygonF{QPointF(16.5, 7.5), QPointF(13.2, 13.2), QPointF(10.8, 10.8)});
        p.setBrush(Qt::NoBrush);
        p.setPen(linePen(color, 1.2));
        p.drawPolygon(QPolygonF{QPointF(7.5, 16.5), QPointF(10.8, 10.8), QPointF(13.2, 13.2)});
    } else if (name == QLatin1String("checkmark.seal")) {
        QPolygonF seal;
        for (int i = 0; i < 24; ++i) {
            const qreal a = qDegreesToRadians(15.0 * i);
            // Points at every 15 degrees alternate between radius 9.5 and 8, which gives the rim
            // 12 shallow teeth.
            const qreal r = i % 2 == 0 ? 9.5 : 8.0;
            seal << QPointF(12 + r * std::cos(a), 12 + r * std::sin(a));
        }
        p.drawPolygon(seal);
        checkmark(p, color, 1.8);
    } else if (name == QLatin1String("chevron.up")) {
        chevron(p, color, QPointF(6, 15), QPointF(12, 9), QPointF(18, 15));
    } else if (name == QLatin1String("chevron.right")) {
        chevron(p, color, QPointF(9, 6), QPointF(15, 12), QPointF(9, 18));
    } else if (name == QLatin1String("xmark.circle.fill")) {
        filledDisc(p, color);
        // The disc left no pen, and the cross has to be white to show on it.
        p.setPen(linePen(onFill, 2.2));
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
    } else if (name == QLatin1String("arrow.up.forward.square")) {
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3.5, 3.5);
        p.drawLine(QPointF(9, 15), QPointF(15.5, 8.5));
        p.drawPolyline(QPolygonF{QPointF(10, 8.5), QPointF(15.5, 8.5), QPointF(15.5, 14)});
    } else if (name == QLatin1String("chevron.down")) {
        chevron(p, color, QPointF(6, 9), QPointF(12, 15), QPointF(18, 9));
    } else if (name == QLatin1String("magnifyingglass")) {
        p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
        p.setPen(linePen(color, 2.2));
        p.drawLine(QPointF(15.3, 15.3), QPointF(20.5, 20.5));
    } else if (name == QLatin1String("photo")) {
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF{QPointF(3.5, 17), QPointF(9, 11.5), QPointF(13, 15.5), QPointF(15.5, 13),
            QPointF(20.5, 18)});
        p.drawEllipse(QPointF(15.5, 9), 1.5, 1.5);
    } else if (name == QLatin1String("trash")) {
        p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
        p.drawPolyline(QPolygonF{QPointF(9.5, 6.5), QPointF(9.5, 4), QPointF(14.5, 4), QPointF(14.5, 6.5)});
        // The bin is an open line: its top is closed by the lid drawn first, at the same height of
        // 6.5.
        p.drawPolyline(QPolygonF{QPointF(6, 6.5), QPointF(7, 20), QPointF(17, 20), QPointF(18, 6.5)});
        p.drawLine(QPointF(10, 10), QPointF(10.3, 16.5));
        p.drawLine(QPointF(14, 10), QPointF(13.7, 16.5));
    } else if (name == QLatin1String("lock")) {
        p.drawRoundedRect(QRectF(5.5, 10.5, 13, 10), 2, 2);
        // The arc is the upper half of an ellipse whose centre is at y = 9. The two short lines
        // carry its ends from there down to the body's top edge at 10.5.
        p.drawArc(QRectF(8, 4, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(8, 9), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 9), QPointF(16, 10.5));
    } else if (name == QLatin1String("doc")) {
        page(p);
    } else if (name == QLatin1String("text.book.closed")) {
        // The page's cut corner, a spine along its left edge, two lines.
        p.drawPath(pageOutline());
        p.drawLine(QPointF(8, 3), QPointF(8, 21));
        textLines(p, 11, 16.5, {8.5, 12});
    } else if (name == QLatin1String("finder")) {
        p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 3, 3);
        p.drawLine(QPointF(12, 3.5), QPointF(11, 20.5));
        p.drawLine(QPointF(7.5, 9), QPointF(7.5, 10.5));
        p.drawLine(QPointF(16, 9), QPointF(16, 10.5));
        // From 200 degrees over 140 degrees anticlockwise passes through 270, the lowest point, so
        // the arc curves like a smile.
        p.drawArc(QRectF(7, 11, 10, 5), 200 * 16, 140 * 16);
    } else if (name == QLatin1String("clock.arrow.circlepath")) {
        // A negative span runs clockwise: from 200 degrees over 300 degrees to -100, which is 260.
        // The gap of 60 degrees lies at the lower left.
        p.drawArc(QRectF(4, 4, 16, 16), 200 * 16, -300 * 16);
        arrowHead(p, QPointF(4.6, 9.2), 110);
        p.drawPolyline(QPolygonF{QPointF(12, 8), QPointF(12, 12), QPointF(15, 14)});
    } else if (name == QLatin1String("arrow.turn.down.right")) {
        // Down from the top, then right: a child under its parent.
        QPainterPath turn;
        turn.moveTo(6, 4);
        turn.lineTo(6, 13);
        turn.quadTo(6, 16, 9, 16);
        turn.lineTo(19, 16);
        p.drawPath(turn);
        arrowHead(p, QPointF(19.5, 16), 0);
    } else if (name == QLatin1String("rectangle.split.2x1")) {
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 2, 2);
        p.drawLine(QPointF(12, 6), QPointF(12, 18));
    } else if (name == QLatin1String("arrow.down.doc.fill")) {
        QPainterPath doc;
        doc.moveTo(5, 5);
        doc.quadTo(5, 3, 7, 3);
        doc.lineTo(14, 3);
        doc.lineTo(19, 8);
        doc.lineTo(19, 19);
        doc.quadTo(19, 21, 17, 21);
        doc.lineTo(7, 21);
        doc.quadTo(5, 21, 5, 19);
        doc.closeSubpath();
        // Drawn in outline: its one colour often sits on an accent fill.
        p.drawPath(doc);
        p.drawLine(QPointF(12, 8), QPointF(12, 16.5));
        arrowHead(p, QPointF(12, 17), 90);
    }
}

} // namespace

// The names are matched whole and with case. This is stricter than the prefix tests in `draw`: a
// name such as "pin.other" would be drawn as a pin but is not known here.
bool isKnown(const QString &name)
{
    static const QStringList names{
        "checkmark.circle", "checkmark.circle.fill", "exclamationmark.triangle", "exclamationmark.triangle.fill",
        "exclamationmark.octagon.fill", "sidebar.right", "folder", "folder.badge.plus", "stethoscope", "icloud", "number", "link",
        "books.vertical", "arrow.triangle.2.circlepath", "arrow.clockwise", "shippingbox", "doc.text.magnifyingglass",
        "point.3.connected.trianglepath.dotted", "photo", "pin", "pin.fill", "pin.slash", "tray", "link.badge.plus",
        "xmark", "ellipsis.circle", "arrow.up.forward.app", "trash", "lock", "doc", "text.book.closed", "finder",
        "clock.arrow.circlepath", "doc.richtext", "doc.badge.questionmark", "note.text", "text.quote", "quote.opening",
        "book.closed", "safari", "checkmark.seal", "chevron.up", "chevron.down", "chevron.right", "magnifyingglass",
        "xmark.circle.fill", "arrow.up.forward.square",
        "arrow.turn.down.right", "rectangle.split.2x1", "arrow.down.doc.fill"};
    return names.contains(name);
}

QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    // Lists draw the same few symbols in every row and on every paint: a
    // symbol is drawn once per colour and size. The pixmap cache belongs to
    // the main thread.
    const bool cached = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    // The key holds every argument that changes the picture, with the colour as hexadecimal
    // including its alpha. Opaque black "folder" at 16 and ratio 1 becomes
    // "sarvinel.symbol:folder:ff000000:16:1". An argument added to the drawing must be added here
    // too, or wrong pictures would be found.
    const QString key = QStringLiteral("sarvinel.symbol:%1:%2:%3:%4")
                            .arg(name)
                            .arg(color.rgba(), 0, 16)
                            .arg(size)
                            .arg(devicePixelRatio);
    QPixmap found;
    if (cached && QPixmapCache::find(key, &found))
        return found;
    QPixmap result(QSize(size, size) * devicePixelRatio);
    // The ratio must be set before the painter starts: the painter then works in logical pixels,
    // and the scale below needs only `size`, not the ratio.
    result.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined until it is filled.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / grid, size / grid);
    draw(painter, name, color);
    // The painter is ended by hand so that the drawing is finished before the pixmap is shared
    // with the cache and the caller.
    painter.end();
    if (cached)
        QPixmapCache::insert(key, result);
    return result;
}

// Holds the symbol for normal and for double density screens: size 16 gives bitmaps of 16 and 32
// pixels. The colour is painted in, so after a palette change the caller has to build a new icon.
QIcon icon(const QString &name, const QColor &color, int size)
{
    QIcon result;
    result.addPixmap(pixmap(name, color, size, 1.0));
    result.addPixmap(pixmap(name, color, size, 2.0));
    return result;
}

} // namespace sarvinel::SymbolIcon
