#include "ui/BusyIndicator.h"

#include <QStackedWidget>
#include <QtTest>

using namespace sarvinel;

// An indicator turns only while it can be seen: left turning in a hidden
// page or window it woke the idle program sixty times a second.
class BusyIndicatorTest final : public QObject {
    Q_OBJECT

private slots:
    void turnsOnlyWhileShown();
};

void BusyIndicatorTest::turnsOnlyWhileShown()
{
    QStackedWidget window;
    auto *page = new QWidget;
    auto *indicator = new BusyIndicator(page);
    auto *otherPage = new QWidget;
    window.addWidget(page);
    window.addWidget(otherPage);
    QVERIFY(!indicator->isTurning());

    window.show();
    QVERIFY(indicator->isTurning());
    // Another page of the stack: the indicator's page is hidden.
    window.setCurrentWidget(otherPage);
    QVERIFY(!indicator->isTurning());
    window.setCurrentWidget(page);
    QVERIFY(indicator->isTurning());
    // The whole window hidden.
    window.hide();
    QVERIFY(!indicator->isTurning());
    window.show();
    QVERIFY(indicator->isTurning());
    // The indicator itself hidden.
    indicator->hide();
    QVERIFY(!indicator->isTurning());
}

QTEST_MAIN(BusyIndicatorTest)
#include "tst_busy_indicator.moc"
