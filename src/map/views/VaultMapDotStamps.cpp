/*
 * Blends small dot images into a raster, drawing each kind of dot once and counting consecutive
 * dots that land on the same pixel with the same image. Such a run stays pending until a different
 * dot or a flush ends it, then goes down as the dot's own image or, for several dots, as one
 * cached image of its copies. The pending pointer refers to an entry of the stamp hash, so a run
 * is laid before that hash is added to or cleared. The last run of a frame needs an explicit
 * flush.
 */
#include "map/views/VaultMapDotStamps.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace sarvinel {

namespace {

// Bounds on what a long glide over a large vault can gather: the stamps,
// and the images of runs of copies (larger, and fewer are needed).
constexpr qsizetype keptStamps = 20000;
constexpr qsizetype keptCopies = 4096;

} // namespace

void VaultMapDotStamps::stamp(const VaultMapRaster &raster, QPointF center, double radius, const QColor &fill,
    const QColor &stroke, double lineWidth)
{
    // The centre is rounded to eighths, then split into a whole pixel and an offset from 0 to 7.
    // Rounding down keeps the offset from going negative: −0.3 becomes −2 eighths, so pixel −1 and
    // offset 6.
    const double eighthsX = std::round(center.x() * 8);
    const double eighthsY = std::round(center.y() * 8);
    const double pixelX = std::floor(eighthsX / 8);
    const double pixelY = std::floor(eighthsY / 8);
    // Far beyond the raster (or not a number): nothing to lay.
    if (!(std::abs(pixelX) < 1e9) || !(std::abs(pixelY) < 1e9))
        return;
    // Room for the radius, half the outline and a spare pixel: radius 3 and line width 1 give 5,
    // and so an image of side 12.
    const int margin = int(std::ceil(radius + lineWidth / 2)) + 1;
    const Placement placement{{fill.rgba(), stroke.rgba(), qint64(std::llround(lineWidth * 64)),
                                  qint64(std::llround(radius * 64)), int(eighthsX - pixelX * 8),
                                  int(eighthsY - pixelY * 8)},
        int(pixelX) - margin, int(pixelY) - margin};
    if (m_pendingStamp && placement == m_pending) {
        ++m_pendingCopies;
        return;
    }
    flush(raster);
    m_pendingStamp = &prepared(placement.key, fill, stroke, radius, lineWidth, margin);
    m_pending = placement;
    m_pendingCopies = 1;
}

void VaultMapDotStamps::flush(const VaultMapRaster &raster)
{
    if (!m_pendingStamp)
        return;
    const Stamp &stamp = *m_pendingStamp;
    m_pendingStamp = nullptr;
    lay(raster, m_pendingCopies == 1 ? stamp : copiesOf(m_pending.key, stamp, m_pendingCopies), m_pending.left,
        m_pending.top);
}

void VaultMapDotStamps::forget()
{
    m_stamps.clear();
    m_copies.clear();
    m_saturation.clear();
}

void VaultMapDotStamps::lay(const VaultMapRaster &raster, const Stamp &stamp, int left, int top)
{
    const uchar *sourceBits = stamp.image.constBits();
    const qsizetype sourceStride = stamp.image.bytesPerLine();
    const int rows = int(stamp.rowSpans.size());
    for (int y = std::max(0, -top); y < rows && top + y < raster.height; ++y) {
        // Clipping moves the loop's bounds: with left −3, x starts at 3 or later, and target[3] is
        // the raster's pixel 0.
        const int firstX = std::max(stamp.rowSpans[size_t(y)].first, -left);
        const int endX = std::min(stamp.rowSpans[size_t(y)].second, raster.width - left);
        const QRgb *source = reinterpret_cast<const QRgb *>(sourceBits + y * sourceStride);
        QRgb *target = raster.row(top + y) + left;
        for (int x = firstX; x < endX; ++x)
            target[x] = VaultMapPixelBlend::over(source[x], target[x]);
    }
}

const VaultMapDotStamps::Stamp &VaultMapDotStamps::prepared(
    const Key &key, const QColor &fill, const QColor &stroke, double radius, double lineWidth, int margin)
{
    const auto found = m_stamps.constFind(key);
    if (found != m_stamps.cend())
        return *found;
    // Drops everything at once. The stamp method has flushed by now, so no pending pointer is left
    // into the cleared hash.
    if (m_stamps.size() > keptStamps)
        forget();
    const int side = 2 * margin + 2;
    Stamp stamp;
    stamp.image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    stamp.image.fill(Qt::transparent);
    QPainter painter(&stamp.image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(stroke, lineWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(fill);
    const double x = margin + key.offsetX / 8.0;
    const double y = margin + key.offsetY / 8.0;
    painter.drawEllipse(QRectF(x - radius, y - radius, 2 * radius, 2 * radius));
    painter.end();
    // A row without a painted pixel gets the span (side, side), which lay passes over.
    for (int row = 0; row < side; ++row) {
        const QRgb *pixels = reinterpret_cast<const QRgb *>(stamp.image.constScanLine(row));
        int first = 0;
        while (first < side && !pixels[first])
            ++first;
        int end = side;
        while (end > first && !pixels[end - 1])
            --end;
        stamp.rowSpans.emplace_back(first, end);
    }
    return *m_stamps.insert(key, std::move(stamp));
}

const VaultMapDotStamps::Stamp &VaultMapDotStamps::copiesOf(const Key &key, const Stamp &stamp, int copies)
{
    const auto saturation = m_saturation.constFind(key);
    if (saturation != m_saturation.cend())
        copies = std::min(copies, *saturation);
    const auto found = m_copies.constFind({key, copies});
    if (found != m_copies.cend())
        return *found;
    if (m_copies.size() > keptCopies) {
        // Keeps the stamp the caller holds.
        m_copies.clear();
        m_saturation.clear();
    }
    Stamp laid{QImage(stamp.image.size(), QImage::Format_ARGB32_Premultiplied), stamp.rowSpans};
    laid.image.fill(Qt::transparent);
    const VaultMapRaster raster{laid.image.bits(), laid.image.bytesPerLine(), laid.image.width(), laid.image.height()};
    QImage before;
    for (int copy = 0; copy < copies; ++copy) {
        // A deep copy, since lay writes through the raw bits: an image sharing them would change
        // too and always compare equal.
        before = laid.image.copy();
        lay(raster, stamp, 0, 0);
        // If the 41st copy changes nothing, 40 is recorded and the image is kept under 40; a later
        // run of 3000 is cut to 40 and finds it.
        if (laid.image == before) {
            copies = copy;
            m_saturation.insert(key, copies);
            break;
        }
    }
    return *m_copies.insert({key, copies}, std::move(laid));
}

} // namespace sarvinel
