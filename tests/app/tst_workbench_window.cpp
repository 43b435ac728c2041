#include "app/ApplicationCommandRouting.h"
#include "app/RefreshIndicatorView.h"
#include "ui/BusyIndicator.h"
#include "app/WindowBridges.h"
#include "app/WorkbenchKeyEventBridge.h"
#include "workbench/WorkbenchCommandTarget.h"
#include "app/WorkbenchWindow.h"
#include "ui/VaultPlaceholderViews.h"
#include "vault/views/VaultStatusFooter.h"
#include "card/EditableCardBody.h"
#include "ui/ContentUnavailableView.h"
#include "ui/Identifiers.h"
#include "mainbox/MainBoxResultModel.h"
#include "search/CardFieldSearch.h"
#include "workbench/VaultCommands.h"

#include "support/FakeDesktop.h"
#include "support/TestFiles.h"

#include <QAbstractItemView>
#include <QDir>
#include <stdexcept>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace sarvinel;

namespace {

// Records which of the Main Box's pages come up, in order: what it says
// while the vault loads and until its list is filled.
class ShownMainBoxPages final : public QObject {
public:
    QStringList shown;

    ShownMainBoxPages() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        static const QStringList pages{QLatin1String(VaultLoadingView::identifier), QStringLiteral("mainBox.noMatches"),
            QStringLiteral("mainBox.globalResults")};
        if (event->type() == QEvent::Show) {
            if (pages.contains(watched->objectName()))
                shown.append(watched->objectName());
            else if (qobject_cast<NoCardsView *>(watched))
                shown.append(QStringLiteral("No Card Files"));
        }
        return false;
    }
};

// Shows `window` and waits for its first load; returns its filter field,
// or null when the load or the field never came.
QLineEdit *showUntilLoaded(WorkbenchWindow &window)
{
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy applied(&window.workbench(), &Workbench::vaultLoadApplied);
    window.show();
    window.activateWindow();
    if (!applied.wait())
        return nullptr;
    // The browser comes with the first render of a vault that holds cards.
    QLineEdit *field = nullptr;
    const bool found = QTest::qWaitFor([&] {
        return (field = findByIdentifier<QLineEdit>(&window, QStringLiteral("mainBox.globalFilterField")));
    });
    return found ? field : nullptr;
}

} // namespace

class WorkbenchWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The window's keys are decoded by the key monitor, as in the program.
        WorkbenchKeyEventBridge::shared().installKeyEventMonitor();
    }
    void init() { QSettings().clear(); }

    void windowTitle_data();
    void windowTitle();
    void commandTargetForgetsADestroyedWorkbench();
    void focusClearerActsOnChangedTokensOnly();
    void windowWithoutVault();
    void cardErrorAlert();
    void refreshIndicatorFollowsState();
    void closingDuringLoadLeavesNothingBehind();
    void failedLoadReadsAsSentence();
    void failedHealthCheckReadsAsSentenceInItsSheet();
    void healthCheckRevealOfAFileGoneSinceSaysSo();
    void folderNotYetReadShowsNoVerdict();
    void loadingShowsNoVerdictBeforeTheFirstRows();
    void searchFieldFollowsTheFilter();
    void keysWalkTheResultsAsShown();
    void aClickAfterReturnKeepsTheKeyboard();
    void closingSavesTheDraftOfTheSelectedCard();
};

void WorkbenchWindowTest::windowTitle_data()
{
    QTest::addColumn<std::optional<QString>>("folder");
    QTest::addColumn<QString>("title");
    QTest::newRow("no vault") << std::optional<QString>() << "Duduradiduza Vault";
    QTest::newRow("folder") << std::optional<QString>("/home/u/Research") << "Research";
    QTest::newRow("trailing slash") << std::optional<QString>("/home/u/Research/") << "Research";
}

void WorkbenchWindowTest::windowTitle()
{
    QFETCH(std::optional<QString>, folder);
    QFETCH(QString, title);
    QCOMPARE(workbenchWindowTitle(folder ? unloadedVaultStatus(*folder) : VaultStatus::empty()), title);
}

void WorkbenchWindowTest::commandTargetForgetsADestroyedWorkbench()
{
    WorkbenchCommandTarget &target = WorkbenchCommandTarget::shared();
    auto *workbench = new Workbench(std::nullopt);
    target.setWorkbench(workbench);
    QCOMPARE(target.workbench(), workbench);
    // A command reached after the workbench is gone finds none at all.
    delete workbench;
    QCOMPARE(target.workbench(), nullptr);
}

void WorkbenchWindowTest::focusClearerActsOnChangedTokensOnly()
{
    QWidget window;
    auto *field = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    WindowFocusClearer clearer(field);

    const auto focusField = [&] {
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
    };
    focusField();
    clearer.update(5); // the first token seen never clears
    QVERIFY(field->hasFocus());
    clearer.update(5);
    QVERIFY(field->hasFocus());
    clearer.update(6);
    QVERIFY(!field->hasFocus());
    focusField();
    clearer.update(6);
    QVERIFY(field->hasFocus());
}

void WorkbenchWindowTest::windowWithoutVault()
{
    auto *window = new WorkbenchWindow(std::nullopt);
    QPointer<WorkbenchWindow> guard(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(window->windowTitle(), QStringLiteral("Duduradiduza Vault"));
    QCOMPARE(window->centralWidget()->minimumSize(), QSize(900, 700));
    QVERIFY(window->findChild<QWidget *>(QStringLiteral("mainBox.noVault"))->isVisible());
    QVERIFY(!window->findChild<QWidget *>(QLatin1String(RefreshIndicatorView::identifier))->isVisible());
    // The workbench is published without a vault too, and goes with the window.
    QCOMPARE(WorkbenchCommandTarget::shared().workbench(), &window->workbench());
    QTRY_COMPARE(WorkbenchCommandTarget::shared().window(), window);
    window->close();
    QTRY_VERIFY(!guard);
    QCOMPARE(WorkbenchCommandTarget::shared().workbench(), nullptr);
}

void WorkbenchWindowTest::cardErrorAlert()
{
    // A folder name is the title as written, "[*]" too (Qt would take it
    // for the mark of unsaved changes).
    WorkbenchWindow window(QStringLiteral("/nowhere/Research [*]"));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QTRY_VERIFY(window.windowHandle());
    QTRY_COMPARE(window.windowHandle()->title(), QStringLiteral("Research [*]"));
    window.workbench().state().openCardLinkTarget(QStringLiteral("4a"));
    auto *alert = window.findChild<QMessageBox *>(QStringLiteral("workbench.cardError"));
    QVERIFY(alert);
    QTRY_VERIFY(alert->isVisible());
    QCOMPARE(alert->windowTitle(), QStringLiteral("Card Error"));
    QCOMPARE(alert->text(), QStringLiteral("Card link target not found: 4a"));
    alert->defaultButton()->click();
    QCOMPARE(window.workbench().state().cardError(), std::nullopt);
}

void WorkbenchWindowTest::refreshIndicatorFollowsState()
{
    WorkbenchWindow window(std::nullopt);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *indicator = window.findChild<QWidget *>(QLatin1String(RefreshIndicatorView::identifier));
    auto *spinner = indicator->findChild<BusyIndicator *>();
    // Hidden, it does not turn: it kept the idle program waking sixty times
    // a second.
    QVERIFY(spinner && !spinner->isTurning());
    window.workbench().state().setRefreshingVault(true);
    QTRY_VERIFY(indicator->isVisible());
    QVERIFY(spinner->isTurning());
    QCOMPARE(indicator->accessibleName(), QStringLiteral("Refreshing vault…"));
    // Sits on the bottom edge of the content, centred.
    const QRect content = window.centralWidget()->rect();
    QCOMPARE(indicator->geometry().bottom(), content.bottom() - 12);
    QVERIFY(qAbs(indicator->geometry().center().x() - content.center().x()) <= 1);
    window.workbench().state().setRefreshingVault(false);
    QTRY_VERIFY(!indicator->isVisible());
    QVERIFY(!spinner->isTurning());
}

void WorkbenchWindowTest::closingDuringLoadLeavesNothingBehind()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("cards"));
    auto *window = new WorkbenchWindow(dir.path());
    QPointer<WorkbenchWindow> guard(window);
    window->show();
    // The load and the half-second indicator are under way; the window goes.
    window->close();
    QTRY_VERIFY(!guard);
    // Their late results find no workbench and touch nothing.
    QTest::qWait(700);
    QCOMPARE(WorkbenchCommandTarget::shared().workbench(), nullptr);
}

void WorkbenchWindowTest::failedLoadReadsAsSentence()
{
    QTemporaryDir dir;
    WorkbenchWindow window(dir.path() + QStringLiteral("/Missing"));
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy applied(&window.workbench(), &Workbench::vaultLoadApplied);
    window.show();
    QVERIFY(applied.wait());
    const auto page = [&window] {
        return findByIdentifier<ContentUnavailableView>(&window, QStringLiteral("mainBox.loadError"));
    };
    QTRY_VERIFY(page() && page()->isVisible());
    QCOMPARE(page()->description(), *window.workbench().state().vaultLoadError());
    QCOMPARE(window.windowTitle(), QStringLiteral("Missing"));
}

void WorkbenchWindowTest::failedHealthCheckReadsAsSentenceInItsSheet()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cards"))));
    WorkbenchWindow window(dir.path());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy applied(&window.workbench(), &Workbench::vaultLoadApplied);
    window.show();
    QVERIFY(applied.wait());
    window.workbench().vaultCommands().setHealthCheckRunner([](const QString &, const QDateTime &) -> VaultHealthReport {
        throw std::runtime_error("The disk went away.");
    });
    window.workbench().vaultCommands().checkVaultHealth();
    ContentUnavailableView *failure = nullptr;
    QTRY_VERIFY((failure = findByIdentifier<ContentUnavailableView>(&window, QStringLiteral("vaultHealth.failure")))
        && failure->isVisible());
    QCOMPARE(failure->description(), QStringLiteral("The disk went away."));
}

// The health sheet's reveal buttons hold the paths of the check. A file
// renamed since then was handed to the file manager all the same, which
// showed nothing or its old folder without a word: the window now says it
// is gone, and a file still there is revealed as before.
void WorkbenchWindowTest::healthCheckRevealOfAFileGoneSinceSaysSo()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cards"))));
    const QString kept = dir.filePath(QStringLiteral("cards/1--one.md"));
    const QString renamed = dir.filePath(QStringLiteral("cards/2--two.md"));
    testing::write(kept, testing::placedCardFileText(QStringLiteral("1"), QStringLiteral("One")));
    testing::write(renamed, testing::placedCardFileText(QStringLiteral("2"), QStringLiteral("Two")));
    WorkbenchWindow window(dir.path());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy applied(&window.workbench(), &Workbench::vaultLoadApplied);
    window.show();
    QVERIFY(applied.wait());
    auto opener = std::make_shared<testing::RecordingOpener>();
    window.workbench().setDesktop(std::make_shared<testing::FakePanels>(), opener);
    window.workbench().vaultCommands().setHealthCheckRunner([&](const QString &vault, const QDateTime &at) {
        VaultHealthReport report{QUuid::createUuid(), vault, at, {}};
        VaultHealthSection section{VaultHealthSection::Kind::references, {}};
        for (const QString &file : {kept, renamed})
            section.items.append(VaultHealthCheckItem::make(VaultHealthCheckItem::Status::warning,
                QStringLiteral("Finding"), QStringLiteral("Detail"), file));
        report.sections.append(section);
        return report;
    });
    window.workbench().vaultCommands().checkVaultHealth();
    QWidget *sheet = nullptr;
    QTRY_VERIFY((sheet = findByIdentifier<QWidget>(&window, QStringLiteral("vaultHealth.sheet")))
        && sheet->findChildren<QToolButton *>().size() == 2);
    QVERIFY(QFile::rename(renamed, dir.filePath(QStringLiteral("cards/2--renamed.md"))));

    sheet->findChildren<QToolButton *>().at(1)->click();
    QTRY_COMPARE(window.workbench().state().cardError().value_or(CardOperationError()).message,
        QStringLiteral("No longer found since the vault health check: ") + renamed);
    sheet->findChildren<QToolButton *>().at(0)->click();
    QTRY_COMPARE(opener->revealed, QStringList{kept});
}

void WorkbenchWindowTest::folderNotYetReadShowsNoVerdict()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("cards"));
    WorkbenchWindow window(dir.path());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QSignalSpy applied(&window.workbench(), &Workbench::vaultLoadApplied);
    window.show();
    QVERIFY(applied.wait());
    auto *footer = window.findChild<VaultStatusFooter *>();
    auto *noCards = window.findChild<NoCardsView *>();
    QVERIFY(noCards);
    QTRY_COMPARE(footer->statusText(), QStringLiteral("Ready"));

    // The status a load starts with is no verdict on the folder: neither
    // "Unreadable" nor "No Card Files" while it is read.
    WorkbenchState &state = window.workbench().state();
    VaultStatus seed;
    seed.url = dir.path();
    state.setVaultStatus(seed);
    state.setVaultIndex(VaultIndex());
    QTRY_COMPARE(footer->statusText(), QString());
    QVERIFY(!noCards->isVisible());

    // A folder that could not be read says so once its load has ended.
    state.setVaultLoadError(QStringLiteral("cannot be opened"));
    QTRY_COMPARE(footer->statusText(), QStringLiteral("Unreadable"));
}

void WorkbenchWindowTest::loadingShowsNoVerdictBeforeTheFirstRows()
{
    QTemporaryDir dir;
    // More cards than the Main Box searches at once: its first results come
    // from its search lane, after the load has been applied.
    for (int address = 1; address <= 2100; ++address) {
        testing::write(dir.filePath(QStringLiteral("cards/%1--card.md").arg(address)),
            testing::placedCardFileText(QString::number(address), QStringLiteral("Card %1").arg(address)));
    }
    const ShownMainBoxPages pages;
    WorkbenchWindow window(dir.path());
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    auto *loading = findByIdentifier<VaultLoadingView>(&window, QLatin1String(VaultLoadingView::identifier));
    QVERIFY(loading && loading->isVisible());
    QCOMPARE(loading->text(), QStringLiteral("Refreshing vault…"));

    QTRY_VERIFY_WITH_TIMEOUT(pages.shown.contains(QStringLiteral("mainBox.globalResults")), 20000);
    auto *results = findByIdentifier<QAbstractItemView>(&window, QStringLiteral("mainBox.globalResults"));
    QCOMPARE(results->model()->rowCount(), 2100);
    // Until the rows came, only the loading state: never an empty verdict.
    const QStringList beforeRows = pages.shown.mid(0, pages.shown.indexOf(QStringLiteral("mainBox.globalResults")));
    QVERIFY(!beforeRows.isEmpty());
    QCOMPARE(beforeRows.filter(QLatin1String(VaultLoadingView::identifier)), beforeRows);
    QVERIFY(!pages.shown.contains(QStringLiteral("mainBox.noMatches")));
    QVERIFY(!pages.shown.contains(QStringLiteral("No Card Files")));
}

void WorkbenchWindowTest::searchFieldFollowsTheFilter()
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("cards"));
    WorkbenchWindow window(dir.path());
    QLineEdit *field = showUntilLoaded(window);
    QVERIFY(field);
    WorkbenchState &state = window.workbench().state();
    QCOMPARE(field->accessibleName(), QStringLiteral("Filter cards"));
    // The appearance asked for the search field; the first load gives it back.
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("abc"));
    QCOMPARE(state.mainBoxFilterText(), QStringLiteral("abc"));
    state.setMainBoxFilterText(QStringLiteral("xyz"));
    QTRY_COMPARE(field->text(), QStringLiteral("xyz"));
    state.setMainBoxFocusMode(MainBoxFocusMode::resultList);
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(state.mainBoxFilterText(), QString());
    QCOMPARE(state.mainBoxFocusMode(), MainBoxFocusMode::search);
    QTRY_COMPARE(field->text(), QString());
}

void WorkbenchWindowTest::keysWalkTheResultsAsShown()
{
    // "b" ranks 1b above 1 (its address holds the letter); "bo" scores both
    // the same. Typed letter by letter, "bo" searches within the results of
    // "b" and keeps their order, where a search of the whole box lists 1
    // first.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("cards"));
    for (const auto &[file, address] : {std::pair{"cards/1--bob.md", "1"}, std::pair{"cards/1b--bob.md", "1b"}}) {
        QFile card(dir.path() + u'/' + QLatin1String(file));
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.write(QByteArrayLiteral(":ZETTEL:\n:type: zettel\n:zettel-id: ") + address
            + QByteArrayLiteral("\n:title: Bob\n:END:\n\n# Bob\n"));
    }
    WorkbenchWindow window(dir.path());
    QLineEdit *field = showUntilLoaded(window);
    QVERIFY(field);
    WorkbenchState &state = window.workbench().state();
    QTRY_VERIFY(field->hasFocus());
    auto *model = window.findChild<MainBoxResultModel *>();
    QVERIFY(model);
    const auto shownAddresses = [model] {
        QStringList addresses;
        for (int row = 0; row < model->rowCount(); ++row)
            addresses.append(model->index(row).data(MainBoxResultModel::DisplayIDRole).toString());
        return addresses;
    };
    const auto fullSearch = [&state](const QString &query) {
        QStringList addresses;
        for (const CardFieldItem &item : CardFieldSearch::searchRecords(query, state.vaultIndex()))
            addresses.append(item.displayID());
        return addresses;
    };
    QCOMPARE(fullSearch(QStringLiteral("bo")), QStringList({"1", "1b"}));

    QTest::keyClick(field, Qt::Key_B);
    QTRY_COMPARE(shownAddresses(), QStringList({"1b", "1"}));
    QTest::keyClick(field, Qt::Key_O);
    QTRY_COMPARE(state.mainBoxFilterText(), QStringLiteral("bo"));
    QTRY_COMPARE(shownAddresses(), QStringList({"1b", "1"}));
    // Return selects the top row shown; the keys walk the rows as shown.
    const auto selected = [&state] {
        const std::optional<CardFieldItem> item = state.selectedCardFieldItem();
        return item ? item->displayID() : QString();
    };
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_COMPARE(selected(), QStringLiteral("1b"));
    QCOMPARE(state.mainBoxFocusMode(), MainBoxFocusMode::resultList);
    const QList<std::pair<QKeyCombination, QString>> walk{{Qt::Key_Down, "1"}, {Qt::Key_Up, "1b"},
        {Qt::ControlModifier | Qt::Key_J, "1"}, {Qt::ControlModifier | Qt::Key_K, "1b"}};
    for (const auto &[key, address] : walk) {
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
        QTRY_COMPARE(selected(), address);
    }
    QCOMPARE(shownAddresses(), QStringList({"1b", "1"}));
}

void WorkbenchWindowTest::aClickAfterReturnKeepsTheKeyboard()
{
    // Return in the filter field hands the keyboard to the result list,
    // which takes it again a moment later. A click into the body within
    // that moment is the user's newer choice: the keys typed next go to the
    // body.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("cards"));
    QFile card(dir.filePath(QStringLiteral("cards/1--lamp.md")));
    QVERIFY(card.open(QIODevice::WriteOnly));
    card.write(QByteArrayLiteral(":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:title: Lamp\n:END:\n\n# Lamp\n\nOld body.\n"));
    card.close();
    WorkbenchWindow window(dir.path());
    QLineEdit *field = showUntilLoaded(window);
    QVERIFY(field);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("Lamp"));
    QTRY_COMPARE(window.workbench().state().mainBoxFilterText(), QStringLiteral("Lamp"));
    QTest::keyClick(field, Qt::Key_Return);

    // Without waiting a timer's step: the click has to come before the
    // result list's second take.
    EditableCardBody *body = nullptr;
    QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents();
        body = window.findChild<EditableCardBody *>();
        if (body && body->isVisible() && qobject_cast<QAbstractItemView *>(QApplication::focusWidget()))
            break;
    }
    QVERIFY(body && qobject_cast<QAbstractItemView *>(QApplication::focusWidget()));
    QWidget *editor = body->editor()->textView();
    QTest::mouseClick(editor->focusProxy() ? editor->focusProxy() : editor, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), editor);

    QTest::qWait(300);
    QCOMPARE(QApplication::focusWidget(), editor);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
    QVERIFY(body->draft().contains(u'X'));
}

void WorkbenchWindowTest::closingSavesTheDraftOfTheSelectedCard()
{
    // The first load of an empty vault writes and selects a starter card,
    // whose body the work surface shows.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("cards"));
    auto *window = new WorkbenchWindow(dir.path());
    QPointer<WorkbenchWindow> guard(window);
    window->show();
    window->activateWindow();
    QTRY_VERIFY(window->findChild<EditableCardBody *>());
    auto *body = window->findChild<EditableCardBody *>();
    QTRY_VERIFY(!body->draft().isEmpty());
    QCOMPARE(body->editor()->textView()->objectName(), QStringLiteral("mainBox.unplacedBody"));
    body->editor()->textView()->setFocus();
    body->editor()->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(body->editor()->textView(), QStringLiteral(" Closing words"));
    QVERIFY(body->isDirty());

    // Closed well within the autosave pause: the save is written before the
    // window (and its card mutation queue) is gone.
    window->close();
    QTRY_VERIFY(!guard);
    const QStringList cards = QDir(dir.filePath(QStringLiteral("cards"))).entryList(QDir::Files);
    QCOMPARE(cards.size(), 1);
    QFile card(dir.filePath(QStringLiteral("cards/")) + cards.first());
    QVERIFY(card.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(card.readAll()).contains(QStringLiteral("Closing words")));
}

QTEST_MAIN(WorkbenchWindowTest)
#include "tst_workbench_window.moc"
