#pragma once

#include "map/views/VaultMapPixelBlend.h"

#include <QColor>
#include <QHash>
#include <QImage>

#include <utility>
#include <vector>

namespace sarvinel {

// Node dots stamped from small images, each drawn once per colour, size and
// eighth of a pixel of offset: tens of thousands of dots each frame, mostly
// of a handful of kinds, cost a copy each instead of a filled and an
// outlined ellipse. Drawn into a clear image and then laid over the canvas,
// a dot blends as if drawn in place; the eighth of a pixel moves it by less
// than the eye sees.
//
// Far subtrees gather on a few spots of the rim, where thousands of dots
// fall on the same stamp at the same pixel: a run of such dots is laid as
// one image of the run's copies laid over each other, which stops changing
// after a few hundred copies at most.
class VaultMapDotStamps {
public:
    // Lays the dot over `raster`, clipped to it, as a filled and outlined
    // antialiased ellipse centred at `center` (pixel coordinates) would be.
    // The dot may wait for the next one to see whether it starts a run:
    // call `flush` before anything else draws into the raster.
    void stamp(const VaultMapRaster &raster, QPointF center, double radius, const QColor &fill,
        const QColor &stroke, double lineWidth);
    void flush(const VaultMapRaster &raster);

private:
    struct Key {
        QRgb fill = 0;
        QRgb stroke = 0;
        qint64 width = 0;
        qint64 radius = 0;
        int offsetX = 0;
        int offsetY = 0;

        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.fill, key.stroke, key.width, key.radius, key.offsetX, key.offsetY);
    }

    // A stamp at a pixel.
    struct Placement {
        Key key;
        int left = 0;
        int top = 0;

        bool operator==(const Placement &) const = default;
    };
    friend size_t qHash(const Placement &placement, size_t seed = 0)
    {
        return qHashMulti(seed, placement.key, placement.left, placement.top);
    }

    // A dot's image and, for each of its rows, the span of pixels it
    // covers: a round dot leaves most of its square clear.
    struct Stamp {
        QImage image;
        std::vector<std::pair<int, int>> rowSpans;
    };

    const Stamp &prepared(const Key &key, const QColor &fill, const QColor &stroke, double radius,
        double lineWidth, int margin);
    const Stamp &copiesOf(const Key &key, const Stamp &stamp, int copies);
    void forget();
    static void lay(const VaultMapRaster &raster, const Stamp &stamp, int left, int top);

    QHash<Key, Stamp> m_stamps;
    QHash<std::pair<Key, int>, Stamp> m_copies;
    // For a stamp: the number of copies past which a further one changes
    // no pixel.
    QHash<Key, int> m_saturation;
    Placement m_pending;
    const Stamp *m_pendingStamp = nullptr;
    int m_pendingCopies = 0;
};

} // namespace sarvinel
