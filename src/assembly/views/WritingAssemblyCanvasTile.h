#pragma once

#include "assembly/WritingAssemblyBoard.h"
#include "model/CardKinds.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QRgba64>
#include <QStaticText>
#include <QString>

#include <cmath>
#include <optional>

class QPainter;

namespace sarvinel {

// One card on the canvas as a one-line tile, as a value: what it shows and
// where. The canvas draws every tile from such values rather than keeping a
// widget per card, so that a board of a thousand cards opens, zooms and
// follows a drag within a frame.
struct WritingAssemblyCanvasTile {
    enum class Style {
        // On the canvas: details, open and remove buttons, the mark of a
        // missing card.
        canvas,
        // The picture under the pointer while a subtree is dragged: none
        // of those, the window colour as fill.
        dragTile,
    };
    // The tile's clickable and drawn parts.
    enum class Part { details, linkMark, id, title, badge, missingMark, open, remove };

    static constexpr double compactZoomBelow = 0.48;
    static constexpr double wideInsetFrom = 0.82;
    static constexpr double cornerRadius = 7;

    WritingAssemblyItem item;
    // The card in the vault's index the canvas drew from, which the canvas
    // keeps while it shows the tile; none for a card the vault no longer
    // holds. Referred to, not copied: a tile is made for every card of a
    // board each time the board is first shown.
    const ZettelCard *card = nullptr;
    double zoomScale = 1.0;
    int childCount = 0;
    bool isSelected = false;
    bool isAttachPreviewTarget = false;
    bool isHiddenForDrag = false;
    bool isShowingDetails = false;
    // In the canvas's coordinates.
    QRect frame;
    // Higher is in front.
    int zOrder = 0;

    bool operator==(const WritingAssemblyCanvasTile &) const = default;

    // Under the canvas's grid: a light grey-blue in a light palette, the
    // window colour darkened in a dark one.
    static QColor canvasBackground(const QPalette &palette);
    // The tile's size at a zoom: 340 x 42 points times the zoom.
    static QSizeF tileSize(double zoomScale);
    // 10 points from zoom 0.82, 8 from 0.48, 6 below.
    static double inset(double zoomScale);
    static bool isFullSize(double zoomScale) { return zoomScale >= compactZoomBelow; }
    // The popover's body text: the body on one line, trimmed; "No body
    // text" when nothing is left, "Missing source card" without a card.
    static QString bodySummary(const ZettelCard *card);
    // Card links, citations and artifacts of the body; none without a card.
    static std::optional<qsizetype> linkCount(const ZettelCard *card);
    // The popover's footer: the file name, then "links N" when N ≥ 1.
    static QString footerText(const WritingAssemblyItem &item, const ZettelCard *card);
    // A soft shadow of a tile's rounded rectangle, black at `opacity`,
    // spread over about `blurRadius` points and moved `offsetY` down.
    static void paintShadow(QPainter &painter, const QRectF &tile, double opacity, double blurRadius, double offsetY);

    // The card's address as the board saved it, and its live title (the
    // saved one for a card the vault no longer holds).
    QString idText() const { return item.cardReference.zettelIDSnapshot; }
    QString title() const { return card ? card->title : item.cardReference.titleSnapshot; }
    bool isNested() const { return item.parentItemID.has_value(); }
    // The identifier of the card on the canvas: the address unchanged.
    QString identifier() const { return QStringLiteral("writingAssembly.canvasCard.") + idText(); }

    QColor fillColor(const QPalette &palette, Style style) const;
    QColor borderColor(const QPalette &palette, Style style) const;
    double borderWidth(Style style) const;
    // The address is drawn in the accent when the card is nested, made
    // readable on the tile's own fill.
    QColor idColor(const QPalette &palette, Style style) const;
    // The shadow's opacity, drawn under the tile: a nested tile's is the
    // strongest.
    static constexpr double strongestShadowOpacity = 0.16;
    double shadowOpacity() const { return isNested() ? strongestShadowOpacity : 0.12; }
};

// The fonts, metrics and symbols tiles are drawn with, made once for a
// palette and a base font rather than for every tile of every frame.
class WritingAssemblyCanvasTilePainter final {
public:
    WritingAssemblyCanvasTilePainter(const QFont &base, const QPalette &palette, qreal devicePixelRatio);

    using Parts = QList<std::pair<WritingAssemblyCanvasTile::Part, QRectF>>;

    // Where each shown part of the tile lies, in the tile's coordinates,
    // from left to right; parts the tile does not show are absent. Fonts
    // keep their sizes at every zoom; only the tile and its insets follow it.
    Parts parts(const WritingAssemblyCanvasTile &tile, WritingAssemblyCanvasTile::Style style) const;
    static std::optional<QRectF> partRect(const Parts &parts, WritingAssemblyCanvasTile::Part part);
    // The part under a point in the tile's coordinates, if any.
    std::optional<WritingAssemblyCanvasTile::Part> partAt(const WritingAssemblyCanvasTile &tile,
                                                          WritingAssemblyCanvasTile::Style style, QPointF point) const;
    // Draws the tile (without its shadow) into its frame's size at the
    // painter's origin.
    void paint(QPainter &painter, const WritingAssemblyCanvasTile &tile, WritingAssemblyCanvasTile::Style style) const;

    const QFont &idFont() const { return m_idFont; }
    const QFont &titleFont() const { return m_titleFont; }
    // The title as drawn in a room of `width`: on one line, cut with "…"
    // where it does not fit.
    QString titleShown(const QString &title, double width) const { return laidOutTitle(title, width).text(); }

private:
    // The tile's rounded body: its fill and its border.
    struct TileBody {
        QSize size;
        QRgba64 fill;
        QRgba64 border;
        double borderWidth = 1;

        bool operator==(const TileBody &) const = default;
        friend size_t qHash(const TileBody &body, size_t seed = 0)
        {
            return qHashMulti(seed, body.size.width(), body.size.height(), quint64(body.fill), quint64(body.border),
                              body.borderWidth);
        }
    };
    static void paintBody(QPainter &painter, const TileBody &body);
    // The body drawn once for each size and look.
    const QPixmap &bodyPixmap(const TileBody &body) const;
    const QPixmap &symbol(const QString &name, const QColor &color) const;
    // A text on one line as laid out once, with its width: shaping it again
    // for every tile of every frame, or once to measure and once to draw,
    // is what a painted board spends most of its time on.
    struct LaidOutText {
        QStaticText text;
        double width = 0;
    };
    const LaidOutText &laidOut(QHash<QString, LaidOutText> &cache, const QString &text, const QFont &font) const;
    // The address's width: every frame asks it of every tile it draws or
    // hits.
    double idWidth(const QString &idText) const { return std::ceil(laidOut(m_idTexts, idText, m_idFont).width); }
    // The child count badge's width, measured once for each count: every
    // frame asks it of every tile it draws or hits.
    double badgeWidth(int childCount) const;
    // The title cut to the room it has, by room and title.
    const QStaticText &laidOutTitle(const QString &title, double width) const;
    QColor idColor(const WritingAssemblyCanvasTile &tile, WritingAssemblyCanvasTile::Style style) const;

    QPalette m_palette;
    qreal m_devicePixelRatio = 1;
    QFont m_idFont;
    QFont m_titleFont;
    QFont m_badgeFont;
    QFontMetricsF m_idMetrics;
    QFontMetricsF m_titleMetrics;
    QFontMetricsF m_badgeMetrics;
    double m_idHeight = 0;
    double m_titleHeight = 0;
    double m_badgeHeight = 0;
    // The palette's text colours, worked out once.
    QColor m_primary;
    QColor m_secondary;
    QColor m_accent;
    QColor m_orange;
    QColor m_badgeFill;
    mutable QHash<TileBody, QPixmap> m_bodies;
    mutable QHash<QString, QPixmap> m_symbols;
    mutable QHash<QString, LaidOutText> m_idTexts;
    // Titles as drawn, whole or cut.
    mutable QHash<QString, LaidOutText> m_titleTexts;
    // The title drawn in a room, by room and title.
    mutable QHash<QString, QStaticText> m_titlesByRoom;
    // The address colour by the tile's fill.
    mutable QHash<QRgb, QColor> m_idColors;
    mutable QHash<int, double> m_badgeWidths;
};

} // namespace sarvinel
