#include "ui/ViewPalette.h"

#include <QFontDatabase>
#include <QWidget>

namespace sarvinel::ViewPalette {

namespace {

QColor faded(const QColor &color, double alpha)
{
    QColor result = color;
    result.setAlphaF(float(alpha));
    return result;
}

} // namespace

bool isDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QColor primaryText(const QPalette &palette)
{
    return palette.color(QPalette::WindowText);
}

QColor secondaryText(const QPalette &palette)
{
    return faded(primaryText(palette), 0.62);
}

QColor tertiaryText(const QPalette &palette)
{
    return faded(primaryText(palette), 0.42);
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
        return QColor(64, 156, 255);
    return color;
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
    const qreal size = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    switch (style) {
    case TextStyle::title2: result.setPointSizeF(size * 1.45); break;
    case TextStyle::headline:
        result.setPointSizeF(size);
        weight = QFont::Bold;
        break;
    case TextStyle::body: result.setPointSizeF(size); break;
    case TextStyle::callout: result.setPointSizeF(size * 0.93); break;
    case TextStyle::caption: result.setPointSizeF(size * 0.84); break;
    }
    result.setWeight(weight);
    return result;
}

QFont monospacedFont(const QFont &base, TextStyle style, QFont::Weight weight)
{
    const QFont styled = font(base, style, weight);
    QFont result = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    result.setPointSizeF(styled.pointSizeF());
    result.setWeight(styled.weight());
    return result;
}

void setForeground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace sarvinel::ViewPalette
