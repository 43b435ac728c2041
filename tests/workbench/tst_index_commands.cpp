/*
 * Runs the Index commands on real files in the frame's folder and compares two things afterwards:
 * the state behind the window and the entry files left on disk. A test builds a Window, selects a
 * card, calls a command and then settles, since the outcome is compared once the pending work is
 * done. Refused adds have to leave the file list and the reload generation as they were. Accepted
 * commands may change an entry, but where the rail is checked, its tab, query and selection have
 * to survive.
 */
#include "workbench/IndexCommands.h"

#include "support/TestCommandFrame.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// One window over cards 4 and 4a, an inbox card, and the Index term "Habit"
// holding 4 alone and "Light" holding 4 and 4a.
struct Window : TestCommandFrame {
    // Declared in the derived struct, so it is built after the base that holds the state and frame
    // it takes, and goes before them.
    IndexCommands commands{state, frame};

    // With open false the files are still written but load() is skipped, which gives the "no
    // vault" row its window.
    explicit Window(bool open = true)
        : TestCommandFrame(open)
    {
        // Entries that lose their last entry point go to a Trash in here.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".home-data"))));
        // All five files have to be on disk before load() below, because zettel() and indexEntry()
        // look them up in the loaded index.
        write(card(QStringLiteral("4--root.md")), placedCardFileText(QStringLiteral("4"), QStringLiteral("Root")));
        write(card(QStringLiteral("4a--lamp.md")), placedCardFileText(QStringLiteral("4a"), QStringLiteral("Lamp")));
        write(card(QStringLiteral("20260101000000--loose.md")),
            ":ZETTEL:\n:id: INBOX-1\n:type: inbox\n:END:\n\n# Loose\n");
        write(entry(QStringLiteral("habit.md")),
            ":INDEX:\n:id: ENTRY-HABIT\n:created: 2020-01-01T00:00:00Z\n:updated: 2020-01-01T00:00:00Z\n:END:\n\n"
            "# Habit\n\n- [[4 | Root]]");
        write(entry(QStringLiteral("light.md")),
            ":INDEX:\n:id: ENTRY-LIGHT\n:created: 2020-01-01T00:00:00Z\n:updated: 2020-01-01T00:00:00Z\n:END:\n\n"
            "# Light\n\n- [[4 | Root]]\n- [[4a | Lamp]]");
        if (open)
            load();
        // Known values for verifyRailKept() to compare with: a command that switches the tab or
        // clears the query shows up there.
        state.setSelectedContextRailTab(ContextRailTab::index);
        state.setIndexQuery(QStringLiteral("li"));
    }

    QString card(const QString &name) const { return dir.path() + QStringLiteral("/cards/") + name; }
    QString entry(const QString &name) const { return dir.path() + QStringLiteral("/index/") + name; }
    void select(const QString &name) { state.setSelectedCardFieldItemID(ID::placed(card(name))); }
    // Titles are compared exactly, case included. A title not found gives an empty entry rather
    // than an error.
    IndexEntry indexEntry(const QString &title) const
    {
        for (const IndexEntry &entry : state.vaultIndex().indexEntries()) {
            if (entry.title == title)
                return entry;
        }
        return {};
    }
    // The card has to be in the loaded index, as the lookup's result is dereferenced directly.
    ZettelCard zettel(const QString &name) const { return *state.vaultIndex().card(card(name)); }
    // Sorted by name, so the lists can be compared with literals whatever order the folder
    // returns.
    QStringList entryFiles() const
    {
        return QDir(dir.path() + QStringLiteral("/index")).entryList(QDir::Files, QDir::Name);
    }
    // What the rail shows: tab, query, and the selection.
    void verifyRailKept(const QString &selectedName) const
    {
        // A failing QCOMPARE returns from this helper alone: the test is marked as failed, but its
        // caller runs on.
        QCOMPARE(state.selectedContextRailTab(), ContextRailTab::index);
        QCOMPARE(state.indexQuery(), QStringLiteral("li"));
        QCOMPARE(state.selectedCardFieldItemID(), std::optional(ID::placed(card(selectedName))));
    }
    // An entry that is gone and one without links both give an empty list, so tests of a removal
    // compare entryFiles() as well.
    QStringList linksOf(const QString &title) const
    {
        QStringList addresses;
        for (const IndexEntryLink &link : indexEntry(title).links)
            addresses.append(link.zettelID);
        return addresses;
    }
};

} // namespace

class IndexCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before each test function and again before each data row, so settings stored by one row
    // do not reach the next.
    void init() { QSettings().clear(); }

    void addRefusals_data();
    void addRefusals();
    void addFilesTheSelectedCard();
    void twoQuickAddsToOneTermKeepBoth();
    void removeRewritesOrTrashesTheEntry_data();
    void removeRewritesOrTrashesTheEntry();
    void removeNeedsAVault();
};

void IndexCommandsTest::addRefusals_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("message");
    // The selected path names a card that was never loaded, yet the message expected is the one
    // about the vault.
    QTest::newRow("no vault, with a term") << false << QStringLiteral("4a--lamp.md") << QStringLiteral("Oil")
                                           << QStringLiteral("Open a vault before editing the Index.");
    // The empty selection is a marker: addRefusals() selects the inbox card for it.
    QTest::newRow("inbox card selected") << true << QString() << QStringLiteral("Oil")
                                         << QStringLiteral("Select a placed Zettel before adding it to the Index.");
    // A space, a newline, a tab and a space count as no term. This message has a prefix that the
    // other two refusals lack.
    QTest::newRow("blank term")
        << true << QStringLiteral("4a--lamp.md") << QStringLiteral(" \n\t ")
        << QStringLiteral("Could not update the Index: Choose an index term before adding a Zettel to the Index.");
}

void IndexCommandsTest::addRefusals()
{
    QFETCH(bool, open);
    QFETCH(QString, selection);
    QFETCH(QString, term);
    QFETCH(QString, message);
    Window window(open);
    if (selection.isEmpty())
        window.state.setSelectedCardFieldItemID(ID::unplaced(window.card(QStringLiteral("20260101000000--loose.md"))));
    else
        window.select(selection);
    const QStringList before = window.entryFiles();
    // The list of names would not show an entry rewritten in place, so the generation is compared
    // too: a refusal must not cause a reload.
    const VaultReloadGeneration generation = window.state.reloadGeneration();
    window.commands.addSelectedCardToIndex(term);
    window.settle();
    QCOMPARE(window.errorMessage(), message);
    QCOMPARE(window.state.cardError()->title, QStringLiteral("Card Error"));
    QCOMPARE(window.entryFiles(), before);
    QVERIFY(window.state.reloadGeneration() == generation);
}

void IndexCommandsTest::addFilesTheSelectedCard()
{
    Window window;
    window.select(QStringLiteral("4a--lamp.md"));
    // The blanks around the term are dropped and the inner one is kept: the title becomes "Lamp
    // oil" and the file lamp-oil.md.
    window.commands.addSelectedCardToIndex(QStringLiteral("  Lamp oil "));
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    QCOMPARE(window.entryFiles(), (QStringList{"habit.md", "lamp-oil.md", "light.md"}));
    QCOMPARE(window.linksOf(QStringLiteral("Lamp oil")), QStringList{"4a"});
    window.verifyRailKept(QStringLiteral("4a--lamp.md"));
}

void IndexCommandsTest::twoQuickAddsToOneTermKeepBoth()
{
    Window window;
    window.select(QStringLiteral("4a--lamp.md"));
    // Habit holds 4, so this add should bring it to 4 and 4a. No settle() follows, which leaves
    // the next add to overlap with it.
    window.commands.addSelectedCardToIndex(QStringLiteral("Habit"));
    // The second starts before the first has written its file.
    window.select(QStringLiteral("4--root.md"));
    // The lower-case term means the same entry, so no second file appears. Card 4 is linked there
    // already and must neither be listed twice nor push out 4a.
    window.commands.addSelectedCardToIndex(QStringLiteral("habit"));
    window.select(QStringLiteral("4a--lamp.md"));
    // Oil has no file yet when either add is made. Both have to end up in one oil.md instead of
    // the second replacing the first.
    window.commands.addSelectedCardToIndex(QStringLiteral("Oil"));
    window.select(QStringLiteral("4--root.md"));
    window.commands.addSelectedCardToIndex(QStringLiteral("Oil"));
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    QCOMPARE(window.entryFiles(), (QStringList{"habit.md", "light.md", "oil.md"}));
    QStringList oil = window.linksOf(QStringLiteral("Oil"));
    oil.sort();
    QCOMPARE(oil, (QStringList{"4", "4a"}));
    // The entry now has the spelling of the last add. As indexEntry() minds the case, asking for
    // "Habit" would give an empty list.
    QStringList habit = window.linksOf(QStringLiteral("habit"));
    habit.sort();
    QCOMPARE(habit, (QStringList{"4", "4a"}));
}

void IndexCommandsTest::removeRewritesOrTrashesTheEntry_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("entryFilesAfter");
    QTest::addColumn<QStringList>("linksAfter");
    // Light links 4 and 4a; taking out 4a leaves 4, so the file stays.
    QTest::newRow("one of two entry points") << QStringLiteral("4a--lamp.md") << QStringLiteral("Light")
                                             << QStringList{"habit.md", "light.md"} << QStringList{"4"};
    // The last entry point: the entry's file goes, the index forgets it.
    QTest::newRow("the last entry point") << QStringLiteral("4--root.md") << QStringLiteral("Habit")
                                          << QStringList{"light.md"} << QStringList();
}

void IndexCommandsTest::removeRewritesOrTrashesTheEntry()
{
    QFETCH(QString, card);
    QFETCH(QString, term);
    QFETCH(QStringList, entryFilesAfter);
    QFETCH(QStringList, linksAfter);
    Window window;
    window.select(card);
    // Card and entry are passed in directly. The selection made above is what verifyRailKept()
    // looks for at the end.
    window.commands.removeCardFromIndex(window.zettel(card), window.indexEntry(term));
    window.settle();
    QCOMPARE(window.errorMessage(), QString());
    QCOMPARE(window.entryFiles(), entryFilesAfter);
    QCOMPARE(window.linksOf(term), linksAfter);
    window.verifyRailKept(card);
}

void IndexCommandsTest::removeNeedsAVault()
{
    Window window;
    // Both copies are taken while the vault is open. Resetting the status then leaves the command
    // with valid arguments but no vault.
    const ZettelCard card = window.zettel(QStringLiteral("4--root.md"));
    const IndexEntry entry = window.indexEntry(QStringLiteral("Habit"));
    window.state.setVaultStatus(VaultStatus());
    window.commands.removeCardFromIndex(card, entry);
    window.settle();
    QCOMPARE(window.errorMessage(), QStringLiteral("Open a vault before editing the Index."));
    QCOMPARE(window.entryFiles(), (QStringList{"habit.md", "light.md"}));
}

// Supplies main(). The test class is declared in this source file, so its moc output is included
// below it.
QTEST_MAIN(IndexCommandsTest)
#include "tst_index_commands.moc"
