/*
 * Puts a plain scroll bar and the pictured one through the same changes and compares their grabbed
 * images after each. The steps build on one another, so each starts from the state the last one
 * left.
 */
#include "ui/PicturedScrollBar.h"

#include <QPalette>
#include <QtTest>

using namespace sarvinel;

class PicturedScrollBarTest final : public QObject {
    Q_OBJECT

private slots:
    void showsWhatTheStyleDrawsAsTheBarChanges();
};

// The kept picture must look like the bar drawn anew after every change:
// a stale one would show the slider where it was, or the old colours.
void PicturedScrollBarTest::showsWhatTheStyleDrawsAsTheBarChanges()
{
    QScrollBar plain(Qt::Vertical);
    PicturedScrollBar pictured(Qt::Vertical);
    const auto set = [&](auto change) {
        change(plain);
        change(static_cast<QScrollBar &>(pictured));
    };
    set([](QScrollBar &bar) {
        bar.resize(14, 300);
        bar.setRange(0, 1000);
        bar.setPageStep(300);
        bar.setValue(200);
    });
    const QImage first = pictured.grab().toImage();
    QCOMPARE(first, plain.grab().toImage());
    // A second grab with no change between must give the same image.
    QCOMPARE(pictured.grab().toImage(), first);

    set([](QScrollBar &bar) { bar.setValue(600); });
    // Proves that the new value shows at all; otherwise a stale picture could match the plain bar.
    QVERIFY(pictured.grab().toImage() != first);
    QCOMPARE(pictured.grab().toImage(), plain.grab().toImage());

    set([](QScrollBar &bar) { bar.setRange(0, 100); });
    // The value drops from 600 to the new maximum of 100, and the page step's share grows from
    // 300/1300 to 300/400, so the slider changes in length too.
    QCOMPARE(pictured.grab().toImage(), plain.grab().toImage());

    set([](QScrollBar &bar) {
        QPalette dark = bar.palette();
        dark.setColor(QPalette::Window, QColor(40, 40, 44));
        dark.setColor(QPalette::Button, QColor(60, 60, 66));
        bar.setPalette(dark);
    });
    QCOMPARE(pictured.grab().toImage(), plain.grab().toImage());

    set([](QScrollBar &bar) { bar.setEnabled(false); });
    // Value and range stay the same here; only the enabled state differs.
    QCOMPARE(pictured.grab().toImage(), plain.grab().toImage());
}

QTEST_MAIN(PicturedScrollBarTest)
#include "tst_pictured_scroll_bar.moc"
