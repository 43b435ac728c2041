/*
 * Opens the written-files message box once per data row, closes it with a key press and checks
 * that the reveal callback never ran.
 */
#include "workbench/FilePanels.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace sarvinel;

class WrittenFilesMessageTest final : public QObject {
    Q_OBJECT

private slots:
    void returnAndEscapeCloseWithoutRevealing_data();
    void returnAndEscapeCloseWithoutRevealing();
};

void WrittenFilesMessageTest::returnAndEscapeCloseWithoutRevealing_data()
{
    QTest::addColumn<QString>("revealPath");
    QTest::addColumn<int>("key");
    QTest::newRow("finished, Return") << "/exports/essay.org" << int(Qt::Key_Return);
    QTest::newRow("finished, Escape") << "/exports/essay.org" << int(Qt::Key_Escape);
    // With an empty path the lookup of the reveal button must give null; the other rows require
    // the button.
    QTest::newRow("cancelled, Escape") << "" << int(Qt::Key_Escape);
}

// Return used to press "Show in File Manager", and Escape did nothing.
void WrittenFilesMessageTest::returnAndEscapeCloseWithoutRevealing()
{
    QFETCH(QString, revealPath);
    QFETCH(int, key);
    int reveals = 0;
    // Must return while the box is still open, because the search below goes through visible
    // top-level windows.
    showWrittenFilesMessage(nullptr, {QStringLiteral("Export Finished"), QStringLiteral("Wrote it."), revealPath},
        [&reveals] { ++reveals; });
    // Becomes null by itself when the box is destroyed, where a raw pointer would dangle.
    QPointer<QMessageBox> box;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("alert.writtenFiles") && window->isVisible())
            box = qobject_cast<QMessageBox *>(window);
    QVERIFY(box);
    QVERIFY(QTest::qWaitForWindowExposed(box));
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
    auto *reveal = box->findChild<QPushButton *>(QStringLiteral("alert.writtenFiles.reveal"));
    QCOMPARE(reveal != nullptr, !revealPath.isEmpty());

    QTest::keyClick(box, Qt::Key(key));
    // Hiding the box is not enough, it must be deleted; polling allows for deletion on a later
    // event loop pass.
    QTRY_VERIFY(!box);
    QCOMPARE(reveals, 0);
}

QTEST_MAIN(WrittenFilesMessageTest)
#include "tst_written_files_message.moc"
