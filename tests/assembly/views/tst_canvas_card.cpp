#include "assembly/views/WritingAssemblyCanvasCardView.h"

#include "../BoardTesting.h"
#include "support/TestCards.h"

#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using Tile = WritingAssemblyCanvasCardView;

// What a tile asked of the canvas, one line per call.
struct ActionLog {
    QStringList calls;

    WritingAssemblyCanvasCardActions actions()
    {
        WritingAssemblyCanvasCardActions result;
        result.select = [this] { calls.append(QStringLiteral("select")); };
        result.openSource = [this] { calls.append(QStringLiteral("open")); };
        result.remove = [this] { calls.append(QStringLiteral("remove")); };
        result.drag.beginDrag = [this](const WritingAssemblyWorkspaceDragSource &source, QPointF point) {
            calls.append(QStringLiteral("begin %1 %2,%3").arg(source.key).arg(point.x()).arg(point.y()));
        };
        result.drag.updateDrag = [this](QPointF point) {
            calls.append(QStringLiteral("update %1,%2").arg(point.x()).arg(point.y()));
        };
        result.drag.finishDrag = [this](QPointF point) {
            calls.append(QStringLiteral("finish %1,%2").arg(point.x()).arg(point.y()));
        };
        return result;
    }
};

Tile::Content contentOf(WritingAssemblyItem item, std::optional<ZettelCard> card, double zoom = 1.0)
{
    Tile::Content content;
    content.item = std::move(item);
    content.card = std::move(card);
    content.zoomScale = zoom;
    return content;
}

ZettelCard cardWithBody(const QString &body)
{
    return placedCard(QStringLiteral("4a1"), QStringLiteral("Live title"), body);
}

bool isShown(const QWidget *widget)
{
    return widget && !widget->isHidden();
}

QLabel *labelWithText(const QWidget *tile, const QString &text)
{
    for (QLabel *label : tile->findChildren<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

QToolButton *buttonWithTip(const QWidget *tile, const QString &tip)
{
    for (QToolButton *button : tile->findChildren<QToolButton *>()) {
        if (button->toolTip() == tip)
            return button;
    }
    return nullptr;
}

void sendMouse(QWidget *widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
{
    const QPointF global = widget->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, {});
    QApplication::sendEvent(widget, &event);
}

} // namespace

class CanvasCardTest : public QObject {
    Q_OBJECT

private slots:
    void sizeAndInsetFollowTheZoom_data();
    void sizeAndInsetFollowTheZoom();
    void statesStyleTheTile();
    void missingCardAndBadge();
    void popoverTexts_data();
    void popoverTexts();
    void detailsButtonOpensAndClosesThePopover();
    void clicksSelectAndDragsReportGlobalPoints();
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

    // A nested card shows its title and link mark only at full size; the
    // fonts keep their sizes at every zoom.
    Tile reference(Tile::Style::canvas);
    reference.setContent(contentOf(boardItem("4a1", 0, 0), cardWithBody(QString())));
    Tile tile(Tile::Style::canvas);
    tile.setContent(contentOf(boardItem("4a1", 0, 0, QStringLiteral("4a")), cardWithBody(QString()), zoom));
    QCOMPARE(isShown(labelWithText(&tile, QStringLiteral("Live title"))), fullSize);
    QCOMPARE(isShown(tile.findChild<QLabel *>(QStringLiteral("symbol.link"))), fullSize);
    QCOMPARE(tile.layout()->contentsMargins().left(), int(inset));
    QCOMPARE(labelWithText(&tile, QStringLiteral("Live title"))->font(),
             labelWithText(&reference, QStringLiteral("Live title"))->font());
}

void CanvasCardTest::statesStyleTheTile()
{
    Tile tile(Tile::Style::canvas);
    const QPalette palette = tile.palette();
    const QColor accent = palette.color(QPalette::Highlight);
    Tile::Content content = contentOf(boardItem("4a1", 0, 0), cardWithBody(QString()));
    tile.setContent(content);
    QCOMPARE(tile.objectName(), QStringLiteral("writingAssembly.canvasCard.4a1"));
    QCOMPARE(tile.borderWidth(), 1.0);
    QCOMPARE(tile.shadowOpacity(), 0.12);
    QVERIFY(!isShown(buttonWithTip(&tile, "Open Source Card")) && !isShown(buttonWithTip(&tile, "Remove from Board")));

    content.isSelected = true;
    tile.setContent(content);
    QCOMPARE(tile.borderWidth(), 1.5);
    QCOMPARE(qRound(tile.borderColor().alphaF() * 100), qRound(accent.alphaF() * 65));
    QVERIFY(isShown(buttonWithTip(&tile, "Open Source Card")) && isShown(buttonWithTip(&tile, "Remove from Board")));
    QCOMPARE(buttonWithTip(&tile, "Remove from Board")->accessibleName(),
             QStringLiteral("Remove 4a1 Live title from Board"));
    QCOMPARE(buttonWithTip(&tile, "Open Source Card")->accessibleName(), QStringLiteral("Open source card 4a1 Live title"));

    // Attach styling wins over selection.
    content.isAttachPreviewTarget = true;
    tile.setContent(content);
    QCOMPARE(tile.borderWidth(), 2.0);
    QCOMPARE(tile.borderColor(), accent);
    QCOMPARE(qRound(tile.fillColor().alphaF() * 100), qRound(accent.alphaF() * 8));

    // The identifier keeps the address unchanged; a nested card casts a
    // darker shadow.
    Tile nested(Tile::Style::canvas);
    nested.setContent(contentOf(boardItem("4a.1-b", 0, 0, QStringLiteral("4a")), std::nullopt));
    QCOMPARE(nested.objectName(), QStringLiteral("writingAssembly.canvasCard.4a.1-b"));
    QCOMPARE(nested.shadowOpacity(), 0.16);

    // The drag tile: window fill, plain border, no buttons or identifier.
    Tile dragTile(Tile::Style::dragTile);
    dragTile.setContent(content);
    QCOMPARE(dragTile.fillColor(), palette.color(QPalette::Window));
    QCOMPARE(dragTile.borderWidth(), 1.0);
    QVERIFY(dragTile.findChildren<QToolButton *>().isEmpty());
    QVERIFY(dragTile.objectName().isEmpty());
}

void CanvasCardTest::missingCardAndBadge()
{
    Tile tile(Tile::Style::canvas);
    Tile::Content content = contentOf(boardItem("7", 0, 0, std::nullopt, 0, QStringLiteral("Snapshot title")),
                                      std::nullopt);
    tile.setContent(content);
    QVERIFY(isShown(tile.findChild<QLabel *>(QStringLiteral("symbol.exclamationmark.triangle.fill"))));
    QVERIFY(labelWithText(&tile, QStringLiteral("Snapshot title")));
    QVERIFY(!labelWithText(&tile, QStringLiteral("0")) || !isShown(labelWithText(&tile, QStringLiteral("0"))));

    content.card = placedCard(QStringLiteral("7"), QStringLiteral("Live title"));
    content.childCount = 12;
    tile.setContent(content);
    QVERIFY(!isShown(tile.findChild<QLabel *>(QStringLiteral("symbol.exclamationmark.triangle.fill"))));
    QVERIFY(labelWithText(&tile, QStringLiteral("Live title")));
    QVERIFY(isShown(labelWithText(&tile, QStringLiteral("12"))));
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
    QCOMPARE(Tile::bodySummary(card), summary);
    QCOMPARE(Tile::footerText(boardItem("4a1", 0, 0), card), footer);
}

void CanvasCardTest::detailsButtonOpensAndClosesThePopover()
{
    Tile tile(Tile::Style::canvas);
    tile.setContent(contentOf(boardItem("4a1", 0, 0), cardWithBody("first\nsecond")));
    tile.resize(340, 42);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    QToolButton *details = buttonWithTip(&tile, "Show Card Details");
    QVERIFY(details);
    QCOMPARE(details->accessibleName(), QStringLiteral("Show details for 4a1 Live title"));
    QCOMPARE(details->accessibleDescription(), QStringLiteral("Hidden"));

    details->click();
    QVERIFY(tile.isShowingDetails());
    QWidget *popover = tile.detailsPopover();
    QVERIFY(popover && popover->isVisible());
    QCOMPARE(popover->width(), 340);
    QCOMPARE(popover->findChild<QLabel *>("writingAssembly.canvasCard.details.body")->text(),
             QStringLiteral("first second"));
    QCOMPARE(details->accessibleDescription(), QStringLiteral("Shown"));

    // Dismissing the popover (a click outside it) resets the state.
    popover->close();
    QVERIFY(!tile.isShowingDetails());
    QCOMPARE(details->accessibleDescription(), QStringLiteral("Hidden"));
}

void CanvasCardTest::clicksSelectAndDragsReportGlobalPoints()
{
    ActionLog log;
    Tile tile(Tile::Style::canvas, log.actions());
    tile.setContent(contentOf(boardItem("4a1", 0, 0), cardWithBody(QString())));
    tile.resize(340, 42);
    tile.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tile));
    const QPoint origin = tile.mapToGlobal(QPoint(0, 0));

    // Less than 3 points of travel: a click, no drag.
    sendMouse(&tile, QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton);
    sendMouse(&tile, QEvent::MouseMove, QPoint(102, 21), Qt::LeftButton);
    sendMouse(&tile, QEvent::MouseButtonRelease, QPoint(102, 21), Qt::NoButton);
    QCOMPARE(log.calls, QStringList{"select"});

    log.calls.clear();
    sendMouse(&tile, QEvent::MouseButtonPress, QPoint(100, 20), Qt::LeftButton);
    sendMouse(&tile, QEvent::MouseMove, QPoint(110, 20), Qt::LeftButton);
    sendMouse(&tile, QEvent::MouseMove, QPoint(120, 30), Qt::LeftButton);
    sendMouse(&tile, QEvent::MouseButtonRelease, QPoint(125, 30), Qt::NoButton);
    const auto at = [origin](int x, int y) { return QStringLiteral("%1,%2").arg(origin.x() + x).arg(origin.y() + y); };
    QCOMPARE(log.calls, (QStringList{"begin 4a1 " + at(100, 20), "update " + at(110, 20), "begin 4a1 " + at(100, 20),
                                     "update " + at(120, 30), "finish " + at(125, 30)}));

    log.calls.clear();
    QTest::mouseDClick(&tile, Qt::LeftButton, {}, QPoint(100, 20));
    QVERIFY(log.calls.contains("open"));
}

QTEST_MAIN(CanvasCardTest)
#include "tst_canvas_card.moc"
