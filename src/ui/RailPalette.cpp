/*
 * Derives the rail's colours and small fonts from the palette or font a caller passes in. Surface
 * colours choose between a light value and a dark one by the palette's appearance, while lines,
 * tints and text colours come from the palette itself, some with reduced alpha or adjusted to be
 * readable. Apart from the fixed light colours, which are built once, nothing is kept between
 * calls, so a changed palette takes effect at the next call.
 */
#include "ui/RailPalette.h"

#include "ui/ViewPalette.h"

#include <QFontDatabase>

namespace sarvinel::RailPalette {

namespace {

// The fixed light colours, exactly as chosen (0.972, not 0.97).
const QColor &lightRailBackground()
{
    static const QColor color = QColor::fromRgbF(0.972f, 0.974f, 0.979f);
    return color;
}

const QColor &lightTabStripBackground()
{
    static const QColor color = QColor::fromRgbF(0.925f, 0.933f, 0.945f);
    return color;
}

const QColor &lightEmptyBackground()
{
    static const QColor color = QColor::fromRgbF(0.973f, 0.976f, 0.982f);
    return color;
}

const QColor &lightBadgeBackground()
{
    static const QColor color = QColor::fromRgbF(0.965f, 0.969f, 0.976f);
    return color;
}

QColor windowBackground(const QPalette &palette)
{
    return palette.color(QPalette::Window);
}

// The background under page content: a step darker than the window.
QColor underPageBackground(const QPalette &palette)
{
    // A factor of 125 divides the brightness by 1.25, so a value of 50 becomes 40.
    return palette.color(QPalette::Window).darker(125);
}

} // namespace

Appearance appearance(const QPalette &palette)
{
    return ViewPalette::isDark(palette) ? Appearance::dark : Appearance::light;
}

QColor adaptiveColor(Appearance appearance, const QColor &light, const QColor &dark)
{
    return appearance == Appearance::dark ? dark : light;
}

QColor railBackground(const QPalette &palette)
{
    return adaptiveColor(appearance(palette), lightRailBackground(), underPageBackground(palette));
}

QColor tabStripBackground(const QPalette &palette)
{
    return adaptiveColor(appearance(palette), lightTabStripBackground(), windowBackground(palette));
}

QColor itemBackground(const QPalette &palette)
{
    return adaptiveColor(appearance(palette), Qt::white, ViewPalette::controlBackground(palette));
}

QColor emptyBackground(const QPalette &palette)
{
    // In a dark palette an empty surface and a row surface get the same colour; only the light
    // values differ.
    return adaptiveColor(appearance(palette), lightEmptyBackground(), ViewPalette::controlBackground(palette));
}

QColor badgeBackground(const QPalette &palette)
{
    return adaptiveColor(appearance(palette), lightBadgeBackground(), windowBackground(palette));
}

QColor selectionTint(const QPalette &palette)
{
    return withOpacity(accent(palette), 0.18);
}

QColor separator(const QPalette &palette)
{
    return separatorColorWithOpacity(palette, 0.9);
}

QColor border(const QPalette &palette)
{
    return separatorColorWithOpacity(palette, 0.8);
}

QColor link(const QPalette &palette)
{
    return ViewPalette::link(palette);
}

QColor secondaryText(const QPalette &palette)
{
    return ViewPalette::secondaryText(palette);
}

QColor smallSecondaryText(const QPalette &palette)
{
    // A selected row's tint lies over the rail or the window.
    const QColor tint = selectionTint(palette);
    // The tint is translucent, so its colour on screen depends on what is under it: it is laid
    // over each background before the contrast is judged. A new surface that carries small text
    // needs an entry here.
    return ViewPalette::readableOn(secondaryText(palette),
        {itemBackground(palette), railBackground(palette), ViewPalette::laidOver(tint, railBackground(palette)),
            ViewPalette::laidOver(tint, palette.color(QPalette::Window))},
        ViewPalette::minimumSmallTextContrast);
}

QColor tertiaryText(const QPalette &palette)
{
    return ViewPalette::tertiaryText(palette);
}

QColor primaryText(const QPalette &palette)
{
    return ViewPalette::primaryText(palette);
}

QColor accent(const QPalette &palette)
{
    return palette.color(QPalette::Highlight);
}

QColor accentText(const QPalette &palette)
{
    return ViewPalette::readableOn(accent(palette), {railBackground(palette), itemBackground(palette),
        palette.color(QPalette::Window), palette.color(QPalette::Base)});
}

QList<QColor> branchColors(const QPalette &palette)
{
    // Both lists keep the same length and order of hues, since a branch picks its colour by index:
    // index 1 is green in either appearance.
    if (appearance(palette) == Appearance::dark)
        return {QColor(10, 132, 255), QColor(48, 209, 88), QColor(255, 159, 10), QColor(191, 90, 242),
            QColor(255, 55, 95)};
    return {QColor(0, 122, 255), QColor(40, 167, 69), QColor(255, 149, 0), QColor(175, 82, 222),
        QColor(255, 45, 85)};
}

QColor separatorColorWithOpacity(const QPalette &palette, double opacity)
{
    return withOpacity(ViewPalette::separator(palette), opacity);
}

QColor withOpacity(QColor color, double opacity)
{
    // Multiplied, not replaced, so a colour that is already translucent stays so: alpha 0.5 at
    // opacity 0.8 gives 0.4. The opacity belongs between 0 and 1.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QFont caption(const QFont &base, QFont::Weight weight)
{
    return ViewPalette::font(base, ViewPalette::TextStyle::caption, weight);
}

QFont caption2(const QFont &base, QFont::Weight weight)
{
    QFont font = caption(base, weight);
    // Scaled from the caption, so it follows the base font: a caption of 10 points gives 9.2.
    font.setPointSizeF(font.pointSizeF() * 0.92);
    return font;
}

QFont monospacedCaption(const QFont &base, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Only the size comes from `base`; the family is the system's fixed-pitch one.
    font.setPointSizeF(caption(base).pointSizeF());
    font.setWeight(weight);
    return font;
}

} // namespace sarvinel::RailPalette
