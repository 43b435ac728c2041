/*
 * Checks that text typed into a card just before a command moves, renames or trashes its file goes
 * along with the card. Each row opens a window on a fresh vault, types into the body or the title
 * without waiting for a save, and runs one command. The test then waits for the card's pane to go
 * and for the mutation queue to drain, and searches the whole folder for the card's UUID. One file
 * may hold it, at the expected place and with the typed text.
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
const QString pendingName = QStringLiteral("pending--draft.md");

// The commands that take a card away from its file.
enum class Move { placedUnderAnchor, placedAsRoot, boundToSource, deleted, reconciled, sourceOpened, discarded };

// Tells which card a move starts from. The test uses it to choose the card to open, the editor to
// type in and the UUID to look for.
bool movesPendingNote(Move move)
{
    return move == Move::reconciled || move == Move::sourceOpened || move == Move::discarded;
}

// The source ID S1 ties this note to the source that manifestText describes, which names this
// note's file in turn.
const QByteArray pendingNoteText = ":ZETTEL:\n:id: UUID-PENDING\n:type: lit-pending\n:pending-source-id: S1\n"
                                   ":title: Draft\n:created: 2026-01-01T00:00:00Z\n"
                                   ":source-status: pending-bibliography\n:END:\n\n# Draft\n\nLoose body.";

// The pending source the note stands for.
QByteArray manifestText()
{
    QJsonObject source;
    // Filler, so that each of these fields is present; the ID, temporary key and file name set
    // below are what link the source to the note.
    for (const char *key : {"status", "sourceKind", "title", "author", "year", "publisher", "place", "edition",
             "containerTitle", "journalTitle", "volume", "issue", "pages", "isbn", "doi", "capturedText", "created",
             "updated"})
        source.insert(QLatin1String(key), QStringLiteral("x"));
    source.insert(QStringLiteral("id"), QStringLiteral("S1"));
    source.insert(QStringLiteral("temporaryBibKey"), QStringLiteral("draft2020"));
    source.insert(QStringLiteral("noteFileName"), pendingName);
    const QJsonObject manifest{{"version", 1}, {"updated", "2026-01-01T00:00:00Z"}, {"sources", QJsonArray{source}}};
    return QJsonDocument(manifest).toJson();
}

BibTeXEntry paper(const QString &key)
{
    BibTeXEntry entry;
    entry.type = QStringLiteral("article");
    entry.key = key;
    entry.fields.insert(QStringLiteral("title"), QStringLiteral("Paper"));
    return entry;
}

// A window on a vault of one placed card, 4 "Root", an inbox card "Loose"
// and a pending literature note "Draft", each with the body "Loose body.".
struct TypingWindow {
    QTemporaryDir dir;
    QPointer<WorkbenchWindow> window;

    // The files are written before the window is made, so the first load of the vault finds them.
    // The window is activated because setFocus gives a widget the keyboard only in an active
    // window.
    TypingWindow()
    {
        write(card(QStringLiteral("4--root.md")),
            placedCardFile(QStringLiteral("4"), QStringLiteral("Root"), QStringLiteral("UUID-ROOT")));
        write(card(inboxName), inboxCardFile(QStringLiteral("Loose"), QStringLiteral("UUID-INBOX")) + "\nLoose body.");
        write(card(pendingName), pendingNoteText);
        write(dir.path() + QStringLiteral("/bibliography-import/manifest.json"), manifestText());
        window = new WorkbenchWindow(dir.path());
        window->show();
        window->activateWindow();
    }
    // Runs before the members are destroyed, so the window is gone before its folder is removed.
    // If the window was deleted earlier, the QPointer is null and this does nothing.
    ~TypingWindow() { delete window; }

    QString card(const QString &name) const { return dir.path() + QStringLiteral("/cards/") + name; }
    WorkbenchState &state() const { return window->workbench().state(); }
    Workbench &workbench() const { return window->workbench(); }
    QString errorMessage() const { return state().cardError() ? state().cardError()->message : QString(); }

    // The card's body once the window shows it, with the keyboard and the
    // caret at its end; nullptr when it never shows.
    EditableCardBody *open(const ID &id, const QString &bodyName)
    {
        // The inbox card brings the count of unplaced cards to one, which shows that the vault's
        // load has landed; selecting waits for that.
        if (!QTest::qWaitFor([&] { return state().vaultIndex().unplacedCards().size() == 1; }))
            return nullptr;
        state().setSelectedCardFieldItemID(id);
        EditableCardBody *body = nullptr;
        // The lambda assigns to body on each try, so the found editor is kept when the wait ends.
        if (!QTest::qWaitFor([&] { return (body = shownBody(bodyName)) != nullptr; }))
            return nullptr;
        body->editor()->textView()->setFocus();
        body->editor()->textView()->moveCursor(QTextCursor::End);
        return body;
    }
    // The shown body whose editor's name starts with `name`.
    EditableCardBody *shownBody(const QString &name) const
    {
        // A prefix is matched because the test gives the pending note's editor name only up to its
        // last dot. The visibility check passes over panes that are hidden but not deleted, which
        // also lets the test see when a pane has gone.
        for (auto *body : window->findChildren<EditableCardBody *>()) {
            if (body->isVisible() && body->editor()->textView()->objectName().startsWith(name))
                return body;
        }
        return nullptr;
    }

    // The vault's files (relative paths) that hold `uuid`, with their texts.
    QMap<QString, QString> filesHolding(const QString &uuid) const
    {
        QMap<QString, QString> found;
        // Searches subfolders and hidden files too, so a second copy of the card counts wherever
        // it was left. Files that cannot be opened are skipped.
        QDirIterator files(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            if (text.contains(uuid))
                found.insert(QDir(dir.path()).relativeFilePath(path), text);
        }
        return found;
    }
};

} // namespace

class TypedCardMovesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each data row, so settings saved by one window do not reach the next.
    void init() { QSettings().clear(); }

    void typingJustBeforeTheMoveGoesWithTheCard_data();
    void typingJustBeforeTheMoveGoesWithTheCard();
};

void TypedCardMovesTest::typingJustBeforeTheMoveGoesWithTheCard_data()
{
    QTest::addColumn<int>("move");
    // Typed at the end of the title, not of the body.
    QTest::addColumn<bool>("inTitle");
    // Where the card's one file is afterwards, from the vault folder.
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("typedText");
    // The file holds "Loose body." and the keys typed are a space and "Fresh"; the leading newline
    // checks that the text starts its line.
    const QString body = QStringLiteral("\nLoose body. Fresh");
    // Destinations are compared with startsWith. Placed cards have a full name, while literature
    // notes and trashed files are given only as far as the key or the folder.
    QTest::newRow("placed under an anchor")
        << int(Move::placedUnderAnchor) << false << QStringLiteral("cards/4a--loose.md") << body;
    QTest::newRow("placed as a root") << int(Move::placedAsRoot) << false << QStringLiteral("cards/7--loose.md")
                                      << body;
    QTest::newRow("bound to a source") << int(Move::boundToSource) << false << QStringLiteral("cards/smith2020--")
                                       << body;
    QTest::newRow("deleted") << int(Move::deleted) << false << QStringLiteral("trash/") << body;
    // The title Loose becomes Loose Fresh, and the file name must follow it: 4a--loose-fresh.md,
    // not 4a--loose.md.
    QTest::newRow("title, placed under an anchor") << int(Move::placedUnderAnchor) << true
                                                   << QStringLiteral("cards/4a--loose-fresh.md")
                                                   << QStringLiteral(":title: Loose Fresh\n");
    QTest::newRow("pending note reconciled") << int(Move::reconciled) << false << QStringLiteral("cards/doe2021--")
                                             << body;
    // The entry names the pending source it was made from: opening its
    // literature note reconciles the pending note.
    QTest::newRow("pending note's source opened")
        << int(Move::sourceOpened) << false << QStringLiteral("cards/doe2021--") << body;
    QTest::newRow("pending note discarded") << int(Move::discarded) << false << QStringLiteral("trash/") << body;
}

void TypedCardMovesTest::typingJustBeforeTheMoveGoesWithTheCard()
{
    QFETCH(int, move);
    QFETCH(bool, inTitle);
    QFETCH(QString, destination);
    QFETCH(QString, typedText);
    const bool pending = movesPendingNote(Move(move));
    const QString bodyName
        = pending ? QStringLiteral("mainBox.pendingLiteratureBody.") : QStringLiteral("mainBox.unplacedBody");
    TypingWindow bench;
    EditableCardBody *body = bench.open(
        pending ? ID::pendingLiterature(bench.card(pendingName)) : ID::unplaced(bench.card(inboxName)), bodyName);
    QVERIFY(body);
    if (inTitle) {
        auto *title = bench.window->findChild<QLineEdit *>(QStringLiteral("mainBox.unplacedTitle"));
        QVERIFY(title);
        title->setFocus();
        // Moves the caret to the end without selecting, so that typing adds to Loose instead of
        // replacing it.
        title->end(false);
        // Still in the field: the title is saved when editing ends.
        QTest::keyClicks(title, QStringLiteral(" Fresh"));
    } else {
        QTest::keyClicks(body->editor()->textView(), QStringLiteral(" Fresh"));
        // At once: the autosave's pause is not over.
        QVERIFY(body->isDirty());
    }

    Workbench &workbench = bench.workbench();
    WorkbenchState &state = bench.state();
    // The commands take the card that open() selected, so the dereferences below rely on that
    // selection still being there.
    switch (Move(move)) {
    case Move::placedUnderAnchor:
        workbench.placements().placeUnplacedCard(*state.selectedUnplacedCard(),
            *state.vaultIndex().card(bench.card(QStringLiteral("4--root.md"))), MethodActionKind::continueThought);
        break;
    case Move::placedAsRoot:
        workbench.placements().placeUnplacedRootCard(*state.selectedUnplacedCard(), QStringLiteral("7"));
        break;
    case Move::boundToSource:
        workbench.literatureNoteCommands().bindInboxToLiteratureNote(paper(QStringLiteral("smith2020")));
        break;
    case Move::deleted:
        workbench.inboxDeletion().deleteInboxNote(*state.selectedUnplacedCard());
        break;
    case Move::reconciled:
        workbench.literatureNoteCommands().reconcilePendingLiteratureNote(paper(QStringLiteral("doe2021")));
        break;
    case Move::sourceOpened: {
        BibTeXEntry entry = paper(QStringLiteral("doe2021"));
        entry.fields.insert(QStringLiteral("duduradiduzapendingid"), QStringLiteral("S1"));
        workbench.literatureNoteCommands().openOrCreateLiteratureNote(entry);
        break;
    }
    case Move::discarded:
        workbench.literatureNoteCommands().discardPendingLiteratureNote(*state.selectedPendingLiteratureNote());
        break;
    }

    // The card's pane goes once the command's refresh is in, saving
    // whatever it still holds.
    QTRY_VERIFY(!bench.shownBody(bodyName));
    // A save made as the pane goes may still be queued, so the queue is drained first. The short
    // wait then runs the event loop, so that a late write lands before the files are read.
    QVERIFY(workbench.cardMutationQueue().waitForDone(10000));
    QTest::qWait(50);

    // Checked first, so a command that failed shows its message rather than a missing file.
    QCOMPARE(bench.errorMessage(), QString());
    const QMap<QString, QString> files
        = bench.filesHolding(pending ? QStringLiteral("UUID-PENDING") : QStringLiteral("UUID-INBOX"));
    // Two files would mean that the card was left or written back in a second place, none that it
    // was lost. The count also has to come first, since firstKey and first need a map that is not
    // empty.
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.firstKey().startsWith(destination), qPrintable(files.firstKey()));
    QVERIFY2(files.first().contains(typedText), qPrintable(files.first()));
}

QTEST_MAIN(TypedCardMovesTest)
#include "tst_typed_card_moves.moc"
