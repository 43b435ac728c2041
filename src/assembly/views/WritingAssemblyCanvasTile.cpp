/*
 * Decides how a card's tile looks on the canvas, lays out its parts and paints them. The value
 * type derives colours, borders, insets and popover texts from its own fields and a palette. The
 * painter turns a tile into a list of part rectangles that both painting and hit testing walk, so
 * a click is judged by the layout that was drawn. Texts, symbols, colours and rounded bodies are
 * kept in hashes that const methods fill on first use. A reference returned from such a hash is
 * good only until the next insertion into that hash, so it is used at once.
 */
#include "assembly/views/WritingAssemblyCanvasTile.h"

#include "model/ZettelMarkdownProfile.h"
#include "platform/TextTrimming.h"
#include "ui/OneLineText.h"
#include "ui/RailPalette.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace sarvinel {

namespace {

using Part = WritingAssemblyCanvasTile::Part;
using Style = WritingAssemblyCanvasTile::Style;

constexpr QSizeF tileFootprint{340, 42};
constexpr double symbolSide = 12;
constexpr double spacing = 8;
// Between the title and what follows it on the right.
constexpr double titleGap = 6;

QString tileText(const char *text)
{
    return QCoreApplication::translate("sarvinel::WritingAssemblyCanvasTile", text);
}

QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace

QColor WritingAssemblyCanvasTile::canvasBackground(const QPalette &palette)
{
    // A factor of 125 divides the colour's HSV value by 1.25, so a value of 50 becomes 40.
    if (ViewPalette::isDark(palette))
        return palette.color(QPalette::Window).darker(125);
    return QColor::fromRgbF(0.925f, 0.932f, 0.942f);
}

QSizeF WritingAssemblyCanvasTile::tileSize(double zoomScale)
{
    return tileFootprint * zoomScale;
}

double WritingAssemblyCanvasTile::inset(double zoomScale)
{
    // Tested from the widest down, both bounds inclusive. The lower bound is the one isFullSize
    // uses, so a tile with the 6 point inset is also one without title and link mark.
    if (zoomScale >= wideInsetFrom)
        return 10;
    return zoomScale >= compactZoomBelow ? 8 : 6;
}

QString WritingAssemblyCanvasTile::bodySummary(const ZettelCard *card)
{
    if (!card)
        return tileText("Missing source card");
    // Every line end a card file has is one blank, a CR LF pair too.
    QString body = card->body;
    // Changes a local copy; the card's own body keeps its line ends.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body = oneLineText(trimBlanksAndLineEnds(body));
    return body.isEmpty() ? tileText("No body text") : body;
}

std::optional<qsizetype> WritingAssemblyCanvasTile::linkCount(const ZettelCard *card)
{
    // No value means there is no card to count in, which differs from a card with 0 links.
    // Otherwise the whole body is parsed on each call and nothing is kept, so this does not belong
    // in the painting of a frame.
    if (!card)
        return std::nullopt;
    const CardReferences references = ZettelMarkdownProfile::parseReferences(card->body);
    return references.cardLinks.size() + references.citationReferences.size() + references.artifactReferences.size();
}

QString WritingAssemblyCanvasTile::footerText(const WritingAssemblyItem &item, const ZettelCard *card)
{
    QString footer = item.cardReference.fileNameSnapshot;
    const std::optional<qsizetype> links = linkCount(card);
    // A missing card and a card without links both leave the bare file name; three links append
    // two blanks and "links 3". The number is put in after translation, so a translated text has
    // to keep the %1.
    if (links && *links >= 1)
        footer += QStringLiteral("  ") + tileText("links %1").arg(*links);
    return footer;
}

void WritingAssemblyCanvasTile::paintShadow(QPainter &painter, const QRectF &tile, double opacity, double blurRadius,
                                            double offsetY)
{
    // Rings of falling strength stand in for a blur.
    const int layers = std::max(2, int(blurRadius));
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int layer = layers; layer >= 1; --layer) {
        const double spread = blurRadius * layer / layers;
        QPainterPath shape;
        // The corner radius grows with the spread, which keeps every ring parallel to the tile's
        // own corner: 7 at the tile, 15 at a spread of 8.
        shape.addRoundedRect(tile.translated(0, offsetY).adjusted(-spread, -spread, spread, spread),
                             cornerRadius + spread, cornerRadius + spread);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(opacity / layers)));
        painter.drawPath(shape);
    }
    painter.restore();
}

QColor WritingAssemblyCanvasTile::fillColor(const QPalette &palette, Style style) const
{
    // The drag tile is tested first, so neither selection nor an attach preview changes its fill.
    // The preview fill is translucent, and whatever lies under the tile shows through it.
    if (style == Style::dragTile)
        return palette.color(QPalette::Window);
    if (isAttachPreviewTarget)
        return withAlpha(accent(palette), 0.08);
    return ViewPalette::controlBackground(palette);
}

QColor WritingAssemblyCanvasTile::borderColor(const QPalette &palette, Style style) const
{
    if (style == Style::dragTile)
        return ViewPalette::separator(palette);
    // The attach preview goes before the selection, as it does in borderWidth; the two orders have
    // to agree, or a tile that is both would get the colour of one state and the width of the
    // other.
    if (isAttachPreviewTarget)
        return accent(palette);
    if (isSelected)
        return withAlpha(accent(palette), 0.65);
    return RailPalette::separatorColorWithOpacity(palette, 0.95);
}

double WritingAssemblyCanvasTile::borderWidth(Style style) const
{
    if (style == Style::canvas && isAttachPreviewTarget)
        return 2;
    if (style == Style::canvas && isSelected)
        return 1.5;
    return 1;
}

QColor WritingAssemblyCanvasTile::idColor(const QPalette &palette, Style style) const
{
    if (!isNested())
        return ViewPalette::secondaryText(palette);
    // The selection colour is meant to fill behind text: as text it is
    // first made readable on the fill it stands on (a translucent fill
    // seen over the canvas, the window or the control background).
    const QColor fill = fillColor(palette, style);
    return ViewPalette::readableOn(ViewPalette::accentText(palette),
                                   {ViewPalette::laidOver(fill, canvasBackground(palette)),
                                    ViewPalette::laidOver(fill, palette.color(QPalette::Window)),
                                    ViewPalette::laidOver(fill, ViewPalette::controlBackground(palette))});
}

// Members are initialised in the order the class declares them, not the order written here: fonts,
// then the metrics made from them, then the heights read from the metrics. Moving a declaration in
// the class can make one of these read a member that is not built yet. Palette, base font and
// pixel ratio are fixed from here on, so a change of any of them needs a new painter.
WritingAssemblyCanvasTilePainter::WritingAssemblyCanvasTilePainter(const QFont &base, const QPalette &palette,
                                                                   qreal devicePixelRatio)
    : m_palette(palette)
    , m_devicePixelRatio(devicePixelRatio)
    , m_idFont(ViewPalette::monospacedFont(base, ViewPalette::TextStyle::caption, QFont::Medium))
    , m_titleFont(ViewPalette::font(base, ViewPalette::TextStyle::callout, QFont::DemiBold))
    , m_badgeFont(ViewPalette::font(base, ViewPalette::TextStyle::caption, QFont::DemiBold))
    , m_idMetrics(m_idFont)
    , m_titleMetrics(m_titleFont)
    , m_badgeMetrics(m_badgeFont)
    // Asked of every tile: the fonts' files are read here, once, rather than
    // in the middle of the first board's frame.
    , m_idHeight(m_idMetrics.height())
    , m_titleHeight(m_titleMetrics.height())
    , m_badgeHeight(m_badgeMetrics.height())
    , m_primary(ViewPalette::primaryText(palette))
    , m_secondary(ViewPalette::secondaryText(palette))
    , m_accent(ViewPalette::accentText(palette))
    , m_orange(ViewPalette::orange(palette))
    , m_badgeFill(ViewPalette::controlBackground(palette))
{
}

// Places parts inward from both edges. Take a selected, nested tile of 340 x 42 at zoom 1 with a
// card, no children and an address 80 wide. The details mark is at 10, the link mark at 30, the
// address at 50, and the next free place is 138. From the right, remove starts at 318 and open at
// 298, leaving `end` at 290. The title then runs from 138 to 284, a room of 146.
WritingAssemblyCanvasTilePainter::Parts WritingAssemblyCanvasTilePainter::parts(const WritingAssemblyCanvasTile &tile,
                                                                                Style style) const
{
    const double width = tile.frame.width();
    const double middle = tile.frame.height() / 2.0;
    const double margin = WritingAssemblyCanvasTile::inset(tile.zoomScale);
    const bool fullSize = WritingAssemblyCanvasTile::isFullSize(tile.zoomScale);
    const auto centred = [middle](double x, double w, double h) { return QRectF(x, middle - h / 2, w, h); };

    // From the left: details, link mark, address; from the right: remove,
    // open, missing mark, badge; the title takes what lies between.
    Parts left;
    double x = margin;
    // Each call moves `x` past the part and one spacing, so after the last call it is where the
    // title starts.
    const auto addLeft = [&](Part part, double w, double h) {
        left.append({part, centred(x, w, h)});
        x += w + spacing;
    };
    addLeft(Part::details, symbolSide, symbolSide);
    if (fullSize && tile.isNested())
        addLeft(Part::linkMark, symbolSide, symbolSide);
    addLeft(Part::id, idWidth(tile.idText()), m_idHeight);

    Parts right;
    double end = width - margin;
    // Parts are placed from the right edge inward but prepended, so the list still reads from left
    // to right.
    const auto addRight = [&](Part part, double w, double h) {
        right.prepend({part, centred(end - w, w, h)});
        end -= w + spacing;
    };
    // Remove is added first and therefore stands outermost, with open to its left.
    if (style == Style::canvas && tile.isSelected) {
        addRight(Part::remove, symbolSide, symbolSide);
        addRight(Part::open, symbolSide, symbolSide);
    }
    if (style == Style::canvas && !tile.card)
        addRight(Part::missingMark, symbolSide, symbolSide);
    if (tile.childCount >= 1)
        addRight(Part::badge, badgeWidth(tile.childCount), m_badgeHeight + 4);

    Parts all = left;
    if (fullSize) {
        // `end` already stands one spacing left of the nearest right-hand part, so the gap comes
        // on top: 8 + 6 = 14 points in all. With nothing on the right the title runs up to the
        // margin. A negative room becomes 0, and the title part stays in the list.
        const double titleEnd = right.isEmpty() ? end : end - titleGap;
        all.append({Part::title, centred(x, std::max(0.0, titleEnd - x), m_titleHeight)});
    }
    all.append(right);
    return all;
}

double WritingAssemblyCanvasTilePainter::badgeWidth(int childCount) const
{
    auto found = m_badgeWidths.find(childCount);
    if (found == m_badgeWidths.end()) {
        // A board's child counts are few and small.
        if (m_badgeWidths.size() >= 1000)
            m_badgeWidths.clear();
        // insert() hands back a fresh iterator, so it does not matter that the clearing above made
        // the old one stale. The advance is rounded up before the padding: 6.4 becomes 7, then 17.
        found = m_badgeWidths.insert(childCount,
                                     std::ceil(m_badgeMetrics.horizontalAdvance(QString::number(childCount))) + 10);
    }
    return *found;
}

std::optional<QRectF> WritingAssemblyCanvasTilePainter::partRect(const Parts &parts, Part part)
{
    for (const auto &[candidate, rect] : parts) {
        if (candidate == part)
            return rect;
    }
    return std::nullopt;
}

// Lays the tile out anew with parts(), so tile and style must be those it was painted with. Gaps
// between parts give no value, and where rectangles overlap the one earlier in the list answers.
std::optional<Part> WritingAssemblyCanvasTilePainter::partAt(const WritingAssemblyCanvasTile &tile, Style style,
                                                             QPointF point) const
{
    for (const auto &[part, rect] : parts(tile, style)) {
        if (rect.contains(point))
            return part;
    }
    return std::nullopt;
}

QColor WritingAssemblyCanvasTilePainter::idColor(const WritingAssemblyCanvasTile &tile, Style style) const
{
    if (!tile.isNested())
        return m_secondary;
    // The fill is enough of a key because, with the palette fixed, tile and style reach the nested
    // address colour only through the fill.
    const QRgb fill = tile.fillColor(m_palette, style).rgba();
    auto found = m_idColors.find(fill);
    if (found == m_idColors.end())
        found = m_idColors.insert(fill, tile.idColor(m_palette, style));
    return *found;
}

const QPixmap &WritingAssemblyCanvasTilePainter::symbol(const QString &name, const QColor &color) const
{
    // A colour name holds no blank, so the last blank splits the key without doubt. The hash needs
    // no bound: paint() asks for six names, each in a colour fixed at construction.
    const QString key = name + QLatin1Char(' ') + color.name(QColor::HexArgb);
    auto found = m_symbols.find(key);
    if (found == m_symbols.end())
        found = m_symbols.insert(key, SymbolIcon::pixmap(name, color, int(symbolSide), m_devicePixelRatio));
    return *found;
}

void WritingAssemblyCanvasTilePainter::paintBody(QPainter &painter, const TileBody &body)
{
    const QRectF bounds(QPointF(0, 0), QSizeF(body.size));
    QPainterPath shape;
    const double half = body.borderWidth / 2;
    // A stroke lies half on each side of its path, so the path is moved in by half the border's
    // width. A border of 2 runs along 1 and covers 0 to 2, where an unmoved path would lose its
    // outer half at the pixmap's edge.
    shape.addRoundedRect(bounds.adjusted(half, half, -half, -half), WritingAssemblyCanvasTile::cornerRadius,
                         WritingAssemblyCanvasTile::cornerRadius);
    painter.fillPath(shape, QColor::fromRgba64(body.fill));
    QPen pen(QColor::fromRgba64(body.border), body.borderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.drawPath(shape);
}

const QPixmap &WritingAssemblyCanvasTilePainter::bodyPixmap(const TileBody &body) const
{
    auto found = m_bodies.find(body);
    if (found != m_bodies.end())
        return *found;
    // A zoom gives its tiles one or two sizes, a tile a few looks.
    if (m_bodies.size() >= 64)
        m_bodies.clear();
    // Sized in device pixels: 340 x 42 at a ratio of 2 gives 680 x 84. Setting the ratio before
    // the painter starts lets paintBody work in points all the same.
    QPixmap pixmap(body.size * m_devicePixelRatio);
    pixmap.setDevicePixelRatio(m_devicePixelRatio);
    // A new pixmap's content is undefined, and the corners outside the rounded shape are not
    // painted over.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBody(painter, body);
    // Painting ends before the pixmap is copied into the hash, so the copy can share the finished
    // pixels.
    painter.end();
    return *m_bodies.insert(body, pixmap);
}

const WritingAssemblyCanvasTilePainter::LaidOutText &
WritingAssemblyCanvasTilePainter::laidOut(QHash<QString, LaidOutText> &cache, const QString &text,
                                          const QFont &font) const
{
    // The font is not part of the key, so each cache has to be used with a single font: m_idTexts
    // with m_idFont, m_titleTexts with m_titleFont.
    auto found = cache.find(text);
    if (found != cache.end())
        return *found;
    // Bounded: a board shows a few thousand texts at most.
    if (cache.size() >= 20000)
        cache.clear();
    LaidOutText laid{QStaticText(oneLineText(text))};
    // Without this QStaticText guesses the format, and a title holding something like <b> could be
    // drawn as rich text.
    laid.text.setTextFormat(Qt::PlainText);
    // Laid out here for the painter's scale, which drawing keeps; its
    // width is then known without shaping the text a second time.
    laid.text.prepare(QTransform::fromScale(m_devicePixelRatio, m_devicePixelRatio), font);
    laid.width = laid.text.size().width();
    return *cache.insert(text, laid);
}

const QStaticText &WritingAssemblyCanvasTilePainter::laidOutTitle(const QString &title, double width) const
{
    // The width comes first and holds no blank, so room and title cannot run together. It is
    // written with six significant digits, which makes 146 and 146.00001 the same room.
    const QString key = QString::number(width) + QLatin1Char(' ') + title;
    auto found = m_titlesByRoom.find(key);
    if (found != m_titlesByRoom.end())
        return *found;
    if (m_titlesByRoom.size() >= 20000)
        m_titlesByRoom.clear();
    const QString line = oneLineText(title);
    // A title that fits is drawn whole, laid out once for every room it
    // fits. Whether it fits is read from that layout, without cutting it
    // first, when it is laid out already or likely fits; the width is
    // compared as the cut compares it, in 64ths of a point. Only in scripts
    // written left to right with no joining or reordering, where the
    // layout's width is the one the cut measures.
    const bool simpleScript = std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x0590; });
    // The estimate spares laying out a long title that will be cut anyway. With an average
    // character of 7 and a room of 146, 20 characters come to 140 and are tried whole, while 40
    // come to 280 and go straight to the cut. A wrong guess costs only time, since the comparison
    // below or the cut decides.
    if (simpleScript
        && (m_titleTexts.contains(title) || double(line.size()) * m_titleMetrics.averageCharWidth() <= width)) {
        const LaidOutText &whole = laidOut(m_titleTexts, title, m_titleFont);
        // In a room of 146, or 9344 sixty-fourths, a layout 145.99 wide rounds to 9343 and fits.
        // What is stored shares its data with the whole layout and outlives a clearing of
        // m_titleTexts.
        if (qRound64(whole.width * 64) <= qint64(width * 64))
            return *m_titlesByRoom.insert(key, whole.text);
    }
    const QString cut = m_titleMetrics.elidedText(line, Qt::ElideRight, width);
    // Reached by titles that fit although the short way was not taken or did not settle it; they
    // use the layout stored under the full title.
    if (cut == line)
        return *m_titlesByRoom.insert(key, laidOut(m_titleTexts, title, m_titleFont).text);
    // The cut text is a key of its own in the same cache, so rooms that cut a title to the same
    // text share one layout.
    return *m_titlesByRoom.insert(key, laidOut(m_titleTexts, cut, m_titleFont).text);
}

// The caller moves the painter so that the tile's top left is the origin; the frame gives only the
// size here. The body goes first, since the parts are drawn on top of it.
void WritingAssemblyCanvasTilePainter::paint(QPainter &painter, const WritingAssemblyCanvasTile &tile,
                                             Style style) const
{
    const QRectF bounds(QPointF(0, 0), QSizeF(tile.frame.size()));
    const TileBody body{tile.frame.size(), tile.fillColor(m_palette, style).rgba64(),
                        tile.borderColor(m_palette, style).rgba64(), tile.borderWidth(style)};
    // A body drawn once stands in for the rounded shape wherever it lands
    // on whole pixels, as the canvas and the drag tiles place it.
    const QTransform &transform = painter.worldTransform();
    // A shift of (12, 30) takes the stored pixmap. A shift of (12.5, 30) or any scaling would
    // resample it and blur the border, so the shape is then drawn directly.
    const bool onWholePixels = transform.type() <= QTransform::TxTranslate && transform.dx() == std::round(transform.dx())
                               && transform.dy() == std::round(transform.dy());
    if (onWholePixels)
        painter.drawPixmap(0, 0, bodyPixmap(body));
    else
        paintBody(painter, body);

    // What does not fit a small tile is cut at its edge.
    painter.save();
    // Intersecting keeps a clip the caller has set; replacing it would let the parts draw outside
    // that area.
    painter.setClipRect(bounds, Qt::IntersectClip);
    const QColor &secondary = m_secondary;
    for (const auto &[part, rect] : parts(tile, style)) {
        switch (part) {
        case Part::details:
            painter.drawPixmap(rect.topLeft(),
                               symbol(tile.isShowingDetails ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                      secondary));
            break;
        case Part::linkMark:
            painter.drawPixmap(rect.topLeft(), symbol(QStringLiteral("link"), m_accent));
            break;
        case Part::id:
            // The part is as high as the font's line: its top is the text's.
            painter.setFont(m_idFont);
            painter.setPen(idColor(tile, style));
            painter.drawStaticText(rect.topLeft(), laidOut(m_idTexts, tile.idText(), m_idFont).text);
            break;
        case Part::title:
            // The painter needs the font the text was prepared with, otherwise QStaticText lays it
            // out again while drawing.
            painter.setFont(m_titleFont);
            painter.setPen(m_primary);
            painter.drawStaticText(rect.topLeft(), laidOutTitle(tile.title(), rect.width()));
            break;
        case Part::badge:
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_badgeFill);
            // Radii of half the height round the ends into half circles.
            painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
            painter.setFont(m_badgeFont);
            painter.setPen(secondary);
            painter.drawText(rect, Qt::AlignCenter, QString::number(tile.childCount));
            break;
        case Part::missingMark:
            painter.drawPixmap(rect.topLeft(),
                               symbol(QStringLiteral("exclamationmark.triangle.fill"), m_orange));
            break;
        case Part::open:
            painter.drawPixmap(rect.topLeft(), symbol(QStringLiteral("arrow.up.forward.square"), secondary));
            break;
        case Part::remove:
            painter.drawPixmap(rect.topLeft(), symbol(QStringLiteral("xmark.circle.fill"), secondary));
            break;
        }
    }
    painter.restore();
}

} // namespace sarvinel
