/*
 * Checks the colours, margins, line breaks and painted pixels of the rail's small building blocks.
 * Colours are compared against a light and a dark palette passed in explicitly, so most of those
 * checks need no window. The painting tests render into images and compare them, either at chosen
 * pixels or as a whole, to show that stored drawings and stored line breaks never outlive the
 * size, colour, text or font they were made for. Tests that compare layouts first make sure that
 * their text really wraps, since a single line would prove nothing.
 */
#include "rail/NeighborhoodMiniCard.h"
#include "rail/PinnedItemRow.h"
#include "ui/ContextMiniCard.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"
#include "support/TestCards.h"
#include "support/ViewScreenshots.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Taken from the current style and not from the application's palette, so it relies on
// initTestCase having set Fusion.
QPalette lightPalette()
{
    return QApplication::style()->standardPalette();
}

// QColor's own comparison also looks at how a colour is stored, so equal colours can compare
// unequal. This compares the red, green, blue and alpha values at 16 bits each.
bool sameColor(const QColor &a, const QColor &b)
{
    return a.rgba64() == b.rgba64();
}

} // namespace

class RailSurfacesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void paletteFollowsAppearance();
    void itemSurfaceColors_data();
    void itemSurfaceColors();
    void labelsAndEmptySlot();
    void wrappedLabelDrawsItsLinesAsPlainText();
    void miniCard();
    void surfacePaintedAgainFromCopy();
    void wrappedLabelFollowsTextAndFont();
    void wrappedTextsLayATabOutAsABlank_data();
    void wrappedTextsLayATabOutAsABlank();
};

// The light side is pinned to exact values, while the dark side is checked against roles of the
// given palette, so another dark palette would pass with its own colours.
void RailSurfacesTest::paletteFollowsAppearance()
{
    const QPalette light = lightPalette();
    const QPalette dark = darkPalette();
    QCOMPARE(RailPalette::appearance(light), RailPalette::Appearance::light);
    QCOMPARE(RailPalette::appearance(dark), RailPalette::Appearance::dark);
    // No match counts as light.
    QVERIFY(sameColor(RailPalette::adaptiveColor(RailPalette::Appearance::none, Qt::white, Qt::black), Qt::white));

    // The fixed light colours, exactly as chosen.
    QVERIFY(sameColor(RailPalette::railBackground(light), QColor::fromRgbF(0.972f, 0.974f, 0.979f)));
    // Exact values are possible on the light side because these colours do not depend on the
    // palette's own roles.
    QVERIFY(sameColor(RailPalette::tabStripBackground(light), QColor::fromRgbF(0.925f, 0.933f, 0.945f)));
    QVERIFY(sameColor(RailPalette::itemBackground(light), Qt::white));
    // The dark side comes from the palette.
    QVERIFY(sameColor(RailPalette::itemBackground(dark), dark.color(QPalette::Base)));
    QVERIFY(sameColor(RailPalette::tabStripBackground(dark), dark.color(QPalette::Window)));
    // Only the relation is fixed: the rail has to be darker than the window around it, by whatever
    // amount.
    QVERIFY(RailPalette::railBackground(dark).lightnessF() < dark.color(QPalette::Window).lightnessF());
    // Opacities multiply the colour's own alpha.
    const double separatorAlpha = RailPalette::separatorColorWithOpacity(light, 1).alphaF();
    // Guards the two checks below, which would hold for any factor if the separator were fully
    // transparent.
    QVERIFY(separatorAlpha > 0);
    // With a separator alpha of 0.5, for example, the separator must come out at 0.45 and the
    // border at 0.4. The tolerance allows for rounding in the stored alpha.
    QVERIFY(qAbs(RailPalette::separator(light).alphaF() - separatorAlpha * 0.9) < 0.001);
    QVERIFY(qAbs(RailPalette::border(light).alphaF() - separatorAlpha * 0.8) < 0.001);
    QCOMPARE(RailPalette::branchColors(dark).size(), 5);
}

// Fill and border are given as names, because the real colours differ between the two palettes
// each row is tested with; the test resolves them per palette. The style's values are, in order,
// selected, bordered, fill opacity and padding.
void RailSurfacesTest::itemSurfaceColors_data()
{
    QTest::addColumn<RailItemSurfaceStyle>("style");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("border");
    // A selected row looks the same whatever its border and opacity say.
    QTest::newRow("selected") << RailItemSurfaceStyle{true, false, 0.0, 8} << "tint" << "accent";
    // Border flag and half opacity are both set here, yet the expected colours are those of the
    // row above.
    QTest::newRow("selected, bordered") << RailItemSurfaceStyle{true, true, 0.5, 8} << "tint" << "accent";
    QTest::newRow("bordered") << RailItemSurfaceStyle{false, true, 1.0, 8} << "item" << "border";
    QTest::newRow("no border") << RailItemSurfaceStyle{false, false, 1.0, 8} << "item" << "clear";
    // An opacity of 0 leaves the fill fully transparent, and the missing border does the same for
    // the outline.
    QTest::newRow("invisible fill") << RailItemSurfaceStyle{false, false, 0.0, 8} << "clear" << "clear";
}

void RailSurfacesTest::itemSurfaceColors()
{
    QFETCH(RailItemSurfaceStyle, style);
    QFETCH(QString, fill);
    QFETCH(QString, border);
    for (const QPalette &palette : {lightPalette(), darkPalette()}) {
        const QColor accent = palette.color(QPalette::Highlight);
        // Built inside the loop, since each entry derives from the palette at hand.
        const QHash<QString, QColor> named{{"tint", RailPalette::withOpacity(accent, 0.18)},
            {"accent", RailPalette::withOpacity(accent, 0.88)}, {"item", RailPalette::itemBackground(palette)},
            {"border", RailPalette::border(palette)}};
        const RailSurfaceColors colors = railItemSurfaceColors(palette, style);
        // A fully transparent colour may carry any red, green and blue, so "clear" is checked by
        // alpha alone.
        if (fill == QLatin1String("clear"))
            QCOMPARE(colors.fill.alpha(), 0);
        else
            QVERIFY(sameColor(colors.fill, named.value(fill)));
        if (border == QLatin1String("clear"))
            QCOMPARE(colors.border.alpha(), 0);
        else
            QVERIFY(sameColor(colors.border, named.value(border)));
    }

    // The padding is the content's margin, the fill or border aside.
    RailItemSurface surface(style);
    // The rows differ in border and opacity but share a padding of 8, so the border must not add
    // to the margin.
    QCOMPARE(surface.layout()->contentsMargins(), QMargins(8, 8, 8, 8));
}

void RailSurfacesTest::labelsAndEmptySlot()
{
    const ContextSectionLabel parent(QStringLiteral("Parent"));
    // The label stores the heading in capitals, so text() does not return the string it was given.
    QCOMPARE(parent.text(), QStringLiteral("PARENT"));
    QVERIFY(sameColor(parent.textColor(), RailPalette::secondaryText(parent.palette())));

    const EmptyNeighborhoodSlot slot(QStringLiteral("No parent"));
    QCOMPARE(slot.title(), QStringLiteral("No parent"));
    // Nothing is shown in this test; the margins are readable as soon as the layout is set up.
    QCOMPARE(slot.layout()->contentsMargins(), QMargins(9, 9, 9, 9));
}

void RailSurfacesTest::miniCard()
{
    const ZettelCard card = placedCard(QStringLiteral("4a1"), QStringLiteral("Example"));
    // Declared before the window, so it outlives the cards whose clicks write into it by
    // reference.
    QList<std::optional<QString>> writes;
    // Reads as no selection at all times, even after a write, so the second click below meets the
    // same state as the first.
    Binding<std::optional<QString>> selection{[] { return std::optional<QString>(); },
        [&writes](const std::optional<QString> &id) { writes.append(id); }};

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *plain = new ContextMiniCard(card, false, std::nullopt, selection, &window);
    const QString longTitle = QStringLiteral("A title long enough to need far more than three lines in a narrow "
                                             "card, so that its end is cut off with an ellipsis somewhere");
    // Its title needs more lines than the card allows, and it also carries a branch marker, unlike
    // the plain card.
    auto *current = new ContextMiniCard(placedCard(QStringLiteral("4a2"), longTitle), true, BranchMarker{2},
        selection, &window);
    layout->addWidget(plain);
    layout->addWidget(current);
    // Takes up the spare height. Without it the layout could stretch the cards and the height
    // comparison below would say little.
    layout->addStretch(1);
    // The narrow width is what forces the long title to be cut.
    window.resize(220, 320);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(plain->objectName(), QStringLiteral("mainBox.card.4a1"));
    QCOMPARE(plain->accessibleName(), QStringLiteral("4a1, Example"));
    QCOMPARE(plain->titleLines(), QStringList{QStringLiteral("Example")});
    const QStringList lines = current->titleLines();
    // The title stops at the limit, and its last line must end in the ellipsis character, which is
    // what 0x2026 stands for.
    QCOMPARE(lines.size(), ContextMiniCard::maxTitleLines);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    // Height follows the number of title lines: one for the plain card, the maximum for the other.
    QVERIFY(current->height() > plain->height());

    // No comparison with the selection: a second click writes again.
    QTest::mouseClick(plain, Qt::LeftButton);
    QTest::mouseClick(plain, Qt::LeftButton);
    // The extra parentheses keep the commas in the template and the braces from being read as
    // further macro arguments.
    QCOMPARE(writes, (QList<std::optional<QString>>{card.id, card.id}));
    screenshot(&window, QStringLiteral("rail-mini-cards"));
}

// A surface is drawn once per size and colours and copied after that: a
// copy must not stand in for another colour or size, and it keeps its
// logical size on a high-density device.
void RailSurfacesTest::surfacePaintedAgainFromCopy()
{
    // Paints one surface on white at logical position (5, 5). The image has ratio times as many
    // pixels each way, and the device pixel ratio is set before the painter starts, so the same
    // logical coordinates work for both ratios.
    const auto paint = [](const QColor &fill, QSize size, qreal ratio) {
        QImage image(QSize(60, 40) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintRailSurface(painter, QRectF(QPointF(5, 5), size), {fill, QColor(Qt::black)});
        painter.end();
        return image;
    };
    const QColor red(Qt::red);
    const QColor blue(Qt::blue);
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage first = paint(red, QSize(40, 30), ratio);
        // The second call has the same size and colours, so it may be served from the copy and
        // must match the first drawing pixel for pixel.
        QCOMPARE(paint(red, QSize(40, 30), ratio), first);
        // pixelColor() counts device pixels, hence the multiplication: the surface's centre (25,
        // 20) is pixel (50, 40) at ratio 2.
        QCOMPARE(first.pixelColor(QPoint(25, 20) * ratio), red);
        // Same size, other fill: a copy looked up by size alone would still be red here.
        QCOMPARE(paint(blue, QSize(40, 30), ratio).pixelColor(QPoint(25, 20) * ratio), blue);
        // Inside the border's right edge, and just outside it.
        const QImage narrow = paint(red, QSize(20, 30), ratio);
        // This surface spans 5 to 25 across, so 23 is filled and 26 is bare background. The 40
        // wide copy from before would reach 45 and turn 26 red.
        QCOMPARE(narrow.pixelColor(QPoint(23, 20) * ratio), red);
        QCOMPARE(narrow.pixelColor(QPoint(26, 20) * ratio), QColor(Qt::white));
    }
    // A painter that scales draws the surface itself, at the scaled size.
    QImage scaled(120, 80, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::white);
    QPainter painter(&scaled);
    // The rectangle now covers device pixels 10 to 90 across and 10 to 70 down. Pixel (80, 50)
    // lies inside it, but outside the 10 to 50 by 10 to 40 that an unscaled copy would cover.
    painter.scale(2, 2);
    paintRailSurface(painter, QRectF(5, 5, 40, 30), {red, QColor(Qt::black)});
    painter.end();
    QCOMPARE(scaled.pixelColor(80, 50), red);
}

// The label keeps its lines per width until its text or font changes.
void RailSurfacesTest::wrappedLabelFollowsTextAndFont()
{
    // A size in pixels rather than points keeps the line breaks independent of the screen's
    // resolution.
    QFont font = QApplication::font();
    font.setPixelSize(12);
    // The last argument limits the number of lines; 0 sets no limit, so a larger font can add
    // lines freely.
    RailWrappedTextLabel label(QStringLiteral("Short"), font, RailPalette::primaryText, 0);
    label.resize(160, 100);
    QCOMPARE(label.lines(), QStringList{QStringLiteral("Short")});
    // Read before the text changes, so a height kept from the short text would be caught below.
    const int oneLine = label.heightForWidth(160);

    label.setText(QStringLiteral("A longer text that surely wraps onto more than one line at this width"));
    QVERIFY(label.lines().size() > 1);
    QVERIFY(label.heightForWidth(160) > oneLine);

    const qsizetype linesAtTwelve = label.lines().size();
    font.setPixelSize(24);
    // The text and width stay the same, so more lines can only come from breaking the text again
    // for the new font.
    label.setFont(font);
    QVERIFY(label.lines().size() > linesAtTwelve);
}

// The label draws its lines shaped once; the picture must be what drawing
// each line as plain text shows, also after its text or font changed.
void RailSurfacesTest::wrappedLabelDrawsItsLinesAsPlainText()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    RailWrappedTextLabel label(QString(), font, RailPalette::primaryText, 2);
    // The reference picture, drawn afresh from the label's current size, font, palette and lines.
    // It trusts the label's line breaks and checks only how they are painted.
    const auto expected = [&label] {
        QImage image(label.size() * label.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(label.devicePixelRatio());
        // grab() includes the widget's background, so the reference starts from the same window
        // colour.
        image.fill(label.palette().color(QPalette::Window));
        QPainter painter(&image);
        painter.setFont(label.font());
        painter.setPen(RailPalette::primaryText(label.palette()));
        const int lineSpacing = QFontMetrics(label.font()).lineSpacing();
        int top = 0;
        for (const QString &line : label.lines()) {
            // This drawText() takes its string as plain text, so tags and entities appear as
            // characters, as the label must show them too. Each line gets a strip of one line
            // spacing.
            painter.drawText(QRect(0, top, label.width(), lineSpacing), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                line);
            top += lineSpacing;
        }
        return image;
    };
    // Images of different formats never compare equal, so the grabbed picture is converted to the
    // reference's format.
    const auto drawn = [&label] { return label.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); };
    // The height depends on the text and font, so this has to run again after each change and
    // before drawing.
    const auto fit = [&label] { label.resize(150, label.heightForWidth(150)); };
    // Covers a title longer than the two-line limit, text that looks like markup, and letters from
    // several scripts that one font may not hold.
    for (const QString &text : {QStringLiteral("Memory and the Retention of Knowledge: a title cut after two lines"),
             QStringLiteral("<b>Bold</b> &amp; <i>tags</i> shown as typed"), QStringLiteral("Dvořák · 漢字 · テキスト")}) {
        label.setText(text);
        fit();
        QCOMPARE(drawn(), expected());
    }
    // The last text stays in place, so lines shaped for the 12 pixel font must be dropped because
    // of the font alone.
    font.setPixelSize(17);
    label.setFont(font);
    fit();
    QCOMPARE(drawn(), expected());
}

void RailSurfacesTest::wrappedTextsLayATabOutAsABlank_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("wrapped label") << "label";
    QTest::newRow("Nearby card") << "nearby";
    QTest::newRow("placement neighbour") << "neighbour";
}

// A title or message written with a tab wraps at the width the row draws
// it at. The label drew a tab as a gap to the next tab stop, and the
// cards, which draw it as one blank, measured it as such a gap and so
// broke their lines, and cut their last one with "…", words too early.
void RailSurfacesTest::wrappedTextsLayATabOutAsABlank()
{
    QFETCH(QString, view);
    // Builds the chosen view from the same text, with the gap as the one difference. The return
    // type is spelled out because the branches create three different widget classes.
    const auto make = [&view](const QString &gap) -> std::unique_ptr<QWidget> {
        const QString text = QStringLiteral("Knots:") + gap
            + QStringLiteral("on ropes, the sea, the harbour and the ships that sail from it at dawn");
        const ZettelCard card = placedCard(QStringLiteral("4a"), text);
        std::unique_ptr<QWidget> widget;
        if (view == QLatin1String("label"))
            widget = std::make_unique<RailWrappedTextLabel>(text, QApplication::font(), RailPalette::primaryText, 2);
        else if (view == QLatin1String("nearby"))
            widget = std::make_unique<ContextMiniCard>(card, false, std::nullopt, Binding<std::optional<QString>>{});
        else
            widget = std::make_unique<NeighborhoodMiniCard>(card, QStringLiteral("Parent"), false);
        // Sized to the height the view asks for, so a different number of lines would also show up
        // in the size comparison.
        widget->resize(180, widget->heightForWidth(180));
        return widget;
    };
    // The three classes share no common function for their lines. The final static_cast is valid
    // because make() creates nothing but these types.
    const auto lines = [](QWidget *widget) {
        if (auto *label = qobject_cast<RailWrappedTextLabel *>(widget))
            return label->lines();
        if (auto *card = qobject_cast<ContextMiniCard *>(widget))
            return card->titleLines();
        return static_cast<NeighborhoodMiniCard *>(widget)->titleLines();
    };
    const std::unique_ptr<QWidget> withTab = make(QStringLiteral("\t"));
    const std::unique_ptr<QWidget> withBlank = make(QStringLiteral(" "));
    // Unless the text wraps, the width given to the tab could not move a line break and the
    // comparison would prove little.
    QVERIFY(lines(withBlank.get()).size() > 1);
    // Equal strings also mean that the lines hold a blank where the text has its tab.
    QCOMPARE(lines(withTab.get()), lines(withBlank.get()));
    QCOMPARE(withTab->size(), withBlank->size());
    // Lines can break alike and still be painted with a wider gap, so the pictures are compared as
    // well.
    QCOMPARE(withTab->grab().toImage(), withBlank->grab().toImage());
    // Assistive tools hear the text as written.
    QVERIFY(withTab->accessibleName().contains(QStringLiteral("Knots:\ton ropes")));
}

QTEST_MAIN(RailSurfacesTest)
#include "tst_rail_surfaces.moc"
