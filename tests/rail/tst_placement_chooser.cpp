/*
 * Tests a chooser that places a card under or beside an anchor, or at a new root number.
 * ChooserHost plays the workbench: it holds the chosen action and the root text, which the chooser
 * reads and writes through getter and setter pairs, and logs confirmed placements. Typing a root
 * updates the note and button at once, but a chosen action reaches the preview only when the test
 * calls setInputs again, as the workbench would. Confirming is the only step that adds to the log.
 */
#include "rail/PlacementActionChooser.h"
#include "ui/MethodActionButtons.h"
#include "ui/ProminentButton.h"

#include "support/KeyArrivals.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyleFactory>
#include <QtTest>

using namespace sarvinel;
using sarvinel::testing::KeyArrivals;

namespace {

// The chooser's surroundings: the rail's Root text, the workbench's action
// choice, and a log of the confirm calls.
struct ChooserHost {
    // Empty until one of the two action buttons is clicked; the chooser then sets it through its
    // binding.
    std::optional<MethodActionKind> action;
    QString rootID;
    QStringList calls;
    // Kept in lower case, because the availability check lowers the typed text before looking it
    // up.
    QSet<QString> usedRoots{QStringLiteral("4")};

    // Mixes live and fixed parts. The lambdas read the host's fields each time they are called,
    // but selectedProposal is settled here, so after an action changes a new inputs() must be
    // passed to the chooser.
    PlacementActionChooserInputs inputs(const MethodActionProposals &proposals)
    {
        PlacementActionChooserInputs result;
        result.proposals = proposals;
        result.selectedAction = {[this] { return action; },
            [this](const std::optional<MethodActionKind> &value) { action = value; }};
        result.rootID = {[this] { return rootID; }, [this](const QString &text) { rootID = text; }};
        // Any action but continueThought takes the branch proposal. Either one may be missing, and
        // selectedProposal is then empty although an action is chosen.
        if (action)
            result.selectedProposal
                = *action == MethodActionKind::continueThought ? proposals.continueThought : proposals.branchThought;
        result.isRootIDAvailable = [this](const QString &text) { return !usedRoots.contains(text.toLower()); };
        result.confirmPlacement = [this] { calls.append(QStringLiteral("place")); };
        // Reads the root text when confirmed, so the log shows exactly what the host held then,
        // blanks included.
        result.confirmRootPlacement = [this] { calls.append(QStringLiteral("root:") + rootID); };
        return result;
    }
};

// From anchor 4a, continuing goes one level deeper to 4a1, and branching takes the next letter at
// the same level, 4b. The order counts: inputs() reads them as continueThought and branchThought.
MethodActionProposals proposalsOf4a()
{
    return {MethodActionProposal{MethodActionKind::continueThought, QStringLiteral("4a1"),
                QStringLiteral("Continue this thought one level deeper."), QStringLiteral("4a -> 4a1")},
        MethodActionProposal{MethodActionKind::branchThought, QStringLiteral("4b"),
            QStringLiteral("Branch this thought beside it."), QStringLiteral("4a -> 4b")}};
}

// Types text as one key press carrying it (QTest's key clicks take ASCII
// only).
void type(QLineEdit *field, const QString &text)
{
    // Key code 0 leaves the field only the text to insert. sendEvent delivers before it returns,
    // so the event can live on the stack.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}

// The texts of the proposal's preview: its relation, then its summary.
QStringList previewLines(const PlacementActionChooser &chooser)
{
    // findChildren lists children in the order they were added, so the relation is first only as
    // long as the preview adds it first.
    QStringList lines;
    for (const QLabel *label : chooser.preview()->findChildren<QLabel *>())
        lines.append(label->text());
    return lines;
}

const QString rootHint = QStringLiteral("Use a user-chosen numeric starting point, such as 4, 7, or 12.");

} // namespace

// Each test makes its own host and chooser, so the chosen action, root text and log start empty
// each time.
class PlacementChooserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void rootValidation_data();
    void rootValidation();
    void typedRootIsHandedOverUntrimmed();
    void actionsOnlyChooseUntilConfirmed();
    void noAnchorLeavesOnlyRoot();
    void deepAddressesWrapInsteadOfWideningTheRail();
};

// Each row gives the typed text, the note expected under the field, whether that note is a
// warning, the button's title, and whether the button can be clicked.
void PlacementChooserTest::rootValidation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("isWarning");
    QTest::addColumn<QString>("buttonTitle");
    QTest::addColumn<bool>("canPlace");

    const QString numeric = QStringLiteral("Root IDs must be numeric.");
    QTest::newRow("empty") << "" << rootHint << false << "Place" << false;
    // Blanks alone count as nothing typed: the plain hint stays, without a warning, and the title
    // adds nothing after Place.
    QTest::newRow("blanks") << "   " << rootHint << false << "Place" << false;
    // The check and the title leave out the outer blank, giving "Place 12", although the host
    // still receives "12 ".
    QTest::newRow("number and a blank") << "12 " << rootHint << false << "Place 12" << true;
    QTest::newRow("letters") << "12a" << numeric << true << "Place 12a" << false;
    QTest::newRow("sign") << "-3" << numeric << true << "Place -3" << false;
    // Only outer blanks are dropped; one between digits makes the text non-numeric.
    QTest::newRow("inner blank") << "1 2" << numeric << true << "Place 1 2" << false;
    // The 4 is in the host's usedRoots. The text is numeric, so this row reaches the second check
    // and gets its own warning.
    QTest::newRow("taken root") << "4" << "Root ID already exists." << true << "Place 4" << false;
    // Any numeric type counts, as the workbench's own check does.
    QTest::newRow("arabic-indic digits") << QStringLiteral("\u0661\u0662") << rootHint << false
                                         << QStringLiteral("Place \u0661\u0662") << true;
    // One character that Unicode counts as a number though not as a decimal digit; the roman
    // numeral below is another. A check for the digits 0 to 9 would turn both away.
    QTest::newRow("fraction") << QStringLiteral("\u00bd") << rootHint << false << QStringLiteral("Place \u00bd")
                              << true;
    QTest::newRow("roman numeral") << QStringLiteral("\u216b") << rootHint << false << QStringLiteral("Place \u216b")
                                   << true;
    // A digit with a combining mark is one character starting with a digit.
    QTest::newRow("digit with mark") << QStringLiteral("7\u0301") << rootHint << false
                                     << QStringLiteral("Place 7\u0301") << true;
}

void PlacementChooserTest::rootValidation()
{
    QFETCH(QString, typed);
    QFETCH(QString, note);
    QFETCH(bool, isWarning);
    QFETCH(QString, buttonTitle);
    QFETCH(bool, canPlace);

    ChooserHost host;
    PlacementActionChooser chooser;
    // Given once, before typing. The note, title and enabled state must then follow the field
    // without another setInputs.
    chooser.setInputs(host.inputs(proposalsOf4a()));
    chooser.show();
    if (!typed.isEmpty())
        type(chooser.rootField(), typed);

    // The host gets the text as typed, blanks and invalid input included; validation affects only
    // the note and the button.
    QCOMPARE(host.rootID, typed);
    QCOMPARE(chooser.rootNote(), note);
    QCOMPARE(chooser.rootNoteIsWarning(), isWarning);
    QCOMPARE(chooser.rootConfirmButton()->text(), buttonTitle);
    QCOMPARE(chooser.rootConfirmButton()->isEnabled(), canPlace);
}

void PlacementChooserTest::typedRootIsHandedOverUntrimmed()
{
    ChooserHost host;
    PlacementActionChooser chooser;
    chooser.setInputs(host.inputs({}));
    chooser.show();
    QTest::keyClicks(chooser.rootField(), QStringLiteral("12 "));
    // Return in the field places nothing.
    KeyArrivals arrivals(chooser.rootField());
    QTest::keyClick(chooser.rootField(), Qt::Key_Return);
    QVERIFY(host.calls.isEmpty());
    // The field also lets the key go on instead of using it up, so an empty log does not come from
    // a key that never arrived.
    QCOMPARE(arrivals.take(), QStringList{"Return passed on"});
    chooser.rootConfirmButton()->click();
    // The button said "Place 12", but the trailing blank is handed over; trimming is left to the
    // receiver.
    QCOMPARE(host.calls, QStringList{"root:12 "});
}

void PlacementChooserTest::actionsOnlyChooseUntilConfirmed()
{
    ChooserHost host;
    PlacementActionChooser chooser;
    chooser.setInputs(host.inputs(proposalsOf4a()));
    chooser.show();
    QVERIFY(chooser.showsActionHint());
    // isVisibleTo asks whether the button would show along with the chooser, so the answer does
    // not hang on the window being on screen yet.
    QVERIFY(!chooser.confirmButton()->isVisibleTo(&chooser));
    QCOMPARE(chooser.underThisButton()->objectName(), QStringLiteral("method.under-this"));
    QCOMPARE(chooser.besideThisButton()->objectName(), QStringLiteral("method.beside-this"));
    // The address a click would lead to is offered to assistive tools through this property;
    // without a proposal it reads Unavailable.
    QCOMPARE(chooser.underThisButton()->property("accessibilityValue").toString(), QStringLiteral("4a1"));

    chooser.underThisButton()->click();
    QCOMPARE(host.action, MethodActionKind::continueThought);
    QVERIFY(host.calls.isEmpty());
    // The click stored the action in the host. Only this second call picks the matching proposal,
    // which replaces the hint with preview and Place button.
    chooser.setInputs(host.inputs(proposalsOf4a()));
    QVERIFY(!chooser.showsActionHint());
    // value(0) gives an empty string for an empty list, so a missing preview label fails the
    // comparison instead of reading past the end.
    QCOMPARE(previewLines(chooser).value(0), QStringLiteral("4a -> 4a1"));
    QCOMPARE(chooser.confirmButton()->text(), QStringLiteral("Place as 4a1"));

    chooser.besideThisButton()->click();
    chooser.setInputs(host.inputs(proposalsOf4a()));
    QCOMPARE(previewLines(chooser).value(0), QStringLiteral("4a -> 4b"));
    QCOMPARE(chooser.confirmButton()->text(), QStringLiteral("Place as 4b"));
    QVERIFY(chooser.confirmButton()->isEnabled());
    chooser.confirmButton()->click();
    // Two choices and one confirmation leave a single entry, so neither choice placed anything
    // itself.
    QCOMPARE(host.calls, QStringList{"place"});
}

void PlacementChooserTest::noAnchorLeavesOnlyRoot()
{
    ChooserHost host;
    // An action left chosen without a proposal shows the hint, no Place as.
    host.action = MethodActionKind::branchThought;
    PlacementActionChooser chooser;
    chooser.setInputs(host.inputs({}));
    chooser.show();
    // Without proposals neither action can be clicked, even though the host still holds
    // branchThought as chosen.
    QVERIFY(!chooser.underThisButton()->isEnabled());
    QVERIFY(!chooser.besideThisButton()->isEnabled());
    QCOMPARE(chooser.underThisButton()->property("accessibilityValue").toString(), QStringLiteral("Unavailable"));
    QCOMPARE(chooser.underThisButton()->toolTip(), QStringLiteral("Under This is available for valid placed cards."));
    QVERIFY(chooser.showsActionHint());
    QCOMPARE(chooser.actionHint(), QStringLiteral("Choose Under This or Beside This after selecting the anchor card."));
    QVERIFY(!chooser.confirmButton()->isVisibleTo(&chooser));

    // The root row needs no anchor: 7 is numeric and not among the used roots, so it can be
    // placed.
    QTest::keyClicks(chooser.rootField(), QStringLiteral("7"));
    QVERIFY(chooser.rootConfirmButton()->isEnabled());
    chooser.rootConfirmButton()->click();
    QCOMPARE(host.calls, QStringList{"root:7"});
}

// The preview's relation names the anchor's address and the proposed one
// on one line. For an anchor deep in the box that line was wider than the
// rail, and the chooser, Place button and Root row included, was laid out
// that wide and cut at the rail's edge. The relation now wraps at its
// blanks, each address kept whole.
void PlacementChooserTest::deepAddressesWrapInsteadOfWideningTheRail()
{
    const auto chooserFor = [](const QString &anchor) {
        ChooserHost host;
        host.action = MethodActionKind::continueThought;
        // A child of an address ending in a letter adds a number, so ...11k becomes ...11k1.
        const QString proposed = anchor + QStringLiteral("1");
        const MethodActionProposals proposals{MethodActionProposal{MethodActionKind::continueThought, proposed,
                                                  QStringLiteral("Place under this card."),
                                                  anchor + QStringLiteral(" -> ") + proposed},
            std::nullopt};
        auto chooser = std::make_unique<PlacementActionChooser>();
        chooser->setInputs(host.inputs(proposals));
        return chooser;
    };
    // 24 characters. The relation is then 24 + 4 + 25 = 53 characters long, and its longest
    // unbreakable piece is the 25 of the proposed address, a little under half.
    const QString deep = QStringLiteral("1a2b3c4d5e6f7g8h9i10j11k");
    const std::unique_ptr<PlacementActionChooser> deeper = chooserFor(deep);
    QLabel *relation = deeper->preview()->findChildren<QLabel *>().first();
    QCOMPARE(relation->text(), deep + QStringLiteral(" -> ") + deep + QStringLiteral("1"));
    // About as narrow as the longer address: well within a rail at its
    // narrowest (340 points, its padding taken off).
    const int leastWidth = deeper->minimumSizeHint().width();
    // horizontalAdvance measures the whole relation on one line. Wrapped at its blanks it needs
    // about half of that, so two thirds leaves room for margins yet fails if the line stops
    // wrapping.
    QVERIFY(leastWidth < relation->fontMetrics().horizontalAdvance(relation->text()) * 2 / 3);
    QVERIFY2(leastWidth <= 300, qPrintable(QString::number(leastWidth)));
    // Wrapped text grows taller as it gets narrower, so the height has to be asked for at this
    // very width.
    deeper->resize(deeper->minimumSizeHint().width(), deeper->heightForWidth(deeper->minimumSizeHint().width()));
    deeper->show();
    QVERIFY(QTest::qWaitForWindowExposed(deeper.get()));
    // right() is the last pixel inside a label, left + width - 1, so staying below the preview's
    // width means that no label is cut at the edge.
    for (QLabel *label : deeper->preview()->findChildren<QLabel *>())
        QVERIFY(label->geometry().right() < deeper->preview()->width());
}

QTEST_MAIN(PlacementChooserTest)
#include "tst_placement_chooser.moc"
