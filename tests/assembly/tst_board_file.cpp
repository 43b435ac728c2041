/*
 * Pins down the JSON form of an assembly state in both directions. Decoding tests feed literal
 * text to decodeWritingAssemblyState and compare the resulting boards, covering defaults,
 * alternative layouts and refusals. A refusal is a thrown WritingAssemblyCodingError whose where()
 * must name the exact spot. Encoding tests start from the one state built by sampleState, compare
 * its text byte for byte, read it back, or spoil one number and expect an encoding error. Cases
 * share no state and can run in any order.
 */
#include "assembly/WritingAssemblyBoardFile.h"

#include <QtTest>

using namespace sarvinel;

namespace {

WritingAssemblyState decode(const char *json)
{
    return decodeWritingAssemblyState(QByteArray(json));
}

// A file with one board whose only item is the given item object.
QByteArray withItem(const char *item)
{
    // The item text is pasted in unchecked, so it may be invalid on purpose. It is always the
    // first item of the first board, hence the expected paths that start with boards[0].items[0].
    // The text before it is exactly 50 bytes long, and changing that shifts the byte offset
    // expected in undecodable_data.
    return QByteArray(R"({"activeBoardID":"B","boards":[{"id":"B","items":[)") + item + "]}]}";
}

} // namespace

class BoardFileTest : public QObject {
    Q_OBJECT

private slots:
    void identityKey();
    void fullFileDecodes();
    void defaultsAndNulls();
    void itemReferenceForms();
    void poolFromUUIDs();
    void points();
    // Qt Test calls a slot ending in _data first to fill a table, then runs the slot of the same
    // name once per row. The two names must stay paired.
    void undecodable_data();
    void undecodable();
    void defaultState();
    void encodedText();
    void roundTrip();
    void nonFiniteNumbersAreNotWritten_data();
    void nonFiniteNumbersAreNotWritten();
};

// The key is built from the UUID alone when there is one, lower-cased, so AB12-CD gives
// uuid:ab12-cd. Titles do not enter the key, yet operator!= still sees them: two references may
// share an id and be unequal.
void BoardFileTest::identityKey()
{
    WritingAssemblyCardReference reference{QStringLiteral("AB12-CD"), QStringLiteral("4A"), QStringLiteral("T"), {}};
    QCOMPARE(reference.id(), QStringLiteral("uuid:ab12-cd"));
    auto retitled = reference;
    retitled.titleSnapshot = QStringLiteral("U");
    QCOMPARE(retitled.id(), reference.id());
    QVERIFY(retitled != reference);
    // An optional that holds a null string still counts as having a UUID and gives the bare
    // prefix. Only reset() makes the key fall back to the zettel ID.
    reference.cardUUID = QString();
    QCOMPARE(reference.id(), QStringLiteral("uuid:"));
    reference.cardUUID.reset();
    QCOMPARE(reference.id(), QStringLiteral("zettel:4a"));
}

// Besides the plain fields, this covers three quiet rules: unknown keys such as extra are skipped,
// poolCardUUIDs is ignored when pool is present, and a parent I0 that is not on the board is kept
// as written instead of being refused.
void BoardFileTest::fullFileDecodes()
{
    const auto state = decode(R"({
      "activeBoardID" : "B1", "extra" : 1,
      "boards" : [ {
        "id" : "B1", "title" : "Essay", "zoomScale" : 1.5, "poolCardUUIDs" : ["ignored"],
        "pool" : [ { "cardUUID" : "U1", "zettelIDSnapshot" : "1", "titleSnapshot" : "One", "fileNameSnapshot" : "1--one.md" } ],
        "items" : [ { "id" : "I1", "cardUUID" : null, "zettelIDSnapshot" : "2a", "titleSnapshot" : "Two",
                      "parentItemID" : "I0", "position" : { "x" : 10, "y" : -2.5 }, "siblingOrder" : 3 } ]
      } ]
    })");
    // The initialisers are positional: id, title, pool, items, zoom for the board, and reference,
    // position, parent, order for the item. Reordering the struct members would change what these
    // lines mean. The item has no fileNameSnapshot in the file, so an empty name is expected.
    const WritingAssemblyBoard board{
        "B1", "Essay", {{QStringLiteral("U1"), "1", "One", "1--one.md"}},
        {{"I1", {std::nullopt, "2a", "Two", ""}, QPointF(10, -2.5), QStringLiteral("I0"), 3}}, 1.5};
    QCOMPARE(state.activeBoardID, QStringLiteral("B1"));
    QCOMPARE(state.boards.size(), 1);
    QVERIFY(state.boards[0] == board);
}

// A null value is treated like a missing key for these fields. The active board X matches neither
// board, and decoding accepts that too.
void BoardFileTest::defaultsAndNulls()
{
    const auto state = decode(R"({"activeBoardID":"X","boards":[
        {"title":null,"zoomScale":null,"items":null,"pool":null},
        {"items":[{"id":"I","position":[1,2],"siblingOrder":2.0}]}]})");
    QCOMPARE(state.boards.size(), 2);
    const auto &first = state.boards[0];
    QCOMPARE(first.title, QStringLiteral("Untitled Assembly"));
    QCOMPARE(first.zoomScale, 1.0);
    QVERIFY(first.items.isEmpty() && first.pool.isEmpty());
    // Missing ids are new upper-case UUIDs, different on each read.
    QCOMPARE(first.id, first.id.toUpper());
    QVERIFY(!QUuid::fromString(first.id).isNull());
    QVERIFY(decode(R"({"activeBoardID":"X","boards":[{}]})").boards[0].id != first.id);

    const auto &item = state.boards[1].items.value(0);
    // 2.0 is a whole number, so it passes as an integer; compare the 1.5 refused in
    // undecodable_data.
    QCOMPARE(item.siblingOrder, 2);
    QVERIFY(!item.parentItemID);
    // The extra parentheses keep the preprocessor from splitting the braced initialiser at its
    // commas into further macro arguments.
    QCOMPARE(item.cardReference,
             (WritingAssemblyCardReference{std::nullopt, QString(), QStringLiteral("Missing card"), QString()}));
}

void BoardFileTest::itemReferenceForms()
{
    // A reference object wins over flat keys, which are then not even type-checked.
    auto state = decodeWritingAssemblyState(withItem(
        R"({"position":[0,0],"titleSnapshot":5,"cardReference":{"cardUUID":"U","zettelIDSnapshot":"3"}})"));
    // The title missing from the object becomes the default and is not taken from the flat key,
    // whose value 5 would otherwise be a type error.
    QCOMPARE(state.boards[0].items[0].cardReference,
             (WritingAssemblyCardReference{QStringLiteral("U"), "3", "Missing card", ""}));
    // A null reference object falls back to the flat keys.
    state = decodeWritingAssemblyState(
        withItem(R"({"position":[0,0],"cardReference":null,"cardUUID":"V","fileNameSnapshot":"f.md"})"));
    QCOMPARE(state.boards[0].items[0].cardReference,
             (WritingAssemblyCardReference{QStringLiteral("V"), "", "Missing card", "f.md"}));
}

// Without a pool key, each listed UUID becomes a reference with default snapshots, in the order of
// the list.
void BoardFileTest::poolFromUUIDs()
{
    const auto state = decode(R"({"activeBoardID":"B","boards":[{"poolCardUUIDs":["A","B"]}]})");
    QCOMPARE(state.boards[0].pool,
             (QList<WritingAssemblyCardReference>{{QStringLiteral("A"), "", "Missing card", ""},
                                                  {QStringLiteral("B"), "", "Missing card", ""}}));
}

// An array is read by index and whatever follows the second number is ignored, so 99 has no
// effect. An object is read by key, so y may come before x.
void BoardFileTest::points()
{
    const auto array = decodeWritingAssemblyState(withItem(R"({"position":[12,34,99]})"));
    QCOMPARE(array.boards[0].items[0].position, QPointF(12, 34));
    const auto object = decodeWritingAssemblyState(withItem(R"({"position":{"y":4,"x":3}})"));
    QCOMPARE(object.boards[0].items[0].position, QPointF(3, 4));
}

void BoardFileTest::undecodable_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("where");
    QTest::newRow("not JSON") << QByteArray("{") << "offset 1";
    QTest::newRow("top level array") << QByteArray("[]") << "top level";
    QTest::newRow("no boards") << QByteArray(R"({"activeBoardID":"B"})") << "boards";
    // A null is not forgiven here, unlike a null title or zoom: activeBoardID has no default.
    QTest::newRow("null active board") << QByteArray(R"({"boards":[],"activeBoardID":null})") << "activeBoardID";
    QTest::newRow("numeric title") << QByteArray(R"({"activeBoardID":"B","boards":[{"title":3}]})")
                                   << "boards[0].title";
    QTest::newRow("string zoom") << QByteArray(R"({"activeBoardID":"B","boards":[{"zoomScale":"2"}]})")
                                 << "boards[0].zoomScale";
    QTest::newRow("pool element not an object") << QByteArray(R"({"activeBoardID":"B","boards":[{"pool":[1]}]})")
                                                << "boards[0].pool[0]";
    QTest::newRow("numeric pool uuid") << QByteArray(R"({"activeBoardID":"B","boards":[{"poolCardUUIDs":[1]}]})")
                                       << "boards[0].poolCardUUIDs[0]";
    // Position is the one item field shown here without a default. The path tells the cases apart:
    // a missing or too short position is reported as a whole, a missing coordinate by its key, and
    // an element of the wrong kind by its index.
    QTest::newRow("no position") << withItem(R"({"id":"I"})") << "boards[0].items[0].position";
    QTest::newRow("short position") << withItem(R"({"position":[1]})") << "boards[0].items[0].position";
    QTest::newRow("position without y") << withItem(R"({"position":{"x":1}})") << "boards[0].items[0].position.y";
    QTest::newRow("position of strings") << withItem(R"({"position":["1","2"]})")
                                         << "boards[0].items[0].position[0]";
    QTest::newRow("fractional sibling order") << withItem(R"({"position":[0,0],"siblingOrder":1.5})")
                                              << "boards[0].items[0].siblingOrder";
    // 1e30 is whole but far above the qint64 limit of about 9.2e18, so it must be refused and not
    // cast.
    QTest::newRow("huge sibling order") << withItem(R"({"position":[0,0],"siblingOrder":1e30})")
                                        << "boards[0].items[0].siblingOrder";
    QTest::newRow("numeric parent") << withItem(R"({"position":[0,0],"parentItemID":7})")
                                    << "boards[0].items[0].parentItemID";
    // JSON cannot name infinity; a number beyond a double is refused as text.
    QTest::newRow("number beyond a double") << withItem(R"({"position":[1e400,0]})") << "offset 68";
    QTest::newRow("flat uuid of the wrong kind") << withItem(R"({"position":[0,0],"cardUUID":true})")
                                                 << "boards[0].items[0].cardUUID";
}

void BoardFileTest::undecodable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, where);
    // QFAIL is reached only when decoding returned normally. An exception of another type is not
    // caught here and fails the test as well.
    try {
        decodeWritingAssemblyState(bytes);
        QFAIL("decoded");
    } catch (const WritingAssemblyCodingError &error) {
        QCOMPARE(error.where(), where);
    }
}

void BoardFileTest::defaultState()
{
    const auto state = WritingAssemblyState::makeDefault();
    QCOMPARE(state.boards.size(), 1);
    const auto &board = state.boards[0];
    QCOMPARE(board.title, QStringLiteral("Assembly 1"));
    QCOMPARE(state.activeBoardID, board.id);
    QVERIFY(board.pool.isEmpty() && board.items.isEmpty());
    QCOMPARE(board.zoomScale, 1.0);
    // The pattern wants 36 characters, upper case and without the braces that QUuid::toString()
    // adds by default.
    QVERIFY(QRegularExpression("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$").match(board.id).hasMatch());
    QVERIFY(WritingAssemblyState::makeDefault().activeBoardID != state.activeBoardID);
}

namespace {

// Chosen for its edges: references with and without a UUID, an item with and without a parent, the
// smallest qint64 as an order, a fraction and a huge coordinate, and a second board with empty
// lists and a title that needs escaping. encodedText spells out this data, so both must change
// together.
WritingAssemblyState sampleState()
{
    WritingAssemblyBoard board{"B", "Essay", {}, {}, 1.5};
    board.pool = {{std::nullopt, "1", "One", ""}, {QStringLiteral("U2"), "2", "Two", "2.md"}};
    board.items = {{"I1", {std::nullopt, "4", "Four", ""}, QPointF(10, -2.5), std::nullopt, 3},
                   {"I2", {QStringLiteral("U3"), "4a", "Four A", "4a.md"}, QPointF(0.1, 1e300), QStringLiteral("I1"),
                    std::numeric_limits<qint64>::min()}};
    return WritingAssemblyState{{board, WritingAssemblyBoard{"C", "Stra\u00DFe \"quoted\" / \n", {}, {}, 1.0}}, "B"};
}

} // namespace

void BoardFileTest::encodedText()
{
    // Keys sorted in every object; an item's reference is written flat with
    // a null UUID and without an empty file name, a pool reference the other
    // way round; the pool's UUIDs are listed for older readers.
    const QByteArray expected = R"({
    "activeBoardID": "B",
    "boards": [
        {
            "id": "B",
            "items": [
                {
                    "cardUUID": null,
                    "id": "I1",
                    "parentItemID": null,
                    "position": {
                        "x": 10,
                        "y": -2.5
                    },
                    "siblingOrder": 3,
                    "titleSnapshot": "Four",
                    "zettelIDSnapshot": "4"
                },
                {
                    "cardUUID": "U3",
                    "fileNameSnapshot": "4a.md",
                    "id": "I2",
                    "parentItemID": "I1",
                    "position": {
                        "x": 0.1,
                        "y": 1e+300
                    },
                    "siblingOrder": -9223372036854775808,
                    "titleSnapshot": "Four A",
                    "zettelIDSnapshot": "4a"
                }
            ],
            "pool": [
                {
                    "fileNameSnapshot": "",
                    "titleSnapshot": "One",
                    "zettelIDSnapshot": "1"
                },
                {
                    "cardUUID": "U2",
                    "fileNameSnapshot": "2.md",
                    "titleSnapshot": "Two",
                    "zettelIDSnapshot": "2"
                }
            ],
            "poolCardUUIDs": [
                "U2"
            ],
            "title": "Essay",
            "zoomScale": 1.5
        },
        {
            "id": "C",
            "items": [
            ],
            "pool": [
            ],
            "poolCardUUIDs": [
            ],
            "title": "Straße \"quoted\" / \n",
            "zoomScale": 1
        }
    ]
}
)";
    // In the raw string the backslashes are part of the JSON text, while the slash and the ß stand
    // unescaped. Whole doubles are written without a fraction, empty lists still take two lines,
    // and the text ends with a newline. Only U2 is listed in poolCardUUIDs because the other pool
    // card has no UUID.
    QCOMPARE(encodeWritingAssemblyState(sampleState()), expected);
}

// Works although the encoder leaves out some keys: a missing cardUUID is read as no UUID and a
// missing file name as an empty one, which are the values that were left out.
void BoardFileTest::roundTrip()
{
    const auto state = sampleState();
    QVERIFY(decodeWritingAssemblyState(encodeWritingAssemblyState(state)) == state);
    const auto fresh = WritingAssemblyState::makeDefault();
    QVERIFY(decodeWritingAssemblyState(encodeWritingAssemblyState(fresh)) == fresh);
}

void BoardFileTest::nonFiniteNumbersAreNotWritten_data()
{
    // The number selects what the test overwrites: 0 for x, 1 for y, anything else for the zoom.
    QTest::addColumn<int>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("where");
    const double infinity = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN x") << 0 << std::numeric_limits<double>::quiet_NaN() << "boards[0].items[1].position.x";
    QTest::newRow("infinite y") << 1 << infinity << "boards[0].items[1].position.y";
    QTest::newRow("infinite zoom") << 2 << -infinity << "boards[0].zoomScale";
}

void BoardFileTest::nonFiniteNumbersAreNotWritten()
{
    QFETCH(int, field);
    QFETCH(double, value);
    QFETCH(QString, where);
    auto state = sampleState();
    auto &board = state.boards[0];
    if (field == 0)
        board.items[1].position.setX(value);
    else if (field == 1)
        board.items[1].position.setY(value);
    else
        board.zoomScale = value;
    // JSON has no notation for NaN or infinity, so the encoder has to throw instead of producing
    // text that could not be read back. The second item is the one spoiled, which shows that the
    // path carries the real index.
    try {
        encodeWritingAssemblyState(state);
        QFAIL("encoded");
    } catch (const WritingAssemblyCodingError &error) {
        QCOMPARE(error.where(), where);
        QCOMPARE(error.direction(), WritingAssemblyCodingError::Direction::encoding);
    }
}

// Creates a QCoreApplication only, so no display is needed. The moc include has to follow because
// the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(BoardFileTest)
#include "tst_board_file.moc"
