#include "app/CaretBlinkTimeout.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QtTest>

#include <memory>

using namespace sarvinel;
using namespace std::chrono_literals;

namespace {

// Counts the repaints of one widget: a blinking caret repaints its field
// at every turn.
class PaintCounter final : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A field with the caret after some blanks, so that nothing but the caret
// is drawn where it stands.
std::unique_ptr<QWidget> makeField(bool multiline)
{
    const QString text = QStringLiteral("abc      ");
    if (multiline) {
        auto field = std::make_unique<QPlainTextEdit>(text);
        field->moveCursor(QTextCursor::End);
        return field;
    }
    auto field = std::make_unique<QLineEdit>(text);
    field->setCursorPosition(int(text.size()));
    return field;
}

// The widget the field paints its text and caret on.
QWidget *paintedPart(QWidget *field)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(field))
        return area->viewport();
    return field;
}

// Whether the caret is drawn: a dark mark where the cursor stands on the
// field's light background (the cursor's place is given in the painted
// part's coordinates).
bool showsCaret(QWidget *field)
{
    const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().adjusted(-1, 0, 1, 0);
    const QImage image = paintedPart(field)->grab().toImage();
    for (int y = cursor.top(); y <= cursor.bottom(); ++y) {
        for (int x = cursor.left(); x <= cursor.right(); ++x) {
            if (image.rect().contains(x, y) && image.pixelColor(x, y).lightness() < 100)
                return true;
        }
    }
    return false;
}

} // namespace

class CaretBlinkTimeoutTest : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::styleHints()->setCursorFlashTime(100); }

    void caretRestsWhenIdleAndBlinksOnInput_data();
    void caretRestsWhenIdleAndBlinksOnInput();
};

void CaretBlinkTimeoutTest::caretRestsWhenIdleAndBlinksOnInput_data()
{
    QTest::addColumn<bool>("multiline");
    QTest::newRow("filter field") << false;
    QTest::newRow("card body") << true;
}

void CaretBlinkTimeoutTest::caretRestsWhenIdleAndBlinksOnInput()
{
    QFETCH(bool, multiline);
    const std::unique_ptr<QWidget> field = makeField(multiline);
    field->resize(240, multiline ? 120 : 30);
    field->show();
    field->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(field.get()));
    field->setFocus();
    PaintCounter paints;
    paintedPart(field.get())->installEventFilter(&paints);
    const CaretBlinkTimeout timeout(700ms);

    // The caret blinks while the user is busy: one turn every 50 ms.
    QTRY_VERIFY(paints.count >= 4);

    // Without input it comes to rest, shown, and nothing repaints the field.
    QTRY_VERIFY(!timeout.isBlinking());
    // The one repaint that shows the caret at rest.
    QTest::qWait(250);
    paints.count = 0;
    QTest::qWait(300);
    QCOMPARE(paints.count, 0);
    QVERIFY(showsCaret(field.get()));
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);

    // A key sets it blinking again at the desktop's pace.
    QTest::keyClick(field.get(), Qt::Key_End);
    QVERIFY(timeout.isBlinking());
    QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 100);
    paints.count = 0;
    QTRY_VERIFY(paints.count >= 4);

    // So does a click, once it has come to rest again.
    QTRY_VERIFY(!timeout.isBlinking());
    QTest::mouseClick(paintedPart(field.get()), Qt::LeftButton, {}, QPoint(4, 4));
    QVERIFY(timeout.isBlinking());
    paints.count = 0;
    QTRY_VERIFY(paints.count >= 4);
}

QTEST_MAIN(CaretBlinkTimeoutTest)
#include "tst_caret_blink_timeout.moc"
