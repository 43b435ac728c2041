// Board files changed at random: every one either decodes or is refused,
// and every board operation then terminates without losing a card.

#include "assembly/BoardForest.h"
#include "assembly/BoardTesting.h"
#include "assembly/WritingAssemblyBoardFile.h"
#include "assembly/WritingAssemblyDropRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include <limits>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// The identity keys on a board, pool and canvas together.
QSet<QString> cardKeys(const WritingAssemblyBoard &board)
{
    // Being a set, this merges cards with the same key. Comparing two sets shows that no card
    // vanished, not that the number of entries stayed the same.
    QSet<QString> keys;
    for (const auto &reference : board.pool)
        keys.insert(reference.id());
    for (const auto &item : board.items)
        keys.insert(item.cardReference.id());
    return keys;
}

bool hasCycle(const WritingAssemblyBoard &board)
{
    const BoardForest forest(board.items);
    for (qsizetype i = 0; i < board.items.size(); ++i) {
        if (forest.reachesCycle(i))
            return true;
    }
    return false;
}

// All random choices come from one seeded generator, including those exercise makes. A run is
// therefore repeatable, but adding or removing a single draw changes everything that follows it.
class Mutator {
public:
    explicit Mutator(quint32 seed)
        : m_random(seed)
    {
    }

    // Returns 0 to bound - 1. The bound must be positive, which is why callers test for empty
    // lists first.
    int below(int bound) { return int(m_random.bounded(bound)); }

    // Builds a well-formed starting point of one to three boards with up to 29 items each. Sibling
    // orders run only from 0 to 3, so ties are common.
    WritingAssemblyState randomState()
    {
        WritingAssemblyState state;
        const int boards = 1 + below(3);
        for (int b = 0; b < boards; ++b) {
            auto board = boardOf({});
            board.id = QStringLiteral("B%1").arg(b);
            const int count = below(30);
            for (int i = 0; i < count; ++i) {
                std::optional<QString> parent;
                // About two thirds of the items after the first get a parent, always one with a
                // lower number. Links thus point backwards and no cycle exists before mutation.
                // Testing i first also keeps below(0) from being called.
                if (i > 0 && below(3) > 0)
                    parent = QStringLiteral("I%1").arg(below(i));
                board.items.append(boardItem(QStringLiteral("I%1").arg(i), below(1200), below(900), parent, below(4)));
            }
            for (int p = below(5); p > 0; --p)
                board.pool.append({QStringLiteral("U%1").arg(p), QString::number(p), "Pooled", ""});
            state.boards.append(board);
        }
        state.activeBoardID = QStringLiteral("B0");
        return state;
    }

    QJsonValue strangeValue()
    {
        // A mix of values that are fine in one field and wrong in another: [1,2,3] is a usable
        // position but not an order, 0 the reverse, and 1e30 is too large for an order. I0 and I1
        // name real items on most boards, since numbering restarts on each.
        static const QList<QJsonValue> values{
            QJsonValue(), QJsonValue(1.5), QJsonValue(1e30), QJsonValue(-1e308), QJsonValue(double(1ll << 62)),
            QJsonValue(std::numeric_limits<qint64>::max()), QJsonValue(std::numeric_limits<qint64>::min()),
            QJsonValue("I0"), QJsonValue("I1"), QJsonValue("missing"), QJsonValue(true), QJsonArray{1},
            QJsonArray{1, 2, 3}, QJsonObject{{"x", 1}}, QJsonValue(0), QJsonValue(-1)};
        return values.at(below(int(values.size())));
    }

    // Changes one value somewhere in the board file: a parent link to a
    // sibling, itself or nothing, a repeated id, an odd number, a value of
    // another kind, or a key removed.
    void mutate(QJsonObject &root)
    {
        // toArray() gives an empty array for a missing key or another kind of value, so a file
        // already changed by an earlier call is handled without special cases.
        QJsonArray boards = root.value("boards").toArray();
        if (boards.isEmpty() || below(20) == 0) {
            root.remove(below(2) ? "boards" : "activeBoardID");
            return;
        }
        const int b = below(int(boards.size()));
        QJsonObject board = boards.at(b).toObject();
        QJsonArray items = board.value("items").toArray();
        if (items.isEmpty() || below(6) == 0) {
            static const QStringList keys{"id", "title", "zoomScale", "pool", "poolCardUUIDs", "items"};
            const QString key = keys.at(below(int(keys.size())));
            if (below(2))
                board.insert(key, strangeValue());
            else
                board.remove(key);
        } else {
            const int i = below(int(items.size()));
            QJsonObject item = items.at(i).toObject();
            // May be the same item. If that item has lost its id or has one that is not a string,
            // this is an empty string.
            const QString other = items.at(below(int(items.size()))).toObject().value("id").toString();
            switch (below(6)) {
            // Can close a cycle: if I1 hangs under I0 and I0 is now given the parent I1, each is
            // above the other.
            case 0: item.insert("parentItemID", other); break;
            // If the id was removed earlier, the value is undefined, and inserting that removes
            // parentItemID instead.
            case 1: item.insert("parentItemID", item.value("id")); break;
            case 2: item.insert("id", other); break;
            case 3: item.insert("siblingOrder", strangeValue()); break;
            case 4: item.insert("position", strangeValue()); break;
            default: {
                static const QStringList keys{"id", "position", "parentItemID", "siblingOrder", "cardUUID",
                                              "titleSnapshot", "cardReference"};
                const QString key = keys.at(below(int(keys.size())));
                if (below(2))
                    item.insert(key, strangeValue());
                else
                    item.remove(key);
            }
            }
            // Qt's JSON objects and arrays were copied out by value, so the change has to be
            // stored back at every level: item into items, items into board, board into boards,
            // boards into root. Skipping one step would silently drop the mutation.
            items[i] = item;
            board.insert("items", items);
        }
        boards[b] = board;
        root.insert("boards", boards);
    }

    // Damages the text itself: cut short, a byte replaced or inserted.
    void damage(QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        const int at = below(int(bytes.size()));
        // JSON punctuation, pieces of numbers, a backslash, a line break, and the byte 0xFF, which
        // never occurs in valid UTF-8.
        static const QByteArray noise = "{}[],:\"0e-.x\\\n\xff";
        switch (below(3)) {
        case 0: bytes.truncate(at); break;
        case 1: bytes[at] = noise.at(below(int(noise.size()))); break;
        default: bytes.insert(at, noise.at(below(int(noise.size()))));
        }
    }

private:
    QRandomGenerator m_random;
};

// Runs every operation on the board and checks what must hold on any data.
void exercise(const WritingAssemblyBoard &original, Mutator &mutator)
{
    // Layout runs on this copy first, and each later operation gets a copy of its own, so a
    // failure in one cannot be caused by another.
    auto board = original;
    const QSizeF size = writingAssemblyCardSize;
    // Fewer rows than items is allowed, because items caught in a ring of parents have no row.
    QVERIFY(board.outlineRows().size() <= board.items.size());
    board.layoutSubtrees(size);
    board.arrangeRoots(size, QPointF(220, 160), 84);
    board.itemsBoundingRect(size);
    const auto numbers = board.outlineNumbers();
    // The numbers computed for the whole board must agree with the one computed per item, even
    // when ids repeat. The other results are dropped: those calls only have to return, whatever
    // the parent links look like.
    for (const auto &item : std::as_const(board.items)) {
        QCOMPARE(numbers.value(item.id), board.outlineNumber(item.id));
        board.depth(item.id);
        board.rootItemID(item.id);
        board.siblingIndex(item.id);
        board.descendantIDs(item.id);
        board.attachTargetID(item.id, size, writingAssemblyMinimumOverlap);
    }
    if (board.items.isEmpty())
        return;
    const QString picked = board.items.at(mutator.below(int(board.items.size()))).id;

    auto settled = board;
    settled.moveItem(picked, QPointF(mutator.below(1200), mutator.below(900)));
    settled.settleDroppedItem(picked, size, writingAssemblyMinimumOverlap);
    // A drop never closes a cycle that was not there.
    if (!hasCycle(board))
        QVERIFY(!hasCycle(settled));

    auto returned = board;
    returned.returnItemToPool(picked);
    QCOMPARE(cardKeys(returned), cardKeys(board));

    auto removed = board;
    removed.removeItem(picked);
    // Asks for the layout of an id that was just removed, which must simply return.
    removed.layoutSubtree(picked, size);

    try {
        const WritingAssemblyState state{{settled}, settled.id};
        QVERIFY(decodeWritingAssemblyState(encodeWritingAssemblyState(state)) == state);
    } catch (const WritingAssemblyCodingError &error) {
        // Only far-out positions can overflow while cards move.
        QCOMPARE(error.direction(), WritingAssemblyCodingError::Direction::encoding);
    }
}

} // namespace

class BoardFuzzTest : public QObject {
    Q_OBJECT

private slots:
    void mutatedFilesDecodeOrAreRefused();
    void largeBoards_data();
    void largeBoards();
};

// Each round encodes a valid state, applies one to four mutations to the JSON tree and, in a
// quarter of the rounds, damages the text as well. What still decodes goes through exercise.
void BoardFuzzTest::mutatedFilesDecodeOrAreRefused()
{
    Mutator mutator(20261214);
    int decoded = 0;
    for (int round = 0; round < 1500; ++round) {
        auto root = QJsonDocument::fromJson(encodeWritingAssemblyState(mutator.randomState())).object();
        for (int m = 1 + mutator.below(4); m > 0; --m)
            mutator.mutate(root);
        QByteArray bytes = QJsonDocument(root).toJson();
        if (mutator.below(4) == 0)
            mutator.damage(bytes);

        WritingAssemblyState state;
        try {
            state = decodeWritingAssemblyState(bytes);
        } catch (const WritingAssemblyCodingError &error) {
            // A refusal is a valid outcome, but it must be reported as a decoding error. Such
            // rounds are not counted.
            QCOMPARE(error.direction(), WritingAssemblyCodingError::Direction::decoding);
            continue;
        }
        ++decoded;
        for (const auto &board : std::as_const(state.boards)) {
            exercise(board, mutator);
            // A failed QVERIFY or QCOMPARE inside exercise returns only from that function.
            // Without this check the loop would carry on, and the file that caused the failure
            // would not be printed.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("round %1:\n").arg(round) + QString::fromUtf8(bytes)));
        }
    }
    // Most mutations leave a file that still decodes; they are the point.
    QVERIFY2(decoded > 300, qPrintable(QString::number(decoded)));
}

void BoardFuzzTest::largeBoards_data()
{
    QTest::addColumn<int>("shape");
    QTest::newRow("flat") << 0;
    QTest::newRow("one chain") << 1;
    QTest::newRow("one ring") << 2;
}

void BoardFuzzTest::largeBoards()
{
    // 10,000 items: side by side, nested ten thousand deep, or a ring of
    // parent links. Each decodes from its file and lays out.
    QFETCH(int, shape);
    const int count = 10000;
    auto board = boardOf({});
    for (int i = 0; i < count; ++i) {
        std::optional<QString> parent;
        if (shape == 1 && i > 0)
            parent = QStringLiteral("I%1").arg(i - 1);
        // Each item hangs under the next, and the remainder makes I0 the parent of I9999, which
        // closes the ring.
        if (shape == 2)
            parent = QStringLiteral("I%1").arg((i + 1) % count);
        // Scatters the cards the same way on every run. The largest product, 9999 * 53, fits
        // easily in an int.
        board.items.append(boardItem(QStringLiteral("I%1").arg(i), (i * 37) % 2000, (i * 53) % 3000, parent));
    }
    const WritingAssemblyState state{{board}, board.id};
    auto decoded = decodeWritingAssemblyState(encodeWritingAssemblyState(state)).boards.at(0);
    QVERIFY(decoded == board);

    decoded.layoutSubtrees(writingAssemblyCardSize);
    decoded.arrangeRoots(writingAssemblyCardSize, QPointF(220, 160), 84);
    const auto rows = decoded.outlineRows();
    // A ring has no root to start from, so it yields no rows at all.
    QCOMPARE(rows.size(), shape == 2 ? 0 : count);
    const QString last = QStringLiteral("I%1").arg(count - 1);
    // In the ring, the walk up from I9999 passes the 9,999 other items before it would meet itself
    // again, which equals its depth in the chain. The outline number has one part per level,
    // itself included, hence one more than the depth.
    QCOMPARE(decoded.depth(last), shape == 0 ? 0 : shape == 1 ? count - 1 : count - 1);
    QCOMPARE(decoded.outlineNumber(last).size(), shape == 0 ? 1 : count);
    // Each level is shifted by 90 and 56 from its parent, starting at the origin given to
    // arrangeRoots. I9999 ends up at (900130, 560104).
    if (shape == 1)
        QCOMPARE(decoded.items.last().position, QPointF(220 + 90.0 * (count - 1), 160 + 56.0 * (count - 1)));
    // Descendants go to the pool along with the item. In the chain and the ring everything
    // descends from I0, so all 10,000 cards arrive; on the flat board just one does.
    decoded.returnItemToPool(QStringLiteral("I0"));
    QCOMPARE(decoded.pool.size(), shape == 0 ? 1 : count);
}

QTEST_GUILESS_MAIN(BoardFuzzTest)
#include "tst_board_fuzz.moc"
