#include "map/views/VaultMapPalette.h"

#include "ui/ViewPalette.h"

namespace sarvinel::VaultMapPalette {

namespace {

QColor rgb(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

} // namespace

QColor hubFill()
{
    static const QColor color = rgb(0.38, 0.702, 0.435);
    return color;
}

QColor hubStroke()
{
    static const QColor color = rgb(0.24, 0.51, 0.305);
    return color;
}

QColor outboundLink()
{
    static const QColor color = rgb(0.92, 0.34, 0.08);
    return color;
}

QColor inboundLink()
{
    static const QColor color = rgb(0.18, 0.45, 0.78);
    return color;
}

QColor reciprocalLink()
{
    static const QColor color = rgb(0.56, 0.32, 0.74);
    return color;
}

QColor pinnedCard()
{
    static const QColor color = rgb(0.88, 0.58, 0.08);
    return color;
}

QColor color(VaultMapColor color, const QPalette &palette)
{
    switch (color) {
    case VaultMapColor::diskBackground:
        return palette.color(QPalette::Base);
    case VaultMapColor::separator:
        return ViewPalette::separator(palette);
    case VaultMapColor::secondaryLabel:
        return ViewPalette::secondaryText(palette);
    case VaultMapColor::focusRing:
        return ViewPalette::isDark(palette) ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case VaultMapColor::label:
        return ViewPalette::primaryText(palette);
    case VaultMapColor::white:
        return QColor(Qt::white);
    case VaultMapColor::originFill:
        return rgb(0.66, 0.82, 0.98);
    case VaultMapColor::originOutline:
        return rgb(0.12, 0.36, 0.66);
    case VaultMapColor::hubFill:
        return hubFill();
    case VaultMapColor::hubStroke:
        return hubStroke();
    case VaultMapColor::outboundLink:
        return outboundLink();
    case VaultMapColor::inboundLink:
        return inboundLink();
    case VaultMapColor::reciprocalLink:
        return reciprocalLink();
    case VaultMapColor::pinnedCard:
        return pinnedCard();
    }
    return {};
}

} // namespace sarvinel::VaultMapPalette
