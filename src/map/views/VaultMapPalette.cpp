/*
 * Turns a colour name of the map into the QColor to paint with. Names that depend on the
 * appearance are answered from the given palette on each call, so a changed palette shows at once;
 * the rest, apart from white, come from a list filled on first use from a table of fixed
 * fractions.
 */
#include "map/views/VaultMapPalette.h"

#include "ui/ViewPalette.h"

#include <QList>

#include <array>

namespace sarvinel::VaultMapPalette {

namespace {

struct FixedColor {
    VaultMapColor name;
    double red;
    double green;
    double blue;
};

constexpr std::array fixedColors{
    FixedColor{VaultMapColor::originFill, 0.66, 0.82, 0.98},
    FixedColor{VaultMapColor::originOutline, 0.12, 0.36, 0.66},
    FixedColor{VaultMapColor::hubFill, 0.38, 0.702, 0.435},
    FixedColor{VaultMapColor::hubStroke, 0.24, 0.51, 0.305},
    FixedColor{VaultMapColor::outboundLink, 0.92, 0.34, 0.08},
    FixedColor{VaultMapColor::inboundLink, 0.18, 0.45, 0.78},
    FixedColor{VaultMapColor::reciprocalLink, 0.56, 0.32, 0.74},
    FixedColor{VaultMapColor::pinnedCard, 0.88, 0.58, 0.08},
};

// Indexed by the colour's number; appearance colours stay invalid here.
const QList<QColor> &builtFixedColors()
{
    static const QList<QColor> colors = [] {
        // One slot for each number up to pinnedCard, so a name in the table must not be numbered
        // above it.
        QList<QColor> built(qsizetype(VaultMapColor::pinnedCard) + 1);
        for (const FixedColor &fixed : fixedColors)
            built[qsizetype(fixed.name)] = QColor::fromRgbF(float(fixed.red), float(fixed.green), float(fixed.blue));
        return built;
    }();
    return colors;
}

} // namespace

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
    default:
        // For a number beyond the list, value() returns an invalid QColor, where indexing would
        // reach out of range.
        return builtFixedColors().value(qsizetype(color));
    }
}

} // namespace sarvinel::VaultMapPalette
