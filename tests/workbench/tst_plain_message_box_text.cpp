#include "support/ShownText.h"
#include "workbench/PlainMessageBoxText.h"

#include <QLabel>
#include <QMessageBox>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// The picture of one of the box's labels, laid out as the box shows it.
QImage labelPicture(QMessageBox &box, const QString &name)
{
    return box.findChild<QLabel *>(name)->grab().toImage();
}

} // namespace

class PlainMessageBoxTextTest final : public QObject {
    Q_OBJECT

private slots:
    void quotedLineEndsShowAsBlanks_data();
    void quotedLineEndsShowAsBlanks();
};

void PlainMessageBoxTextTest::quotedLineEndsShowAsBlanks_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::newRow("carriage return") << QStringLiteral("\r");
    QTest::newRow("vertical tab") << QStringLiteral("\u000B");
    QTest::newRow("form feed") << QStringLiteral("\u000C");
    QTest::newRow("next line") << QStringLiteral("\u0085");
    QTest::newRow("line separator") << QStringLiteral("\u2028");
    QTest::newRow("paragraph separator") << QStringLiteral("\u2029");
}

// An alert quotes a card title, an Index term or a file name as written.
// A vertical tab, form feed or next line in it showed as a box, and a
// carriage return or line separator broke the name over two lines. The
// message's own line feeds still end its lines.
void PlainMessageBoxTextTest::quotedLineEndsShowAsBlanks()
{
    QFETCH(QString, lineEnd);
    const auto message = [](const QString &separator) {
        return QStringLiteral("\u201CKnots") + separator + QStringLiteral("and ropes\u201D is the final entry point.")
            + QStringLiteral("\n\nThe Zettel itself is not deleted.");
    };
    const auto showBox = [&](QMessageBox &box, const QString &separator) {
        setPlainText(box, QStringLiteral("Delete \u201CKnots") + separator + QStringLiteral("and ropes\u201D?"));
        setPlainInformativeText(box, message(separator));
        box.show();
        return QTest::qWaitForWindowExposed(&box);
    };
    QMessageBox withBlank;
    QVERIFY(showBox(withBlank, QStringLiteral(" ")));
    QMessageBox box;
    QVERIFY(showBox(box, lineEnd));

    QCOMPARE(shownText(&box), QStringLiteral("Delete \u201CKnots and ropes\u201D?"));
    QCOMPARE(shownInformativeText(&box), message(QStringLiteral(" ")));
    QCOMPARE(box.size(), withBlank.size());
    for (const QString &label : {QStringLiteral("qt_msgbox_label"), QStringLiteral("qt_msgbox_informativelabel")})
        QCOMPARE(labelPicture(box, label), labelPicture(withBlank, label));
}

QTEST_MAIN(PlainMessageBoxTextTest)
#include "tst_plain_message_box_text.moc"
