#include "ui/ReadingOrderFocusChain.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace sarvinel;

class ReadingOrderFocusChainTest final : public QObject {
    Q_OBJECT

private slots:
    void tabFollowsTheLayoutAfterControlsAreMadeLate_data();
    void tabFollowsTheLayoutAfterControlsAreMadeLate();
};

void ReadingOrderFocusChainTest::tabFollowsTheLayoutAfterControlsAreMadeLate_data()
{
    // Where in the column each field is put, in the order the fields are
    // made; the column then reads field 0, 1, 2, 3 from the top.
    QTest::addColumn<QList<int>>("insertAt");
    QTest::addColumn<bool>("inOrderAtFirst");
    QTest::newRow("made in reading order") << QList<int>{0, 1, 2, 3} << true;
    QTest::newRow("one made last goes second") << QList<int>{0, 1, 1, 3} << false;
    QTest::newRow("made bottom up") << QList<int>{0, 0, 0, 0} << false;
}

void ReadingOrderFocusChainTest::tabFollowsTheLayoutAfterControlsAreMadeLate()
{
    QFETCH(QList<int>, insertAt);
    QFETCH(bool, inOrderAtFirst);
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    for (qsizetype made = 0; made < insertAt.size(); ++made)
        column->insertWidget(std::min<int>(insertAt.at(made), column->count()), new QLineEdit(&window));
    QList<QWidget *> reading;
    for (int row = 0; row < column->count(); ++row)
        reading.append(column->itemAt(row)->widget());
    ReadingOrderFocusChain chain(&window, [&window] { return ReadingOrderFocusChain::tabStopsBelow(&window); });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QCOMPARE(ReadingOrderFocusChain::tabStopsBelow(&window), reading);
    QCOMPARE(ReadingOrderFocusChain::followInChain(reading), inOrderAtFirst);
    reading.constFirst()->setFocus();
    for (qsizetype next = 1; next < reading.size(); ++next) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), reading.at(next));
    }
    QVERIFY(ReadingOrderFocusChain::followInChain(reading));

    // A field made later second from the top is put there once Tab is
    // pressed. (Made later at the very top it would already be right: the
    // chain is a ring, and Tab wraps from the last field to the first.)
    auto *late = new QLineEdit(&window);
    column->insertWidget(1, late);
    late->show();
    reading.insert(1, late);
    QVERIFY(!ReadingOrderFocusChain::followInChain(reading));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(ReadingOrderFocusChain::followInChain(reading));
}

QTEST_MAIN(ReadingOrderFocusChainTest)
#include "tst_reading_order_focus_chain.moc"
