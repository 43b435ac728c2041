/*
 * Tests the text rules, term lookup and widgets of the Index rail with Qt Test. Small builders
 * make entries, cards and a VaultIndex in memory, and the index's entry projection then feeds the
 * rules and widgets under test. Row and dialog tests hand in callbacks that record into local
 * lists or counters. The footer tests go through FooterHost, which owns the draft text, the inputs
 * and the call log. A changed input reaches the footer only after render() has been called.
 */
#include "index/VaultIndex.h"
#include "rail/IndexEntryRows.h"
#include "rail/IndexSelectedCardFooter.h"
#include "rail/IndexTabRules.h"
#include "rail/IndexTermValidationView.h"
#include "rail/PinnedItemRow.h"
#include "ui/RailSurfaces.h"
#include "support/KeyArrivals.h"
#include "support/ShownText.h"
#include "support/TestCards.h"
#include "support/ViewScreenshots.h"
#include "ui/Identifiers.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

// Builds an entry with one link per given id, each titled "Title of " plus the id, so the text of
// a link can be told from the title of a real card. Without a file the path is derived from the
// id: "stoa" gives /vault/index/stoa.md. Two entries sharing an id therefore share a file too,
// unless the caller passes different ones.
IndexEntry entryWith(const QString &id, const QString &title, const QStringList &zettelIDs,
    const QString &file = QString())
{
    IndexEntry entry;
    entry.id = id;
    entry.title = title;
    for (const QString &zettelID : zettelIDs)
        entry.links.append({zettelID, QStringLiteral("Title of ") + zettelID});
    entry.fileURL = file.isEmpty() ? QStringLiteral("/vault/index/") + id + QStringLiteral(".md") : file;
    return entry;
}

// Only the cards passed here are placed. Entries may link to ids that have no card, and several
// tests depend on that.
VaultIndex indexWith(const QList<ZettelCard> &cards, const QList<IndexEntry> &entries = {})
{
    VaultIndexSources sources;
    sources.placedCards = cards;
    sources.indexEntries = entries;
    return buildVaultIndex(sources);
}

// Turns widgets into their object names so that a whole list can be compared in order. A widget
// without a name becomes "(line)", which stands for both an unresolved link and the closing "more"
// label.
QStringList identifiers(const QList<QWidget *> &widgets)
{
    QStringList names;
    for (const QWidget *widget : widgets)
        names.append(widget->objectName().isEmpty() ? QStringLiteral("(line)") : widget->objectName());
    return names;
}

// A footer as the Index tab would show it, with every call written down.
struct FooterHost {
    // The footer keeps no copy the tests could consult, so they read and write this string to see
    // what the term field has stored through the termDraft callbacks.
    QString draft;
    QStringList calls;
    // Declared before inputs and filled in the constructor's initialiser list, because the
    // constructor body already asks it for the card's memberships.
    VaultIndex index;
    IndexSelectedCardFooterInputs inputs;
    // Must stay above the two child widgets, whose initialisers take its address. It owns both of
    // them. Being declared after draft, calls and inputs, it is also destroyed before them, so the
    // callbacks holding this never outlive the data they use.
    QWidget window;
    QLineEdit *elsewhere = new QLineEdit(&window);
    IndexSelectedCardFooter *footer = new IndexSelectedCardFooter(&window);

    // Files the given card next to a second one, "9 Other", and wires each callback to this
    // object. The callbacks for opening, removing and adding just write to calls; none of them
    // changes the index, so what is shown after a click is the footer's own doing.
    FooterHost(const ZettelCard &card, const QList<IndexEntry> &entries)
        : index(indexWith({card, placedCard(QStringLiteral("9"), QStringLiteral("Other"))}, entries))
    {
        inputs.card = card;
        // Worked out once, here. A test that later changes inputs.card keeps these entries unless
        // it replaces them as well.
        inputs.entries = selectedCardMemberships(index.indexEntryProjection(), card);
        // The setter only stores the text and does not render, so typing does not feed the inputs
        // back into the footer.
        inputs.termDraft = {[this] { return draft; }, [this](const QString &text) { draft = text; }};
        inputs.openEntry = [this](const IndexEntry &entry) { calls.append("open " + entry.title); };
        inputs.removeEntry = [this](const IndexEntry &entry) { calls.append("remove " + entry.title); };
        // Reads inputs.card at the time of the call, so a lookup made after a card change is
        // judged against the new card.
        inputs.resolveTerm = [this](const QString &term) {
            return index.indexEntryProjection().resolveTerm(term, inputs.card);
        };
        inputs.addTerm = [this](const QString &term) { calls.append("add " + term); };
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(elsewhere);
        layout->addWidget(footer);
        window.resize(340, 300);
        render();
        window.show();
    }
    // Returns the result instead of checking it, because a QVERIFY in here would leave this helper
    // only and let the test run on. Callers wrap it in QVERIFY. Tests that look at keyboard focus
    // need it, since hasFocus() is true only inside the active window.
    bool activate()
    {
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
    void render() { footer->setInputs(inputs); }
    // Replaces the old text: the first key typed overwrites the selection. An empty string sends
    // no key and so leaves the field as it was.
    void type(const QString &text)
    {
        footer->termField()->selectAll();
        QTest::keyClicks(footer->termField(), text);
    }
    // Null while no validation popover is open. Tests check it once before they send keys or
    // clicks to it.
    IndexTermValidationView *dialog() const
    {
        return footer->validationPopover() ? footer->validationPopover()->view() : nullptr;
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test itself: it fills the table for the slot of the same name, which then runs once per row and
// reads its columns with QFETCH. Column names and types must match on both sides, or the fetch
// fails at run time.
class IndexRowsTest : public QObject {
    Q_OBJECT

private slots:
    void texts();
    void identifiers_data();
    void identifiers();
    void mainBoxQueryTerm_data();
    void mainBoxQueryTerm();
    void finalRemovalRule_data();
    void finalRemovalRule();
    void membershipsMergeRepeatsOfOneEntryFile();
    void entryRowLists4EntryPointsAndTheRest();
    void entryRowUnselectedShowsOnlyItsHeader();
    void removeControlFollowsHoverAndFocus();
    void removeControlNamesTheTermAsWritten();
    void validation_data();
    void validation();
    void validationButtonsCallOnce();
    void footerNormalisesAndValidates();
    void footerCommitAndDismiss_data();
    void footerCommitAndDismiss();
    void footerMemberships();
    void footerClosesDialogOnCardChangeAndTakesFocusRequests();
#ifdef SARVINEL_SCREENSHOT_TOOL
    // Built into the screenshot tool only (tests/screenshots).
    void screenshots();
#endif
};

void IndexRowsTest::texts()
{
    // Only a count of one takes the singular; zero is plural.
    QCOMPARE(indexZettelCountText(0), QStringLiteral("0 Zettels"));
    QCOMPARE(indexZettelCountText(1), QStringLiteral("1 Zettel"));
    QCOMPARE(indexZettelCountText(12), QStringLiteral("12 Zettels"));
    // An entry lists four entry points, and this text counts the rest: 4 leaves none and gives an
    // empty string, 5 gives 1, and 30 gives 30 - 4 = 26.
    QCOMPARE(indexMoreEntryPointsText(4), QString());
    QCOMPARE(indexMoreEntryPointsText(5), QStringLiteral("1 more shown in the Main Box"));
    QCOMPARE(indexMoreEntryPointsText(30), QStringLiteral("26 more shown in the Main Box"));
    QCOMPARE(indexMembershipCountText(1), QStringLiteral("Indexed under 1 term"));
    QCOMPARE(indexMembershipCountText(3), QStringLiteral("Indexed under 3 terms"));
    const ZettelCard card = placedCard(QStringLiteral("4a"), QStringLiteral("Lamp"));
    const IndexEntry stoa = entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), {});
    // The title, used for menu items, has the bare term, while the help text puts it in curly
    // quotes.
    QCOMPARE(indexRemoveTitle(card, stoa), QStringLiteral("Remove 4a from Stoa"));
    QCOMPARE(indexRemoveHelp(card, stoa), QStringLiteral("Remove 4a from \u201CStoa\u201D"));
    QCOMPARE(indexFinalRemovalTitle(IndexRelationshipRemoval{card, stoa}),
        QStringLiteral("Delete Index Term \u201CStoa\u201D?"));
    // With no removal pending the question is still complete and simply leaves out the name.
    QCOMPARE(indexFinalRemovalTitle(std::nullopt), QStringLiteral("Delete Index Term?"));
    QCOMPARE(indexFinalRemovalMessage({card, stoa}),
        QStringLiteral("\u201C4a Lamp\u201D is the final entry point. Removing it also moves the Index card for "
                       "\u201CStoa\u201D to Trash. The Zettel itself is not deleted."));
    // A line feed kept in a term or title would break the sentence in the
    // middle of the name.
    const ZettelCard lamp = placedCard(QStringLiteral("4a"), QStringLiteral("Oil\nlamp"));
    const IndexEntry porch = entryWith(QStringLiteral("stoa-poikile"), QStringLiteral("Stoa\nPoikile"), {});
    QCOMPARE(indexFinalRemovalTitle(IndexRelationshipRemoval{lamp, porch}),
        QStringLiteral("Delete Index Term \u201CStoa Poikile\u201D?"));
    QVERIFY(indexFinalRemovalMessage({lamp, porch}).startsWith(QStringLiteral("\u201C4a Oil lamp\u201D is the final")));
    // Size and both ends are pinned: 27 fits "0" followed by the 26 letters A to Z.
    QCOMPARE(indexLetters().size(), 27);
    QCOMPARE(indexLetters().first(), QStringLiteral("0"));
    QCOMPARE(indexLetters().last(), QStringLiteral("Z"));
}

void IndexRowsTest::identifiers_data()
{
    QTest::addColumn<QString>("entryID");
    QTest::addColumn<QString>("zettelID");
    QTest::addColumn<QString>("entryPoint");
    QTest::addColumn<QString>("membershipRemove");

    // The slash of an address turns into a dash, so 4a/1 ends in 4a-1. An empty address is
    // replaced by the word "card", which keeps the identifier from ending in a dot. Entry ids go
    // in untouched, blanks and dots included.
    QTest::newRow("slash") << "stoa" << "4a/1" << "index.entryPoint.stoa.4a-1" << "index.removeMembership.stoa.4a-1";
    QTest::newRow("empty address") << "stoa" << "" << "index.entryPoint.stoa.card"
                                   << "index.removeMembership.stoa.card";
    QTest::newRow("id kept as is") << "my term.v2" << "7" << "index.entryPoint.my term.v2.7"
                                   << "index.removeMembership.my term.v2.7";
}

void IndexRowsTest::identifiers()
{
    QFETCH(QString, entryID);
    QFETCH(QString, zettelID);
    QFETCH(QString, entryPoint);
    QFETCH(QString, membershipRemove);
    const IndexEntry entry = entryWith(entryID, QStringLiteral("T"), {zettelID});
    const ZettelCard card = placedCard(zettelID, QStringLiteral("C"));
    QCOMPARE(indexEntryPointIdentifier(entry, card), entryPoint);
    QCOMPARE(indexRemoveMembershipIdentifier(entry, card), membershipRemove);
    // The expected value is derived from the entryPoint column by swapping the prefix, so both
    // identifiers must treat the entry id and the address in the same way.
    QCOMPARE(indexRemoveEntryPointIdentifier(entry, card),
        QString(entryPoint).replace(QStringLiteral("index.entryPoint."), QStringLiteral("index.removeEntryPoint.")));
    QCOMPARE(indexEntryIdentifier(entry), QStringLiteral("index.entry.") + entryID);
    QCOMPARE(indexMembershipIdentifier(entry), QStringLiteral("index.selectedMembership.") + entryID);
}

void IndexRowsTest::mainBoxQueryTerm_data()
{
    // An empty term column means that the query yields no term to look up.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("term");

    QTest::newRow("short prefix") << "i:Ethik" << "Ethik";
    QTest::newRow("long prefix, any case, blanks") << "  Index:  ethik \n" << "ethik";
    QTest::newRow("further words belong to the term") << "I:ethik stoa" << "ethik stoa";
    QTest::newRow("prefix alone") << "i:" << "";
    QTest::newRow("long prefix alone") << "index:  " << "";
    // Guards against matching on the first letter alone: "in:" begins like both prefixes but is
    // neither of them.
    QTest::newRow("another prefix") << "in:ethik" << "";
    QTest::newRow("plain search") << "ethik" << "";
}

void IndexRowsTest::mainBoxQueryTerm()
{
    QFETCH(QString, query);
    QFETCH(QString, term);
    // value_or folds "no value" and "empty term" into one, so this does not tell "i:" apart from a
    // plain search.
    QCOMPARE(indexTermFromMainBoxQuery(query).value_or(QString()), term);
}

void IndexRowsTest::finalRemovalRule_data()
{
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("asks");

    // The question is due when the removal would leave the entry with no links. Ids are compared
    // without regard to case, so 4A counts as the card 4a.
    QTest::newRow("the one link") << QStringList{"4a"} << true;
    QTest::newRow("one link in another case") << QStringList{"4A"} << true;
    // Both links go with the removal, so the term would be trashed.
    QTest::newRow("two links naming the card") << QStringList{"4a", "4A"} << true;
    QTest::newRow("another card stays") << QStringList{"4a", "5"} << false;
    QTest::newRow("three links") << QStringList{"1", "4a", "5"} << false;
    // Nothing is left here either, but the card has no link that could be removed, so there is
    // nothing to ask about.
    QTest::newRow("no link") << QStringList{} << false;
}

void IndexRowsTest::finalRemovalRule()
{
    QFETCH(QStringList, links);
    QFETCH(bool, asks);
    const IndexEntry entry = entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), links);
    QCOMPARE(indexRemovalTakesLastEntryPoint(placedCard(QStringLiteral("4a")), entry), asks);
}

void IndexRowsTest::membershipsMergeRepeatsOfOneEntryFile()
{
    const ZettelCard card = placedCard(QStringLiteral("4a"), QStringLiteral("Lamp"));
    // Two links of one entry name the same card in different case. That has to give a single
    // membership, or the footer would list Light twice.
    const IndexEntry twice = entryWith(QStringLiteral("light"), QStringLiteral("Light"), {"4a", "4A"});
    // Two files whose drawers carry one id are two terms.
    const IndexEntry first = entryWith(QStringLiteral("dup"), QStringLiteral("Alpha"), {"4a"}, "/vault/index/a.md");
    const IndexEntry second = entryWith(QStringLiteral("dup"), QStringLiteral("Beta"), {"4a"}, "/vault/index/b.md");
    const IndexEntry other = entryWith(QStringLiteral("other"), QStringLiteral("Other"), {"5"});
    const VaultIndex index = indexWith({card}, {twice, first, second, other});
    QStringList titles;
    for (const IndexEntry &entry : selectedCardMemberships(index.indexEntryProjection(), card))
        titles.append(entry.title);
    // The entries went in as Light, Alpha, Beta and come out sorted by title. Other is absent
    // because it links to card 5 only.
    QCOMPARE(titles, (QStringList{"Alpha", "Beta", "Light"}));
    // Without a selected card the list is empty; the call does not fail.
    QVERIFY(selectedCardMemberships(index.indexEntryProjection(), std::nullopt).isEmpty());
}

void IndexRowsTest::entryRowLists4EntryPointsAndTheRest()
{
    QList<ZettelCard> cards;
    for (const QString id : {"1", "2", "3", "4a", "5"})
        cards.append(placedCard(id, QStringLiteral("Card ") + id));
    const VaultIndex index = indexWith(cards);
    QStringList removed;
    // The three callbacks are open, remove and reveal, in that order. Only remove is given, and it
    // records the id of the card it receives. The lambda holds removed by reference, so the list
    // is declared before the row.
    const IndexEntryRow::Actions actions{{}, [&](const ZettelCard &card) { removed.append(card.zettelID); }, {}};

    // A stored "4A" finds the card 4a; "404" names no placed card.
    const IndexEntry five = entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), {"1", "4A", "404", "2", "3"});
    IndexEntryRow row(five, index.cardsByZettelID(), true, actions);
    // Counts the stored links, including the one that finds no card and the one that is not
    // listed.
    QCOMPARE(row.countLabel()->text(), QStringLiteral("5 Zettels"));
    // The leading :: is needed because the test slot of the same name hides the free function
    // inside this class. The order is that of the stored links: 1, 4a, the unresolved 404, then 2.
    // The fourth place is used up there, so 3 is the one left to the "more" line at the end.
    QCOMPARE(::identifiers(row.entryPointLines()),
        (QStringList{"index.entryPoint.stoa.1", "index.entryPoint.stoa.4a", "(line)", "index.entryPoint.stoa.2",
            "(line)"}));
    // The cast is unchecked and holds only because the last line is the "more" label, which it is
    // when an entry has over four links.
    QCOMPARE(static_cast<RailTextLabel *>(row.entryPointLines().last())->text(),
        QStringLiteral("1 more shown in the Main Box"));
    // The unresolved line shows the link as stored and has no control.
    const QWidget *unresolved = row.entryPointLines().at(2);
    QVERIFY(unresolved->findChildren<QToolButton *>().isEmpty());
    QStringList texts;
    for (const RailTextLabel *label : unresolved->findChildren<RailTextLabel *>())
        texts.append(label->text());
    QCOMPARE(texts, (QStringList{"404", "Title of 404"}));

    auto *entryPoint = findByIdentifier<IndexEntryPointRow>(&row, QStringLiteral("index.entryPoint.stoa.4a"));
    entryPoint->removeButton()->click();
    // The callback gets the placed card, so the id is 4a as on the card and not 4A as stored in
    // the link.
    QCOMPARE(removed, QStringList{"4a"});

    // The boundary case: four links fill the four places, and no "more" line is added. A limit
    // that is off by one would show up here as three or five lines.
    const IndexEntry four = entryWith(QStringLiteral("four"), QStringLiteral("Four"), {"1", "2", "3", "5"});
    IndexEntryRow fourRow(four, index.cardsByZettelID(), true, actions);
    QCOMPARE(fourRow.entryPointLines().size(), 4);
    QVERIFY(!fourRow.findChild<QWidget *>(QStringLiteral("index.entryPoint.four.4a")));
}

// With selected passed as false the row still shows title, count and actions button but builds no
// entry point lines, even though card 1 is placed and linked.
void IndexRowsTest::entryRowUnselectedShowsOnlyItsHeader()
{
    const VaultIndex index = indexWith({placedCard(QStringLiteral("1"))});
    QStringList calls;
    const IndexEntryRow::Actions actions{[&] { calls.append("open"); }, {}, [&] { calls.append("reveal"); }};
    IndexEntryRow row(entryWith(QStringLiteral("one"), QStringLiteral("One"), {"1"}), index.cardsByZettelID(), false,
        actions);
    // The row has no parent or layout to size it, so it gets its own preferred height before the
    // mouse click is aimed at the title button.
    row.resize(300, row.sizeHint().height());
    row.show();
    QVERIFY(row.entryPointLines().isEmpty());
    QCOMPARE(row.countLabel()->text(), QStringLiteral("1 Zettel"));
    QCOMPARE(row.actionsButton()->objectName(), QStringLiteral("index.entryActions.one"));
    QCOMPARE(row.actionsButton()->accessibleName(), QStringLiteral("Actions for index term One"));
    QTest::mouseClick(row.titleButton(), Qt::LeftButton);
    // Made without a parent, so the pointer here has to own the menu. It is not popped up:
    // triggering the action is enough to reach the reveal callback.
    std::unique_ptr<QMenu> menu(row.makeActionsMenu(nullptr));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("Reveal Index Card in File Manager"));
    menu->actions().first()->trigger();
    QCOMPARE(calls, (QStringList{"open", "reveal"}));
}

void IndexRowsTest::removeControlNamesTheTermAsWritten()
{
    // A term with an ampersand and a tag: the row's menu item (what a screen
    // reader offers as its action) and the remove button's tool tip show it
    // letter for letter, with no mnemonic made of the ampersand.
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    // The ampersand would be read as a mnemonic in a menu text, and the tags as rich text in a
    // tool tip. Either one shown unescaped would lose characters.
    const QString term = QStringLiteral("R&D <b>labs</b>");
    auto *row = new IndexEntryPointRow(placedCard(QStringLiteral("4a"), QStringLiteral("Lamp")),
        entryWith(QStringLiteral("rd"), term, {"4a"}), [] {}, &window);
    layout->addWidget(row);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QString removal = QStringLiteral("Remove 4a from ") + term;
    QMenu menu;
    // The menu only borrows the row's actions; adding them does not hand over ownership.
    menu.addActions(row->actions());
    QAccessibleInterface *menuItems = QAccessible::queryAccessibleInterface(&menu);
    QCOMPARE(menuItems->childCount(), 1);
    // Qt strips mnemonic ampersands from the accessible name of a menu item. The full "R&D"
    // therefore comes back only if the action's text has the ampersand doubled.
    QCOMPARE(menuItems->child(0)->text(QAccessible::Name), removal);

    row->setFocus(Qt::TabFocusReason);
    QVERIFY(row->showsRemoveButton());
    QToolButton *remove = row->removeButton();
    // Compares the text as shown, not the toolTip property, which may hold an escaped form of it.
    QCOMPARE(shownToolTip(remove, remove->rect().center()),
        QStringLiteral("Remove 4a from \u201C") + term + QStringLiteral("\u201D"));
}

void IndexRowsTest::removeControlFollowsHoverAndFocus()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *other = new QLineEdit(&window);
    layout->addWidget(other);
    int removals = 0;
    const ZettelCard card = placedCard(QStringLiteral("4a"), QStringLiteral("Lamp"));
    auto *row = new IndexEntryPointRow(card, entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), {"4a"}),
        [&] { ++removals; }, &window);
    layout->addWidget(row);
    window.show();
    window.activateWindow();
    // Focus changes reach the widgets only in an active window, so the checks below would fail at
    // random without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Holds the button's x position, not a width, taken while the button is still hidden.
    const int widthBefore = row->removeButton()->x();
    QVERIFY(!row->showsRemoveButton());
    row->setFocus(Qt::TabFocusReason);
    QVERIFY(row->showsRemoveButton());
    // The hidden button keeps its slot: the line does not shift.
    QCOMPARE(row->removeButton()->x(), widthBefore);
    QCOMPARE(row->removeButton()->toolTip(), QStringLiteral("Remove 4a from \u201CStoa\u201D"));
    // With the focus on the row itself, Delete does the same as the button, and does it once.
    QTest::keyClick(row, Qt::Key_Delete);
    QCOMPARE(removals, 1);
    other->setFocus();
    QVERIFY(!row->showsRemoveButton());
    // Enter and leave are sent by hand, so the test does not depend on where the real pointer is.
    // The focus is on the other field by now, which shows that hover alone is enough to bring the
    // button up.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(row, &enter);
    QVERIFY(row->showsRemoveButton());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    QVERIFY(!row->showsRemoveButton());
    // Delete without the focus removes nothing.
    KeyArrivals arrivals(other);
    QTest::keyClick(other, Qt::Key_Delete);
    // Still 1 from the earlier key press: the row must not act on a Delete meant for the text
    // field.
    QCOMPARE(removals, 1);
    QCOMPARE(arrivals.take(), QStringList{"Del kept"});
}

void IndexRowsTest::validation_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("defaultButton");
    // What each action button commits, in order; "-" cancels.
    QTest::addColumn<QStringList>("commits");

    // Empty buttons mark the case where the lookup gives no resolution at all, so no dialog is
    // built and the other columns are not looked at.
    QTest::newRow("blank") << " \n\t " << QStringList{} << QStringList{} << "" << QStringList{};
    // The stored link is "4A" and the card is 4a, so the term counts as filed despite the case.
    // The only button commits nothing.
    QTest::newRow("filed under the term") << "stoa"
                                          << QStringList{"This Zettel is already indexed under \u201CStoa\u201D."}
                                          << QStringList{"Done"} << "Done" << QStringList{"-"};
    // Another letter case and accents give way to the stored title.
    QTest::newRow("existing in another case")
        << "  ÉTHIK  " << QStringList{"Existing Index term", "Ethik", "3 Zettels currently indexed"}
        << QStringList{"Cancel", "Add Existing"} << "Add Existing" << QStringList{"Ethik"};
    QTest::newRow("existing with one link") << "virtue" << QStringList{"Existing Index term", "Virtue",
                                                   "1 Zettel currently indexed"}
                                            << QStringList{"Cancel", "Add Existing"} << "Add Existing"
                                            << QStringList{"Virtue"};
    QTest::newRow("plural of an entry") << "Big   Cities"
                                        << QStringList{"Possible number variant",
                                               "\u201CBig Cities\u201D may be a variant of the existing term "
                                               "\u201CBig City\u201D."}
                                        << QStringList{"Cancel", "Create New", "Use Existing"} << "Use Existing"
                                        << QStringList{"Big Cities", "Big City"};
    // Because Lamps already holds the card, keeping it commits nothing, hence the "-". Creating
    // the singular stays possible and commits "lamp" as typed.
    QTest::newRow("singular of a filed entry")
        << "lamp" << QStringList{"Possible number variant",
                         "\u201Clamp\u201D may be a variant of the existing term \u201CLamps\u201D.",
                         "This Zettel is already indexed under \u201CLamps\u201D."}
        << QStringList{"Cancel", "Create New", "Keep Existing"} << "Keep Existing" << QStringList{"lamp", "-"};
    // The index also holds "Glasses", yet "Glass" is offered as a new term: this pair is not
    // treated as singular and plural, unlike city and cities or lamp and lamps.
    QTest::newRow("new term") << "Glass"
                              << QStringList{"No matching Index term was found.",
                                     "Create \u201CGlass\u201D as a new preferred term?"}
                              << QStringList{"Cancel", "Create and Add"} << "Create and Add" << QStringList{"Glass"};
}

void IndexRowsTest::validation()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, buttons);
    QFETCH(QStringList, commits);
    QFETCH(QStringList, messages);
    QFETCH(QString, defaultButton);
    const ZettelCard card = placedCard(QStringLiteral("4a"), QStringLiteral("Lamp"));
    // Only card 4a is placed. The links to 1, 2 and 3 name no card, yet "Ethik" must report three
    // Zettels, so the dialog counts stored links.
    const VaultIndex index = indexWith({card},
        {entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), {"4A"}),
            entryWith(QStringLiteral("ethik"), QStringLiteral("Ethik"), {"1", "2", "3"}),
            entryWith(QStringLiteral("virtue"), QStringLiteral("Virtue"), {"1"}),
            entryWith(QStringLiteral("city"), QStringLiteral("Big City"), {"1"}),
            entryWith(QStringLiteral("lamps"), QStringLiteral("Lamps"), {"4a"}),
            entryWith(QStringLiteral("glasses"), QStringLiteral("Glasses"), {"1"})});
    const std::optional<IndexTermResolution> resolution = index.indexEntryProjection().resolveTerm(typed, card);
    if (buttons.isEmpty()) {
        QVERIFY(!resolution);
        return;
    }
    QVERIFY(resolution);
    // No button is clicked on this view, so both callbacks can stay empty.
    IndexTermValidationView view(*resolution, {}, {});
    QCOMPARE(view.messageLines(), messages);
    QStringList titles;
    for (const QPushButton *button : view.buttons())
        titles.append(button->text());
    QCOMPARE(titles, buttons);
    QCOMPARE(view.defaultButton()->text(), defaultButton);
    QStringList committed;
    // This list leaves out the dialog's plain Cancel, which is why commits is one shorter than
    // buttons wherever Cancel is shown. Done and Keep Existing are in it, without a term.
    for (const IndexTermValidationButton &button : indexTermValidationButtons(*resolution))
        committed.append(button.committedTerm.value_or(QStringLiteral("-")));
    QCOMPARE(committed, commits);
}

void IndexRowsTest::validationButtonsCallOnce()
{
    const IndexEntry stoa = entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), {"1"});
    // One resolution for each kind of dialog, with the number variant built for both values of its
    // flag, since that changes which buttons appear.
    for (const IndexTermResolution &resolution : {IndexTermResolution::alreadyIndexed(stoa),
             IndexTermResolution::existing(stoa), IndexTermResolution::numberVariant(QStringLiteral("Stoas"), stoa, false),
             IndexTermResolution::numberVariant(QStringLiteral("Stoas"), stoa, true),
             IndexTermResolution::newTerm(QStringLiteral("Zeno"))}) {
        // Used only to learn how many buttons this resolution has. Each button is then clicked on
        // a view of its own, so that an earlier click cannot influence the next.
        IndexTermValidationView probe(resolution, {}, {});
        for (int position = 0; position < probe.buttons().size(); ++position) {
            QStringList calls;
            IndexTermValidationView view(resolution, [&](const QString &term) { calls.append("commit " + term); },
                [&] { calls.append("cancel"); });
            view.buttons().at(position)->click();
            // Exactly one callback per click: a button that commits must not also cancel, and no
            // button may do nothing.
            QCOMPARE(calls.size(), 1);
        }
    }
}

void IndexRowsTest::footerNormalisesAndValidates()
{
    FooterHost host(placedCard(QStringLiteral("4a"), QStringLiteral("Lamp")), {});
    QVERIFY(!host.footer->addButton()->isEnabled());
    QVERIFY(!host.footer->clearButton()->isEnabled());
    host.type(QStringLiteral("   "));
    // The draft keeps the blanks as typed. Normalising is left to the moment of use, so the text
    // does not change under the user's cursor.
    QCOMPARE(host.draft, QStringLiteral("   "));
    QVERIFY(!host.footer->addButton()->isEnabled());
    KeyArrivals arrivals(host.footer->termField());
    QTest::keyClick(host.footer->termField(), Qt::Key_Return);
    // Return goes the same way as the disabled button: a draft of blanks opens no dialog.
    QVERIFY(!host.footer->validationRequest());
    QCOMPARE(arrivals.take(), QStringList{"Return passed on"});

    // Inner runs of white space, a line break among them, become one blank.
    host.draft = QStringLiteral("  big \u00A0 \n idea ");
    host.render();
    QVERIFY(host.footer->addButton()->isEnabled());
    QCOMPARE(host.footer->normalizedTermDraft(), QStringLiteral("big idea"));
    host.footer->addButton()->click();
    QVERIFY(host.footer->validationRequest());
    // Kept to compare with the second submit, whose resolution is equal and which can be told
    // apart by its id alone.
    const QUuid first = host.footer->validationRequest()->id;
    QCOMPARE(host.footer->validationRequest()->resolution, IndexTermResolution::newTerm(QStringLiteral("big idea")));
    QVERIFY(host.dialog());
    // A second submit is a new dialog for the same answer.
    host.footer->submit();
    QVERIFY(host.footer->validationRequest()->id != first);
    // Return presses the default button, which for a new term is Create and Add.
    QTest::keyClick(host.dialog(), Qt::Key_Return);
    QTRY_COMPARE(host.calls, QStringList{"add big idea"});
    // The host's addTerm callback only logs the call, so it is the footer that empties the draft
    // after a commit.
    QCOMPARE(host.draft, QString());
    QCOMPARE(host.footer->termField()->text(), QString());
    QVERIFY(!host.footer->validationRequest());
    // The request is gone at once, while the popover may take a few turns of the event loop to go,
    // so this check waits.
    QTRY_VERIFY(!host.footer->validationPopover());
}

void IndexRowsTest::footerCommitAndDismiss_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("added");

    // The added column is the term handed to addTerm; an empty one means that nothing may be
    // added. For an existing entry it is the stored title, so typing "ethik" adds "Ethik".
    QTest::newRow("Add Existing") << "ethik" << "Add Existing" << "Ethik";
    QTest::newRow("Use Existing") << "Big Cities" << "Use Existing" << "Big City";
    QTest::newRow("Create New") << "Big Cities" << "Create New" << "Big Cities";
    QTest::newRow("Create and Add") << "Zeno" << "Create and Add" << "Zeno";
    QTest::newRow("Done") << "stoa" << "Done" << "";
    QTest::newRow("Keep Existing") << "lamp" << "Keep Existing" << "";
    QTest::newRow("Cancel") << "Zeno" << "Cancel" << "";
    // Not a button but the key; the test tells it apart by this name.
    QTest::newRow("Escape") << "Zeno" << "Escape" << "";
}

void IndexRowsTest::footerCommitAndDismiss()
{
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, added);
    FooterHost host(placedCard(QStringLiteral("4a"), QStringLiteral("Lamp")),
        {entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), {"4a"}),
            entryWith(QStringLiteral("ethik"), QStringLiteral("Ethik"), {"1"}),
            entryWith(QStringLiteral("city"), QStringLiteral("Big City"), {"1"}),
            entryWith(QStringLiteral("lamps"), QStringLiteral("Lamps"), {"4a"})});
    host.type(typed);
    QTest::keyClick(host.footer->termField(), Qt::Key_Return);
    QVERIFY(host.dialog());
    // The name has to be tested first, because no button is called Escape and button() would have
    // nothing to return for it.
    if (button == QLatin1String("Escape"))
        QTest::keyClick(host.dialog(), Qt::Key_Escape);
    else
        host.dialog()->button(button)->click();
    // Each way out ends the request, whether or not a term was added.
    QVERIFY(!host.footer->validationRequest());
    if (added.isEmpty()) {
        QCOMPARE(host.calls, QStringList{});
        // A dialog closed without adding leaves the typed text alone, so the user can correct it
        // and try again.
        QCOMPARE(host.draft, typed);
    } else {
        QCOMPARE(host.calls, QStringList{"add " + added});
        QCOMPARE(host.draft, QString());
    }
}

void IndexRowsTest::footerMemberships()
{
    const ZettelCard card = placedCard(QStringLiteral("4a"), QStringLiteral("Lamp"));
    FooterHost unfiled(card, {});
    QCOMPARE(unfiled.footer->membershipSummary()->text(), QStringLiteral("Not indexed yet."));
    QVERIFY(unfiled.footer->membershipRows().isEmpty());
    QCOMPARE(unfiled.footer->cardLine()->text(), QStringLiteral("4a Lamp"));

    // The first link is stored as "4A" and must still count, or the summary would say two terms.
    FooterHost host(card, {entryWith(QStringLiteral("a"), QStringLiteral("Alpha"), {"4A"}),
                              entryWith(QStringLiteral("b"), QStringLiteral("Beta"), {"4a", "5"}),
                              entryWith(QStringLiteral("c"), QStringLiteral("Gamma"), {"4a"})});
    QCOMPARE(host.footer->membershipSummary()->text(), QStringLiteral("Indexed under 3 terms"));
    QStringList rows;
    // A star marks a selected row. None is expected yet, because selectedEntryID has not been set.
    for (const IndexMembershipRow *row : host.footer->membershipRows())
        rows.append(row->openButton()->objectName() + (row->isSelected() ? "*" : ""));
    QCOMPARE(rows, (QStringList{"index.selectedMembership.a", "index.selectedMembership.b",
                       "index.selectedMembership.c"}));

    host.inputs.selectedEntryID = QStringLiteral("b");
    host.render();
    // Fetched after render() and not before, so the test does not rely on the row widgets
    // surviving a new set of inputs.
    IndexMembershipRow *beta = host.footer->membershipRows().at(1);
    QVERIFY(beta->isSelected());
    QVERIFY(!host.footer->membershipRows().at(0)->isSelected());
    QCOMPARE(beta->openButton()->property("accessibilityValue").toString(), QStringLiteral("Selected"));
    QCOMPARE(beta->removeButton()->objectName(), QStringLiteral("index.removeMembership.b.4a"));
    QTest::mouseClick(beta->openButton(), Qt::LeftButton);
    beta->removeButton()->click();
    // The log holds one call per click, in click order, and each names the entry of its own row.
    QCOMPARE(host.calls, (QStringList{"open Beta", "remove Beta"}));
}

void IndexRowsTest::footerClosesDialogOnCardChangeAndTakesFocusRequests()
{
    FooterHost host(placedCard(QStringLiteral("4a"), QStringLiteral("Lamp")), {});
    QVERIFY(host.activate());
    // Moves the focus away first, so that a later hasFocus() can only come from the focus request.
    host.elsewhere->setFocus();
    QVERIFY(!host.footer->termField()->hasFocus());

    host.type(QStringLiteral("zeno"));
    host.footer->submit();
    QVERIFY(host.footer->validationRequest());
    // The open dialog was an answer for card 4a. Left open, its commit would file the term under
    // card 5, so the change of card has to end the request. The draft belongs to the user and
    // stays.
    host.inputs.card = placedCard(QStringLiteral("5"), QStringLiteral("Other"));
    host.render();
    QVERIFY(!host.footer->validationRequest());
    QCOMPARE(host.draft, QStringLiteral("zeno"));
    QCOMPARE(host.footer->termField()->text(), QStringLiteral("zeno"));

    // The popover may have taken the activation with it, so the window is made active again before
    // focus is tested.
    QVERIFY(host.activate());
    host.elsewhere->setFocus();
    // A value the footer has not seen yet asks for the focus once. The second render() below
    // passes the same 1 and must not pull the focus back from the other field.
    host.inputs.termFocusRequest = 1;
    host.render();
    QTRY_VERIFY(host.footer->termField()->hasFocus());
    host.elsewhere->setFocus();
    host.render();
    QVERIFY(!host.footer->termField()->hasFocus());

    // A footer built anew while a request stands takes the focus at once.
    auto *fresh = new IndexSelectedCardFooter(&host.window);
    host.window.layout()->addWidget(fresh);
    fresh->show();
    // This footer has handled no request so far, so the standing value 1 is new to it.
    fresh->setInputs(host.inputs);
    QTRY_VERIFY(fresh->termField()->hasFocus());
}

#ifdef SARVINEL_SCREENSHOT_TOOL
void IndexRowsTest::screenshots()
{
    const ZettelCard card = placedCard(QStringLiteral("4a"), QStringLiteral("Oil lamps in the reading room"));
    FooterHost host(card, {entryWith(QStringLiteral("light"), QStringLiteral("Light"), {"4a", "5"}),
                              entryWith(QStringLiteral("reading"), QStringLiteral("Reading rooms"), {"4a"})});
    host.inputs.selectedEntryID = QStringLiteral("light");
    host.render();
    // No entry is called Lamp or Lamps here, so submitting opens a dialog that has a term to ask
    // about.
    host.type(QStringLiteral("Lamp"));
    screenshot(host.footer, QStringLiteral("index-footer"));
    host.footer->submit();
    QVERIFY(host.dialog());
    screenshot(host.footer->validationPopover(), QStringLiteral("index-validation"));

    const VaultIndex index = indexWith({card, placedCard(QStringLiteral("5"), QStringLiteral("Wicks"))});
    // Chosen to show each kind of line in one picture: 4a and 5 are placed cards, 77 and 8 have no
    // card, and 9 falls past the fourth place into the "1 more" line.
    IndexEntryRow row(entryWith(QStringLiteral("light"), QStringLiteral("Light"), {"4a", "5", "77", "8", "9"}),
        index.cardsByZettelID(), true, {});
    row.resize(320, row.sizeHint().height());
    row.show();
    screenshot(&row, QStringLiteral("index-entry-row"));
}
#endif

// Supplies main() with a QApplication, which the widgets need. The test class is declared in this
// source file, so the moc output has to be included after it; without that the program does not
// link.
QTEST_MAIN(IndexRowsTest)
#include "tst_index_rows.moc"
