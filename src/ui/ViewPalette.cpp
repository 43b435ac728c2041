/*
 * Derives the views' colours and fonts from the current palette and a base font. Most text and
 * mark colours start as a palette colour or a fixed tint and pass through `readableOn`, which
 * moves them towards white or black until they stand out enough from the backgrounds given. Below
 * that lie the luminance and contrast sums; above it are thin functions that choose the colour,
 * the backgrounds and the minimum. The answers of the search are remembered per thread.
 */
#include "ui/ViewPalette.h"

#include <QFontDatabase>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sarvinel::ViewPalette {

namespace {

QColor faded(const QColor &color, double alpha)
{
    QColor result = color;
    result.setAlphaF(float(alpha));
    return result;
}

// Mixes each channel in a straight line: 0 gives `from`, 1 gives `to`. Alpha is dropped and the
// result is opaque.
QColor mixed(const QColor &from, const QColor &to, double amount)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * amount),
        float(from.greenF() + (to.greenF() - from.greenF()) * amount),
        float(from.blueF() + (to.blueF() - from.blueF()) * amount));
}

// The WCAG luminance, from 0 for black to 1 for white. Channels are made linear first, as sRGB
// values do not grow in step with light.
double relativeLuminance(const QColor &color)
{
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

double leastContrast(const QColor &color, const QList<QColor> &backgrounds)
{
    // 21 is the highest ratio there is, white against black: 1.05 / 0.05.
    double least = 21;
    for (const QColor &background : backgrounds)
        least = std::min(least, contrastRatio(color, background));
    return least;
}

} // namespace

// The result is opaque and the bottom's own alpha is ignored, so a translucent bottom has to be
// laid over something first. Black at alpha 0.3 over white gives a grey of 0.7.
QColor laidOver(const QColor &top, const QColor &bottom)
{
    const double alpha = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * alpha + bottom.redF() * (1 - alpha)),
        float(top.greenF() * alpha + bottom.greenF() * (1 - alpha)),
        float(top.blueF() * alpha + bottom.blueF() * (1 - alpha)));
}

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

double contrastRatio(const QColor &text, const QColor &background)
{
    const QColor opaqueBackground = laidOver(background, Qt::white);
    const double a = relativeLuminance(laidOver(text, opaqueBackground));
    const double b = relativeLuminance(opaqueBackground);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

namespace {

// Needs at least one background. A translucent colour is first made opaque over the first
// background, so their order matters for it. If no step reaches the minimum on every background,
// plain white or black is returned, which may still fall short.
QColor searchedReadableOn(const QColor &color, const QList<QColor> &backgrounds, double minimum)
{
    const QColor start = laidOver(color, laidOver(backgrounds.first(), Qt::white));
    if (color.alpha() == 255 && leastContrast(color, backgrounds) >= minimum)
        return color;
    double darkest = 1;
    for (const QColor &background : backgrounds)
        darkest = std::min(darkest, relativeLuminance(laidOver(background, Qt::white)));
    // Text on a background darker than mid grey gains contrast towards white.
    const QColor target = darkest < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    // Going in fortieths from the start keeps the result as close to the wanted colour as the
    // minimum allows.
    for (int step = 0; step <= 40; ++step) {
        const QColor candidate = mixed(start, target, step / 40.0);
        if (leastContrast(candidate, backgrounds) >= minimum)
            return candidate;
    }
    return target;
}

// One answer of `readableOn`, kept for its exact arguments.
struct ReadableColor {
    QColor color;
    QList<QColor> backgrounds;
    double minimum;
    QColor readable;
};

} // namespace

QColor readableOn(const QColor &color, const QList<QColor> &backgrounds, double minimum)
{
    if (backgrounds.isEmpty())
        return color;
    // Views ask for the same few colours at every paint, and the search
    // costs dozens of powers: the last answers are kept.
    constexpr size_t keptAnswers = 32;
    // One list per thread, so no lock is needed.
    thread_local std::vector<ReadableColor> answers;
    for (const ReadableColor &answer : answers) {
        if (answer.minimum == minimum && answer.color == color && answer.backgrounds == backgrounds)
            return answer.readable;
    }
    // The whole list is dropped when full, so it stays at 32 entries or fewer without tracking
    // their age.
    if (answers.size() >= keptAnswers)
        answers.clear();
    const QColor readable = searchedReadableOn(color, backgrounds, minimum);
    answers.push_back({color, backgrounds, minimum, readable});
    return readable;
}

QColor readableText(const QPalette &palette, const QColor &color)
{
    return readableOn(color, {palette.color(QPalette::Window), palette.color(QPalette::Base)});
}

QColor accentText(const QPalette &palette)
{
    return readableText(palette, palette.color(QPalette::Highlight));
}

// Starts from a faint 30 percent of the text colour, which the search then strengthens as far as a
// mark needs. The result is opaque.
QColor fieldBorder(const QPalette &palette)
{
    return readableOn(faded(primaryText(palette), 0.3),
        {palette.color(QPalette::Window), palette.color(QPalette::Base)}, minimumMarkContrast);
}

// The edge has to stand out on both its sides: from the plain background and from the same
// background under the tint.
QColor selectionEdge(const QPalette &palette, const QColor &tint, const QColor &background)
{
    return readableOn(palette.color(QPalette::Highlight), {background, laidOver(tint, background)},
        minimumMarkContrast);
}

QColor focusRing(const QPalette &palette)
{
    return readableOn(palette.color(QPalette::Highlight),
        {palette.color(QPalette::Window), palette.color(QPalette::Base)}, minimumMarkContrast);
}

QColor primaryText(const QPalette &palette)
{
    return palette.color(QPalette::WindowText);
}

// Black text at 0.62 on a white window starts as a grey of about 0.38. The text comes back opaque,
// unlike `separator`.
QColor secondaryText(const QPalette &palette)
{
    return readableText(palette, faded(primaryText(palette), 0.62));
}

QColor tertiaryText(const QPalette &palette)
{
    return readableText(palette, faded(primaryText(palette), 0.42));
}

QColor green(const QPalette &palette)
{
    return isDark(palette) ? QColor(48, 209, 88) : QColor(36, 160, 68);
}

QColor orange(const QPalette &palette)
{
    return isDark(palette) ? QColor(255, 159, 10) : QColor(222, 120, 0);
}

QColor red(const QPalette &palette)
{
    return isDark(palette) ? QColor(255, 69, 58) : QColor(215, 38, 30);
}

namespace {

// Includes the bar's background, so the same status text can stand in a window, a field or a bar.
QColor readableStatusText(const QPalette &palette, const QColor &status)
{
    return readableOn(status, {palette.color(QPalette::Window), palette.color(QPalette::Base), barBackground(palette)},
        minimumSmallTextContrast);
}

} // namespace

QColor greenText(const QPalette &palette)
{
    return readableStatusText(palette, green(palette));
}

QColor orangeText(const QPalette &palette)
{
    return readableStatusText(palette, orange(palette));
}

QColor smallSecondaryText(const QPalette &palette, const QColor &background)
{
    return readableOn(secondaryText(palette), {background}, minimumSmallTextContrast);
}

QColor smallTertiaryText(const QPalette &palette, const QColor &background)
{
    return readableOn(tertiaryText(palette), {background}, minimumSmallTextContrast);
}

// Stays translucent, so the line blends with whatever it is painted on.
QColor separator(const QPalette &palette)
{
    return faded(primaryText(palette), 0.16);
}

QColor link(const QPalette &palette)
{
    const QColor color = palette.color(QPalette::Link);
    // Palettes often keep the light link colour in a dark scheme, where a
    // deep blue cannot be read.
    if (isDark(palette) && color.lightnessF() < 0.55)
        return readableText(palette, QColor(64, 156, 255));
    return readableText(palette, color);
}

QColor controlBackground(const QPalette &palette)
{
    return palette.color(QPalette::Base);
}

QColor barBackground(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    return isDark(palette) ? window.lighter(112) : window.darker(103);
}

QFont font(const QFont &base, TextStyle style, QFont::Weight weight)
{
    QFont result = base;
    // A font sized in pixels reports a point size of -1; 10 points stand in for it.
    const qreal size = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    switch (style) {
    case TextStyle::title2: result.setPointSizeF(size * 1.45); break;
    case TextStyle::headline:
        result.setPointSizeF(size);
        // A headline is bold whatever weight was passed.
        weight = QFont::Bold;
        break;
    case TextStyle::body: result.setPointSizeF(size); break;
    case TextStyle::callout: result.setPointSizeF(size * 0.93); break;
    case TextStyle::caption: result.setPointSizeF(size * 0.84); break;
    }
    result.setWeight(weight);
    return result;
}

// Takes the family from the system's fixed font, but size and weight from `font`, so both kinds of
// text follow the same styles.
QFont monospacedFont(const QFont &base, TextStyle style, QFont::Weight weight)
{
    const QFont styled = font(base, style, weight);
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPointSizeF(styled.pointSizeF());
    result.setWeight(styled.weight());
    return result;
}

// Sets both roles, as widgets differ in which one they draw text with. The widget receives a
// palette change from this, so calling it on itself from its own change handler needs a guard.
void setForeground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace sarvinel::ViewPalette
