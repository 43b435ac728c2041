#include "ui/ScreenFit.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <optional>

using namespace sarvinel;

namespace {

// A window manager's title bar of 32 points and thin borders.
const QMargins frame(4, 32, 4, 4);

} // namespace

class ScreenFitTest final : public QObject {
    Q_OBJECT

private slots:
    void fitsTheAvailableArea_data();
    void fitsTheAvailableArea();
    void panesScrollWhereTheScreenIsTooSmall_data();
    void panesScrollWhereTheScreenIsTooSmall();
};

void ScreenFitTest::fitsTheAvailableArea_data()
{
    // A 1366 x 768 laptop screen with a 32-point panel at the top, and a
    // 1920 x 1080 screen without panels.
    const QRect laptop(0, 32, 1366, 736);
    const QRect fullHD(0, 0, 1920, 1080);
    const std::optional<QPoint> unplaced;
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("size");
    // The window's own place: remembered or set by the program; none for a
    // window shown for the first time.
    QTest::addColumn<std::optional<QPoint>>("place");
    QTest::addColumn<QSize>("fittedMinimum");
    QTest::addColumn<QRect>("fittedGeometry");

    // First placements: the Writing Assembly (1280 x 800, at least
    // 900 x 720), the Vault Map (980 x 860, at least 760 x 760) and the help
    // window (760 x 680) are centred, and shrink only where the screen is
    // smaller.
    QTest::newRow("new Writing Assembly, 1920 x 1080")
        << fullHD << QSize(900, 720) << QSize(1280, 800) << unplaced << QSize(900, 720) << QRect(320, 154, 1280, 800);
    QTest::newRow("new Vault Map, 1920 x 1080")
        << fullHD << QSize(760, 760) << QSize(980, 860) << unplaced << QSize(760, 760) << QRect(470, 124, 980, 860);
    QTest::newRow("new help window, 1920 x 1080")
        << fullHD << QSize() << QSize(760, 680) << unplaced << QSize() << QRect(580, 214, 760, 680);
    QTest::newRow("new Writing Assembly, laptop: shorter, minimum lowered")
        << laptop << QSize(900, 720) << QSize(1280, 800) << unplaced << QSize(900, 700) << QRect(43, 64, 1280, 700);
    QTest::newRow("new Vault Map, laptop")
        << laptop << QSize(760, 760) << QSize(980, 860) << unplaced << QSize(760, 700) << QRect(193, 64, 980, 700);
    QTest::newRow("new help window, laptop")
        << laptop << QSize() << QSize(760, 680) << unplaced << QSize() << QRect(303, 74, 760, 680);
    QTest::newRow("new window wider than the screen")
        << laptop << QSize(900, 600) << QSize(2400, 600) << unplaced << QSize(900, 600) << QRect(4, 114, 1358, 600);

    // Remembered or program-set places are kept where they fit.
    QTest::newRow("placed, fits: kept as it is") << QRect(0, 0, 1920, 1200) << QSize(900, 720) << QSize(1280, 800)
                                                 << std::optional(QPoint(200, 100)) << QSize(900, 720)
                                                 << QRect(200, 100, 1280, 800);
    QTest::newRow("placed below the bottom edge at 1920 x 1080: moved up")
        << fullHD << QSize(900, 720) << QSize(1280, 800) << std::optional(QPoint(320, 295)) << QSize(900, 720)
        << QRect(320, 276, 1280, 800);
    QTest::newRow("remembered on a larger screen: shorter, minimum lowered")
        << laptop << QSize(900, 720) << QSize(1280, 800) << std::optional(QPoint(0, 0)) << QSize(900, 700)
        << QRect(4, 64, 1280, 700);
    // The main window: 758 points high at least with its bars.
    QTest::newRow("remembered, minimum above the screen") << laptop << QSize(900, 758) << QSize(1200, 800)
                                                          << std::optional(QPoint(100, 80)) << QSize(900, 700)
                                                          << QRect(100, 64, 1200, 700);
    QTest::newRow("remembered off the right and bottom edges: moved back")
        << laptop << QSize(760, 600) << QSize(980, 600) << std::optional(QPoint(1000, 500)) << QSize(760, 600)
        << QRect(382, 164, 980, 600);
    QTest::newRow("remembered on a screen now gone, left of a second screen")
        << QRect(1366, 0, 1920, 1080) << QSize(760, 760) << QSize(980, 860) << std::optional(QPoint(0, 0))
        << QSize(760, 760) << QRect(1370, 32, 980, 860);
}

void ScreenFitTest::fitsTheAvailableArea()
{
    QFETCH(QRect, available);
    QFETCH(QSize, minimum);
    QFETCH(QSize, size);
    QFETCH(std::optional<QPoint>, place);
    QFETCH(QSize, fittedMinimum);
    QFETCH(QRect, fittedGeometry);
    const FittedWindow fitted = place ? fitWindow(available, frame, minimum, QRect(*place, size))
                                      : fitNewWindow(available, frame, minimum, size);
    QCOMPARE(fitted.minimumSize, fittedMinimum);
    QCOMPARE(fitted.geometry, fittedGeometry);
    // The whole window, frame and all, lies on the screen.
    QVERIFY2(available.contains(fitted.geometry.marginsAdded(frame)),
        qPrintable(QStringLiteral("%1 %2 %3 %4").arg(fitted.geometry.x()).arg(fitted.geometry.y())
                       .arg(fitted.geometry.width()).arg(fitted.geometry.height())));
}

void ScreenFitTest::panesScrollWhereTheScreenIsTooSmall_data()
{
    QTest::addColumn<QSize>("leastPanes");
    QTest::addColumn<bool>("scrolls");
    // A Main Box and a rail side by side, as the workbench has them.
    QTest::newRow("wider than the screen") << QSize(480 + 340, 300) << true;
    QTest::newRow("fitting") << QSize(300 + 200, 200) << false;
}

void ScreenFitTest::panesScrollWhereTheScreenIsTooSmall()
{
    QFETCH(QSize, leastPanes);
    QFETCH(bool, scrolls);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    if (available.width() >= 900)
        QSKIP("the screen is larger than the window's least size");

    QMainWindow window;
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    auto *mainBox = new QWidget(content);
    auto *rail = new QWidget(content);
    rail->setFocusPolicy(Qt::StrongFocus);
    const int railWidth = 340 * leastPanes.width() / (480 + 340);
    mainBox->setMinimumSize(leastPanes.width() - railWidth, leastPanes.height());
    rail->setMinimumSize(railWidth, leastPanes.height());
    row->addWidget(mainBox);
    row->addWidget(rail);
    content->setMinimumSize(scrolls ? QSize(900, 700) : leastPanes);
    window.setCentralWidget(content);
    window.resize(1200, 800);
    fitWindowToScreen(&window, content);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(window.width() <= available.width() && window.height() <= available.height());
    auto *area = qobject_cast<QScrollArea *>(window.centralWidget());
    QCOMPARE(area != nullptr, scrolls);
    // Side by side, each at least as large as it must be.
    QVERIFY2(mainBox->geometry().right() < rail->geometry().left(),
        qPrintable(QStringLiteral("main box ends at %1, rail starts at %2")
                       .arg(mainBox->geometry().right())
                       .arg(rail->geometry().left())));
    QVERIFY(content->rect().contains(rail->geometry()));
    if (!area)
        return;
    // The keyboard brings the rail into view.
    rail->setFocus();
    QTRY_VERIFY(area->horizontalScrollBar()->value() > 0);
    const QRect railInView(rail->mapTo(area->viewport(), QPoint(0, 0)), rail->size());
    QVERIFY(railInView.left() >= 0 && railInView.right() < area->viewport()->width());
}

QTEST_MAIN(ScreenFitTest)
#include "tst_screen_fit.moc"
