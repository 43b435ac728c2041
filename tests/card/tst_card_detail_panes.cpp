/*
 * Drives the card detail panes through real widgets and checks what they show, what they ask for
 * and who holds the keyboard. Most tests build a Bench, which plays the owner of the state: show()
 * stores a selection, hands fresh inputs to the work surface, and the surface picks or keeps a
 * pane. Clicks and keys then come back as strings in the calls list or as changes to the focus
 * requests and mode. Tests of the references rows alone use ReferencesWindow instead. State set on
 * a Bench reaches a pane at the next show() or update(), except what the inputs read through
 * callbacks.
 */
#include "card/CardDetailPanes.h"
#include "card/CardMethodCommandBar.h"
#include "card/CardWorkSurface.h"
#include "card/MetadataDrawer.h"
#include "card/MetadataReferenceItems.h"
#include "card/MetadataReferenceRows.h"
#include "ui/ContentUnavailableView.h"
#include "ui/Identifiers.h"

#include "support/KeyArrivals.h"
#include "support/ShownText.h"
#include "support/TestCards.h"
#include "support/ViewScreenshots.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;
using ItemID = CardFieldItem::ID;

namespace {

// Plays the workbench: owns the state the surface binds to, an index of
// known item ids, and records every action the panes call.
class Bench {
public:
    // The window is shown and made active because the tests check keyboard focus, which a widget
    // has only in the active window. Without margins the surface spans the whole window, so
    // resizing the window sets the width the panes get.
    Bench()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        surface = new CardWorkSurface(&window);
        layout->addWidget(surface);
        window.resize(900, 640);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }

    // Mixes copies with live access. The selected item, proposals, focus token and bibliography
    // are copied now, so a later change to them needs another update. The callbacks capture this
    // Bench, so the index, the requests and the mode are read and written at the time of the call,
    // even through inputs taken earlier.
    CardWorkSurfaceInputs inputs()
    {
        CardWorkSurfaceInputs inputs;
        inputs.selectedItem = selected;
        // Looks up the bare id string and ignores the kind, so a placed and an unplaced id with
        // the same text get the same answer.
        inputs.containsItem = [this](const ItemID &id) { return index.contains(id.id); };
        CardPaneActions &actions = inputs.actions;
        actions.proposals = proposals;
        actions.titleFocusToken = titleFocusToken;
        actions.bibliography = bibliography;
        actions.updateTitle = [this](const CardFieldItem &item, const QString &title) {
            calls.append(QStringLiteral("title %1: %2").arg(item.cardID(), title));
        };
        actions.updateBody = [this](const CardFieldItem &item, const QString &body) {
            calls.append(QStringLiteral("body %1: %2").arg(item.cardID(), body));
        };
        actions.updateCardHubStatus = [this](const ZettelCard &card, bool isHub) {
            // The flag is a bool, which arg() prints as a number: a request to make card 4a a hub
            // is recorded as "hub 4a: 1".
            calls.append(QStringLiteral("hub %1: %2").arg(card.zettelID).arg(isHub));
        };
        actions.deleteUnplacedCard = [this](const UnplacedCard &card) { calls.append("delete " + card.title); };
        actions.discardPendingLiteratureNote = [this](const PendingLiteratureNote &note) {
            calls.append("discard " + note.title);
        };
        actions.createFromProposal = [this](const MethodActionProposal &proposal) {
            calls.append("create " + proposal.proposedID);
        };
        actions.openCardID = [this](const QString &address) { calls.append("open " + address); };
        actions.openArtifactReference = [this](const ArtifactReference &artifact, const ZettelCard &card) {
            calls.append(QStringLiteral("open artifact %1 of %2").arg(artifact.destination, card.zettelID));
        };
        actions.revealArtifactReference = [this](const ArtifactReference &artifact, const ZettelCard &card) {
            calls.append(QStringLiteral("reveal artifact %1 of %2").arg(artifact.destination, card.zettelID));
        };
        actions.focusBibTeXKey = [this](const QString &key) { calls.append("focus key " + key); };
        // The setter drops what it is given: a pane cannot change the selection here, and it
        // changes only when a test assigns selected, directly or through show().
        inputs.selectedItemID = {[this] { return selection(); }, [](const std::optional<ItemID> &) {}};
        inputs.pendingPlacedTitleFocusID = {[this] { return titleRequest; },
            [this](const std::optional<QString> &id) { titleRequest = id; }};
        inputs.pendingBodyFocusID = {[this] { return bodyRequest; },
            [this](const std::optional<ItemID> &id) { bodyRequest = id; }};
        inputs.focusMode = {[this] { return mode; }, [this](const MainBoxFocusMode &value) { mode = value; }};
        return inputs;
    }

    // Derived from the selected item on each call, so the selection binding cannot drift from the
    // item that inputs() hands over.
    std::optional<ItemID> selection() const
    {
        return selected ? std::optional<ItemID>(selected->id()) : std::nullopt;
    }

    // Shows `item` as the selection of an index that holds it (and keeps
    // the ids it held before unless told otherwise).
    void show(const CardFieldItem &item, bool keepEarlierIDs = true)
    {
        // With the earlier ids gone, the surface sees the former card's file as no longer there,
        // which is how a rename or a move looks. With the ids kept, both files exist and the new
        // item is another card.
        if (!keepEarlierIDs)
            index.clear();
        // The id has to be in the index before the update below, since the surface may ask
        // containsItem while it decides about the pane.
        index.insert(item.cardID());
        selected = item;
        surface->update(inputs());
        // A replaced pane goes on the next turn; lookups must not find it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Wraps a concrete card, note or pending note. A CardFieldItem goes to the overload above,
    // because a plain function wins over an equally good template, so this one does not call
    // itself.
    template <typename Card>
    void show(const Card &card, bool keepEarlierIDs = true)
    {
        show(CardFieldItem(card), keepEarlierIDs);
    }

    // The surface goes first: its pane's editors save what they still hold
    // as they go, into `calls`.
    ~Bench() { delete surface; }
    // The callbacks given to the surface hold the address of this Bench, and the destructor
    // deletes the surface. A copy would have its calls recorded in the first object and would
    // delete the same surface twice.
    Bench(const Bench &) = delete;
    Bench &operator=(const Bench &) = delete;

    CardDetailPane *pane() const { return surface->pane(); }
    // Searches the whole window, not just the current pane. Tests also use a null result as proof
    // that a widget does not exist.
    template <typename Widget = QWidget>
    Widget *find(const QString &identifier) const
    {
        return findByIdentifier<Widget>(&window, identifier);
    }
    // Sends real key events to the editor. The cursor goes to the end first, so the text is
    // appended: a body "Text" typed with " more" becomes the draft "Text more".
    void typeInBody(const QString &text)
    {
        QPlainTextEdit *editor = pane()->body()->editor()->textView();
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, text);
    }

    // Members are destroyed in reverse order, so the window would outlive the calls list below.
    // The destructor therefore deletes the surface itself while the list can still take a last
    // save.
    QWidget window;
    CardWorkSurface *surface = nullptr;
    std::optional<CardFieldItem> selected;
    QSet<QString> index;
    // Copied by inputs(), so a test sets it before show(); buttons already on screen do not notice
    // a change until then.
    MethodActionProposals proposals;
    int titleFocusToken = 0;
    BibTeXBibliography bibliography;
    // Names a card by its id string alone, whereas the body request below also carries the kind.
    // Both are set back to empty when a pane has used them.
    std::optional<QString> titleRequest;
    std::optional<ItemID> bodyRequest;
    MainBoxFocusMode mode = MainBoxFocusMode::resultList;
    // Holds one string per action in the order the panes made them. Comparing the whole list
    // therefore also proves that nothing else was asked for.
    QStringList calls;
};

// The shared sample for the drawer tests: two links to one address, the first without a label; two
// citations; an image with a blank label and a web link. The last number of a citation is its
// occurrence, which ends up in the row's identifier, as in "Doe2020-0" and "Roe-x-1".
ZettelCard cardWithReferences()
{
    ZettelCard card = placedCard(QStringLiteral("4a"), QStringLiteral("Rope"), QString(), QStringLiteral("U-4A"));
    // The hub checkbox appears only beside an "updated" value, so the hub test depends on this
    // entry.
    card.metadata.insert(QStringLiteral("updated"), QStringLiteral("2026-01-02T03:04:05Z"));
    card.references.cardLinks = {{QStringLiteral("4a1"), std::nullopt, QStringLiteral("[[4a1]]"), 0},
        {QStringLiteral("4a1"), QStringLiteral("Origins"), QStringLiteral("[[4a1 | Origins]]"), 1}};
    // With doeBibliography(), the first key finds a record despite its capital D and the second
    // finds none, which gives the tests one complete row and one missing one.
    card.references.citationReferences = {
        {QStringLiteral("Doe2020"), QStringLiteral("p. 12"), QStringLiteral("[@Doe2020, p. 12]"), 0},
        {QStringLiteral("Roe:x"), std::nullopt, QStringLiteral("[@Roe:x]"), 1}};
    card.references.artifactReferences = {
        {ArtifactReference::Kind::image, QString(), QStringLiteral("images/a.png"), QStringLiteral("![](images/a.png)"), 0},
        {ArtifactReference::Kind::link, QStringLiteral("Site"), QStringLiteral("https://example.org"),
            QStringLiteral("[Site](https://example.org)"), 0}};
    return card;
}

// The key is in lower case both in the entry and in the map. Tests that cite Doe2020 and expect
// the title Knots therefore also check that the lookup ignores case.
BibTeXBibliography doeBibliography(const QString &authorField = QStringLiteral("author"))
{
    BibTeXEntry entry;
    entry.key = QStringLiteral("doe2020");
    entry.fields.insert(QStringLiteral("title"), QStringLiteral("Knots"));
    entry.fields.insert(authorField, QStringLiteral("Doe, Jane"));
    entry.fields.insert(QStringLiteral("year"), QStringLiteral("2020"));
    return BibTeXBibliography(std::nullopt, {{QStringLiteral("doe2020"), entry}});
}

// The references section of `card` alone in a window, its actions
// recorded in `calls`.
struct ReferencesWindow {
    // The callbacks keep a reference to the caller's list, so the list must outlive this object:
    // declare it first. Artifact calls are recorded without the card's id, unlike those of Bench,
    // so the expected strings are shorter.
    ReferencesWindow(const ZettelCard &card, QStringList &calls)
    {
        MetadataDerivedReferencesSection::Inputs inputs{card, doeBibliography(),
            [&calls](const CardLinkReference &link) { calls.append("open " + link.targetZettelID); },
            [&calls](const ArtifactReference &artifact, const ZettelCard &) {
                calls.append("open artifact " + artifact.destination);
            },
            [&calls](const ArtifactReference &artifact, const ZettelCard &) {
                calls.append("reveal artifact " + artifact.destination);
            },
            [&calls](const QString &key) { calls.append("focus key " + key); }};
        // The layout ties the section to the window's width, so a test that resizes the window
        // also changes the room the rows have.
        auto *column = new QVBoxLayout(&window);
        section = new MetadataDerivedReferencesSection(inputs, true, &window);
        column->addWidget(section);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        // Lets the pending layout and activation events run, so that sizes and focus are settled
        // before a test looks at them.
        QCoreApplication::processEvents();
    }

    QWidget window;
    MetadataDerivedReferencesSection *section = nullptr;
};

} // namespace

// Qt Test runs each private slot as a test of its own, except those ending in _data, which supply
// the rows for the slot with the same name. Each test builds its own Bench or window, so no state
// passes from one to the next and their order does not matter.
class CardDetailPanesTest final : public QObject {
    Q_OBJECT

private slots:
    void keyedIdentifiers_data();
    void keyedIdentifiers();
    void theSurfaceShowsThePaneOfTheSelectedKind();
    void aRenamedCardKeepsItsPaneAndDrafts();
    void aReaddressedCardKeepsWhatIsTyped();
    void aTwinUUIDGetsItsOwnPaneAndTheDraftGoesToItsCard();
    void aNewPaneStartsWithItsDrawerCollapsed();
    void focusInputsNameOnlyTheirOwnPane();
    void returnInThePlacedTitleMovesToTheBody();
    void methodBarShowsAndCreatesProposals();
    void aNarrowTitleRowKeepsTheButtonsWhole();
    void hubCheckboxOnlyAsks();
    void derivedReferencesRowsAndActions();
    void toolTipsShowTheCardsTextAsWritten();
    void aValueCutAtTwoLinesIsReadOutWhole();
    void aValueWithALongWordIsCutInsideThePane();
    void referencesAreBuiltOnceTheDrawerOpens();
    void aWideReferenceRowLeavesTheBodyInThePane();
    void referenceRowsTakeTheKeyboard();
    void referenceTextsAreCutWhereTheirPlaceEnds();
    void citationDetail_data();
    void citationDetail();
    void citationTextsWithLineBreaksStayOnOneLine_data();
    void citationTextsWithLineBreaksStayOnOneLine();
    void addressStatusShowsOnlyForNonValidAddresses();
    void removeAndDiscardOnlyAsk();
#ifdef SARVINEL_SCREENSHOT_TOOL
    // Built into the screenshot tool only (tests/screenshots).
    void screenshots();
#endif
};

// Each row gives an item and the three object names expected for its pane, title and body. The
// prefix follows the kind of the item; what comes after it is the address, a key made fit for an
// identifier, or nothing for inbox cards.
void CardDetailPanesTest::keyedIdentifiers_data()
{
    QTest::addColumn<CardFieldItem>("item");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");

    // The slash stays, although a citekey has its punctuation replaced in the rows below. Cleaning
    // an address the same way could give two addresses one identifier.
    QTest::newRow("a placed address goes in unchanged")
        << CardFieldItem(placedCard(QStringLiteral("4a1/x"))) << "mainBox.currentCard.4a1/x" << "mainBox.cardTitle.4a1/x"
        << "mainBox.cardBody.4a1/x";
    QTest::newRow("inbox identifiers are fixed") << CardFieldItem(inboxCard(QStringLiteral("i.md")))
                                                 << "mainBox.currentUnplaced" << "mainBox.unplacedTitle"
                                                 << "mainBox.unplacedBody";
    QTest::newRow("an empty citekey falls back to note")
        << CardFieldItem(literatureNote(QString(), QString(), QString(), QStringLiteral("n.md")))
        << "mainBox.currentLiterature.note" << "mainBox.literatureTitle.note" << "mainBox.literatureBody.note";
    QTest::newRow("a colon between two words becomes a hyphen")
        << CardFieldItem(literatureNote(QStringLiteral("doe:knots"))) << "mainBox.currentLiterature.doe-knots"
        << "mainBox.literatureTitle.doe-knots" << "mainBox.literatureBody.doe-knots";
    QTest::newRow("punctuation only keeps one hyphen each, no fallback")
        << CardFieldItem(literatureNote(QStringLiteral("::"))) << "mainBox.currentLiterature.--"
        << "mainBox.literatureTitle.--" << "mainBox.literatureBody.--";
    // The key " tmp.key " is used rather than "ABCDEF123". Its blanks are trimmed and the dot
    // becomes a hyphen, which gives "tmp-key".
    QTest::newRow("a pending note is keyed by its display key")
        << CardFieldItem(pendingNote(QStringLiteral("p.md"), QStringLiteral("ABCDEF123"), QStringLiteral(" tmp.key ")))
        << "mainBox.currentPendingLiterature.tmp-key" << "mainBox.pendingLiteratureTitle.tmp-key"
        << "mainBox.pendingLiteratureBody.tmp-key";
}

// Checks the naming function by itself first and then the widgets, so a failure tells whether the
// names are wrong or a pane does not use them.
void CardDetailPanesTest::keyedIdentifiers()
{
    QFETCH(CardFieldItem, item);
    QFETCH(QString, pane);
    QFETCH(QString, title);
    QFETCH(QString, body);
    QCOMPARE(cardPaneIdentifiers(item), (CardPaneIdentifiers{pane, title, body}));

    // The pane and its editors carry them.
    Bench bench;
    bench.show(item);
    QCOMPARE(bench.pane()->objectName(), pane);
    QCOMPARE(bench.pane()->titleEditor()->objectName(), title);
    QCOMPARE(bench.pane()->body()->editor()->textView()->objectName(), body);
}

// Walks through no selection, three kinds of card and back to no selection. Each kind must bring a
// pane of its own class, and the empty surface is visible only while there is no pane.
void CardDetailPanesTest::theSurfaceShowsThePaneOfTheSelectedKind()
{
    Bench bench;
    QVERIFY(bench.surface->emptySurface()->isVisible());
    QCOMPARE(bench.surface->emptySurface()->objectName(), QStringLiteral("card.emptySurface"));
    QCOMPARE(bench.surface->emptySurface()->title(), QStringLiteral("No Card Selected"));

    bench.show(placedCard(QStringLiteral("4"), QStringLiteral("Four")));
    QVERIFY(qobject_cast<CurrentCardView *>(bench.pane()));
    QCOMPARE(bench.pane()->titleEditor()->text(), QStringLiteral("Four"));
    QCOMPARE(bench.pane()->keyLabel()->text(), QStringLiteral("4"));
    QVERIFY(!bench.surface->emptySurface()->isVisible());

    bench.show(inboxCard(QStringLiteral("i.md"), QStringLiteral("Idea")));
    QVERIFY(qobject_cast<UnplacedCardDetail *>(bench.pane()));
    QCOMPARE(bench.pane()->keyLabel()->text(), QStringLiteral("Inbox"));

    bench.show(pendingNote(QStringLiteral("p.md"), QStringLiteral("src"), std::nullopt, QStringLiteral("Waiting")));
    QVERIFY(qobject_cast<PendingLiteratureNoteDetail *>(bench.pane()));
    QVERIFY(bench.find(QStringLiteral("mainBox.pendingLiterature.badge")));

    // show() always sets an item, so clearing the selection needs this reset and an update by
    // hand. pane() must be null as soon as the update returns, without waiting for deferred
    // deletion.
    bench.selected.reset();
    bench.surface->update(bench.inputs());
    QVERIFY(!bench.pane());
    QVERIFY(bench.surface->emptySurface()->isVisible());
}

// What makes an item "the same card" is its uuid, or its id while it has none. As long as that
// holds, the pane must be the same object, with its open drawer and unsaved text.
void CardDetailPanesTest::aRenamedCardKeepsItsPaneAndDrafts()
{
    Bench bench;
    bench.show(placedCard(QStringLiteral("1a"), QStringLiteral("Beta"), QStringLiteral("Text"), QStringLiteral("U-1"),
        QStringLiteral("1a--beta.md")));
    // A QPointer turns null if the pane is deleted, so the comparison after the next show() fails
    // cleanly instead of matching a dangling address.
    QPointer<CardDetailPane> pane = bench.pane();
    // Opening the drawer leaves a mark on this pane: a pane built anew would start collapsed,
    // which the isExpanded check below would catch.
    bench.pane()->findChild<MetadataDrawer *>()->toggle()->click();
    bench.typeInBody(QStringLiteral(" more"));

    // The title save renamed the file: a new id, the old one gone.
    bench.show(placedCard(QStringLiteral("1a"), QStringLiteral("Rope"), QStringLiteral("Text"), QStringLiteral("U-1"),
                   QStringLiteral("1a--rope.md")),
        false);
    // The incoming item still has the body "Text", so the unsaved draft "Text more" must win over
    // it, while the title, which nobody is editing, takes the new value "Rope".
    QCOMPARE(bench.pane(), pane.data());
    QCOMPARE(pane->body()->draft(), QStringLiteral("Text more"));
    QVERIFY(pane->findChild<MetadataDrawer *>()->isExpanded());
    QCOMPARE(pane->titleEditor()->text(), QStringLiteral("Rope"));

    // A placed card without a uuid is known by its id.
    bench.show(placedCard(QStringLiteral("2"), QStringLiteral("Two")), false);
    pane = bench.pane();
    bench.show(placedCard(QStringLiteral("2"), QStringLiteral("Two, saved")), false);
    QCOMPARE(bench.pane(), pane.data());

    // Its first save gives it a uuid: still its pane, and typing goes on in
    // the body, which keeps the keyboard.
    bench.typeInBody(QStringLiteral(" typed"));
    // The item arrives with the body "typed" while the editor holds " typed" with a leading blank.
    // The draft must stay as it is, so the next keys make it " typed on".
    bench.show(placedCard(QStringLiteral("2"), QStringLiteral("Two, saved"), QStringLiteral("typed"),
                   QStringLiteral("U-2")),
        false);
    QCOMPARE(bench.pane(), pane.data());
    QVERIFY(pane->body()->editor()->textView()->hasFocus());
    // The keys go straight to the editor and not through typeInBody(), which would set the focus
    // and move the cursor, and so hide the loss of either.
    QTest::keyClicks(pane->body()->editor()->textView(), QStringLiteral(" on"));
    QCOMPARE(pane->body()->draft(), QStringLiteral(" typed on"));
}

void CardDetailPanesTest::aReaddressedCardKeepsWhatIsTyped()
{
    // Another program gives the card being typed in another address, and
    // with it another file: its pane stays, the typing must stay too, and
    // it is saved to the card where it now is, not to the file it left.
    Bench bench;
    // The uuid U-1 is what both items share; address and file name differ in the second one.
    bench.show(placedCard(QStringLiteral("1a"), QStringLiteral("Beta"), QStringLiteral("Text"), QStringLiteral("U-1"),
        QStringLiteral("1a--beta.md")));
    QPointer<CardDetailPane> pane = bench.pane();
    bench.typeInBody(QStringLiteral(" more"));
    bench.show(placedCard(QStringLiteral("1b"), QStringLiteral("Beta"), QStringLiteral("Text"), QStringLiteral("U-1"),
                   QStringLiteral("1b--beta.md")),
        false);
    QCOMPARE(bench.pane(), pane.data());
    QCOMPARE(pane->body()->draft(), QStringLiteral("Text more"));
    QVERIFY(pane->body()->isDirty());
    // Saves at once what is still unsaved instead of waiting for the autosave pause. The single
    // recorded call must name 1b--beta.md: a save under the old id would write to a file that has
    // moved.
    pane->finishEdits();
    QCOMPARE(bench.calls, QStringList{QStringLiteral("body /vault/cards/1b--beta.md: Text more")});
}

// The reverse of a rename: the uuid is equal, yet these are two cards, because the first one's id
// is still in the index. Keeping the pane would put the draft of one card into the other's file.
void CardDetailPanesTest::aTwinUUIDGetsItsOwnPaneAndTheDraftGoesToItsCard()
{
    Bench bench;
    // Both items carry U-TWIN, as happens when a file is copied together with its metadata.
    const UnplacedCard first = inboxCard(QStringLiteral("a.md"), QStringLiteral("A"), QStringLiteral("Alpha"),
        QStringLiteral("U-TWIN"));
    const UnplacedCard copy = inboxCard(QStringLiteral("b.md"), QStringLiteral("B"), QStringLiteral("Beta"),
        QStringLiteral("U-TWIN"));
    bench.show(first);
    QPointer<CardDetailPane> pane = bench.pane();
    bench.typeInBody(QStringLiteral(" typed"));
    // The copy is selected well within the autosave pause; both files exist.
    bench.show(copy);
    QVERIFY(bench.pane() != pane.data());
    // The draft was saved by the time show() returned, under the card it was typed in. Had it gone
    // to b.md, it would have replaced the text "Beta".
    QCOMPARE(bench.calls, QStringList{QStringLiteral("body /vault/cards/a.md: Alpha typed")});
    QCOMPARE(bench.pane()->body()->draft(), QStringLiteral("Beta"));
}

void CardDetailPanesTest::aNewPaneStartsWithItsDrawerCollapsed()
{
    Bench bench;
    bench.show(inboxCard(QStringLiteral("a.md"), QStringLiteral("A")));
    // Inbox panes use the same identifiers for every card, and this pointer dies with its pane.
    // After each show() the toggle is therefore looked up again.
    auto *toggle = bench.find<MetadataDrawerToggle>(QStringLiteral("mainBox.unplacedMetadata.toggle"));
    QCOMPARE(toggle->property("accessibilityValue").toString(), QStringLiteral("Collapsed"));
    QCOMPARE(toggle->accessibleName(), QStringLiteral("Inbox metadata"));
    toggle->click();
    QCOMPARE(toggle->property("accessibilityValue").toString(), QStringLiteral("Expanded"));

    bench.show(inboxCard(QStringLiteral("b.md"), QStringLiteral("B")));
    QCOMPARE(bench.find(QStringLiteral("mainBox.unplacedMetadata.toggle"))->property("accessibilityValue").toString(),
        QStringLiteral("Collapsed"));
    // Going back to the card whose drawer was opened above still gives a collapsed one: the open
    // state belongs to the pane and is not remembered for the card.
    bench.show(inboxCard(QStringLiteral("a.md"), QStringLiteral("A")));
    QCOMPARE(bench.find(QStringLiteral("mainBox.unplacedMetadata.toggle"))->property("accessibilityValue").toString(),
        QStringLiteral("Collapsed"));

    // The literature drawer's grid carries its content identifier.
    bench.show(literatureNote(QStringLiteral("doe2020")));
    QVERIFY(bench.find(QStringLiteral("mainBox.literatureMetadata.content")));
}

// Works on cardPaneFocus() directly, without showing a pane. The inputs are taken once, yet later
// changes to the mode and the requests are seen, because the bindings read them from the Bench on
// each call.
void CardDetailPanesTest::focusInputsNameOnlyTheirOwnPane()
{
    Bench bench;
    const CardFieldItem a(placedCard(QStringLiteral("1"), QString(), QString(), std::nullopt, QStringLiteral("a.md")));
    const CardFieldItem b(placedCard(QStringLiteral("2"), QString(), QString(), std::nullopt, QStringLiteral("b.md")));
    bench.selected = b;
    // The request names card a while b is selected, so being selected must not be enough to take
    // the title focus.
    bench.titleRequest = a.cardID();
    bench.mode = MainBoxFocusMode::title;
    CardWorkSurfaceInputs inputs = bench.inputs();

    const CardPaneFocus forB = cardPaneFocus(inputs, b);
    QVERIFY(!forB.autoFocusTitle);
    QVERIFY(!forB.canFocusTitle());
    // Consuming through b must leave the request alone, since it names a. Otherwise a pane on its
    // way out could swallow the request meant for the next one.
    forB.consumeTitleFocus();
    QCOMPARE(bench.titleRequest, std::optional<QString>(a.cardID()));
    const CardPaneFocus forA = cardPaneFocus(inputs, a);
    QVERIFY(forA.autoFocusTitle);
    QVERIFY(forA.canFocusTitle());
    forA.consumeTitleFocus();
    QCOMPARE(bench.titleRequest, std::nullopt);

    // Other kinds may take the title whenever the mode is title.
    const CardFieldItem inbox(inboxCard(QStringLiteral("b.md")));
    // The title request is empty by now, so the inbox card passes on the mode alone; a placed card
    // needed a request naming it.
    QVERIFY(cardPaneFocus(inputs, inbox).canFocusTitle());

    // A body request names one kind: unplaced(x) is not placed(x).
    bench.bodyRequest = ItemID::unplaced(b.cardID());
    bench.mode = MainBoxFocusMode::body;
    QVERIFY(!cardPaneFocus(inputs, b).autoFocusBody);
    QVERIFY(!cardPaneFocus(inputs, b).canFocusBody());
    QVERIFY(cardPaneFocus(inputs, inbox).canFocusBody());
    // The request is still there, but outside body mode it does not let the editor take the
    // keyboard.
    bench.mode = MainBoxFocusMode::resultList;
    QVERIFY(!cardPaneFocus(inputs, inbox).canFocusBody());

    // focusBody points the request at the selection.
    cardPaneFocus(inputs, a).focusBody();
    QCOMPARE(bench.mode, MainBoxFocusMode::body);
    QCOMPARE(bench.bodyRequest, std::optional<ItemID>(b.id()));
}

// Return in a placed title passes the keyboard on in two steps: it sets the mode and a body
// request, and the body acts on them at the next update. In an inbox title, Return saves and does
// nothing more.
void CardDetailPanesTest::returnInThePlacedTitleMovesToTheBody()
{
    Bench bench;
    bench.mode = MainBoxFocusMode::title;
    bench.show(placedCard(QStringLiteral("1"), QStringLiteral("One")));
    EditableCardTitle *title = bench.pane()->titleEditor();
    title->setFocus();
    // Focus can arrive a little later through the event loop, so the check is repeated until it
    // holds or times out.
    QTRY_VERIFY(title->hasFocus());
    QCOMPARE(bench.mode, MainBoxFocusMode::title);
    QTest::keyClick(title, Qt::Key_Return);
    QTRY_COMPARE(bench.mode, MainBoxFocusMode::body);
    QCOMPARE(bench.bodyRequest, std::optional<ItemID>(bench.selected->id()));
    // The body takes the keyboard once it sees the request.
    bench.surface->update(bench.inputs());
    QTRY_VERIFY(bench.pane()->body()->editor()->textView()->hasFocus());
    // The request is cleared once served; left standing, it would pull the keyboard back into the
    // body at a later update.
    QCOMPARE(bench.bodyRequest, std::nullopt);

    // Return in an inbox title only commits: what was typed is saved, and
    // the title keeps the keyboard.
    bench.mode = MainBoxFocusMode::title;
    bench.show(inboxCard(QStringLiteral("i.md"), QStringLiteral("Idea")));
    title = bench.pane()->titleEditor();
    title->setFocus();
    QTRY_VERIFY(title->hasFocus());
    // Puts the cursor at the end and drops any selection, so the typed letter makes "Idea" into
    // "Ideas" and does not replace the title.
    title->end(false);
    QTest::keyClicks(title, QStringLiteral("s"));
    // Empties the record so that the comparison below covers only what Return itself causes.
    bench.calls.clear();
    QTest::keyClick(title, Qt::Key_Return);
    QCOMPARE(bench.calls, QStringList{QStringLiteral("title %1: Ideas").arg(bench.selected->cardID())});
    // A change that must not happen cannot be waited for. The short wait gives a delayed move of
    // the focus time to show up before the checks.
    QTest::qWait(20);
    QCOMPARE(bench.mode, MainBoxFocusMode::title);
    QVERIFY(title->hasFocus());
}

// Without a proposal a button is disabled and reads "None"; with one it shows the proposed
// address, takes the proposal's reason as its tool tip and creates that card on a click.
void CardDetailPanesTest::methodBarShowsAndCreatesProposals()
{
    Bench bench;
    bench.show(placedCard(QStringLiteral("4a"), QStringLiteral("Four")));
    auto *under = bench.find<CompactMethodButton>(QStringLiteral("method.under-this"));
    auto *beside = bench.find<CompactMethodButton>(QStringLiteral("method.beside-this"));
    QVERIFY(under && beside);
    QVERIFY(!under->isEnabled());
    QCOMPARE(under->toolTip(), QStringLiteral("Under This is unavailable for this card."));
    QCOMPARE(beside->accessibleName(), QStringLiteral("Beside This None"));
    QCOMPARE(beside->property("accessibilityValue").toString(), QStringLiteral("None"));

    bench.proposals.continueThought = MethodActionProposal{MethodActionKind::continueThought, QStringLiteral("4a1"),
        QStringLiteral("Continue the thought under 4a."), QStringLiteral("4a -> 4a1")};
    // The same card is shown again only to pass on the new proposal. The pane stays, so the button
    // pointers from above remain valid and must reflect the change.
    bench.show(placedCard(QStringLiteral("4a"), QStringLiteral("Four")));
    QVERIFY(under->isEnabled());
    QCOMPARE(under->accessibleName(), QStringLiteral("Under This 4a1"));
    QCOMPARE(under->toolTip(), QStringLiteral("Continue the thought under 4a."));
    QTest::mouseClick(under, Qt::LeftButton);
    QCOMPARE(bench.calls, QStringList{QStringLiteral("create 4a1")});
    // A disabled button does nothing.
    QTest::mouseClick(beside, Qt::LeftButton);
    QCOMPARE(bench.calls.size(), 1);
}

// Deep addresses in a pane at the window's minimum width: the row cannot
// hold a readable title and both whole addresses. The buttons used to be
// squeezed to "Under Thi" with the address hidden, and a long key cut the
// title mid-glyph: now the title elides first, and below that the buttons
// take a line of their own, always showing title and whole address.
void CardDetailPanesTest::aNarrowTitleRowKeepsTheButtonsWhole()
{
    Bench bench;
    const QString under = QStringLiteral("1a1a1a1a2a1a2a1");
    const QString beside = QStringLiteral("1a1a1a1a2a1a2b");
    const QString titleText = QStringLiteral("Gendistru minexbisqua zetnexnexva zettrudisfol bissalmi memory");
    // Both proposals are set before show(), since the pane gets a copy of them. Their addresses
    // have 15 and 14 characters, long enough to compete with the title for the row.
    bench.proposals.continueThought = MethodActionProposal{MethodActionKind::continueThought, under,
        QStringLiteral("Continue."), QStringLiteral("1a1a1a1a2a1a2a -> ") + under};
    bench.proposals.branchThought = MethodActionProposal{MethodActionKind::branchThought, beside,
        QStringLiteral("Branch."), QStringLiteral("1a1a1a1a2a1a2a -> ") + beside};
    bench.show(placedCard(QStringLiteral("1a1a1a1a2a1a2a"), titleText));
    auto *underButton = bench.find<CompactMethodButton>(QStringLiteral("method.under-this"));
    auto *besideButton = bench.find<CompactMethodButton>(QStringLiteral("method.beside-this"));
    auto *title = bench.find<EditableCardTitle>(QStringLiteral("mainBox.cardTitle.1a1a1a1a2a1a2a"));
    QVERIFY(underButton && besideButton && title);
    // Starts wide enough for the whole title, which shows that any later shortening comes from the
    // lack of room and not from the text.
    bench.window.resize(1400, 640);
    QTRY_COMPARE(bench.window.width(), 1400);
    QCoreApplication::processEvents();
    QCOMPARE(title->shownText(), titleText);

    // The flag says whether the buttons must share the title's line. Where it is not set, the
    // position is not checked, because the width at which the buttons move down depends on the
    // fonts.
    struct Shape {
        int width;
        std::optional<bool> buttonsBesideTitle;
    };
    for (const Shape shape : {Shape{900, true}, Shape{560, std::nullopt}, Shape{0, std::nullopt}}) {
        // The buttons take their own line first; only then may the pane
        // become narrower than the row they shared with the title.
        const int width = std::max(shape.width, bench.window.minimumSizeHint().width());
        // The window cannot go below its minimum, and that minimum drops once the buttons have
        // taken their own line. One resize may therefore stop short, and a repeat after the layout
        // has run gets further.
        for (int attempt = 0; attempt < 3 && bench.window.width() != width; ++attempt) {
            bench.window.resize(width, 640);
            QCoreApplication::processEvents();
        }
        // Uses the minimum as it is now, which may differ from the one measured before the buttons
        // moved.
        QTRY_COMPARE(bench.window.width(), std::max(width, bench.window.minimumSizeHint().width()));
        QCoreApplication::processEvents();
        const QString context = QStringLiteral("at %1").arg(shape.width);
        for (const auto &[button, address] : {std::pair{underButton, under}, std::pair{besideButton, beside}}) {
            QCOMPARE(button->shownAddressText(), address);
            // Equal to the size hint means neither squeezed nor stretched, so title and address
            // both have the room they ask for.
            QCOMPARE(button->width(), button->sizeHint().width());
            // Nothing is pushed out of the pane.
            QVERIFY2(button->mapTo(bench.pane(), QPoint(button->width(), 0)).x() <= bench.pane()->width(),
                qPrintable(context));
        }
        // Both positions are measured in the pane's coordinates. If the buttons start above the
        // bottom edge of the title, the two share a line.
        const int titleBottom = title->mapTo(bench.pane(), QPoint(0, title->height())).y();
        const int buttonsTop = underButton->mapTo(bench.pane(), QPoint(0, 0)).y();
        if (shape.buttonsBesideTitle)
            QVERIFY2((buttonsTop < titleBottom) == *shape.buttonsBesideTitle, qPrintable(context));
        // A title too long for its field ends in "…" instead of a cut glyph.
        const QString shown = title->shownText();
        // Either the whole title or a shorter text with the ellipsis at its end; a full title with
        // an ellipsis added would fail on the size.
        QVERIFY2(shown == titleText || (shown.endsWith(QChar(0x2026)) && shown.size() < titleText.size()),
            qPrintable(context + QLatin1Char(' ') + shown));
        // Measures the shown text against the field. A text wider than the field would be cut in
        // the middle of a letter even if it ended correctly.
        QVERIFY(title->fontMetrics().horizontalAdvance(shown) <= title->width());
    }
}

// The checkbox never changes by its own click. It asks for the new value and goes on showing the
// flag of the card it was given.
void CardDetailPanesTest::hubCheckboxOnlyAsks()
{
    Bench bench;
    bench.show(cardWithReferences());
    // The toggle already exists while the drawer is closed, unlike the reference rows, which are
    // built when it opens.
    auto *hubToggle = bench.find<QCheckBox>(QStringLiteral("mainBox.cardMetadata.hubToggle"));
    QVERIFY(hubToggle);
    bench.find<MetadataDrawerToggle>(QStringLiteral("mainBox.cardMetadata.toggle"))->click();
    QVERIFY(hubToggle->isVisible());
    // The box still shows the card's flag, so a second click asks again.
    hubToggle->click();
    QVERIFY(!hubToggle->isChecked());
    hubToggle->click();
    // Both clicks ask for 1, because the box went back to unchecked after the first one. A box
    // that kept its own state would have asked for 0 the second time.
    QCOMPARE(bench.calls, (QStringList{QStringLiteral("hub 4a: 1"), QStringLiteral("hub 4a: 1")}));

    // The rewritten card brings the flag.
    bench.show(hub(cardWithReferences(), QStringLiteral("true")));
    QVERIFY(bench.find<QCheckBox>(QStringLiteral("mainBox.cardMetadata.hubToggle"))->isChecked());

    // No "updated" row: no hub row.
    bench.show(placedCard(QStringLiteral("5"), QStringLiteral("Five")));
    QVERIFY(!bench.find(QStringLiteral("mainBox.cardMetadata.hubToggle")));
    // The section widget is there for a card without references too, so it is checked for being
    // hidden rather than for being absent.
    QVERIFY(!bench.find(QStringLiteral("mainBox.metadata.references"))->isVisibleTo(bench.pane()));
}

void CardDetailPanesTest::toolTipsShowTheCardsTextAsWritten()
{
    // A drawer value and a link as written, both looking like HTML, are
    // shown letter for letter in their tool tips, line break included; the
    // value's description for assistive tools stays the plain value.
    Bench bench;
    ZettelCard card = cardWithReferences();
    // Tags, an ampersand and a line break in one value: shown as rich text, the tags would vanish
    // and the break would turn into a blank.
    const QString value = QStringLiteral("<b>rope</b> & <div>\nknots");
    card.metadata.insert(QStringLiteral("tags"), value);
    const QString link = QStringLiteral("[[4a1 | <i>Origins</i>]]");
    card.references.cardLinks = {{QStringLiteral("4a1"), QStringLiteral("<i>Origins</i>"), link, 0}};
    bench.show(card);
    bench.find<MetadataDrawerToggle>(QStringLiteral("mainBox.cardMetadata.toggle"))->click();

    auto *label = bench.find<QLabel>(QStringLiteral("metadataValue.tags"));
    QVERIFY(label);
    QCOMPARE(shownToolTip(label, label->rect().center()), value);
    // Reads the description through the accessibility interface, as a screen reader would, so
    // markup or escapes added for the tool tip would be noticed here.
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Description), value);
    auto *chip = bench.window.findChild<CardLinkChip *>(QStringLiteral("mainBox.link.card.4a1"));
    QVERIFY(chip);
    QCOMPARE(shownToolTip(chip, chip->rect().center()), link);
}

// A drawer value longer than its two lines ends in "…" on the screen;
// assistive tools read the value itself, not the cut.
void CardDetailPanesTest::aValueCutAtTwoLinesIsReadOutWhole()
{
    Bench bench;
    ZettelCard card = cardWithReferences();
    // Forty words of five letters with blanks between them make 239 characters, more than two
    // lines hold at this window width.
    const QString value = QStringList(40, QStringLiteral("knots")).join(u' ');
    card.metadata.insert(QStringLiteral("tags"), value);
    bench.show(card);
    bench.find<MetadataDrawerToggle>(QStringLiteral("mainBox.cardMetadata.toggle"))->click();

    auto *label = bench.find<QLabel>(QStringLiteral("metadataValue.tags"));
    QVERIFY(label);
    // The cut depends on the width the label gets from the layout, so the text may change shortly
    // after the drawer opens.
    QTRY_VERIFY(label->text().endsWith(QChar(0x2026)));
    QCOMPARE(shownText(label), value);
}

// A source's address is one long word. It widened the drawer past the
// pane, and every value was then cut at the pane's edge with no "…": the
// address and the tags beside it lost their ends unseen. Each value keeps
// to the pane, cut with "…" within two lines that fit it.
void CardDetailPanesTest::aValueWithALongWordIsCutInsideThePane()
{
    Bench bench;
    ZettelCard card = cardWithReferences();
    // A run of 250 letters without a blank, which word wrapping cannot break. The tags below have
    // blanks, so both kinds of value are covered.
    card.metadata.insert(QStringLiteral("source"),
        QStringLiteral("https://example.org/") + QStringLiteral("abcdefghij").repeated(25));
    card.metadata.insert(QStringLiteral("tags"), QStringLiteral("knots ").repeated(60).trimmed());
    bench.show(card);
    bench.find<MetadataDrawerToggle>(QStringLiteral("mainBox.cardMetadata.toggle"))->click();

    for (const char *key : {"metadataValue.source", "metadataValue.tags"}) {
        auto *label = bench.find<QLabel>(QString::fromLatin1(key));
        QVERIFY(label);
        QTRY_VERIFY(label->text().endsWith(QChar(0x2026)));
        // Maps the label's right edge into the pane. A label reaching beyond it would lose its
        // ellipsis out of sight.
        QVERIFY(label->mapTo(bench.pane(), QPoint(label->width(), 0)).x() <= bench.pane()->width());
        // The text as the label wraps it: two lines at most, none wider
        // than the label.
        const QFontMetrics metrics = label->fontMetrics();
        // Lays the shown text out again at the label's width and with ample height, so the result
        // gives the true number of lines. A word too long to wrap would make the rectangle wider
        // than the label.
        const QRect laidOut =
            metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
        QVERIFY(laidOut.width() <= label->width());
        QVERIFY(laidOut.height() <= 2 * metrics.lineSpacing());
        // What a selection copies holds no line break the value lacks.
        QVERIFY(!label->text().contains(QLatin1Char('\n')));
    }
}

void CardDetailPanesTest::derivedReferencesRowsAndActions()
{
    Bench bench;
    // Set before show(), since the inputs carry a copy; the citation rows take title, creator and
    // year from it.
    bench.bibliography = doeBibliography();
    bench.show(cardWithReferences());
    bench.find<MetadataDrawerToggle>(QStringLiteral("mainBox.cardMetadata.toggle"))->click();

    // Two links to one address share an identifier; a missing label shows
    // the address twice.
    const QList<CardLinkChip *> chips = bench.window.findChildren<CardLinkChip *>(QStringLiteral("mainBox.link.card.4a1"));
    QCOMPARE(chips.size(), 2);
    QCOMPARE(QStringList({chips.first()->address(), chips.first()->label()}),
        (QStringList{QStringLiteral("4a1"), QStringLiteral("4a1")}));
    QCOMPARE(chips.last()->label(), QStringLiteral("Origins"));
    QCOMPARE(chips.first()->accessibleName(), QStringLiteral("Open card link 4a1"));
    QCOMPARE(chips.last()->toolTip(), QStringLiteral("[[4a1 | Origins]]"));
    QTest::mouseClick(chips.last(), Qt::LeftButton);

    // Citations by occurrence; the key text keeps its case and locator.
    auto *doe = bench.find<CitationRowCell>(QStringLiteral("mainBox.citation.Doe2020-0"));
    QVERIFY(doe);
    QCOMPARE(doe->keyText(), QStringLiteral("Doe2020, p. 12"));
    QCOMPARE(doe->title(), QStringLiteral("Knots"));
    QCOMPARE(doe->detail(), QStringLiteral("Doe, Jane, 2020"));
    QCOMPARE(doe->symbolName(), QStringLiteral("text.book.closed"));
    // The creator and year drawn after the title are read too.
    QCOMPARE(doe->accessibleName(), QStringLiteral("Doe2020, p. 12, Knots, Doe, Jane, 2020"));
    // Clicks two pixels from the top right corner, away from the text, to show that the whole row
    // reacts and not just its words.
    QTest::mouseClick(doe, Qt::LeftButton, {}, QPoint(doe->width() - 2, 2));
    // The key "Roe:x" with occurrence 1 becomes "Roe-x-1" in the identifier, while the spoken name
    // keeps the colon.
    auto *missing = bench.find<CitationRowCell>(QStringLiteral("mainBox.citation.Roe-x-1"));
    QVERIFY(missing);
    QCOMPARE(missing->title(), QStringLiteral("Missing BibTeX record"));
    QCOMPARE(missing->symbolName(), QStringLiteral("exclamationmark.triangle"));
    QVERIFY(missing->detail().isEmpty());
    QCOMPARE(missing->accessibleName(), QStringLiteral("Roe:x, Missing BibTeX record"));

    // An image with a blank label shows its destination; a web link has no
    // Reveal.
    auto *image = bench.find<ArtifactRowCell>(QStringLiteral("mainBox.link.artifact.images-a-png"));
    QVERIFY(image);
    QCOMPARE(image->label(), QStringLiteral("images/a.png"));
    QCOMPARE(image->symbolName(), QStringLiteral("photo"));
    bench.find<QAbstractButton>(QStringLiteral("mainBox.link.artifact.open.images-a-png"))->click();
    bench.find<QAbstractButton>(QStringLiteral("mainBox.link.artifact.reveal.images-a-png"))->click();
    QCOMPARE(bench.find<QAbstractButton>(QStringLiteral("mainBox.link.artifact.reveal.images-a-png"))->text(),
        QStringLiteral("Reveal"));
    auto *web = bench.find<ArtifactRowCell>(QStringLiteral("mainBox.link.artifact.https---example-org"));
    QVERIFY(web && web->openButton() && !web->revealButton());
    QCOMPARE(web->openButton()->objectName(), QStringLiteral("mainBox.link.artifact.open.https---example-org"));
    QCOMPARE(web->symbolName(), QStringLiteral("doc"));
    QVERIFY(!bench.find(QStringLiteral("mainBox.link.artifact.reveal.https---example-org")));

    // One entry per click, in the order of the clicks above. The citation is reported with the key
    // as written in the card, not with the lower-case key of the bibliography.
    QCOMPARE(bench.calls, (QStringList{QStringLiteral("open 4a1"), QStringLiteral("focus key Doe2020"),
                              QStringLiteral("open artifact images/a.png of 4a"),
                              QStringLiteral("reveal artifact images/a.png of 4a")}));
}

// A body can refer to thousands of things: the rows are made only once
// the drawer is opened, and they follow the card's references from then
// on, also across a time the drawer was closed.
void CardDetailPanesTest::referencesAreBuiltOnceTheDrawerOpens()
{
    Bench bench;
    bench.show(cardWithReferences());
    // Counts by object name among all widgets of the window, so rows left over from an earlier
    // state would be counted as well.
    const auto chips = [&bench](const QString &address) {
        return bench.window.findChildren<QWidget *>(QStringLiteral("mainBox.link.card.") + address).size();
    };
    QCOMPARE(chips(QStringLiteral("4a1")), 0);
    auto *toggle = bench.find<MetadataDrawerToggle>(QStringLiteral("mainBox.cardMetadata.toggle"));
    toggle->click();
    QCOMPARE(chips(QStringLiteral("4a1")), 2);
    QVERIFY(bench.find(QStringLiteral("mainBox.citation.Doe2020-0"))->isVisible());

    // An edit that changes the references, while open …
    ZettelCard edited = cardWithReferences();
    edited.references.cardLinks = {{QStringLiteral("7c"), std::nullopt, QStringLiteral("[[7c]]"), 0}};
    // Removes Doe2020 and leaves Roe:x with its occurrence number 1, so the row is still called
    // "Roe-x-1" although it is now the first.
    edited.references.citationReferences.removeFirst();
    bench.show(edited);
    // Replaced rows must be gone already; show() runs the deferred deletions, so leftovers cannot
    // hide behind the event loop.
    QCOMPARE(chips(QStringLiteral("4a1")), 0);
    QCOMPARE(chips(QStringLiteral("7c")), 1);
    QVERIFY(!bench.find(QStringLiteral("mainBox.citation.Doe2020-0")));
    QTRY_VERIFY(bench.find(QStringLiteral("mainBox.citation.Roe-x-1"))->isVisible());

    // … and while closed: the rows are right once it opens again.
    toggle->click();
    // Added while the drawer is closed. The toggle pointer is still valid because the card keeps
    // its uuid and with it its pane.
    edited.references.cardLinks.append({QStringLiteral("9"), std::nullopt, QStringLiteral("[[9]]"), 1});
    bench.show(edited);
    toggle->click();
    QCOMPARE(chips(QStringLiteral("7c")), 1);
    QCOMPARE(chips(QStringLiteral("9")), 1);
    QVERIFY(bench.window.findChildren<QWidget *>(QStringLiteral("mainBox.link.card.9")).constFirst()->isVisible());

    // A body that refers to nothing leaves no section behind.
    edited.references = CardReferences();
    bench.show(edited);
    QVERIFY(!bench.find(QStringLiteral("mainBox.metadata.references"))->isVisibleTo(bench.pane()));
}

void CardDetailPanesTest::aWideReferenceRowLeavesTheBodyInThePane()
{
    Bench bench;
    bench.bibliography = doeBibliography();
    ZettelCard card = cardWithReferences();
    card.body = QStringLiteral("words ").repeated(200);
    // One line of links far wider than the pane.
    for (int link = 0; link < 80; ++link)
        card.references.cardLinks.append({QStringLiteral("4a%1").arg(link), std::nullopt, QString(), link + 2});
    bench.show(card);
    bench.find<MetadataDrawerToggle>(QStringLiteral("mainBox.cardMetadata.toggle"))->click();
    QWidget *lastChip = bench.find(QStringLiteral("mainBox.link.card.4a79"));
    QTRY_VERIFY(lastChip && lastChip->isVisible());
    QCoreApplication::processEvents();

    // The body wraps inside the pane …
    QWidget *body = bench.pane()->body()->editor()->textView();
    // The rows must not widen the pane's layout: if they did, the body would wrap at their width
    // and its lines would run out of sight.
    QVERIFY2(body->mapTo(bench.pane(), QPoint(body->width(), 0)).x() <= bench.pane()->width(),
        qPrintable(QString::number(body->width())));
    // … while the rows keep their full width and are cut at the drawer's edge.
    QVERIFY(lastChip->mapTo(bench.pane(), QPoint(0, 0)).x() > bench.pane()->width());
    auto *citation = bench.find<CitationRowCell>(QStringLiteral("mainBox.citation.Doe2020-0"));
    QVERIFY(citation->width() >= citation->sizeHint().width());
}

// Every link, citation and artifact button is a stop of Tab in the order
// the rows show them, and acts on Space or Return as on a click.
void CardDetailPanesTest::referenceRowsTakeTheKeyboard()
{
    // Declared before the window so that it is destroyed after it; the callbacks hold a reference
    // to it.
    QStringList calls;
    ReferencesWindow shown(cardWithReferences(), calls);
    QWidget *first = shown.window.findChild<CardLinkChip *>(QStringLiteral("mainBox.link.card.4a1"));
    first->setFocus(Qt::TabFocusReason);
    QStringList visited;
    QStringList names;
    QStringList pressed;
    // Seven stops: two links, two citations, and Open and Reveal for the image plus Open for the
    // web link, which has no Reveal.
    for (int stop = 0; stop < 7; ++stop) {
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        visited.append(focused->objectName());
        // Links and citations set an accessible name. The buttons set none, so their visible text
        // is taken instead.
        names.append(focused->accessibleName().isEmpty() ? focused->property("text").toString()
                                                          : focused->accessibleName());
        KeyArrivals arrivals(focused);
        // Even stops get Space and odd ones Return. Reveal is stop 5, gets Return and lets it
        // pass, so the calls at the end hold six entries and no reveal.
        QTest::keyClick(focused, stop % 2 == 0 ? Qt::Key_Space : Qt::Key_Return);
        pressed += arrivals.take();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    QCOMPARE(visited, (QStringList{QStringLiteral("mainBox.link.card.4a1"), QStringLiteral("mainBox.link.card.4a1"),
                          QStringLiteral("mainBox.citation.Doe2020-0"), QStringLiteral("mainBox.citation.Roe-x-1"),
                          QStringLiteral("mainBox.link.artifact.open.images-a-png"),
                          QStringLiteral("mainBox.link.artifact.reveal.images-a-png"),
                          QStringLiteral("mainBox.link.artifact.open.https---example-org")}));
    QCOMPARE(names.mid(3), (QStringList{QStringLiteral("Roe:x, Missing BibTeX record"), QStringLiteral("Open"),
                               QStringLiteral("Reveal"), QStringLiteral("Open")}));
    // The buttons take Space, as push buttons outside a dialog do, and let
    // Return go by.
    QCOMPARE(pressed, (QStringList{QStringLiteral("Space kept"), QStringLiteral("Return kept"),
                          QStringLiteral("Space kept"), QStringLiteral("Return kept"), QStringLiteral("Space kept"),
                          QStringLiteral("Return passed on"), QStringLiteral("Space kept")}));
    QCOMPARE(calls, (QStringList{QStringLiteral("open 4a1"), QStringLiteral("open 4a1"),
                        QStringLiteral("focus key Doe2020"), QStringLiteral("focus key Roe:x"),
                        QStringLiteral("open artifact images/a.png"), QStringLiteral("open artifact https://example.org")}));
}

// Texts that do not fit their place end in an ellipsis: a citation's detail
// at the row's end, an artifact's label at the end and its destination in
// the middle; where there is room, they are whole.
void CardDetailPanesTest::referenceTextsAreCutWhereTheirPlaceEnds()
{
    ZettelCard card = placedCard(QStringLiteral("4a"), QStringLiteral("Rope"));
    card.references.citationReferences = {{QStringLiteral("Doe2020"), std::nullopt, QStringLiteral("[@Doe2020]"), 0}};
    // The path has 96 characters and the label below 72, too long to be shown whole side by side
    // at the window's first width.
    const QString destination = QStringLiteral("images/") + QStringLiteral("deeper/").repeated(12) + QStringLiteral("a.png");
    card.references.artifactReferences = {{ArtifactReference::Kind::image, QStringLiteral("A figure ").repeated(8),
        destination, QString(), 0}};
    QStringList calls;
    ReferencesWindow shown(card, calls);
    auto *citation = shown.window.findChild<CitationRowCell *>(QStringLiteral("mainBox.citation.Doe2020-0"));
    auto *artifact = shown.window.findChild<ArtifactRowCell *>();
    QVERIFY(citation && artifact);

    QVERIFY(artifact->shownLabel().endsWith(QChar(0x2026)));
    QVERIFY(artifact->shownDestination().contains(QChar(0x2026)));
    // An ellipsis in the middle keeps both ends, so the top folder and the file name stay
    // readable.
    QVERIFY(artifact->shownDestination().startsWith(QStringLiteral("images/")));
    QVERIFY(artifact->shownDestination().endsWith(QStringLiteral("a.png")));

    // A detail far longer than the room the artifact row leaves it.
    BibTeXBibliography bibliography = doeBibliography();
    // Thirty repeats and a last name make an author field of 432 characters. The section is given
    // it through an update, which also checks that shown rows follow the bibliography.
    bibliography.entriesByKey[QStringLiteral("doe2020")].fields.insert(QStringLiteral("author"),
        QStringLiteral("Doe, Jane and ").repeated(30) + QStringLiteral("Roe, Richard"));
    // The callbacks are left empty because nothing is clicked from here on.
    MetadataDerivedReferencesSection::Inputs inputs{card, bibliography, {}, {}, {}, {}};
    shown.section->update(inputs);
    QCoreApplication::processEvents();
    // Looked up again, since an update may replace the rows and leave the earlier pointer
    // dangling.
    citation = shown.window.findChild<CitationRowCell *>(QStringLiteral("mainBox.citation.Doe2020-0"));
    const QString cut = citation->shownDetail();
    // More than three characters must be left, so that a lone ellipsis does not count as a
    // shortened detail.
    QVERIFY2(cut.endsWith(QChar(0x2026)) && cut.size() > 3, qPrintable(cut));
    const QRect row(citation->mapTo(&shown.window, QPoint(0, 0)), citation->size());
    QVERIFY(row.right() < shown.window.width());

    // The same row, now with ample room, must show the detail whole: the cut is worked out from
    // the current width and not kept.
    shown.window.resize(4000, shown.window.height());
    QCoreApplication::processEvents();
    QCOMPARE(citation->shownDetail(), citation->detail());
}

// The list alternates names and values. The rows settle which field wins: a date can stand in for
// a missing year, and an editor for an author only when the entry has no author field at all.
void CardDetailPanesTest::citationDetail_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("detail");
    QTest::newRow("author and year") << QStringList{"author", "Doe", "year", " 2020 "} << "Doe, 2020";
    QTest::newRow("editor without an author key") << QStringList{"editor", "Ed", "date", "2021-05"} << "Ed, 2021-05";
    // The author is blank but present, so the editor is not consulted, and only the year is left,
    // without a leading comma.
    QTest::newRow("an empty author hides the editor") << QStringList{"author", " ", "editor", "Ed", "year", "1999"}
                                                      << "1999";
    QTest::newRow("neither creator nor year") << QStringList{"title", "T"} << "";
}

void CardDetailPanesTest::citationDetail()
{
    QFETCH(QStringList, fields);
    BibTeXEntry entry;
    // Takes the list in pairs, at 0 and 2 for a list of four; the bound leaves out a last name
    // that has no value.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        entry.fields.insert(fields.at(i), fields.at(i + 1));
    QTEST(bibTeXEntryDetail(entry), "detail");
}

// Covers the separators that text layout may treat as a line break, and the tab, which would
// otherwise open a wide gap.
void CardDetailPanesTest::citationTextsWithLineBreaksStayOnOneLine_data()
{
    QTest::addColumn<QString>("lineBreak");
    QTest::newRow("line feed") << QStringLiteral("\n");
    QTest::newRow("carriage return and line feed") << QStringLiteral("\r\n");
    QTest::newRow("vertical tab") << QStringLiteral("\u000B");
    QTest::newRow("next line") << QStringLiteral("\u0085");
    QTest::newRow("line separator") << QStringLiteral("\u2028");
    QTest::newRow("paragraph separator") << QStringLiteral("\u2029");
    QTest::newRow("tab") << QStringLiteral("\t");
}

// A BibTeX field keeps the line breaks it was written over. The row draws
// each as a blank, so that the words on both sides stay apart, and reads
// the fields out as stored.
void CardDetailPanesTest::citationTextsWithLineBreaksStayOnOneLine()
{
    QFETCH(QString, lineBreak);
    ZettelCard card = placedCard(QStringLiteral("4a"), QStringLiteral("Rope"));
    card.references.citationReferences = {{QStringLiteral("Doe2020"), std::nullopt, QStringLiteral("[@Doe2020]"), 0}};
    QStringList calls;
    ReferencesWindow shown(card, calls);
    // Puts the separator into the title and the author, updates the section and returns the row as
    // it is afterwards. The next call may replace that row, so a result has to be used before
    // calling again.
    const auto citationWith = [&](const QString &separator) {
        BibTeXBibliography bibliography = doeBibliography();
        BibTeXEntry &entry = bibliography.entriesByKey[QStringLiteral("doe2020")];
        entry.fields.insert(QStringLiteral("title"), QStringLiteral("Knots") + separator + QStringLiteral("and Ropes"));
        entry.fields.insert(QStringLiteral("author"), QStringLiteral("Doe, Jane and") + separator + QStringLiteral("Roe, Ray"));
        shown.section->update({card, bibliography, {}, {}, {}, {}});
        QCoreApplication::processEvents();
        return shown.window.findChild<CitationRowCell *>(QStringLiteral("mainBox.citation.Doe2020-0"));
    };
    // The picture to match has as many blanks as the separator has characters: one for a line
    // feed, two for carriage return and line feed. It is taken before the next update changes the
    // row.
    const QImage expected = citationWith(QStringLiteral(" ").repeated(lineBreak.size()))->grab().toImage();
    CitationRowCell *citation = citationWith(lineBreak);
    // Compares the pictures pixel by pixel, so a missing blank, a second line or a symbol drawn
    // for the character would each make a difference.
    QVERIFY(citation->grab().toImage() == expected);
    QCOMPARE(citation->accessibleName(), QStringLiteral("Doe2020, Knots") + lineBreak + QStringLiteral("and Ropes, Doe, Jane and")
        + lineBreak + QStringLiteral("Roe, Ray, 2020"));
}

// A valid address such as 4a has no status widget at all. For 4.2 there is one, with a label and a
// reason that must not be empty.
void CardDetailPanesTest::addressStatusShowsOnlyForNonValidAddresses()
{
    Bench bench;
    bench.show(placedCard(QStringLiteral("4a")));
    auto *view = qobject_cast<CurrentCardView *>(bench.pane());
    QVERIFY(!view->addressStatus());
    bench.show(placedCard(QStringLiteral("4.2")));
    // Another address without a uuid is another card, so the pane is fetched again instead of
    // using the earlier pointer.
    view = qobject_cast<CurrentCardView *>(bench.pane());
    QVERIFY(view->addressStatus());
    QCOMPARE(view->addressStatus()->findChild<QLabel *>(QStringLiteral("addressStatus.label"))->text(),
        QStringLiteral("Invalid"));
    QVERIFY(!view->addressStatus()->findChild<QLabel *>(QStringLiteral("addressStatus.reason"))->text().isEmpty());
}

// Neither button removes anything itself: each only calls its action with the card shown. The
// accessible name includes the title, so a listener knows which note is meant, while the tool tip
// stays general.
void CardDetailPanesTest::removeAndDiscardOnlyAsk()
{
    Bench bench;
    bench.show(inboxCard(QStringLiteral("i.md"), QStringLiteral("Idea")));
    auto *remove = bench.find<QToolButton>(QStringLiteral("mainBox.unplaced.delete"));
    QCOMPARE(remove->accessibleName(), QStringLiteral("Remove inbox note Idea"));
    QCOMPARE(remove->toolTip(), QStringLiteral("Remove inbox note"));
    remove->click();
    bench.show(pendingNote(QStringLiteral("p.md"), QStringLiteral("src"), std::nullopt, QStringLiteral("Waiting")));
    auto *discard = bench.find<QToolButton>(QStringLiteral("mainBox.pendingLiterature.discard"));
    QCOMPARE(discard->accessibleName(), QStringLiteral("Discard pending source Waiting"));
    discard->click();
    // Nothing was typed, so switching from the inbox card to the pending note must not add a save
    // to the two requests.
    QCOMPARE(bench.calls, (QStringList{QStringLiteral("delete Idea"), QStringLiteral("discard Waiting")}));
}

#ifdef SARVINEL_SCREENSHOT_TOOL
// Defined under the same condition as its slot in the class, so that both exist or neither does.
// It takes pictures and compares nothing.
void CardDetailPanesTest::screenshots()
{
    Bench bench;
    bench.bibliography = doeBibliography();
    bench.proposals.continueThought = MethodActionProposal{MethodActionKind::continueThought, QStringLiteral("4a1"),
        QStringLiteral("Continue the thought under 4a."), QStringLiteral("4a -> 4a1")};
    ZettelCard card = cardWithReferences();
    card.body = QStringLiteral("A rope is a chain of thoughts.\n\n[[4a1]] and [@Doe2020, p. 12]");
    card.metadata.insert(QStringLiteral("created"), QStringLiteral("2026-01-01T10:00:00Z"));
    card.metadata.insert(QStringLiteral("tags"), QStringLiteral("rope, knots"));
    bench.show(card);
    bench.find<MetadataDrawerToggle>(QStringLiteral("mainBox.cardMetadata.toggle"))->click();
    screenshot(&bench.window, QStringLiteral("card-pane-placed"));
    bench.show(pendingNote(QStringLiteral("p.md"), QStringLiteral("abcdef123"), std::nullopt, QStringLiteral("Waiting")));
    // The pending note gets a new pane with its drawer closed, so the drawer has to be opened
    // again before the second picture.
    bench.find<MetadataDrawerToggle>(QStringLiteral("mainBox.pendingLiteratureMetadata.toggle"))->click();
    screenshot(&bench.window, QStringLiteral("card-pane-pending"));
}
#endif

QTEST_MAIN(CardDetailPanesTest)
#include "tst_card_detail_panes.moc"
