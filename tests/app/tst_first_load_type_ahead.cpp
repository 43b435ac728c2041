#include "app/FirstLoadTypeAhead.h"

#include "support/KeyArrivals.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace sarvinel;
using sarvinel::testing::KeyArrivals;

namespace {

constexpr auto fieldName = "filter";

// A window as it stands while its vault loads: a button holds the keyboard
// and the filter field does not exist yet.
struct LoadingWindow {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton *button = new QPushButton(QStringLiteral("Button"), window.get());
    QLineEdit *railField = new QLineEdit(window.get());
    QLineEdit *field = nullptr;
    FirstLoadTypeAhead typeAhead{window.get(), QString::fromLatin1(fieldName)};

    LoadingWindow()
    {
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(button);
        layout->addWidget(railField);
        window->show();
        window->activateWindow();
        button->setFocus();
    }

    // The load is applied: the field appears and, a turn later, takes the
    // keyboard with its text selected, as the field's focus step does.
    void finishLoad(bool withField = true)
    {
        if (withField) {
            field = new QLineEdit(window.get());
            field->setObjectName(QString::fromLatin1(fieldName));
            window->layout()->addWidget(field);
            field->show();
        }
        typeAhead.setLoading(false);
        if (withField) {
            QTimer::singleShot(0, field, [this] {
                field->setFocus();
                field->selectAll();
            });
        }
    }
};

} // namespace

class TestFirstLoadTypeAhead : public QObject {
    Q_OBJECT

private slots:
    void typingDuringTheLoadLandsInTheField()
    {
        LoadingWindow loading;
        QVERIFY(QTest::qWaitForWindowActive(loading.window.get()));
        KeyArrivals arrivals(loading.button);
        QTest::keyClicks(loading.button, QStringLiteral("wonb"));
        QTest::keyClick(loading.button, Qt::Key_Backspace);
        QTest::keyClicks(loading.button, QStringLiteral("m"));
        // A command key is no typing: it is not kept but left to the
        // button, the one key that reaches it.
        QTest::keyClick(loading.button, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(loading.typeAhead.keptText(), QStringLiteral("wonm"));
        QCOMPARE(arrivals.take(), QStringList{"Ctrl+A passed on"});

        loading.finishLoad();
        QTRY_COMPARE(loading.field->text(), QStringLiteral("wonm"));
        // Typed after the field's own focus step: not selected, so typing on
        // extends the text.
        QVERIFY(!loading.field->hasSelectedText());
        QCOMPARE(loading.field->cursorPosition(), 4);
        QTest::keyClicks(loading.field, QStringLiteral("bat"));
        QCOMPARE(loading.field->text(), QStringLiteral("wonmbat"));
    }

    void aTextFieldWithTheKeyboardKeepsItsKeys()
    {
        LoadingWindow loading;
        QVERIFY(QTest::qWaitForWindowActive(loading.window.get()));
        loading.railField->setFocus();
        QTest::keyClicks(loading.railField, QStringLiteral("smith"));
        QCOMPARE(loading.railField->text(), QStringLiteral("smith"));
        QCOMPARE(loading.typeAhead.keptText(), QString());
    }

    void keysAreDroppedWhenTheLoadBringsNoField()
    {
        // A failed load or a vault without cards shows no filter field: the
        // kept keys go nowhere, and later keys reach the window as usual.
        LoadingWindow loading;
        QVERIFY(QTest::qWaitForWindowActive(loading.window.get()));
        QTest::keyClicks(loading.button, QStringLiteral("abc"));
        QCOMPARE(loading.typeAhead.keptText(), QStringLiteral("abc"));
        loading.finishLoad(false);
        QCOMPARE(loading.typeAhead.keptText(), QString());
        loading.railField->setFocus();
        QTest::keyClicks(loading.railField, QStringLiteral("x"));
        QCOMPARE(loading.railField->text(), QStringLiteral("x"));
    }
};

QTEST_MAIN(TestFirstLoadTypeAhead)
#include "tst_first_load_type_ahead.moc"
