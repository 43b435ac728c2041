/*
 * Checks requests to insert text into a card's body, and what applying one does. A request joins a
 * target card, a text and a placement under an id of its own, and the first test covers how
 * requests compare and hash. The table test passes the parts straight to applyCardBodyInsertion,
 * together with the last selection and caret, and compares the new body and caret. Its rows also
 * show what happens when a selection is missing or no longer fits.
 */
#include "search/PendingCardBodyInsertion.h"

#include <QSet>
#include <QtTest>

using namespace sarvinel;

using Placement = PendingCardBodyInsertion::Placement;
using OptionalRange = std::optional<TextRange>;
using OptionalCaret = std::optional<qsizetype>;
Q_DECLARE_METATYPE(Placement)
Q_DECLARE_METATYPE(OptionalRange)
Q_DECLARE_METATYPE(OptionalCaret)

namespace {

const QString imageP = QStringLiteral("![p](../images/p.png)");
const QString imageQ = QStringLiteral("![q](../images/q.png)");

} // namespace

class PendingCardBodyInsertionTest : public QObject {
    Q_OBJECT

private slots:
    void requestsAreToldApart();
    void placements_data();
    void placements();
};

// Asking for the same text twice must count as two requests, or the second would be taken for a
// repeat and lost in a set.
void PendingCardBodyInsertionTest::requestsAreToldApart()
{
    const CardFieldItem::ID target = CardFieldItem::ID::placed(QStringLiteral("/v/cards/1--a.md"));
    const PendingCardBodyInsertion first = PendingCardBodyInsertion::make(target, "[@a]", Placement::lastSelection);
    const PendingCardBodyInsertion second = PendingCardBodyInsertion::make(target, "[@a]", Placement::lastSelection);
    QVERIFY(!first.id.isNull());
    QVERIFY(first != second);
    // The same request rebuilt from its parts (as the request queue holds
    // it) is the same key; the same text asked for again is another one.
    const PendingCardBodyInsertion rebuilt{QUuid(first.id.toString()),
        CardFieldItem::ID::placed(QStringLiteral("/v/cards/1--a.md")), QStringLiteral("[@a]"), first.placement};
    // The rebuilt request folds into the first, leaving 2 of the 3. This needs equal hashes as
    // well as equality.
    const QSet<PendingCardBodyInsertion> requests{first, second, rebuilt};
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.contains(rebuilt));
    // The same id with another text is not the same request.
    PendingCardBodyInsertion otherText = first;
    otherText.text = QStringLiteral("[@b]");
    QVERIFY(otherText != first);
}

// The caret results fall into three groups: placing at the end gives none, adding to the
// attachment block keeps the old caret, and the others put it behind the inserted text.
void PendingCardBodyInsertionTest::placements_data()
{
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");
    QTest::addColumn<OptionalRange>("lastSelection");
    QTest::addColumn<OptionalCaret>("lastCaret");
    QTest::addColumn<QString>("expectedBody");
    QTest::addColumn<OptionalCaret>("expectedCaret");

    const OptionalRange noSelection;
    const OptionalCaret noCaret;

    // The old caret of 1 is dropped, and so are the line breaks around the text.
    QTest::newRow("end") << Placement::end << "[[2]]" << "\nText\n\n" << noSelection << OptionalCaret(1)
                         << "Text\n\n[[2]]" << noCaret;
    QTest::newRow("end of a blank body") << Placement::end << "[[2]]" << "\n\n" << noSelection << noCaret
                                         << "[[2]]" << noCaret;
    // The image block is not stepped over here: the text goes below it, so the image no longer
    // ends the body.
    QTest::newRow("end below an image block")
        << Placement::end << "[[2]]" << "Text\n\n" + imageP << noSelection << noCaret
        << "Text\n\n" + imageP + "\n\n[[2]]" << noCaret;
    // The range covers the space, which is replaced; the caret is 4 + 5 = 9.
    QTest::newRow("last selection") << Placement::lastSelection << "[[2]]" << "Text here" << OptionalRange(TextRange{4, 1})
                                    << noCaret << "Text[[2]]here" << OptionalCaret(9);
    QTest::newRow("last selection falls back before the attachments")
        << Placement::lastSelection << "[@a]" << "Text\n\n" + imageP << noSelection << noCaret
        << "Text\n\n[@a]\n\n" + imageP << OptionalCaret(10);
    // The range would end at 3 + 9 = 12 in a body of 4 units, so it is treated like a missing one.
    QTest::newRow("stale selection falls back")
        << Placement::lastSelection << "[@a]" << "Text" << OptionalRange(TextRange{3, 9}) << noCaret
        << "Text\n\n[@a]" << OptionalCaret(10);
    QTest::newRow("block at last selection")
        << Placement::blockAtLastSelection << "[[2]]" << "abcd" << OptionalRange(TextRange{2, 0}) << noCaret
        << "ab\n[[2]]\ncd" << OptionalCaret(9);
    // Unlike the plain selection, a block without a selection goes to the very end, and the caret
    // of 2 is not kept.
    QTest::newRow("block falls back to the end")
        << Placement::blockAtLastSelection << "[[2]]" << "Text\n" << noSelection << OptionalCaret(2)
        << "Text\n\n[[2]]" << noCaret;
    QTest::newRow("trailing attachment block")
        << Placement::trailingAttachmentBlock << imageP + "\n" + imageQ << "Text" << noSelection << OptionalCaret(2)
        << "Text\n\n" + imageP + "\n" + imageQ << OptionalCaret(2);
    // A caret past the end is pulled back to the length of the new body: 6 + 21 + 1 + 21 = 49,
    // each image line being 21 units long.
    QTest::newRow("trailing attachment block joins the block")
        << Placement::trailingAttachmentBlock << imageQ << "Text\n\n" + imageP + "\n" << noSelection
        << OptionalCaret(500) << "Text\n\n" + imageP + "\n" + imageQ << OptionalCaret(49);
    // The citation joins [@a], and the image block is also gathered into its canonical form, which
    // the plain insert function leaves alone. The caret stays at 4 + 2 + 4 + 1 + 4 = 15.
    QTest::newRow("before trailing attachments")
        << Placement::beforeTrailingAttachments << "[@b]" << "Text\n\n[@a]\n\n\n" + imageP + "\n\n" + imageQ
        << noSelection << noCaret << "Text\n\n[@a] [@b]\n\n" + imageP + "\n" + imageQ << OptionalCaret(15);
    // The new entry follows the snippet directly: 6 + 24 + 1 + 13 = 44.
    QTest::newRow("hub reference before trailing attachments")
        << Placement::hubReferenceBeforeTrailingAttachments << "- [[2 | Two]]"
        << "Text\n\n- [[1 | One]]\n  Snippet.\n\n" + imageP << noSelection << noCaret
        << "Text\n\n- [[1 | One]]\n  Snippet.\n- [[2 | Two]]\n\n" + imageP << OptionalCaret(44);
}

void PendingCardBodyInsertionTest::placements()
{
    QFETCH(Placement, placement);
    QFETCH(QString, text);
    QFETCH(QString, body);
    QFETCH(OptionalRange, lastSelection);
    QFETCH(OptionalCaret, lastCaret);
    QFETCH(QString, expectedBody);
    QFETCH(OptionalCaret, expectedCaret);
    const AppliedCardBodyInsertion applied = applyCardBodyInsertion(placement, text, body, lastSelection, lastCaret);
    QCOMPARE(applied.body, expectedBody);
    QCOMPARE(applied.caret, expectedCaret);
}

QTEST_GUILESS_MAIN(PendingCardBodyInsertionTest)
#include "tst_pending_card_body_insertion.moc"
