#include "app/WorkbenchWindow.h"
#include "rail/VaultInspector.h"
#include "support/MouseArrivals.h"
#include "support/ViewScreenshots.h"
#include "ui/Identifiers.h"
#include "workbench/SplitViewAutosave.h"

#include <QAction>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

std::unique_ptr<WorkbenchWindow> shownWindow()
{
    auto window = std::make_unique<WorkbenchWindow>(std::nullopt);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1300, 800);
    window->show();
    return window;
}

QSplitter *mainContextSplit(WorkbenchWindow &window)
{
    return findByIdentifier<QSplitter>(&window, QStringLiteral("workbench.mainContextSplit"));
}

// Drags the divider between the Main Box and the rail as a person would.
void dragDivider(QSplitter *split, int by)
{
    QSplitterHandle *handle = split->handle(1);
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    QTest::mouseMove(handle, middle + QPoint(by, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(by, 0));
}

} // namespace

// The body of the workbench window: the rail's toolbar button and the
// divider beside the rail, kept across hiding the rail and across runs.
class WorkbenchBodyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    void toolbarButtonHidesAndShowsTheRail();
    void dividerSurvivesHidingTheRailAndARelaunch();
};

void WorkbenchBodyTest::toolbarButtonHidesAndShowsTheRail()
{
    std::unique_ptr<WorkbenchWindow> window = shownWindow();
    auto *button = findByIdentifier<QToolButton>(window.get(), QStringLiteral("mainBox.contextRail.toggle"));
    auto *rail = findByIdentifier<VaultInspector>(window.get(), QStringLiteral("mainBox.contextRail"));
    QVERIFY(button && rail);
    QCOMPARE(button->text(), QStringLiteral("Hide Context"));
    QCOMPARE(button->toolTip(), QStringLiteral("Hide Context"));
    QTRY_VERIFY(rail->isVisible());
    screenshot(window.get(), QStringLiteral("workbench-no-vault"));

    QTest::mouseClick(button, Qt::LeftButton);
    QTRY_VERIFY(!rail->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Show Context"));
    QCOMPARE(QSettings().value(QStringLiteral("mainBox.isContextVisible")).toBool(), false);

    // A new window starts as the last one was left.
    window.reset();
    window = shownWindow();
    rail = findByIdentifier<VaultInspector>(window.get(), QStringLiteral("mainBox.contextRail"));
    QTest::qWait(50);
    QVERIFY(!rail->isVisible());
    // The command (Ctrl+8, the View menu) does the same as the button.
    window->workbench().toggleContextRail();
    QTRY_VERIFY(rail->isVisible());
    QCOMPARE(QSettings().value(QStringLiteral("mainBox.isContextVisible")).toBool(), true);
}

void WorkbenchBodyTest::dividerSurvivesHidingTheRailAndARelaunch()
{
    std::unique_ptr<WorkbenchWindow> window = shownWindow();
    QSplitter *split = mainContextSplit(*window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QString name = QString::fromLatin1(mainContextSplitName);
    QTRY_VERIFY(!QSettings().contains(name) && split->sizes().constLast() > 0);
    const int railWidth = split->sizes().constLast();
    MouseArrivals arrivals(split->handle(1));
    dragDivider(split, -120);
    QCOMPARE(arrivals.take(), (QStringList{"press", "release"}));
    QTRY_VERIFY(QSettings().contains(name));
    const QList<int> dragged = split->sizes();
    QVERIFY(dragged.constLast() > railWidth);

    // Hidden, the rail's space goes to the Main Box; that layout is not kept.
    window->workbench().toggleContextRail();
    QTRY_COMPARE(split->sizes().constLast(), 0);
    QTest::qWait(SplitViewAutosave::saveDelayMilliseconds + 50);
    QCOMPARE(savedSplitterSizes(QSettings().value(name).toByteArray()), dragged);
    // Shown again, the rail comes back at the width it was dragged to.
    window->workbench().toggleContextRail();
    QTRY_COMPARE(split->sizes(), dragged);

    window.reset();
    window = shownWindow();
    QTRY_COMPARE(mainContextSplit(*window)->sizes(), dragged);
}

QTEST_MAIN(WorkbenchBodyTest)
#include "tst_workbench_body.moc"
