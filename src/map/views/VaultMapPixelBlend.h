#pragma once

#include <QRgb>
#include <QtGlobal>

namespace sarvinel {

// The pixels of an ARGB32_Premultiplied image that the canvas draws into
// without a painter: its hair lines and dots are too many and too small for
// the painter's per-shape cost.
struct VaultMapRaster {
    uchar *bits = nullptr;
    qsizetype bytesPerLine = 0;
    int width = 0;
    int height = 0;

    QRgb *row(int y) const { return reinterpret_cast<QRgb *>(bits + y * bytesPerLine); }
};

namespace VaultMapPixelBlend {

// Every channel of a premultiplied `pixel` times `factor` / 255, rounded as
// Qt's own blending rounds.
inline QRgb scaled(QRgb pixel, unsigned factor)
{
    quint32 redBlue = (pixel & 0xff00ff) * factor;
    redBlue = ((redBlue + ((redBlue >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    quint32 alphaGreen = ((pixel >> 8) & 0xff00ff) * factor;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return redBlue | alphaGreen;
}

// A premultiplied `source` laid over `destination`.
inline QRgb over(QRgb source, QRgb destination)
{
    const unsigned alpha = qAlpha(source);
    if (alpha == 255)
        return source;
    return source + scaled(destination, 255 - alpha);
}

} // namespace VaultMapPixelBlend

} // namespace sarvinel
