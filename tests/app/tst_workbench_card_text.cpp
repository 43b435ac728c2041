#include "app/WorkbenchWindow.h"
#include "card/EditableCardBody.h"
#include "card/EditableCardTitle.h"
#include "card/MetadataDrawerFrame.h"
#include "workbench/SelectionResolution.h"
#include "workbench/Workbench.h"

#include "support/FileSizeLimit.h"
#include "support/KeyArrivals.h"
#include "support/TestFiles.h"
#include "support/TestWorkbench.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSemaphore>
#include "workbench/CardMutationQueue.h"
#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// The window's first load, and a refresh of files another program wrote,
// which waits out the hold-back after the window's last save, read the
// folder beside the window: on a loaded machine that took longer than the
// 5 s a wait gives by default.
constexpr int refreshTimeout = 20000;

// Small enough that no card file can be written: a full disk.
constexpr rlim_t fullDisk = 64;

// A literature note waiting for its source.
QByteArray pendingNoteFile(const QString &title)
{
    return (QStringLiteral(":ZETTEL:\n:id: UUID-PENDING\n:type: lit-pending\n:pending-source-id: S1\n:title: ") + title
        + QStringLiteral("\n:END:\n\n# ") + title + u'\n')
        .toUtf8();
}

// A window on a vault of two placed cards, 4a "Lamp" and 4b "Rope".
struct TwoCardWindow {
    QTemporaryDir dir;
    QPointer<WorkbenchWindow> window;

    TwoCardWindow()
    {
        write(card("4a--lamp.md"), placedCardFileText(QStringLiteral("4a"), QStringLiteral("Lamp"),
            QStringLiteral("Old body.")));
        write(card("4b--rope.md"), placedCardFileText(QStringLiteral("4b"), QStringLiteral("Rope"),
            QStringLiteral("Rope body.")));
        window = new WorkbenchWindow(dir.path());
        window->show();
        window->activateWindow();
    }
    ~TwoCardWindow() { delete window; }

    QString card(const QString &name) const { return dir.path() + QStringLiteral("/cards/") + name; }
    QString fileText(const QString &name) const
    {
        QFile file(card(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    WorkbenchState &state() const { return window->workbench().state(); }

    // Selects the card and returns its body once the window shows it, with
    // the caret at the end of the text; nullptr when it never shows.
    EditableCardBody *open(const QString &name, const QString &address)
    {
        if (!QTest::qWaitFor([&] { return state().vaultIndex().cards().size() == 2; }, refreshTimeout))
            return nullptr;
        state().setSelectedCardFieldItemID(ID::placed(card(name)));
        EditableCardBody *shown = nullptr;
        const bool found = QTest::qWaitFor([&] {
            for (auto *body : window->findChildren<EditableCardBody *>()) {
                if (body->editor()->textView()->objectName() == QStringLiteral("mainBox.cardBody.") + address
                    && !body->draft().isEmpty())
                    shown = body;
            }
            return shown != nullptr;
        });
        if (!found)
            return nullptr;
        shown->editor()->textView()->setFocus();
        shown->editor()->textView()->moveCursor(QTextCursor::End);
        return shown;
    }
};

} // namespace

class WorkbenchCardTextTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    void unsavedTextIsShownAgainAndEditedFurther();
    void undoStopsBeforeAnotherProgramsText();
    void undoStopsBeforeAnotherProgramsTextInEveryPane_data();
    void undoStopsBeforeAnotherProgramsTextInEveryPane();
    void keysTypedWhileAnOutsideChangeWaitsStayInTheirCard();
    void fieldSavedOverUnsavedTypingKeepsAnotherProgramsText_data();
    void fieldSavedOverUnsavedTypingKeepsAnotherProgramsText();
    void titleSavedOverAnotherProgramsTitleKeepsItAside_data();
    void titleSavedOverAnotherProgramsTitleKeepsItAside();
    void savesWaitingBehindSlowWorkComeBackWithoutUndoingTheLatest();
    void indexTermTypedWhileATitleSaveLandsStays();
    void cardRenamedByAnotherProgramWhileTypedInStaysOpen();
    void noteRenamedByAnotherProgramWhileTypedInStaysOpen_data();
    void noteRenamedByAnotherProgramWhileTypedInStaysOpen();
};

void WorkbenchCardTextTest::unsavedTextIsShownAgainAndEditedFurther()
{
    TwoCardWindow bench;
    EditableCardBody *lamp = bench.open(QStringLiteral("4a--lamp.md"), QStringLiteral("4a"));
    QVERIFY(lamp);
    {
        const FileSizeLimit limit(fullDisk);
        QTest::keyClicks(lamp->editor()->textView(), QStringLiteral(" First words"));
        // The autosave fails and says so.
        QTRY_VERIFY(bench.state().cardError().has_value());
        bench.state().setCardError(std::nullopt);

        // Opened again after another card, the body holds what was typed.
        QVERIFY(bench.open(QStringLiteral("4b--rope.md"), QStringLiteral("4b")));
        lamp = bench.open(QStringLiteral("4a--lamp.md"), QStringLiteral("4a"));
        QVERIFY(lamp);
        QCOMPARE(lamp->draft(), QStringLiteral("Old body. First words"));
        QVERIFY(!lamp->isDirty());
        QTest::keyClicks(lamp->editor()->textView(), QStringLiteral(" and more"));
    }
    // With room again, closing writes every word typed.
    bench.window->close();
    QTRY_VERIFY(!bench.window);
    QVERIFY2(bench.fileText(QStringLiteral("4a--lamp.md")).endsWith(u"Old body. First words and more"),
        qPrintable(bench.fileText(QStringLiteral("4a--lamp.md"))));
    QVERIFY(!QDir(bench.dir.filePath(QStringLiteral(".duduradiduza/conflicts"))).exists());
}

void WorkbenchCardTextTest::undoStopsBeforeAnotherProgramsText()
{
    TwoCardWindow bench;
    EditableCardBody *lamp = bench.open(QStringLiteral("4a--lamp.md"), QStringLiteral("4a"));
    QVERIFY(lamp);
    QTest::keyClicks(lamp->editor()->textView(), QStringLiteral(" Mine."));
    QTRY_VERIFY(bench.fileText(QStringLiteral("4a--lamp.md")).contains(u"Old body. Mine."));

    // Another program appends a line; the window takes it in.
    write(bench.card("4a--lamp.md"), bench.fileText(QStringLiteral("4a--lamp.md")).toUtf8() + "\nTheirs.\n");
    bench.window->workbench().scheduleObservedVaultRefresh(
        bench.dir.path(), QSet<QString>{bench.card("4a--lamp.md")});
    QTRY_VERIFY(lamp->draft().endsWith(u"Theirs."));
    const QString adopted = lamp->draft();
    QVERIFY(adopted.startsWith(u"Old body. Mine."));

    // An undo meant for the user's own typing leaves the other text alone:
    // nothing is taken out, and nothing is saved.
    KeyArrivals arrivals(lamp->editor()->textView());
    QTest::keyClick(lamp->editor()->textView(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(arrivals.take(), QStringList{"Ctrl+Z kept"});
    QCOMPARE(lamp->draft(), adopted);
    QVERIFY(!lamp->isDirty());
}

void WorkbenchCardTextTest::undoStopsBeforeAnotherProgramsTextInEveryPane_data()
{
    QTest::addColumn<int>("kind"); // CardFieldItem::Kind
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("bodyName");
    QTest::newRow("inbox note") << int(CardFieldItem::Kind::unplaced) << QStringLiteral("20260101000000--loose.md")
                                << inboxCardFile(QStringLiteral("Loose"), QStringLiteral("UUID-INBOX"))
                                << QStringLiteral("mainBox.unplacedBody");
    QTest::newRow("literature note") << int(CardFieldItem::Kind::literature)
                                     << QStringLiteral("smith2020--paper.md")
                                     << literatureNoteFile(QStringLiteral("smith2020"), QStringLiteral("Paper"),
                                            QStringLiteral("UUID-LIT"))
                                     << QStringLiteral("mainBox.literatureBody.");
}

// The panes of the other kinds take another program's text in as the placed
// card's does: an undo does not reach back behind it.
void WorkbenchCardTextTest::undoStopsBeforeAnotherProgramsTextInEveryPane()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, bodyName);
    TwoCardWindow bench;
    write(bench.card(name), text + "\nOld body.");
    bench.window->workbench().scheduleObservedVaultRefresh(bench.dir.path(), QSet<QString>{bench.card(name)});
    QTRY_VERIFY_WITH_TIMEOUT(
        bench.state().vaultIndex().unplacedCards().size() + bench.state().vaultIndex().literatureNotes().size() == 1,
        refreshTimeout);
    bench.state().setSelectedCardFieldItemID(ID{CardFieldItem::Kind(kind), bench.card(name)});
    EditableCardBody *body = nullptr;
    QTRY_VERIFY([&] {
        for (auto *shown : bench.window->findChildren<EditableCardBody *>()) {
            if (shown->isVisible() && shown->editor()->textView()->objectName().startsWith(bodyName)
                && shown->draft().endsWith(u"Old body."))
                body = shown;
        }
        return body != nullptr;
    }());
    auto *view = body->editor()->textView();
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    QTest::keyClicks(view, QStringLiteral(" Mine."));
    // The save has landed once the index holds what it wrote: another
    // program's write comes after it, not while it reads its file back.
    const auto heldBody = [&] {
        const VaultIndex &index = bench.state().vaultIndex();
        for (const UnplacedCard &note : index.unplacedCards()) {
            if (note.fileURL == bench.card(name))
                return note.body;
        }
        for (const LiteratureNote &note : index.literatureNotes()) {
            if (note.fileURL == bench.card(name))
                return note.body;
        }
        return QString();
    };
    QTRY_VERIFY(heldBody().endsWith(u"Old body. Mine."));
    QVERIFY(bench.fileText(name).contains(u"Old body. Mine."));

    write(bench.card(name), bench.fileText(name).toUtf8() + "\nTheirs.\n");
    bench.window->workbench().scheduleObservedVaultRefresh(bench.dir.path(), QSet<QString>{bench.card(name)});
    QTRY_VERIFY(body->draft().endsWith(u"Theirs."));
    const QString adopted = body->draft();

    KeyArrivals arrivals(view);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(arrivals.take(), QStringList{"Ctrl+Z kept"});
    QCOMPARE(body->draft(), adopted);
    QVERIFY(!body->isDirty());
}

// Another program writes a file a moment after the window saved: its
// refresh waits out the hold-back, and the user meanwhile goes on to the
// next card and types. The refresh used to select the card of the moment
// the report came, and the keys typed after it landed went into that card.
void WorkbenchCardTextTest::keysTypedWhileAnOutsideChangeWaitsStayInTheirCard()
{
    TwoCardWindow bench;
    QVERIFY(bench.open(QStringLiteral("4a--lamp.md"), QStringLiteral("4a")));
    // The case reports the outside write itself, at the moment it chooses.
    bench.window->workbench().changeMonitor().stop();
    bench.state().setLastEditorMutationAt(QDateTime::currentMSecsSinceEpoch());
    write(bench.card("5--outside.md"), placedCardFileText(QStringLiteral("5"), QStringLiteral("Outside")));
    bench.window->workbench().scheduleObservedVaultRefresh(
        bench.dir.path(), QSet<QString>{bench.card("5--outside.md")});

    EditableCardBody *rope = bench.open(QStringLiteral("4b--rope.md"), QStringLiteral("4b"));
    QVERIFY(rope);
    QTest::keyClicks(rope->editor()->textView(), QStringLiteral(" Mine"));
    QTRY_VERIFY_WITH_TIMEOUT(bench.state().vaultIndex().card(bench.card("5--outside.md")), refreshTimeout);
    // The next keys go where the keyboard is, as the user's would.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClicks(focus ? focus : bench.window.data(), QStringLiteral(" more"));
    QCOMPARE(bench.state().selectedCardFieldItemID(), std::optional(ID::placed(bench.card("4b--rope.md"))));

    bench.window->close();
    QTRY_VERIFY(!bench.window);
    QVERIFY2(bench.fileText(QStringLiteral("4b--rope.md")).endsWith(u"Rope body. Mine more"),
        qPrintable(bench.fileText(QStringLiteral("4b--rope.md"))));
    QVERIFY2(bench.fileText(QStringLiteral("4a--lamp.md")).endsWith(u"Old body."),
        qPrintable(bench.fileText(QStringLiteral("4a--lamp.md"))));
}

// Another program rewrites the body while the user types in it; the typing
// wins and the other text is kept aside, also when the title or the hub
// flag is saved before the typing is. Such a save used to write the other
// program's text as the window's own, and the typing then replaced it
// without a copy.
void WorkbenchCardTextTest::fieldSavedOverUnsavedTypingKeepsAnotherProgramsText_data()
{
    QTest::addColumn<bool>("hubFlag"); // else the title
    QTest::addColumn<QString>("savedFile");
    QTest::newRow("title") << false << QStringLiteral("4a--torch.md");
    QTest::newRow("hub flag") << true << QStringLiteral("4a--lamp.md");
}

void WorkbenchCardTextTest::fieldSavedOverUnsavedTypingKeepsAnotherProgramsText()
{
    QFETCH(bool, hubFlag);
    QFETCH(QString, savedFile);
    TwoCardWindow bench;
    EditableCardBody *lamp = bench.open(QStringLiteral("4a--lamp.md"), QStringLiteral("4a"));
    QVERIFY(lamp);
    QTest::keyClicks(lamp->editor()->textView(), QStringLiteral(" Mine"));

    // With an "updated" stamp the drawer offers the hub flag.
    write(bench.card("4a--lamp.md"), bench.fileText(QStringLiteral("4a--lamp.md"))
                                         .toUtf8()
                                         .replace("Old body.", "Theirs.")
                                         .replace(":END:", ":updated: 2026-01-02T03:04:05Z\n:END:"));
    bench.window->workbench().scheduleObservedVaultRefresh(
        bench.dir.path(), QSet<QString>{bench.card("4a--lamp.md")});
    QTRY_COMPARE_WITH_TIMEOUT(
        bench.state().vaultIndex().card(bench.card("4a--lamp.md"))->body, QStringLiteral("Theirs."), refreshTimeout);
    QVERIFY(lamp->isDirty());

    if (hubFlag) {
        auto *toggle = bench.window->findChild<MetadataDrawerToggle *>(QStringLiteral("mainBox.cardMetadata.toggle"));
        QVERIFY(toggle);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(toggle->isExpanded());
        // The drawer offers the flag once the window has shown the card as
        // the refresh read it, which may come a turn after the index has it.
        // The drawer may make its rows anew meanwhile and take a flag found
        // earlier along: it is looked up afresh each time.
        QCheckBox *hub = nullptr;
        QTRY_VERIFY((hub = bench.window->findChild<QCheckBox *>(QStringLiteral("mainBox.cardMetadata.hubToggle")))
            && hub->isVisible());
        QTest::mouseClick(hub, Qt::LeftButton);
    } else {
        auto *title = bench.window->findChild<EditableCardTitle *>(QStringLiteral("mainBox.cardTitle.4a"));
        QVERIFY(title);
        title->setFocus();
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Torch"));
        // Closing the window would save the title as well: what shows the
        // Return is that the field takes it.
        KeyArrivals arrivals(title);
        QTest::keyClick(title, Qt::Key_Return);
        QCOMPARE(arrivals.take(), QStringList{"Return kept"});
    }

    bench.window->close();
    QTRY_VERIFY(!bench.window);
    const QString saved = bench.fileText(savedFile);
    QVERIFY2(saved.endsWith(u"Old body. Mine"), qPrintable(saved));
    QCOMPARE(saved.contains(u":hub: true"), hubFlag);
    const QDir conflicts(bench.dir.filePath(QStringLiteral(".duduradiduza/conflicts")));
    const QStringList kept = conflicts.entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QFile copy(conflicts.filePath(kept.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll().contains("Theirs."));
}

// Another program renames the card while the user edits its title; what
// the field then commits wins, and the other title is kept aside. The field
// still showed the title of before, and an undo there reaches back past
// the other program's: such a save used to write over it without a copy.
void WorkbenchCardTextTest::titleSavedOverAnotherProgramsTitleKeepsItAside_data()
{
    QTest::addColumn<bool>("placed"); // else an inbox note, whose Return keeps the title's keyboard
    QTest::addColumn<QString>("committed");
    QTest::newRow("placed card, typed over") << true << QStringLiteral("Torch");
    QTest::newRow("inbox note, saved with Return, then undone") << false << QStringLiteral("Loose");
}

void WorkbenchCardTextTest::titleSavedOverAnotherProgramsTitleKeepsItAside()
{
    QFETCH(bool, placed);
    QFETCH(QString, committed);
    TwoCardWindow bench;
    EditableCardTitle *title = nullptr;
    std::function<QString()> cardFile;
    if (placed) {
        QVERIFY(bench.open(QStringLiteral("4a--lamp.md"), QStringLiteral("4a")));
        title = bench.window->findChild<EditableCardTitle *>(QStringLiteral("mainBox.cardTitle.4a"));
        cardFile = [&] { return bench.card("4a--lamp.md"); };
    } else {
        const QString name = QStringLiteral("20260101000000--loose.md");
        write(bench.card(name), inboxCardFile(QStringLiteral("Loose"), QStringLiteral("UUID-INBOX")));
        bench.window->workbench().scheduleObservedVaultRefresh(bench.dir.path(), QSet<QString>{bench.card(name)});
        QTRY_COMPARE_WITH_TIMEOUT(bench.state().vaultIndex().unplacedCards().size(), 1, refreshTimeout);
        bench.state().setSelectedCardFieldItemID(ID::unplaced(bench.card(name)));
        QTRY_VERIFY((title = bench.window->findChild<EditableCardTitle *>(QStringLiteral("mainBox.unplacedTitle"))));
        cardFile = [&] { return bench.state().vaultIndex().unplacedCards().first().fileURL; };
    }
    QVERIFY(title);
    // The card's title in the index, whatever its file is named.
    const auto heldTitle = [&] {
        const VaultIndex &index = bench.state().vaultIndex();
        if (!placed)
            return index.unplacedCards().first().title;
        for (const ZettelCard &card : index.cards()) {
            if (card.zettelID == u"4a")
                return card.title;
        }
        return QString();
    };
    title->setFocus();
    QTRY_VERIFY(title->hasFocus());
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Torch"));
    if (!placed) {
        QTest::keyClick(title, Qt::Key_Return);
        QTRY_COMPARE(heldTitle(), QStringLiteral("Torch"));
        QVERIFY(title->hasFocus());
    }

    QFile file(cardFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    write(cardFile(), QByteArray(before).replace(placed ? "Lamp" : "Torch", "Beacon"));
    bench.window->workbench().scheduleObservedVaultRefresh(bench.dir.path(), QSet<QString>{cardFile()});
    QTRY_COMPARE_WITH_TIMEOUT(heldTitle(), QStringLiteral("Beacon"), refreshTimeout);
    QCOMPARE(title->text(), QStringLiteral("Torch"));
    if (!placed) {
        QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(title->text(), QStringLiteral("Loose"));
    }
    // The keyboard goes to the body: the edit ends there.
    QWidget *body = nullptr;
    for (auto *shown : bench.window->findChildren<EditableCardBody *>()) {
        if (shown->isVisible())
            body = shown->editor()->textView();
    }
    QVERIFY(body);
    body->setFocus();
    QTRY_COMPARE(heldTitle(), committed);

    bench.window->close();
    QTRY_VERIFY(!bench.window);
    const QDir conflicts(bench.dir.filePath(QStringLiteral(".duduradiduza/conflicts")));
    const QStringList kept = conflicts.entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QFile copy(conflicts.filePath(kept.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll().contains("# Beacon"));
}

// The body is saved twice while slower work holds the window's queue; the
// first save then comes back when the second was made already. It used to
// be taken for another program's text: the editor went back to it, and the
// keys typed before the second save came back were saved over that one.
void WorkbenchCardTextTest::savesWaitingBehindSlowWorkComeBackWithoutUndoingTheLatest()
{
    // Before the window: its queue waits for the slow work as it goes.
    QSemaphore firstWork;
    QSemaphore secondWork;
    TwoCardWindow bench;
    EditableCardBody *lamp = bench.open(QStringLiteral("4a--lamp.md"), QStringLiteral("4a"));
    QVERIFY(lamp);
    CardMutationQueue &queue = bench.window->workbench().cardMutationQueue();
    const auto slowWork = [&queue](QSemaphore &release) {
        queue.enqueue<bool>([&release](SavedCardRecords &) { return release.tryAcquire(1, 20000); },
            [](const BackgroundOutcome<bool> &) {});
    };
    slowWork(firstWork);
    QTest::keyClicks(lamp->editor()->textView(), QStringLiteral(" one"));
    QTRY_VERIFY(!lamp->isDirty());
    slowWork(secondWork);
    QTest::keyClicks(lamp->editor()->textView(), QStringLiteral(" two"));
    QTRY_VERIFY(!lamp->isDirty());

    const auto heldBody = [&] { return bench.state().vaultIndex().card(bench.card("4a--lamp.md"))->body; };
    firstWork.release();
    QTRY_COMPARE(heldBody(), QStringLiteral("Old body. one"));
    // The window shows the index as it is now.
    bench.window->renderIfRequested();
    QCOMPARE(lamp->draft(), QStringLiteral("Old body. one two"));
    QTest::keyClicks(lamp->editor()->textView(), QStringLiteral(" three"));
    secondWork.release();
    QTRY_COMPARE(heldBody(), QStringLiteral("Old body. one two three"));
    bench.window->close();
    QTRY_VERIFY(!bench.window);
    QVERIFY2(bench.fileText(QStringLiteral("4a--lamp.md")).endsWith(u"Old body. one two three"),
        qPrintable(bench.fileText(QStringLiteral("4a--lamp.md"))));
}

// The user renames a card and goes on to type an Index term for it before
// the title save has landed. The save renames the card's file and selects
// the card under its new id; the term used to be emptied as for another
// card, with the keys typed in it.
void WorkbenchCardTextTest::indexTermTypedWhileATitleSaveLandsStays()
{
    // Before the window: its queue waits for the slow work as it goes.
    QSemaphore slowWork;
    TwoCardWindow bench;
    QVERIFY(bench.open(QStringLiteral("4a--lamp.md"), QStringLiteral("4a")));
    bench.state().setContextVisible(true);
    bench.state().setSelectedContextRailTab(ContextRailTab::index);
    auto *title = bench.window->findChild<EditableCardTitle *>(QStringLiteral("mainBox.cardTitle.4a"));
    QVERIFY(title);
    QLineEdit *term = nullptr;
    QTRY_VERIFY((term = bench.window->findChild<QLineEdit *>(QStringLiteral("index.termDraft"))) && term->isVisible());
    bench.window->workbench().cardMutationQueue().enqueue<bool>(
        [&slowWork](SavedCardRecords &) { return slowWork.tryAcquire(1, 20000); },
        [](const BackgroundOutcome<bool> &) {});

    title->setFocus();
    QTRY_VERIFY(title->hasFocus());
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Torch"));
    term->setFocus();
    QTRY_VERIFY(term->hasFocus());
    QTest::keyClicks(term, QStringLiteral("lamp oil"));
    QCOMPARE(bench.state().indexTermDraft(), QStringLiteral("lamp oil"));

    slowWork.release();
    QTRY_COMPARE(bench.state().selectedCardFieldItemID(), std::optional(ID::placed(bench.card("4a--torch.md"))));
    bench.window->renderIfRequested();
    QCOMPARE(bench.state().indexTermDraft(), QStringLiteral("lamp oil"));
    QCOMPARE(term->text(), QStringLiteral("lamp oil"));
    // Another card is not the one the term was typed for.
    bench.state().setSelectedCardFieldItemID(ID::placed(bench.card("4b--rope.md")));
    QCOMPARE(bench.state().indexTermDraft(), QString());
}

// A sync tool brings a rename made on another computer (a new title, so a
// new file name, and a new body) while the user types in the card. The
// selection used to stay on the file that was gone: the pane closed, and
// its last save wrote the typing back under the old name, beside the
// renamed file, two files with one uuid.
void WorkbenchCardTextTest::cardRenamedByAnotherProgramWhileTypedInStaysOpen()
{
    TwoCardWindow bench;
    const QPointer<EditableCardBody> lamp = bench.open(QStringLiteral("4a--lamp.md"), QStringLiteral("4a"));
    QVERIFY(lamp);
    bench.window->workbench().changeMonitor().stop();
    QTest::keyClicks(lamp->editor()->textView(), QStringLiteral(" Mine"));

    QVERIFY(QFile::rename(bench.card("4a--lamp.md"), bench.card("4a--torch.md")));
    write(bench.card("4a--torch.md"),
        placedCardFileText(QStringLiteral("4a"), QStringLiteral("Torch"), QStringLiteral("Theirs.")));
    bench.window->workbench().scheduleObservedVaultRefresh(
        bench.dir.path(), QSet<QString>{bench.card("4a--lamp.md"), bench.card("4a--torch.md")});
    QTRY_COMPARE(bench.state().selectedCardFieldItemID(), std::optional(ID::placed(bench.card("4a--torch.md"))));
    QVERIFY(lamp && lamp->isDirty());

    // The autosave writes the typing through the file the card is in now,
    // with the title the typing began under (so under that title's name);
    // the other program's version is kept aside first.
    QTRY_VERIFY(!lamp || !lamp->isDirty());
    QTRY_VERIFY(!bench.window->workbench().cardMutationQueue().isBusy());
    bench.window->renderIfRequested();
    QVERIFY(bench.state().selectedCardFieldItem().has_value());
    QCOMPARE(bench.state().selectedCardFieldItem()->body(), QStringLiteral("Old body. Mine"));
    QVERIFY(lamp && lamp->isVisible());
    QCOMPARE(lamp->draft(), QStringLiteral("Old body. Mine"));

    const QStringList holders = QDir(bench.dir.filePath(QStringLiteral("cards")))
                                    .entryList({QStringLiteral("4a--*.md")}, QDir::Files);
    QCOMPARE(holders.size(), 1);
    QVERIFY2(bench.fileText(holders.first()).endsWith(u"Old body. Mine"), qPrintable(bench.fileText(holders.first())));
    const QDir conflicts(bench.dir.filePath(QStringLiteral(".duduradiduza/conflicts")));
    const QStringList kept = conflicts.entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QFile copy(conflicts.filePath(kept.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll().contains("Theirs."));
}

void WorkbenchCardTextTest::noteRenamedByAnotherProgramWhileTypedInStaysOpen_data()
{
    QTest::addColumn<int>("kind"); // CardFieldItem::Kind
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("renamedTo");
    QTest::addColumn<QByteArray>("renamedText");
    QTest::addColumn<QString>("bodyName");
    QTest::newRow("inbox note") << int(CardFieldItem::Kind::unplaced) << QStringLiteral("20260101000000--loose.md")
                                << inboxCardFile(QStringLiteral("Loose"), QStringLiteral("UUID-INBOX"))
                                << QStringLiteral("20260101000000--beacon.md")
                                << inboxCardFile(QStringLiteral("Beacon"), QStringLiteral("UUID-INBOX"))
                                << QStringLiteral("mainBox.unplacedBody");
    QTest::newRow("literature note") << int(CardFieldItem::Kind::literature) << QStringLiteral("smith2020--paper.md")
                                     << literatureNoteFile(QStringLiteral("smith2020"), QStringLiteral("Paper"),
                                            QStringLiteral("UUID-LIT"))
                                     << QStringLiteral("smith2020--beacon.md")
                                     << literatureNoteFile(QStringLiteral("smith2020"), QStringLiteral("Beacon"),
                                            QStringLiteral("UUID-LIT"))
                                     << QStringLiteral("mainBox.literatureBody.");
    QTest::newRow("pending literature note")
        << int(CardFieldItem::Kind::pendingLiterature) << QStringLiteral("20260101000000--draft.md")
        << pendingNoteFile(QStringLiteral("Draft")) << QStringLiteral("20260101000000--beacon.md")
        << pendingNoteFile(QStringLiteral("Beacon")) << QStringLiteral("mainBox.pendingLiteratureBody.");
}

// The same rename of a note of another kind. Beside the literature note
// lies a second note of the same citation key (a copy the sync brought):
// the selection follows the note's uuid, not its key, and the saved note
// keeps its key.
void WorkbenchCardTextTest::noteRenamedByAnotherProgramWhileTypedInStaysOpen()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QString, renamedTo);
    QFETCH(QByteArray, renamedText);
    QFETCH(QString, bodyName);
    const bool literature = CardFieldItem::Kind(kind) == CardFieldItem::Kind::literature;
    const QString sameKeyNote = QStringLiteral("smith2020--appendix.md");
    const QByteArray sameKeyText = literatureNoteFile(QStringLiteral("smith2020"), QStringLiteral("Appendix"),
                                       QStringLiteral("UUID-LIT-COPY"))
        + "\nTheir appendix.";
    TwoCardWindow bench;
    write(bench.card(name), text + "\nOld body.");
    QSet<QString> added{bench.card(name)};
    if (literature) {
        write(bench.card(sameKeyNote), sameKeyText);
        added.insert(bench.card(sameKeyNote));
    }
    bench.window->workbench().scheduleObservedVaultRefresh(bench.dir.path(), added);
    QTRY_VERIFY_WITH_TIMEOUT(
        cardFieldItem(bench.state().vaultIndex(), ID{CardFieldItem::Kind(kind), bench.card(name)}), refreshTimeout);
    bench.state().setSelectedCardFieldItemID(ID{CardFieldItem::Kind(kind), bench.card(name)});
    QPointer<EditableCardBody> body;
    QTRY_VERIFY([&] {
        for (auto *shown : bench.window->findChildren<EditableCardBody *>()) {
            if (shown->isVisible() && shown->editor()->textView()->objectName().startsWith(bodyName)
                && shown->draft().endsWith(u"Old body."))
                body = shown;
        }
        return body != nullptr;
    }());
    bench.window->workbench().changeMonitor().stop();
    body->editor()->textView()->setFocus();
    body->editor()->textView()->moveCursor(QTextCursor::End);
    QTest::keyClicks(body->editor()->textView(), QStringLiteral(" Mine"));

    QVERIFY(QFile::rename(bench.card(name), bench.card(renamedTo)));
    write(bench.card(renamedTo), renamedText + "\nTheirs.");
    bench.window->workbench().scheduleObservedVaultRefresh(
        bench.dir.path(), QSet<QString>{bench.card(name), bench.card(renamedTo)});
    QTRY_COMPARE(bench.state().selectedCardFieldItemID(),
        std::optional(ID{CardFieldItem::Kind(kind), bench.card(renamedTo)}));
    QVERIFY(body && body->isDirty());

    // The autosave writes the typing under the title it began under, and
    // keeps the other program's version aside first.
    QTRY_VERIFY(!body || !body->isDirty());
    QTRY_VERIFY(!bench.window->workbench().cardMutationQueue().isBusy());
    bench.window->renderIfRequested();
    QCOMPARE(bench.state().selectedCardFieldItemID(), std::optional(ID{CardFieldItem::Kind(kind), bench.card(name)}));
    QVERIFY(bench.state().selectedCardFieldItem().has_value());
    QCOMPARE(bench.state().selectedCardFieldItem()->body(), QStringLiteral("Old body. Mine"));
    QVERIFY(body && body->isVisible());
    QCOMPARE(body->draft(), QStringLiteral("Old body. Mine"));

    QVERIFY(!QFile::exists(bench.card(renamedTo)));
    QVERIFY2(bench.fileText(name).endsWith(u"Old body. Mine"), qPrintable(bench.fileText(name)));
    if (literature) {
        QVERIFY(bench.fileText(name).contains(u":citekey: smith2020\n"));
        QCOMPARE(bench.state().selectedCardFieldItem()->literatureNote()->citekey, QStringLiteral("smith2020"));
        QCOMPARE(contents(bench.card(sameKeyNote)), sameKeyText);
    }
    const QDir conflicts(bench.dir.filePath(QStringLiteral(".duduradiduza/conflicts")));
    const QStringList kept = conflicts.entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QFile copy(conflicts.filePath(kept.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll().contains("Theirs."));
}

QTEST_MAIN(WorkbenchCardTextTest)
#include "tst_workbench_card_text.moc"
