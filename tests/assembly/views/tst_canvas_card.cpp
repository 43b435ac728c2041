#include "assembly/views/WritingAssemblyCanvasTile.h"

#include "../BoardTesting.h"
#include "support/TestCards.h"
#include "ui/ViewPalette.h"

#include <QApplication>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using Tile = WritingAssemblyCanvasTile;
using Part = Tile::Part;
using Style = Tile::Style;

Tile tileOf(WritingAssemblyItem item, const ZettelCard *card, double zoom = 1.0)
{
    Tile tile;
    tile.item = std::move(item);
    tile.card = card;
    tile.zoomScale = zoom;
    tile.frame = QRectF(QPointF(0, 0), Tile::tileSize(zoom)).toRect();
    return tile;
}

ZettelCard cardWithBody(const QString &body)
{
    return placedCard(QStringLiteral("4a1"), QStringLiteral("Live title"), body);
}

// A card with an empty body, kept for the tiles that refer to it.
const ZettelCard *blankCard()
{
    static const ZettelCard card = cardWithBody(QString());
    return &card;
}

WritingAssemblyCanvasTilePainter painter()
{
    return WritingAssemblyCanvasTilePainter(QApplication::font(), QApplication::palette(), 1);
}

// The parts a tile shows, left to right.
QList<Part> partsOf(const Tile &tile, Style style = Style::canvas)
{
    QList<Part> parts;
    for (const auto &[part, rect] : painter().parts(tile, style))
        parts.append(part);
    return parts;
}

} // namespace

class CanvasCardTest : public QObject {
    Q_OBJECT

private slots:
    void sizeAndInsetFollowTheZoom_data();
    void sizeAndInsetFollowTheZoom();
    void partsNeverOverlap();
    void statesStyleTheTile();
    void missingCardAndBadge();
    void titlesAreCutAsTheFontCutsThem();
    void everyLineEndIsABlankOnTheTile_data();
    void everyLineEndIsABlankOnTheTile();
    void popoverTexts_data();
    void popoverTexts();
};

void CanvasCardTest::sizeAndInsetFollowTheZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("inset");
    QTest::addColumn<bool>("fullSize");
    QTest::newRow("1") << 1.0 << QSizeF(340, 42) << 10.0 << true;
    QTest::newRow("2") << 2.0 << QSizeF(680, 84) << 10.0 << true;
    QTest::newRow("0.82") << 0.82 << QSizeF(278.8, 34.44) << 10.0 << true;
    QTest::newRow("0.48") << 0.48 << QSizeF(163.2, 20.16) << 8.0 << true;
    QTest::newRow("0.47") << 0.47 << QSizeF(159.8, 19.74) << 6.0 << false;
}

void CanvasCardTest::sizeAndInsetFollowTheZoom()
{
    QFETCH(double, zoom);
    QFETCH(QSizeF, size);
    QFETCH(double, inset);
    QFETCH(bool, fullSize);
    QCOMPARE(Tile::tileSize(zoom), size);
    QCOMPARE(Tile::inset(zoom), inset);

    // A nested card shows its title and link mark only at full size; its
    // parts start at the inset.
    const Tile nested = tileOf(boardItem("4a1", 0, 0, QStringLiteral("4a")), blankCard(), zoom);
    const QList<Part> expected = fullSize ? QList<Part>{Part::details, Part::linkMark, Part::id, Part::title}
                                          : QList<Part>{Part::details, Part::id};
    QCOMPARE(partsOf(nested), expected);
    QCOMPARE(painter().parts(nested, Style::canvas).first().second.left(), inset);
    QCOMPARE(partsOf(tileOf(boardItem("4a1", 0, 0), blankCard(), zoom)).contains(Part::linkMark), false);
}

void CanvasCardTest::partsNeverOverlap()
{
    // Everything a selected nested tile with children shows, at full size:
    // left to right, apart, inside the insets, the title between.
    Tile tile = tileOf(boardItem("4a1b22", 0, 0, QStringLiteral("4a")), nullptr);
    tile.isSelected = true;
    tile.childCount = 120;
    const WritingAssemblyCanvasTilePainter tiles = painter();
    const WritingAssemblyCanvasTilePainter::Parts parts = tiles.parts(tile, Style::canvas);
    QCOMPARE(partsOf(tile), (QList<Part>{Part::details, Part::linkMark, Part::id, Part::title, Part::badge,
                                         Part::missingMark, Part::open, Part::remove}));
    for (qsizetype index = 1; index < parts.size(); ++index)
        QVERIFY2(parts.at(index - 1).second.right() < parts.at(index).second.left(), qPrintable(QString::number(index)));
    QCOMPARE(parts.last().second.right(), 340.0 - 10);
    QVERIFY(WritingAssemblyCanvasTilePainter::partRect(parts, Part::title)->width() > 100);
    // The open button is where a click opens the card.
    const QRectF open = *WritingAssemblyCanvasTilePainter::partRect(parts, Part::open);
    QCOMPARE(tiles.partAt(tile, Style::canvas, open.center()), std::optional(Part::open));
    QCOMPARE(tiles.partAt(tile, Style::canvas, QPointF(1, 1)), std::nullopt);
}

void CanvasCardTest::statesStyleTheTile()
{
    const QPalette palette = QApplication::palette();
    const QColor accent = palette.color(QPalette::Highlight);
    Tile tile = tileOf(boardItem("4a1", 0, 0), blankCard());
    QCOMPARE(tile.identifier(), QStringLiteral("writingAssembly.canvasCard.4a1"));
    QCOMPARE(tile.borderWidth(Style::canvas), 1.0);
    QCOMPARE(tile.shadowOpacity(), 0.12);
    QVERIFY(!partsOf(tile).contains(Part::open) && !partsOf(tile).contains(Part::remove));

    tile.isSelected = true;
    QCOMPARE(tile.borderWidth(Style::canvas), 1.5);
    QCOMPARE(qRound(tile.borderColor(palette, Style::canvas).alphaF() * 100), qRound(accent.alphaF() * 65));
    QVERIFY(partsOf(tile).contains(Part::open) && partsOf(tile).contains(Part::remove));

    // Attach styling wins over selection.
    tile.isAttachPreviewTarget = true;
    QCOMPARE(tile.borderWidth(Style::canvas), 2.0);
    QCOMPARE(tile.borderColor(palette, Style::canvas), accent);
    QCOMPARE(qRound(tile.fillColor(palette, Style::canvas).alphaF() * 100), qRound(accent.alphaF() * 8));

    // The identifier keeps the address unchanged; a nested card casts a
    // darker shadow and shows its address in a readable accent, never in
    // the selection colour itself.
    const Tile nested = tileOf(boardItem("4a.1-b", 0, 0, QStringLiteral("4a")), nullptr);
    QCOMPARE(nested.identifier(), QStringLiteral("writingAssembly.canvasCard.4a.1-b"));
    QCOMPARE(nested.shadowOpacity(), 0.16);
    QVERIFY(ViewPalette::contrastRatio(nested.idColor(palette, Style::canvas), nested.fillColor(palette, Style::canvas))
            >= ViewPalette::minimumTextContrast);

    // The drag tile: window fill, plain border, no buttons or marks.
    QCOMPARE(tile.fillColor(palette, Style::dragTile), palette.color(QPalette::Window));
    QCOMPARE(tile.borderWidth(Style::dragTile), 1.0);
    const Tile missing = tileOf(boardItem("7", 0, 0), nullptr);
    QCOMPARE(partsOf(tile, Style::dragTile), (QList<Part>{Part::details, Part::id, Part::title}));
    QCOMPARE(partsOf(missing, Style::dragTile), (QList<Part>{Part::details, Part::id, Part::title}));
}

void CanvasCardTest::missingCardAndBadge()
{
    Tile tile = tileOf(boardItem("7", 0, 0, std::nullopt, 0, QStringLiteral("Snapshot title")), nullptr);
    QVERIFY(partsOf(tile).contains(Part::missingMark));
    QCOMPARE(tile.title(), QStringLiteral("Snapshot title"));
    QVERIFY(!partsOf(tile).contains(Part::badge));

    const ZettelCard live = placedCard(QStringLiteral("7"), QStringLiteral("Live title"));
    tile.card = &live;
    tile.childCount = 12;
    QVERIFY(!partsOf(tile).contains(Part::missingMark));
    QCOMPARE(tile.title(), QStringLiteral("Live title"));
    QVERIFY(partsOf(tile).contains(Part::badge));
}

void CanvasCardTest::popoverTexts_data()
{
    QTest::addColumn<std::optional<ZettelCard>>("card");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("footer");
    QTest::newRow("missing") << std::optional<ZettelCard>() << "Missing source card" << "4a1.md";
    QTest::newRow("blank body") << std::optional(cardWithBody(" \n \n ")) << "No body text" << "4a1.md";
    QTest::newRow("two lines") << std::optional(cardWithBody("first\nsecond\n")) << "first second" << "4a1.md";
    QTest::newRow("links, a citation and an image")
        << std::optional(cardWithBody("[[4a]] and [[4b]] [@smith2020]\n![](a.png)"))
        << "[[4a]] and [[4b]] [@smith2020] ![](a.png)" << "4a1.md  links 4";
    QTest::newRow("bibliography jumps only") << std::optional(cardWithBody("[[bib:smith]]")) << "[[bib:smith]]"
                                             << "4a1.md";
}

void CanvasCardTest::popoverTexts()
{
    QFETCH(std::optional<ZettelCard>, card);
    QFETCH(QString, summary);
    QFETCH(QString, footer);
    QCOMPARE(Tile::bodySummary(card ? &*card : nullptr), summary);
    QCOMPARE(Tile::footerText(boardItem("4a1", 0, 0), card ? &*card : nullptr), footer);
}

// A title that fits is drawn whole without being cut first, and a title
// laid out for one room is not taken whole into a smaller one: whatever
// way the painter tells it, the text is the font's own cut of it.
void CanvasCardTest::titlesAreCutAsTheFontCutsThem()
{
    const WritingAssemblyCanvasTilePainter tiles = painter();
    const QFontMetricsF metrics(tiles.titleFont());
    const QString longTitle = QStringLiteral("A title far too long for the room a tile has beside its address");
    const QStringList titles{QStringLiteral("Short"), longTitle, QStringLiteral("Two\nlines of a title"),
                             QStringLiteral("Affine office flow, fjord waffles"),
                             QString::fromUtf8("\u05db\u05d5\u05ea\u05e8\u05ea \u05d0\u05e8\u05d5\u05db\u05d4 "
                                               "\u05de\u05d0\u05d5\u05d3 \u05dc\u05db\u05e8\u05d8\u05d9\u05e1")};
    for (const QString &title : titles) {
        const QString line = QString(title).replace(u'\n', u' ');
        const double whole = metrics.horizontalAdvance(line);
        // From wide to narrow, so that the whole title is laid out first;
        // the room it just fits, a hair less, and fractions of a point.
        QList<double> rooms{400, whole + 0.01, whole, whole - 0.005, whole - 0.4, 120.3, 60, 12.5, 3};
        for (const double room : rooms)
            QCOMPARE(tiles.titleShown(title, room), metrics.elidedText(line, Qt::ElideRight, room));
    }
}

void CanvasCardTest::everyLineEndIsABlankOnTheTile_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("line feed") << QStringLiteral("\n");
    QTest::newRow("carriage return") << QStringLiteral("\r");
    QTest::newRow("vertical tab") << QStringLiteral("\u000B");
    QTest::newRow("form feed") << QStringLiteral("\u000C");
    QTest::newRow("next line") << QStringLiteral("\u0085");
    QTest::newRow("line separator") << QStringLiteral("\u2028");
    QTest::newRow("paragraph separator") << QStringLiteral("\u2029");
}

// A title, an address or a body may hold any line end a card file has; the
// one-line tile draws each as a blank, where Qt would draw a box or break
// the line and clip both halves. The popover's summary does the same, a
// CR LF pair as one blank.
void CanvasCardTest::everyLineEndIsABlankOnTheTile()
{
    QFETCH(QString, lineEnd);
    const WritingAssemblyCanvasTilePainter tiles = painter();
    QCOMPARE(tiles.titleShown(QStringLiteral("Knots") + lineEnd + QStringLiteral("ropes"), 400),
             QStringLiteral("Knots ropes"));
    const ZettelCard card = cardWithBody(QStringLiteral("first") + lineEnd + QStringLiteral("second") + lineEnd);
    QCOMPARE(Tile::bodySummary(&card), QStringLiteral("first second"));
    const ZettelCard crlf = cardWithBody(QStringLiteral("first\r\nsecond"));
    QCOMPARE(Tile::bodySummary(&crlf), QStringLiteral("first second"));
}

QTEST_MAIN(CanvasCardTest)
#include "tst_canvas_card.moc"
