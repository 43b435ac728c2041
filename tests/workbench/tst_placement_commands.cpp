/*
 * Drives the commands that turn an inbox card into a placed one, through a test window over a
 * small vault. A test selects the inbox card, issues a command, calls settle so that pending work
 * finishes, and then checks the files, the window state and the error message. A successful
 * placement must move the selection to the new file; a refusal must leave files, selection and
 * reload generation as they were. The last test skips the window and asks placedCardID directly,
 * using an index loaded from disk.
 */
#include "workbench/PlacementCommands.h"

#include "support/TestCommandFrame.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// A null uuid leaves out the id line, which gives a card without an identifier. The test is
// isNull, not isEmpty, so an empty but non-null string would still write an id line with no value.
QByteArray placedText(const QString &address, const QString &title, const QString &uuid)
{
    const QString idLine = uuid.isNull() ? QString() : QStringLiteral(":id: ") + uuid + QLatin1Char('\n');
    return (QStringLiteral(":ZETTEL:\n") + idLine + QStringLiteral(":type: zettel\n:zettel-id: ") + address
        + QStringLiteral("\n:title: ") + title + QStringLiteral("\n:END:\n\n# ") + title + QStringLiteral("\n"))
        .toUtf8();
}

// Has no address, and its type stands after the title. Both differ in the placed file, so a mere
// rename of the inbox file would not pass. The created time has to survive the placement.
const QByteArray inboxText = ":ZETTEL:\n:id: INBOX-UUID\n:title: Loose thought\n:type: inbox\n"
                             ":created: 2026-02-03T04:05:06Z\n:updated: 2026-02-03T04:05:06Z\n:END:\n\n"
                             "# Loose thought\n\nLoose body.";
const QString inboxName = QStringLiteral("20260203040506--loose-thought.md");

// One window over a small vault: 4, 4a, 4b, a legacy 0 and one inbox card.
struct Window : TestCommandFrame {
    // Built from members of the base class, which is constructed first, so the references it is
    // given are valid.
    PlacementCommands commands{state, frame, cardSaves};
    QString root;

    // The files are written before loading, so that the index contains them. With open set to
    // false the same files lie on disk but no vault is loaded, which is the state the "no vault"
    // rows need.
    explicit Window(bool open = true)
        : TestCommandFrame(open)
        , root(dir.path() + QStringLiteral("/cards"))
    {
        write(path(QStringLiteral("4--root.md")), placedText(QStringLiteral("4"), QStringLiteral("Root"), "UUID-4"));
        write(path(QStringLiteral("4a--lamp.md")), placedText(QStringLiteral("4a"), QStringLiteral("Lamp"), "UUID-4A"));
        write(path(QStringLiteral("4b--wick.md")), placedText(QStringLiteral("4b"), QStringLiteral("Wick"), "UUID-4B"));
        write(path(QStringLiteral("0--zero.md")), placedText(QStringLiteral("0"), QStringLiteral("Zero"), "UUID-0"));
        write(path(inboxName), inboxText);
        if (open)
            load();
    }

    QString path(const QString &name) const { return root + QLatin1Char('/') + name; }
    // Dereferences the lookup without a check: use it only in an open window and with a name
    // written in the constructor.
    ZettelCard card(const QString &name) const { return *state.vaultIndex().card(path(name)); }
    UnplacedCard inbox() const
    {
        if (const auto card = state.vaultIndex().unplacedCard(path(inboxName)))
            return *card;
        // Without a vault: the card as the rail would hand it over.
        UnplacedCard card;
        // Only the identity and the title are filled in, with the path serving as both id and file
        // location.
        card.id = card.fileURL = path(inboxName);
        card.uuid = QStringLiteral("INBOX-UUID");
        card.title = QStringLiteral("Loose thought");
        return card;
    }
    // Puts the window in the state that precedes a placement. The chosen action matters later: a
    // success clears it, and a refusal has to keep it.
    void selectInbox()
    {
        state.setSelectedItemID(ID::unplaced(path(inboxName)));
        state.setSelectedPlacementAction(MethodActionKind::continueThought);
    }
    // Sorted by name, so lists taken before and after a command can be compared directly.
    QStringList files() const { return QDir(root).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name); }
};

} // namespace

class PlacementCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // QtTest calls init before every test function and data row, so settings stored during one row
    // cannot influence the next.
    void init() { QSettings().clear(); }

    void placeUnderAnchorOrAsRoot_data();
    void placeUnderAnchorOrAsRoot();
    void refusedBeforeAnyWrite_data();
    void refusedBeforeAnyWrite();
    void anotherProgramsVersionIsKeptAndReported();
    void newCardIsFoundInTheRefreshedIndex_data();
    void newCardIsFoundInTheRefreshedIndex();
};

void PlacementCommandsTest::placeUnderAnchorOrAsRoot_data()
{
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("rootID");
    QTest::addColumn<QString>("address");
    // Addresses alternate between digits and letters: a card continuing 4a gets a digit and
    // becomes 4a1, while one branching beside it gets the next letter.
    QTest::newRow("under 4a") << QStringLiteral("4a--lamp.md") << int(MethodActionKind::continueThought) << QString()
                              << QStringLiteral("4a1");
    // 4b is taken: the next free address on 4a's level.
    QTest::newRow("beside 4a") << QStringLiteral("4a--lamp.md") << int(MethodActionKind::branchThought) << QString()
                               << QStringLiteral("4c");
    // An empty anchor selects the root command, which takes no relation, so the kind of 0 in these
    // rows is never used.
    QTest::newRow("root with blanks around it") << QString() << 0 << QStringLiteral("  12\n") << QStringLiteral("12");
    // Digits of any script are taken as typed.
    QTest::newRow("root in arabic-indic digits") << QString() << 0 << QStringLiteral("\u0661\u0662")
                                                 << QStringLiteral("\u0661\u0662");
}

void PlacementCommandsTest::placeUnderAnchorOrAsRoot()
{
    QFETCH(QString, anchor);
    QFETCH(int, kind);
    QFETCH(QString, rootID);
    QFETCH(QString, address);
    Window window;
    window.selectInbox();
    // Set beforehand so that the check further down can tell that placing a card does not switch
    // the rail to another tab.
    window.state.setSelectedContextRailTab(ContextRailTab::index);
    if (anchor.isEmpty())
        window.commands.placeUnplacedRootCard(window.inbox(), rootID);
    else
        window.commands.placeUnplacedCard(window.inbox(), window.card(anchor), MethodActionKind(kind));
    // Checks must wait for this: the command's results are not guaranteed to be in the files or
    // the state until pending work has been run.
    window.settle();

    QCOMPARE(window.errorMessage(), QString());
    const QString newName = address + QStringLiteral("--loose-thought.md");
    QVERIFY(!window.files().contains(inboxName));
    QVERIFY(window.files().contains(newName));
    // The updated time is matched by its shape alone, since these commands take no clock from the
    // caller. Everything else is literal: id and created time come from the inbox card, and type
    // and address now stand before the title.
    const QRegularExpression expected(QStringLiteral(
        "^:ZETTEL:\n:id: INBOX-UUID\n:type: zettel\n:zettel-id: %1\n:title: Loose thought\n"
        ":created: 2026-02-03T04:05:06Z\n:updated: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n:END:\n\n"
        "# Loose thought\n\nLoose body.$")
                                          .arg(address));
    QVERIFY2(expected.match(QString::fromUtf8(contents(window.path(newName)))).hasMatch(),
        contents(window.path(newName)).constData());

    // The identity changes along with the file: the selection must move from the unplaced id of
    // the old path to a placed id of the new one.
    const ID placed = ID::placed(window.path(newName));
    QCOMPARE(window.state.selectedCardFieldItemID(), std::optional(placed));
    // The new card becomes the anchor, and the action that led to it is cleared.
    QCOMPARE(window.state.selectedPlacementAnchorID(), std::optional(window.path(newName)));
    QCOMPARE(window.state.selectedPlacementAction(), std::nullopt);
    QCOMPARE(window.state.mainBoxFocusMode(), MainBoxFocusMode::body);
    QCOMPARE(window.state.pendingBodyFocusID(), std::optional(placed));
    // Its row is scrolled into view.
    QCOMPARE(window.state.mainBoxScrollTargetID(), std::optional(placed));
    QCOMPARE(window.state.selectedContextRailTab(), ContextRailTab::index);
    QVERIFY(!window.state.vaultIndex().unplacedCard(window.path(inboxName)));
}

void PlacementCommandsTest::refusedBeforeAnyWrite_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("rootID");
    QTest::addColumn<QString>("message");
    const int under = int(MethodActionKind::continueThought);
    const int beside = int(MethodActionKind::branchThought);
    const QString noVault = QStringLiteral("Open a vault before placing an inbox card.");
    const QString noProposal = QStringLiteral("Choose a valid placed Main Box card before placing this Zettel.");
    const QString notNumeric = QStringLiteral("Root IDs must be numeric. Letters belong in deeper Folgezettel addresses.");
    QTest::newRow("under, no vault") << false << QStringLiteral("4a--lamp.md") << under << QString() << noVault;
    // The typed text is not even looked at without a vault.
    QTest::newRow("root, no vault") << false << QString() << 0 << QStringLiteral("12a") << noVault;
    // Address 0 can be loaded as a card, but neither relation can derive a new address from it, so
    // both are refused.
    QTest::newRow("under a legacy anchor") << true << QStringLiteral("0--zero.md") << under << QString() << noProposal;
    QTest::newRow("beside a legacy anchor") << true << QStringLiteral("0--zero.md") << beside << QString() << noProposal;
    QTest::newRow("blank root") << true << QString() << 0 << QStringLiteral(" \n\t")
                                << QStringLiteral("Enter a numeric root ID before placing this Zettel.");
    QTest::newRow("letters in the root") << true << QString() << 0 << QStringLiteral("12a") << notNumeric;
    // The root becomes the start of the file name, as 12 gives 12--loose-thought.md, so a path
    // separator must be turned away like any other non-digit.
    QTest::newRow("a path in the root") << true << QString() << 0 << QStringLiteral("../1") << notNumeric;
    // The worker's refusals: the description is the whole message.
    QTest::newRow("taken root") << true << QString() << 0 << QStringLiteral("4")
                                << QStringLiteral("That address is already occupied: 4. Choose another anchor or relation.");
}

void PlacementCommandsTest::refusedBeforeAnyWrite()
{
    QFETCH(bool, open);
    QFETCH(QString, anchor);
    QFETCH(int, kind);
    QFETCH(QString, rootID);
    QFETCH(QString, message);
    Window window(open);
    window.selectInbox();
    // Names, inbox bytes and reload generation are recorded before the command, so that the checks
    // can show nothing was written and no reload was started.
    const QStringList before = window.files();
    const QByteArray inboxBefore = contents(window.path(inboxName));
    const VaultReloadGeneration generation = window.state.reloadGeneration();
    if (anchor.isEmpty()) {
        window.commands.placeUnplacedRootCard(window.inbox(), rootID);
    } else {
        // Without a vault there is no index to look the anchor up in, so a card is built by hand.
        // Its address is valid, which leaves the missing vault as the only reason to refuse.
        ZettelCard anchorCard;
        if (open) {
            anchorCard = window.card(anchor);
        } else {
            anchorCard.zettelID = QStringLiteral("4a");
            anchorCard.folgezettel = FolgezettelID::parse(anchorCard.zettelID);
        }
        window.commands.placeUnplacedCard(window.inbox(), anchorCard, MethodActionKind(kind));
    }
    // Needed for refusals as well: the taken root is only reported by the worker, after the
    // command itself has returned.
    window.settle();

    QCOMPARE(window.errorMessage(), message);
    QCOMPARE(window.state.cardError()->title, QStringLiteral("Card Error"));
    QCOMPARE(window.files(), before);
    QCOMPARE(contents(window.path(inboxName)), inboxBefore);
    // The inbox card stays selected and the rail keeps its chosen action.
    QCOMPARE(window.state.selectedCardFieldItemID(), std::optional(ID::unplaced(window.path(inboxName))));
    QCOMPARE(window.state.selectedPlacementAction(), std::optional(MethodActionKind::continueThought));
    // No refresh was asked for.
    QVERIFY(window.state.reloadGeneration() == generation);
}

void PlacementCommandsTest::anotherProgramsVersionIsKeptAndReported()
{
    Window window;
    window.selectInbox();
    // Another program rewrites the inbox card after it was read.
    QByteArray changed = inboxText;
    // The window loaded its index before this edit, so the card handed to the command is the old
    // one while the file already holds the new text.
    changed.replace("Loose body.", "Loose body, edited elsewhere.");
    write(window.path(inboxName), changed);
    window.commands.placeUnplacedRootCard(window.inbox(), QStringLiteral("9"));
    window.settle();

    QVERIFY(window.files().contains(QStringLiteral("9--loose-thought.md")));
    // The edit must neither block the placement nor vanish: the card gets its new file, and the
    // other program's bytes are kept here unchanged.
    const QStringList kept = QDir(window.dir.path() + QStringLiteral("/.duduradiduza/conflicts")).entryList(QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contents(window.dir.path() + QStringLiteral("/.duduradiduza/conflicts/") + kept.first()), changed);
    // The message appears although the placement succeeded, and it has to name the kept file so
    // that the user can find it.
    QVERIFY2(window.errorMessage().contains(kept.first()), qPrintable(window.errorMessage()));
}

void PlacementCommandsTest::newCardIsFoundInTheRefreshedIndex_data()
{
    QTest::addColumn<QString>("inboxUUID");
    QTest::addColumn<QString>("writtenAddress");
    QTest::addColumn<QString>("expected");
    // A card without a uuid comes first in box order and is passed over.
    QTest::newRow("by uuid, any letter case") << QStringLiteral("new-uuid") << QStringLiteral("70")
                                              << QStringLiteral("5--found.md");
    // The inbox card has an empty uuid here. It must not be matched to card 1, which has none
    // either; the search has to go on to the address, where 6a finds 6A.
    QTest::newRow("by address, any letter case") << QString() << QStringLiteral("6a") << QStringLiteral("6A--upper.md");
    // Neither "other" nor 70 occurs in the index, so the result falls back to the id of the card
    // that was written.
    QTest::newRow("neither: the written card") << QStringLiteral("other") << QStringLiteral("70")
                                               << QStringLiteral("written.md");
}

void PlacementCommandsTest::newCardIsFoundInTheRefreshedIndex()
{
    QFETCH(QString, inboxUUID);
    QFETCH(QString, writtenAddress);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString cards = dir.path() + QStringLiteral("/cards/");
    write(cards + QStringLiteral("1--no-uuid.md"), placedText(QStringLiteral("1"), QStringLiteral("No uuid"), QString()));
    // The index holds the uuid in upper case while the first row asks for it in lower case. That
    // row's address, 70, matches nothing, so only the uuid can lead here.
    write(cards + QStringLiteral("5--found.md"), placedText(QStringLiteral("5"), QStringLiteral("Found"), "NEW-UUID"));
    write(cards + QStringLiteral("6A--upper.md"), placedText(QStringLiteral("6A"), QStringLiteral("Upper"), "UUID-6A"));
    const VaultIndex index = loadVaultSnapshot(dir.path(), std::nullopt).index;

    UnplacedCard inbox;
    inbox.uuid = inboxUUID;
    ZettelCard written;
    // No such file is created, so this path can only come back from the written card itself, never
    // from the index.
    written.id = cards + QStringLiteral("written.md");
    written.zettelID = writtenAddress;
    QCOMPARE(PlacementCommands::placedCardID(index, inbox, written), cards + expected);
}

QTEST_MAIN(PlacementCommandsTest)
#include "tst_placement_commands.moc"
