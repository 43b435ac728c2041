#include "ui/ScreenFit.h"

#include <QtTest>

using namespace sarvinel;

class ScreenFitTest final : public QObject {
    Q_OBJECT

private slots:
    void fitsTheAvailableArea_data();
    void fitsTheAvailableArea();
};

void ScreenFitTest::fitsTheAvailableArea_data()
{
    // A 1366 x 768 laptop screen with a 32-point panel at the top, and a
    // window manager's title bar of 32 points.
    const QRect laptop(0, 32, 1366, 736);
    const QMargins frame(4, 32, 4, 4);
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QSize>("fittedMinimum");
    QTest::addColumn<QRect>("fittedGeometry");
    // The Writing Assembly's 1280 x 800 and 900 x 720 minimum.
    QTest::newRow("too tall: shorter, minimum lowered") << laptop << QSize(900, 720) << QRect(0, 0, 1280, 800)
                                                         << QSize(900, 700) << QRect(4, 64, 1280, 700);
    // The main window: 758 points high at least with its bars.
    QTest::newRow("minimum above the screen") << laptop << QSize(900, 758) << QRect(100, 80, 1200, 800)
                                              << QSize(900, 700) << QRect(100, 64, 1200, 700);
    QTest::newRow("fits: kept as it is") << QRect(0, 0, 1920, 1200) << QSize(900, 720) << QRect(200, 100, 1280, 800)
                                         << QSize(900, 720) << QRect(200, 100, 1280, 800);
    QTest::newRow("off the right and bottom edges: moved back") << laptop << QSize(760, 600)
                                                                 << QRect(1000, 500, 980, 600) << QSize(760, 600)
                                                                 << QRect(382, 164, 980, 600);
    QTest::newRow("a second screen to the right") << QRect(1366, 0, 1920, 1080) << QSize(760, 760)
                                                  << QRect(0, 0, 980, 860) << QSize(760, 760)
                                                  << QRect(1370, 32, 980, 860);
}

void ScreenFitTest::fitsTheAvailableArea()
{
    QFETCH(QRect, available);
    QFETCH(QSize, minimum);
    QFETCH(QRect, wanted);
    QFETCH(QSize, fittedMinimum);
    QFETCH(QRect, fittedGeometry);
    const FittedWindow fitted = fitWindow(available, QMargins(4, 32, 4, 4), minimum, wanted);
    QCOMPARE(fitted.minimumSize, fittedMinimum);
    QCOMPARE(fitted.geometry, fittedGeometry);
}

QTEST_GUILESS_MAIN(ScreenFitTest)
#include "tst_screen_fit.moc"
