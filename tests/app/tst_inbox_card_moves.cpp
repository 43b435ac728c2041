/*
 * Checks that text typed into an inbox card just before a command moves or deletes the card ends
 * up in the card's one remaining file. Each data row opens a real window on a fresh temporary
 * vault, types at the end of the body or title, and runs one command while the edit is still
 * pending. The test then waits for the pane to close and the mutation queue to drain before it
 * searches the vault by the card's uuid, since the file's name and folder change.
 */
#include "app/WorkbenchWindow.h"
#include "card/EditableCardBody.h"
#include "workbench/CardMutationQueue.h"
#include "workbench/InboxDeletionCommands.h"
#include "workbench/LiteratureNoteCommands.h"
#include "workbench/PlacementCommands.h"
#include "workbench/Workbench.h"

#include "support/TestFiles.h"
#include "support/TestWorkbench.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

const QString inboxName = QStringLiteral("20260101000000--loose.md");

// The commands that take an inbox card away from its file.
enum class Move { underAnchor, asRoot, boundToSource, deleted };

// A window on a vault of one placed card, 4 "Root", and one inbox card,
// "Loose", whose body is being typed in.
struct InboxWindow {
    QTemporaryDir dir;
    // The destructor deletes the window in its body, before the members go, so the window closes
    // while the vault folder still exists. The pointer turns null if the window is destroyed
    // earlier, which makes that delete harmless.
    QPointer<WorkbenchWindow> window;

    InboxWindow()
    {
        write(card(QStringLiteral("4--root.md")),
            placedCardFile(QStringLiteral("4"), QStringLiteral("Root"), QStringLiteral("UUID-ROOT")));
        write(card(inboxName), inboxCardFile(QStringLiteral("Loose"), QStringLiteral("UUID-INBOX")) + "\nLoose body.");
        // Both cards are written before this, so the window's first load can find them.
        window = new WorkbenchWindow(dir.path());
        window->show();
        window->activateWindow();
    }
    ~InboxWindow() { delete window; }

    QString card(const QString &name) const { return dir.path() + QStringLiteral("/cards/") + name; }
    WorkbenchState &state() const { return window->workbench().state(); }
    Workbench &workbench() const { return window->workbench(); }

    // The inbox card's body once the window shows it, with the keyboard and
    // the caret at its end; nullptr when it never shows.
    EditableCardBody *openInbox()
    {
        // The load finishes on later event loop turns; selecting the card before the index lists
        // it would name an item that is not there yet.
        if (!QTest::qWaitFor([&] { return state().vaultIndex().unplacedCards().size() == 1; }))
            return nullptr;
        state().setSelectedCardFieldItemID(ID::unplaced(card(inboxName)));
        EditableCardBody *body = shownInboxBody();
        if (!QTest::qWaitFor([&] { return (body = shownInboxBody()) != nullptr; }))
            return nullptr;
        body->editor()->textView()->setFocus();
        body->editor()->textView()->moveCursor(QTextCursor::End);
        return body;
    }
    EditableCardBody *shownInboxBody() const
    {
        // A window can hold several card bodies, so the text view's object name and its visibility
        // pick out the inbox one. Null therefore also tells the test that the pane has gone.
        for (auto *body : window->findChildren<EditableCardBody *>()) {
            if (body->isVisible() && body->editor()->textView()->objectName() == QStringLiteral("mainBox.unplacedBody"))
                return body;
        }
        return nullptr;
    }

    QString errorMessage() const { return state().cardError() ? state().cardError()->message : QString(); }

    // The vault's files (relative paths) that hold the inbox card's uuid,
    // with their texts.
    QMap<QString, QString> filesOfTheInboxCard() const
    {
        QMap<QString, QString> found;
        // Hidden files and subfolders are included, so a stray copy left anywhere in the vault is
        // counted too.
        QDirIterator files(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            // The uuid stays with the card through every rename, unlike its path, so it is what
            // identifies the file.
            if (text.contains(u"UUID-INBOX"))
                found.insert(QDir(dir.path()).relativeFilePath(path), text);
        }
        return found;
    }
};

} // namespace

class InboxCardMovesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before every data row, so settings stored by one row's window do not shape the next.
    void init() { QSettings().clear(); }

    void typingJustBeforeTheMoveGoesWithTheCard_data();
    void typingJustBeforeTheMoveGoesWithTheCard();
};

void InboxCardMovesTest::typingJustBeforeTheMoveGoesWithTheCard_data()
{
    // Stored as an int and cast back to Move in the test's switch.
    QTest::addColumn<int>("move");
    // Typed at the end of the title, not of the body.
    QTest::addColumn<bool>("inTitle");
    // Where the card's one file is afterwards, from the vault folder.
    QTest::addColumn<QString>("destination");
    // Matched as a substring of the file. For the body rows the leading newline requires "Loose
    // body. Fresh" to start a line, so the typed word must directly follow the old text.
    QTest::addColumn<QString>("typedText");
    const QString body = QStringLiteral("\nLoose body. Fresh");
    QTest::newRow("placed under an anchor")
        << int(Move::underAnchor) << false << QStringLiteral("cards/4a--loose.md") << body;
    QTest::newRow("placed as a root") << int(Move::asRoot) << false << QStringLiteral("cards/7--loose.md") << body;
    // Destinations are compared as prefixes: here only the source key is fixed and the rest of the
    // name is left open, as it is for the file under trash/.
    QTest::newRow("bound to a source") << int(Move::boundToSource) << false << QStringLiteral("cards/smith2020--")
                                       << body;
    QTest::newRow("deleted") << int(Move::deleted) << false << QStringLiteral("trash/") << body;
    // A pending title must reach both places it is stored: the file name, which becomes
    // "loose-fresh", and the title line in the header.
    QTest::newRow("title, placed under an anchor") << int(Move::underAnchor) << true
                                                   << QStringLiteral("cards/4a--loose-fresh.md")
                                                   << QStringLiteral(":title: Loose Fresh\n");
}

void InboxCardMovesTest::typingJustBeforeTheMoveGoesWithTheCard()
{
    QFETCH(int, move);
    QFETCH(bool, inTitle);
    QFETCH(QString, destination);
    QFETCH(QString, typedText);
    InboxWindow bench;
    EditableCardBody *body = bench.openInbox();
    QVERIFY(body);
    if (inTitle) {
        auto *title = bench.window->findChild<QLineEdit *>(QStringLiteral("mainBox.unplacedTitle"));
        QVERIFY(title);
        title->setFocus();
        // Moves the caret without selecting, so the typing extends "Loose" to "Loose Fresh"
        // instead of replacing it.
        title->end(false);
        // Still in the field: the title is saved when editing ends.
        QTest::keyClicks(title, QStringLiteral(" Fresh"));
    } else {
        QTest::keyClicks(body->editor()->textView(), QStringLiteral(" Fresh"));
        // At once: the autosave's pause is not over.
        QVERIFY(body->isDirty());
    }

    Workbench &workbench = bench.workbench();
    // Copied by value, because the command may change the selection while it still uses the card.
    const UnplacedCard inbox = *bench.state().selectedUnplacedCard();
    switch (Move(move)) {
    case Move::underAnchor:
        // Continuing card 4, which has no children yet, gives the id 4a that the expected file
        // name starts with.
        workbench.placements().placeUnplacedCard(inbox, *bench.state().vaultIndex().card(bench.card(QStringLiteral("4--root.md"))),
            MethodActionKind::continueThought);
        break;
    case Move::asRoot:
        workbench.placements().placeUnplacedRootCard(inbox, QStringLiteral("7"));
        break;
    case Move::boundToSource: {
        BibTeXEntry entry;
        entry.type = QStringLiteral("article");
        entry.key = QStringLiteral("smith2020");
        entry.fields.insert(QStringLiteral("title"), QStringLiteral("Paper"));
        // The one command here that is not handed the card; the entry's key gives the
        // "smith2020--" prefix.
        workbench.literatureNoteCommands().bindInboxToLiteratureNote(entry);
        break;
    }
    case Move::deleted:
        workbench.inboxDeletion().deleteInboxNote(inbox);
        break;
    }

    // The inbox card's pane goes once the command's refresh is in, saving
    // whatever it still holds.
    QTRY_VERIFY(!bench.shownInboxBody());
    // Comes after the pane has gone, because a save made as it closes may still add work to the
    // queue.
    QVERIFY(workbench.cardMutationQueue().waitForDone(10000));
    // Gives late event loop work time to run, so a save that wrote the old file again would show
    // up in the count below.
    QTest::qWait(50);

    // Compared as text rather than tested for emptiness, so a failure prints the error itself.
    QCOMPARE(bench.errorMessage(), QString());
    const QMap<QString, QString> files = bench.filesOfTheInboxCard();
    // None would mean the card was lost; two would mean a copy stayed behind, for instance at the
    // old inbox path.
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.firstKey().startsWith(destination), qPrintable(files.firstKey()));
    QVERIFY2(files.first().contains(typedText), qPrintable(files.first()));
}

QTEST_MAIN(InboxCardMovesTest)
#include "tst_inbox_card_moves.moc"
