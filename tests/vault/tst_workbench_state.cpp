/*
 * Checks how pinned cards and literature notes survive a save and a reload of a vault's workbench
 * state. In memory a pin is an id, here the path of its file; on disk it is a UUID, so a save maps
 * ids to UUIDs and a load maps them back through an index. Some tests cover only the encoding and
 * decoding of the JSON, others run the save and load functions against a small fake lookup, and
 * one goes through real card files and a real index. Each test that touches the disk works in its
 * own temporary vault, so no state passes between tests.
 */
#include "index/VaultIndex.h"
#include "model/CardDocumentScan.h"
#include "model/CardKinds.h"
#include "platform/FileError.h"
#include "vault/WorkbenchStateStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using State = WorkbenchStateStore::State;

namespace {

// A stand-in for the vault index's tables: placed cards and literature
// notes by id, and by trimmed lower-cased UUID as the index keys them.
struct FakeIndex {
    // A nullopt value means the card exists but has no UUID. The lookup returns nullopt for such a
    // card and for an unknown id alike, so a save sees no difference between them.
    QHash<QString, std::optional<QString>> placedUUIDByID;
    QHash<QString, QString> literatureUUIDByID;

    void addPlaced(const QString &id, std::optional<QString> uuid) { placedUUIDByID.insert(id, uuid); }
    void addLiterature(const QString &id, const QString &uuid) { literatureUUIDByID.insert(id, uuid); }

    // The returned functions capture this object by pointer and read its tables when called, so
    // the index must outlive the lookup. They are matched by position: card id to UUID, note id to
    // UUID, card key to id, note key to id.
    PinnedItemLookup lookup() const
    {
        return PinnedItemLookup{
            [this](const QString &id) { return placedUUIDByID.value(id, std::nullopt); },
            [this](const QString &id) -> std::optional<QString> {
                // Without this test an unknown id would give an optional holding an empty string,
                // which counts as a found UUID, instead of nullopt.
                if (!literatureUUIDByID.contains(id))
                    return std::nullopt;
                return literatureUUIDByID.value(id);
            },
            [this](const QString &key) -> std::optional<QString> {
                // A plain scan in hash order, which is unspecified: if two cards shared a UUID,
                // either could be returned. Keep UUIDs distinct when adding test cards.
                for (auto it = placedUUIDByID.cbegin(); it != placedUUIDByID.cend(); ++it) {
                    // Only the stored UUID is trimmed and lower-cased, not the key. The caller has
                    // to lower-case it first, and a key with a blank at its end, such as "def-2 ",
                    // matches nothing.
                    if (it.value() && it.value()->trimmed().toLower() == key)
                        return it.key();
                }
                return std::nullopt;
            },
            [this](const QString &key) -> std::optional<QString> {
                for (auto it = literatureUUIDByID.cbegin(); it != literatureUUIDByID.cend(); ++it) {
                    if (it.value().trimmed().toLower() == key)
                        return it.key();
                }
                return std::nullopt;
            },
        };
    }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing file shows up as a failed
    // comparison in the calling test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeStateFile(const QString &vault, const QByteArray &content)
{
    // In a helper, a failing QVERIFY marks the test as failed but returns only from the helper;
    // the calling test runs on.
    QVERIFY(QDir().mkpath(vault + "/.duduradiduza"));
    QFile file(vault + "/.duduradiduza/workbench-state.json");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The drawer argument is the lines between ":ZETTEL:" and ":END:", joined by line feeds and
// without one at the end. The file is flushed and closed when the function returns, so a scan
// right after it sees the whole card.
void writeCard(const QString &path, const QString &drawer)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((":ZETTEL:\n" + drawer + "\n:END:\n\n# Title\n\nBody\n").toUtf8());
}

// The index of the card files in a vault, as a load builds it.
VaultIndex loadIndex(const QString &vault)
{
    VaultIndexSources sources;
    for (const ParsedCardDocument &document : scanCardDocuments(vault).documents) {
        // The kinds are tried in turn and the first that accepts the document takes it, so a file
        // lands in one list at most. A document that fits none of them is left out of the index.
        if (const auto card = ZettelCard::fromDocument(document))
            sources.placedCards.append(*card);
        else if (const auto note = LiteratureNote::fromDocument(document))
            sources.literatureNotes.append(*note);
        else if (const auto pending = PendingLiteratureNote::fromDocument(document, std::nullopt))
            sources.pendingLiteratureNotes.append(*pending);
    }
    sources.sourceVaultURL = vault;
    return buildVaultIndex(sources);
}

} // namespace

class WorkbenchStateTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls a "_data" slot to fill the table for the test of the same name, then runs that
    // test once per row.
    void encodesTheFileLayout_data();
    void encodesTheFileLayout();
    void decodesEachMemberOnItsOwn_data();
    void decodesEachMemberOnItsOwn();
    void savesPinsAsUUIDs();
    void resolvesSavedPinsAgainstTheIndex();
    void pinsFollowARenamedCard();
    void missingFileGivesNoPins();
    void saveFailureIsThrown();
};

void WorkbenchStateTest::encodesTheFileLayout_data()
{
    QTest::addColumn<State>("state");
    QTest::addColumn<QByteArray>("expected");

    // The comparison is byte for byte: a blank on both sides of the colon, two-space indents, no
    // line feed at the end, and UUIDs in the case they were given.
    QTest::newRow("pins of both kinds")
        << State{{"A1", "b2"}, {"L3"}}
        << QByteArray("{\n"
                      "  \"pinnedCardUUIDs\" : [\n"
                      "    \"A1\",\n"
                      "    \"b2\"\n"
                      "  ],\n"
                      "  \"pinnedLiteratureNoteUUIDs\" : [\n"
                      "    \"L3\"\n"
                      "  ]\n"
                      "}");
    QTest::newRow("no pins: both members written")
        << State{} << QByteArray("{\n  \"pinnedCardUUIDs\" : [],\n  \"pinnedLiteratureNoteUUIDs\" : []\n}");
    // A note without an "id" carries its file path as UUID.
    QTest::newRow("escapes as the platform encoder")
        << State{{"/v/cards/a \"q\".md"}, {QString("tab\there\x01")}}
        << QByteArray("{\n"
                      "  \"pinnedCardUUIDs\" : [\n"
                      "    \"\\/v\\/cards\\/a \\\"q\\\".md\"\n"
                      "  ],\n"
                      "  \"pinnedLiteratureNoteUUIDs\" : [\n"
                      "    \"tab\\there\\u0001\"\n"
                      "  ]\n"
                      "}");
}

void WorkbenchStateTest::encodesTheFileLayout()
{
    QFETCH(State, state);
    QFETCH(QByteArray, expected);
    const QByteArray encoded = WorkbenchStateStore::encode(state);
    QCOMPARE(encoded, expected);
    // Decoding must undo the encoding, so the escaped slashes, quotes, tab and control character
    // have to come back as the original characters.
    QCOMPARE(WorkbenchStateStore::decode(encoded), std::optional<State>(state));
}

void WorkbenchStateTest::decodesEachMemberOnItsOwn_data()
{
    QTest::addColumn<QByteArray>("file");
    // False stands for decode returning nullopt. The list columns of such a row are not compared.
    QTest::addColumn<bool>("hasState");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QStringList>("notes");

    QTest::newRow("both members")
        << QByteArray(R"({"pinnedCardUUIDs":["a","b"],"pinnedLiteratureNoteUUIDs":["c"]})") << true
        << QStringList{"a", "b"} << QStringList{"c"};
    QTest::newRow("extra member ignored")
        << QByteArray(R"({"version":2,"pinnedCardUUIDs":["a"],"pinnedLiteratureNoteUUIDs":[]})") << true
        << QStringList{"a"} << QStringList{};
    // A damaged member loses only its own pins.
    QTest::newRow("notes member missing")
        << QByteArray(R"({"pinnedCardUUIDs":["a"]})") << true << QStringList{"a"} << QStringList{};
    QTest::newRow("cards member not an array")
        << QByteArray(R"({"pinnedCardUUIDs":"a","pinnedLiteratureNoteUUIDs":["c"]})") << true << QStringList{}
        << QStringList{"c"};
    // One wrong element costs the whole array: ["a",1] gives no cards rather than "a", while the
    // notes still give "c".
    QTest::newRow("array holding a non-string")
        << QByteArray(R"({"pinnedCardUUIDs":["a",1],"pinnedLiteratureNoteUUIDs":["c"]})") << true
        << QStringList{} << QStringList{"c"};
    // An object without members is a valid state with no pins, unlike the rows below, where there
    // is no state at all.
    QTest::newRow("empty object") << QByteArray("{}") << true << QStringList{} << QStringList{};
    QTest::newRow("not JSON") << QByteArray("{\"pinnedCardUUIDs\":[") << false << QStringList{} << QStringList{};
    QTest::newRow("empty file") << QByteArray() << false << QStringList{} << QStringList{};
    // This is well-formed JSON, but the top level has to be an object.
    QTest::newRow("array at the top") << QByteArray("[\"a\"]") << false << QStringList{} << QStringList{};
}

void WorkbenchStateTest::decodesEachMemberOnItsOwn()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, hasState);
    QFETCH(QStringList, cards);
    QFETCH(QStringList, notes);

    const std::optional<State> state = WorkbenchStateStore::decode(file);
    QCOMPARE(state.has_value(), hasState);
    if (state) {
        QCOMPARE(state->pinnedCardUUIDs, cards);
        QCOMPARE(state->pinnedLiteratureNoteUUIDs, notes);
    }
}

void WorkbenchStateTest::savesPinsAsUUIDs()
{
    QTemporaryDir vault; // no ".duduradiduza" yet: the save makes it
    FakeIndex index;
    index.addPlaced("/v/cards/1--one.md", "AbC-1");
    index.addPlaced("/v/cards/2--two.md", std::nullopt);
    index.addPlaced("/v/cards/3--three.md", " spaced ");
    index.addLiterature("/v/cards/smith2020.md", "LIT-1");

    // Unknown ids, cards without UUID and a pending note's id are left out;
    // a repeated id is kept; UUIDs are written as the cards carry them.
    saveWorkbenchState({"/v/cards/1--one.md", "/v/cards/gone.md", "/v/cards/2--two.md", "/v/cards/3--three.md",
                        "/v/cards/1--one.md"},
                       {"/v/cards/pending.md", "/v/cards/smith2020.md"}, vault.path(), index.lookup());

    // Of the five card ids, "gone.md" is unknown and "2--two.md" has no UUID, which leaves cards
    // 1, 3 and 1 in the order they were passed.
    QCOMPARE(readAll(vault.path() + "/.duduradiduza/workbench-state.json"),
             QByteArray("{\n"
                        "  \"pinnedCardUUIDs\" : [\n"
                        "    \"AbC-1\",\n"
                        "    \" spaced \",\n"
                        "    \"AbC-1\"\n"
                        "  ],\n"
                        "  \"pinnedLiteratureNoteUUIDs\" : [\n"
                        "    \"LIT-1\"\n"
                        "  ]\n"
                        "}"));
    // Only the state file is there: the atomic write left no temporary file.
    QCOMPARE(QDir(vault.path() + "/.duduradiduza").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"workbench-state.json"});
}

void WorkbenchStateTest::resolvesSavedPinsAgainstTheIndex()
{
    QTemporaryDir vault;
    // Both "ABC-1" and "abc-1" become the key "abc-1" and give the same card, so four saved UUIDs
    // yield two ids. "missing" matches no card.
    writeStateFile(vault.path(), R"({
  "pinnedCardUUIDs" : ["ABC-1", "missing", "def-2 ", "abc-1"],
  "pinnedLiteratureNoteUUIDs" : ["Lit-1"]
})");
    FakeIndex index;
    // The card with UUID abc-1 was renamed on disk: it resolves under its new path.
    index.addPlaced("/v/cards/1--renamed.md", "abc-1");
    index.addPlaced("/v/cards/2--two.md", "def-2");
    index.addLiterature("/v/cards/smith2020.md", "lit-1");

    // Upper-case UUIDs resolve; a trailing blank does not; repeats are kept.
    QCOMPARE(loadPinnedCardIDs(vault.path(), index.lookup()),
             (QList<QString>{"/v/cards/1--renamed.md", "/v/cards/1--renamed.md"}));
    QCOMPARE(loadPinnedLiteratureNoteIDs(vault.path(), index.lookup()), QList<QString>{"/v/cards/smith2020.md"});
}

void WorkbenchStateTest::pinsFollowARenamedCard()
{
    QTemporaryDir vault;
    const QString cards = vault.path() + "/cards/";
    writeCard(cards + "1--one.md", ":id: 0A1B-UUID\n:type: zettel\n:zettel-id: 1");
    writeCard(cards + "2--two.md", ":type: zettel\n:zettel-id: 2"); // no UUID
    writeCard(cards + "smith--note.md", ":id: LIT-UUID\n:type: lit\n:citekey: smith");
    writeCard(cards + "pending.md", ":id: PEND-UUID\n:type: lit-pending\n:pending-source-id: p1");
    const VaultIndex before = loadIndex(vault.path());
    // Four files were written, but the literature note and the pending note do not count as cards
    // here. The check also shows that both zettels were parsed before their pins are tested.
    QCOMPARE(before.cards().size(), 2);

    saveWorkbenchState({cards + "1--one.md", cards + "2--two.md"}, {cards + "pending.md", cards + "smith--note.md"},
                       vault.path(), before);
    // Card 2 has no UUID, and the pending note is not saved although its file has an ":id:" line.
    QCOMPARE(loadWorkbenchState(vault.path()), std::optional<State>(State{{"0A1B-UUID"}, {"LIT-UUID"}}));

    // Renamed on disk: still pinned, under the new path. The card without
    // a UUID is no longer pinned.
    QVERIFY(QFile::rename(cards + "1--one.md", cards + "1--renamed.md"));
    // The earlier index still maps the UUID to the old path, so the vault has to be scanned again.
    // The state file is not written again: the UUID saved before the rename finds the new path.
    const VaultIndex after = loadIndex(vault.path());
    QCOMPARE(loadPinnedCardIDs(vault.path(), after), QList<QString>{cards + "1--renamed.md"});
    QCOMPARE(loadPinnedLiteratureNoteIDs(vault.path(), after), QList<QString>{cards + "smith--note.md"});
}

void WorkbenchStateTest::missingFileGivesNoPins()
{
    QTemporaryDir vault;
    FakeIndex index;
    index.addPlaced("/v/cards/1.md", "u");
    // Neither the file nor its folder exists yet; loading reports no state instead of an error.
    QCOMPARE(loadWorkbenchState(vault.path()), std::nullopt);
    QVERIFY(loadPinnedCardIDs(vault.path(), index.lookup()).isEmpty());

    // Content that cannot be parsed is treated like a missing file, so a damaged state file does
    // not stop a load.
    writeStateFile(vault.path(), "not json");
    QCOMPARE(loadWorkbenchState(vault.path()), std::nullopt);
    QVERIFY(loadPinnedLiteratureNoteIDs(vault.path(), index.lookup()).isEmpty());
}

void WorkbenchStateTest::saveFailureIsThrown()
{
    QTemporaryDir vault;
    QFile blocker(vault.path() + "/.duduradiduza");
    QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
    blocker.close();
    FakeIndex index;
    index.addPlaced("/v/cards/1.md", "u");

    try {
        saveWorkbenchState({"/v/cards/1.md"}, {}, vault.path(), index.lookup());
        // Reached only if the save returns normally. An exception of another type is not caught
        // below and does not pass as the expected error.
        QFAIL("no error thrown");
    } catch (const FileError &error) {
        // The code must say that something already occupies the path, not just that the write
        // failed.
        QCOMPARE(error.code(), FileError::Code::fileWriteFileExists);
        QVERIFY(!error.description().isEmpty());
    }
}

// Runs without a GUI application, so no display is needed. The include after it brings in the moc
// output that a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(WorkbenchStateTest)
#include "tst_workbench_state.moc"
