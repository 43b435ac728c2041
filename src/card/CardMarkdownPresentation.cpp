#include "card/CardMarkdownPresentation.h"

#include "ui/ViewPalette.h"

#include <QFontDatabase>

#include <algorithm>

namespace sarvinel::CardMarkdownPresentation {

namespace {

using ZettelMarkdownProfile::Element;

// The body font's size in points; a font given in pixels counts as the
// application's default size.
qreal bodyPointSize(const QFont &bodyFont)
{
    return bodyFont.pointSizeF() > 0 ? bodyFont.pointSizeF() : QFont().pointSizeF();
}

QTextCharFormat fontFormat(const QStringList &families, qreal pointSize, QFont::Weight weight, bool italic)
{
    QTextCharFormat format;
    format.setFontFamilies(families);
    format.setFontPointSize(pointSize);
    format.setFontWeight(weight);
    format.setFontItalic(italic);
    return format;
}

struct Fonts {
    QTextCharFormat bold;
    QTextCharFormat italic;
    QTextCharFormat monospaced;
    QStringList bodyFamilies;
};

Fonts fontsFor(const QFont &bodyFont)
{
    const qreal size = bodyPointSize(bodyFont);
    const QStringList families = bodyFont.families().isEmpty() ? QStringList{bodyFont.family()} : bodyFont.families();
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QStringList fixedFamilies = fixed.families().isEmpty() ? QStringList{fixed.family()} : fixed.families();
    return Fonts{
        fontFormat(families, size, QFont::Bold, false),
        fontFormat(families, size, QFont::Normal, true),
        fontFormat(fixedFamilies, size, QFont::Normal, false),
        families,
    };
}

QTextCharFormat foregroundFormat(const QColor &color)
{
    QTextCharFormat format;
    format.setForeground(color);
    return format;
}

QTextCharFormat underlinedFormat(const QColor &color)
{
    QTextCharFormat format = foregroundFormat(color);
    format.setFontUnderline(true);
    return format;
}

} // namespace

qreal headingPointSize(int level)
{
    return std::max(24 - 2 * level, 14);
}

QTextCharFormat baseFormat(const Style &style)
{
    QTextCharFormat format;
    format.setFont(style.bodyFont);
    format.setForeground(style.palette.color(QPalette::Text));
    return format;
}

Looks looks(const Style &style)
{
    // One format per look, shared by every span that has it: copies are
    // cheap and compare equal at a glance.
    const Fonts fonts = fontsFor(style.bodyFont);
    const QPalette &palette = style.palette;
    Looks result;
    result.bold = fonts.bold;
    result.italic = fonts.italic;
    result.strikethrough.setFontStrikeOut(true);
    result.code = fonts.monospaced;
    result.code.setBackground(ViewPalette::controlBackground(palette));
    result.listMarker = foregroundFormat(ViewPalette::secondaryText(palette));
    // The palette's link colour is often the deep blue of a light scheme,
    // unreadable on a dark editor: take it as readable as any other text.
    result.link = underlinedFormat(ViewPalette::link(palette));
    result.missingLink = underlinedFormat(ViewPalette::red(palette));
    result.headings.append(QTextCharFormat());
    for (int level = 1; level <= 6; ++level)
        result.headings.append(fontFormat(fonts.bodyFamilies, headingPointSize(level), QFont::Bold, false));
    return result;
}

QList<Span> spans(const QString &body, const QSet<QString> &cardKeys, const Looks &looks)
{
    QList<Span> result;
    // Element by element, not from a list of them all, which for a long
    // body took several times what its spans take.
    const auto reserve = [&result](qsizetype count) { result.reserve(count); };
    ZettelMarkdownProfile::forEachElement(body, reserve, [&](const Element &element) {
        switch (element.kind()) {
        case Element::Kind::heading: {
            const int level = std::clamp(element.heading()->level, 1, int(looks.headings.size()) - 1);
            result.append(Span{element.heading()->range, looks.headings.at(level)});
            break;
        }
        case Element::Kind::strong: result.append(Span{element.span()->range, looks.bold}); break;
        case Element::Kind::emphasis: result.append(Span{element.span()->range, looks.italic}); break;
        case Element::Kind::strikethrough: result.append(Span{element.span()->range, looks.strikethrough}); break;
        case Element::Kind::code: result.append(Span{element.span()->range, looks.code}); break;
        case Element::Kind::listMarker: result.append(Span{element.span()->range, looks.listMarker}); break;
        case Element::Kind::cardLink: {
            const ZettelMarkdownProfile::CardLink &cardLink = *element.cardLink();
            // An empty table counts every link as missing, which the lookup
            // gives by itself.
            const bool exists = cardKeys.contains(cardLink.target.toLower());
            result.append(Span{cardLink.range, exists ? looks.link : looks.missingLink});
            break;
        }
        case Element::Kind::citation: result.append(Span{element.citation()->keyRange, looks.link}); break;
        case Element::Kind::artifact: break;
        }
    });
    return result;
}

} // namespace sarvinel::CardMarkdownPresentation
