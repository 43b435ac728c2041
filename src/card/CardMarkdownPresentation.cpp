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
    // One format per look, shared by every range that has it: copies are
    // cheap and compare equal at a glance.
    const Fonts fonts = fontsFor(style.bodyFont);
    const QPalette &palette = style.palette;
    Looks result;
    const auto set = [&result](Look look, const QTextCharFormat &format) { result.formats[std::size_t(look)] = format; };
    set(Look::bold, fonts.bold);
    set(Look::italic, fonts.italic);
    QTextCharFormat strikethrough;
    strikethrough.setFontStrikeOut(true);
    set(Look::strikethrough, strikethrough);
    QTextCharFormat code = fonts.monospaced;
    code.setBackground(ViewPalette::controlBackground(palette));
    set(Look::code, code);
    set(Look::listMarker, foregroundFormat(ViewPalette::secondaryText(palette)));
    // The palette's link colour is often the deep blue of a light scheme,
    // unreadable on a dark editor: take it as readable as any other text.
    set(Look::link, underlinedFormat(ViewPalette::link(palette)));
    set(Look::missingLink, underlinedFormat(ViewPalette::red(palette)));
    for (int level = 1; level <= 6; ++level)
        set(Look(int(Look::heading1) + level - 1),
            fontFormat(fonts.bodyFamilies, headingPointSize(level), QFont::Bold, false));
    return result;
}

QList<Span> spans(const QString &body, const QSet<QString> &cardKeys)
{
    QList<Span> result;
    const auto append = [&result](const TextRange &range, Look look) {
        result.append(Span{qint32(range.location), qint32(range.length), look});
    };
    // Element by element, not from a list of them all, which for a long
    // body took several times what its spans take.
    ZettelMarkdownProfile::forEachElement(body, [&](const Element &element) {
        switch (element.kind()) {
        case Element::Kind::heading: {
            const int level = std::clamp(element.heading()->level, 1, 6);
            append(element.heading()->range, Look(int(Look::heading1) + level - 1));
            break;
        }
        case Element::Kind::strong: append(element.span()->range, Look::bold); break;
        case Element::Kind::emphasis: append(element.span()->range, Look::italic); break;
        case Element::Kind::strikethrough: append(element.span()->range, Look::strikethrough); break;
        case Element::Kind::code: append(element.span()->range, Look::code); break;
        case Element::Kind::listMarker: append(element.span()->range, Look::listMarker); break;
        case Element::Kind::cardLink: {
            const ZettelMarkdownProfile::CardLink &cardLink = *element.cardLink();
            // An empty table counts every link as missing, which the lookup
            // gives by itself.
            const bool exists = cardKeys.contains(cardLink.target.toLower());
            append(cardLink.range, exists ? Look::link : Look::missingLink);
            break;
        }
        case Element::Kind::citation: append(element.citation()->keyRange, Look::link); break;
        case Element::Kind::artifact: break;
        }
    });
    return result;
}

} // namespace sarvinel::CardMarkdownPresentation
