#include "workbench/SplitViewAutosave.h"

#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace sarvinel;

namespace {

const QString name = QStringLiteral("Test.Split");

// A splitter whose divider a test can move as a person would, so that it
// reports the move.
class MovableSplitter final : public QSplitter {
public:
    explicit MovableSplitter(int panes)
        : QSplitter(Qt::Horizontal)
    {
        for (int pane = 0; pane < panes; ++pane) {
            auto *widget = new QWidget(this);
            widget->setMinimumWidth(50);
            addWidget(widget);
        }
        setChildrenCollapsible(false);
        resize(600, 200);
        show();
    }

    void dragDivider(int position) { moveSplitter(position, 1); }
};

QByteArray savedState()
{
    return QSettings().value(name).toByteArray();
}

// Gives the splitter the test's name, then drags its first divider to
// `position` and waits until the move is saved.
void nameAndDrag(MovableSplitter &splitter, SplitViewAutosave &autosave, int position)
{
    autosave.setAutosaveName(name);
    QTRY_COMPARE(autosave.autosaveName(), std::optional(name));
    splitter.dragDivider(position);
    QTRY_VERIFY(!savedState().isEmpty());
}

} // namespace

class SplitViewAutosaveTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    void movedDividerComesBackUnderItsName();
    void hiddenPaneSavesNothingAndShowingItRestores();
    void missingPaneGetsTheNameAfterTheRetries();
    void stateOfAnotherPaneCountIsIgnored();
};

void SplitViewAutosaveTest::movedDividerComesBackUnderItsName()
{
    {
        MovableSplitter splitter(2);
        SplitViewAutosave autosave(&splitter, 2);
        nameAndDrag(splitter, autosave, 400);
        QCOMPARE(savedSplitterSizes(savedState()), splitter.sizes());
        // A second move just before the window goes is kept as well.
        splitter.dragDivider(420);
    }
    const QList<int> saved = savedSplitterSizes(savedState());
    QCOMPARE(saved.size(), 2);
    QVERIFY(saved.constFirst() > 400);

    // The next run: the same name brings the divider back.
    MovableSplitter splitter(2);
    SplitViewAutosave autosave(&splitter, 2);
    autosave.setAutosaveName(name);
    QTRY_COMPARE(splitter.sizes(), saved);

    // Without a name, nothing is restored or saved.
    MovableSplitter unnamed(2);
    SplitViewAutosave noName(&unnamed, 2);
    noName.setAutosaveName(std::nullopt);
    QCoreApplication::processEvents();
    unnamed.dragDivider(100);
    QTest::qWait(SplitViewAutosave::saveDelayMilliseconds + 50);
    QCOMPARE(savedSplitterSizes(savedState()), saved);
}

void SplitViewAutosaveTest::hiddenPaneSavesNothingAndShowingItRestores()
{
    MovableSplitter splitter(2);
    SplitViewAutosave autosave(&splitter, 2);
    nameAndDrag(splitter, autosave, 380);
    const QList<int> full = splitter.sizes();

    // As the rail's toggle does: the name goes first, then the pane.
    SplitViewAutosaveRegistry::clearAutosaveName(name);
    QVERIFY(!autosave.autosaveName());
    splitter.widget(1)->hide();
    autosave.setAutosaveName(std::nullopt);
    splitter.dragDivider(500);
    QTest::qWait(SplitViewAutosave::saveDelayMilliseconds + 50);
    QCOMPARE(savedSplitterSizes(savedState()), full);

    // Showing it again gives the name back, and with it the old divider.
    SplitViewAutosaveRegistry::clearAutosaveName(name);
    splitter.widget(1)->show();
    autosave.setAutosaveName(name);
    QTRY_COMPARE(autosave.autosaveName(), std::optional(name));
    QTRY_COMPARE(splitter.sizes(), full);

    // Names never given change nothing.
    SplitViewAutosaveRegistry::clearAutosaveName(QStringLiteral("Never.Given"));
    QCOMPARE(autosave.autosaveName(), std::optional(name));
}

void SplitViewAutosaveTest::missingPaneGetsTheNameAfterTheRetries()
{
    MovableSplitter splitter(2);
    splitter.widget(1)->hide();
    SplitViewAutosave autosave(&splitter, 2);
    QElapsedTimer clock;
    clock.start();
    autosave.setAutosaveName(name);
    QCoreApplication::processEvents();
    QVERIFY(!autosave.autosaveName());
    QTRY_COMPARE(autosave.autosaveName(), std::optional(name));
    // Eight retries 20 ms apart.
    QVERIFY(clock.elapsed() >= SplitViewAutosave::maximumRetries * SplitViewAutosave::retryMilliseconds);
}

void SplitViewAutosaveTest::stateOfAnotherPaneCountIsIgnored()
{
    {
        MovableSplitter three(3);
        SplitViewAutosave autosave(&three, 3);
        nameAndDrag(three, autosave, 100);
    }
    MovableSplitter two(2);
    const QList<int> before = two.sizes();
    SplitViewAutosave autosave(&two, 2);
    autosave.setAutosaveName(name);
    QTRY_VERIFY(autosave.autosaveName());
    QCOMPARE(two.sizes(), before);
}

QTEST_MAIN(SplitViewAutosaveTest)
#include "tst_split_view_autosave.moc"
