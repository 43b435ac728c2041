#include "card/CardMarkdownPresentation.h"

#include "vault/views/ViewPalette.h"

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

QList<Span> spans(const ZettelMarkdownProfile::Document &document, const QSet<QString> &cardKeys, const Style &style)
{
    QList<Span> result;
    if (document.elements.isEmpty())
        return result;
    const Fonts fonts = fontsFor(style.bodyFont);
    const QPalette &palette = style.palette;
    const QColor linkColor = palette.color(QPalette::Link);
    result.reserve(document.elements.size());

    for (const Element &element : document.elements) {
        switch (element.kind()) {
        case Element::Kind::heading: {
            const ZettelMarkdownProfile::Heading &heading = *element.heading();
            result.append(Span{heading.range, fontFormat(fonts.bodyFamilies, headingPointSize(heading.level),
                                                         QFont::Bold, false)});
            break;
        }
        case Element::Kind::strong: result.append(Span{element.span()->range, fonts.bold}); break;
        case Element::Kind::emphasis: result.append(Span{element.span()->range, fonts.italic}); break;
        case Element::Kind::strikethrough: {
            QTextCharFormat format;
            format.setFontStrikeOut(true);
            result.append(Span{element.span()->range, format});
            break;
        }
        case Element::Kind::code: {
            QTextCharFormat format = fonts.monospaced;
            format.setBackground(ViewPalette::controlBackground(palette));
            result.append(Span{element.span()->range, format});
            break;
        }
        case Element::Kind::listMarker:
            result.append(Span{element.span()->range, foregroundFormat(ViewPalette::secondaryText(palette))});
            break;
        case Element::Kind::cardLink: {
            const ZettelMarkdownProfile::CardLink &link = *element.cardLink();
            // An empty table counts every link as missing, which the lookup
            // below gives by itself.
            const bool exists = cardKeys.contains(link.target.toLower());
            result.append(Span{link.range, underlinedFormat(exists ? linkColor : ViewPalette::red(palette))});
            break;
        }
        case Element::Kind::citation:
            result.append(Span{element.citation()->keyRange, underlinedFormat(linkColor)});
            break;
        case Element::Kind::artifact: break;
        }
    }
    return result;
}

} // namespace sarvinel::CardMarkdownPresentation
