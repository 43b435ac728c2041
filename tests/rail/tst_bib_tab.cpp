/*
 * Drives the Bib tab of the rail through its real widgets and checks the text, menus, details and
 * calls that result, along with the small rule functions behind them. Most tests build a
 * BibTabHost, which plays the workbench: it owns the search text and the snapshot, and hands both
 * to the tab. Typing flows from the search field through a binding into the host's query, while
 * changes made in the snapshot reach the tab only when the host renders. Actions flow the other
 * way, from a row or menu into closures that log them as text. Rows and bars may be made anew by a
 * render or fill in on later event loop turns, so tests look them up again or wait.
 */
#include "bibliography/BibTeXParser.h"
#include "rail/BibContextRail.h"
#include "rail/BibDiagnosticsBar.h"
#include "rail/BibEntryDetail.h"
#include "rail/BibResultsList.h"
#include "rail/BibTabRules.h"
#include "rail/PinnedItemRow.h"
#include "rail/RailControls.h"
#include "ui/RailPalette.h"
#include "support/TestCards.h"
#include "support/ViewScreenshots.h"
#include "ui/Identifiers.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyleFactory>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using BibFields = QMap<QString, QString>;

// The macro has to expand to a string literal, because it is joined to the rest of the path at
// compile time.
const QString fixturePath = QStringLiteral(SARVINEL_FIXTURES_DIR "/bibliography/bib-tab.bib");

// Entries made by hand and entries parsed from the fixture both pass through keyBibTeXEntries
// here, so every test bibliography built from a list is keyed in the same way.
BibTeXBibliography bibliographyFrom(const QList<BibTeXEntry> &entries, const QString &file)
{
    return BibTeXBibliography(file, keyBibTeXEntries(entries));
}

// Reads and parses the fixture anew on each call, so a test may change its copy without touching
// another test. The same path is given to the parser and to the bibliography, so both name one
// file.
BibTeXBibliography fixtureBibliography()
{
    QFile file(fixturePath);
    // Without the fixture the expected rows mean nothing, so the whole run is aborted instead of
    // failing test by test.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture missing");
    return bibliographyFrom(parseBibTeX(QString::fromUtf8(file.readAll()), fixturePath), fixturePath);
}

// Builds an entry in memory; the path is only a name for its source file, and nothing is read from
// it.
BibTeXEntry entryWith(const QString &type, const QString &key, const QMap<QString, QString> &fields)
{
    return {type, key, fields, QStringLiteral("/vault/bibliography/bibliography.bib")};
}

// The tab as the workbench holds it: the search text lives here, and every
// call the tab makes is written down.
struct BibTabHost {
    // Stands for the workbench's search text. The tab reads and writes it through the binding, so
    // a test sees here exactly what was typed, outer blanks included.
    QString query;
    // Each call as "action:key", with the file's display name added for attachments, as in
    // "open:Kroeger2019:Kroeger2019.PDF". The order of the calls is kept, so one comparison checks
    // what was called, for which source and when.
    QStringList calls;
    // The sources the calls were made with, in the same order.
    QList<BibTeXEntry> entries;
    // The state given to the tab on each render. A test changes it in place and then calls
    // render() or select(); until then the tab still shows the old state.
    BibContextSnapshot snapshot;
    // Declared last so that it is destroyed first: the tab's binding and actions point back into
    // this host, and the members they use must still exist while the tab goes away.
    std::unique_ptr<BibContextRail> tab;

    // Builds a shown tab that is ready for input. The closures capture this, so a host has to stay
    // where it was built; tests keep it as a local and return only plain values from it.
    explicit BibTabHost(const BibTeXBibliography &bibliography = fixtureBibliography())
    {
        snapshot.bibliography = bibliography;
        // A closure that makes closures: the outer call fixes the action's name by value, and the
        // inner one logs that name with the entry it is given. Actions with a further argument are
        // written out below.
        const auto record = [this](const QString &what) {
            return [this, what](const BibTeXEntry &entry) {
                calls.append(what + QLatin1Char(':') + entry.key);
                entries.append(entry);
            };
        };
        BibContextActions actions;
        // One action serves both ways of inserting, and the flag tells them apart in the log:
        // "insert:" from the row's button, "insertWithPage:" from the menu item.
        actions.insertCitation = [this](const BibTeXEntry &entry, bool withLocator) {
            calls.append((withLocator ? QStringLiteral("insertWithPage:") : QStringLiteral("insert:")) + entry.key);
            entries.append(entry);
        };
        actions.openOrCreateLiteratureNote = record(QStringLiteral("literature"));
        actions.bindInboxToLiteratureNote = record(QStringLiteral("bind"));
        actions.reconcilePendingLiteratureNote = record(QStringLiteral("reconcile"));
        actions.openURL = record(QStringLiteral("url"));
        actions.openDOI = record(QStringLiteral("doi"));
        actions.openAttachment = [this](const BibTeXEntry &entry, const BibTeXAttachment &attachment) {
            calls.append(QStringLiteral("open:") + entry.key + QLatin1Char(':') + attachment.displayName());
            entries.append(entry);
        };
        actions.revealAttachment = [this](const BibTeXEntry &entry, const BibTeXAttachment &attachment) {
            calls.append(QStringLiteral("reveal:") + entry.key + QLatin1Char(':') + attachment.displayName());
            entries.append(entry);
        };
        // Writing through the binding stores the text and does not render. What the tab shows
        // after typing is therefore its own doing, not the result of a render by the host.
        Binding<QString> binding{[this] { return query; }, [this](const QString &text) { query = text; }};
        tab = std::make_unique<BibContextRail>(binding, actions);
        tab->resize(360, 700);
        // The first snapshot goes in before the tab is shown, so it is never on screen without its
        // content.
        render();
        tab->show();
    }

    // The workbench renders again with its current state.
    void render()
    {
        // The query is copied into the snapshot on every render, so tests set the host's query; a
        // value written straight to snapshot.query would be overwritten here.
        snapshot.query = query;
        tab->setSnapshot(snapshot);
    }

    // Replaces the whole selection and renders. Arguments left out clear their part of the
    // snapshot, so a card from an earlier selection cannot linger beside a newly selected pending
    // note.
    void select(const std::optional<CardFieldItem::ID> &id, const std::optional<ZettelCard> &card = std::nullopt,
        const std::optional<UnplacedCard> &inbox = std::nullopt,
        const std::optional<PendingLiteratureNote> &pending = std::nullopt)
    {
        snapshot.selectedItemID = id;
        snapshot.selectedCard = card;
        snapshot.selectedUnplacedCard = inbox;
        snapshot.selectedPendingLiteratureNote = pending;
        render();
    }

    // Sends real key events to the search field, adding to the text already there: "a" followed by
    // a second call with "r" makes "ar".
    void type(const QString &text) { QTest::keyClicks(tab->searchField(), text); }

    // The rows made so far, which can be fewer than the results while a long list is still being
    // filled.
    QList<BibResultRow *> rows() const { return tab->resultsList()->rows(); }
    // Finds a row by its identifier, which ends in the key as stored. The spelling has to match,
    // even where the tab itself compares keys without regard to case.
    BibResultRow *row(const QString &key) const
    {
        return findByIdentifier<BibResultRow>(tab.get(), QStringLiteral("mainBox.bib.result.") + key);
    }
    QStringList rowKeys() const
    {
        QStringList keys;
        for (BibResultRow *row : rows())
            keys.append(row->entry().key);
        return keys;
    }
    // Tells "no detail open" (nullopt) apart from a detail that shows some key, so a test can
    // check both with one value.
    std::optional<QString> shownDetailKey() const
    {
        if (!tab->detail())
            return std::nullopt;
        return tab->detail()->content().entry.key;
    }
    // Returns a list and not a single key, so that a second row wrongly left highlighted would
    // show up in the comparison.
    QStringList selectedRowKeys() const
    {
        QStringList keys;
        for (BibResultRow *row : rows()) {
            if (row->isSelected())
                keys.append(row->entry().key);
        }
        return keys;
    }
};

// A source's menu as one line: item titles, "---" for the divider.
QString menuText(const BibResultRow *row)
{
    // The menu is made without a parent, so the caller owns it and the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(row->makeActionsMenu(nullptr));
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    return titles.join(QStringLiteral(" | "));
}

// Finds an item by its exact title and returns null when there is none. Callers trigger the result
// straight away, so a title has to match to the letter, file name and its capitals included.
QAction *menuAction(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Clicks near the corner of the text column, the part of a row that selects it. The insert and
// menu buttons lie outside this path and leave the selection alone.
void clickTextColumn(BibResultRow *row)
{
    QTest::mouseClick(row->textColumn(), Qt::LeftButton, {}, QPoint(4, 4));
}

// The file is what ties a diagnostic to a card: tests pass a card's fileURL to make the problem
// count for that card.
VaultIndexDiagnostic diagnostic(VaultIndexDiagnostic::Kind kind, const QString &message, const QString &file)
{
    return {kind, message, file};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name before it. Each test builds its own host, so
// none depends on what an earlier one left behind.
class BibTabTest : public QObject {
    Q_OBJECT

private slots:
    // Fusion is drawn by Qt itself, so sizes and line breaks do not follow the native style of the
    // machine running the tests.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void yearAndSubtitle_data();
    void yearAndSubtitle();
    void attachmentSymbols_data();
    void attachmentSymbols();
    void fixtureRowsShowReadableTeX();
    void fieldsWrittenOverLinesFlowInTheirRow_data();
    void fieldsWrittenOverLinesFlowInTheirRow();
    void sourceMenusFollowTheSelection_data();
    void sourceMenusFollowTheSelection();
    void rowActionsReachTheWorkbench();
    void anOpenMenuActsOnTheSourceAsItIsThen();
    void theKeyboardStaysOnASourceRowMadeAnew();
    void newClosuresDoNotRedrawTheList();
    void exactKeyShowsItsDetailUntilClosed();
    void selectedRowShowsItsDetailUntilTheQueryChanges();
    void detailOfSourceWithoutNote();
    void detailOfSourceWithNote();
    void detailCutsAFileNameTooWideForTheRail();
    void badges();
    void diagnosticsBarCountsTheSelectedCardsReferenceProblems();
    void diagnosticsBarNamesUnreadableEntries();
    void theDiagnosticsButtonKeepsTheKeyboard();
    void withoutEntriesTheTabAsksForAFile_data();
    void withoutEntriesTheTabAsksForAFile();
    void resultsAreCapped();
    void paneHeights();
#ifdef SARVINEL_SCREENSHOT_TOOL
    // Built into the screenshot tool only (tests/screenshots).
    void screenshots();
#endif
};

// Pairs the two texts made from one entry, because they treat the same fields differently: a
// missing year reads "n.d." on its own but is left out of the subtitle.
void BibTabTest::yearAndSubtitle_data()
{
    QTest::addColumn<BibFields>("fields");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("subtitle");
    using Fields = BibFields;
    // With both fields present the year wins, so 2019 is shown and the date 2018 is ignored.
    QTest::newRow("year and date") << Fields{{"author", "Ada"}, {"year", "2019"}, {"date", "2018"}} << "2019"
                                   << "Ada · 2019 · Article";
    // The blanks around the date stay in the year text and are trimmed in the subtitle: " 2005-03
    // " against "2005-03 · Article".
    QTest::newRow("only a date, kept as stored") << Fields{{"date", " 2005-03 "}} << " 2005-03 " << "2005-03 · Article";
    // An empty year hides the date in both places.
    QTest::newRow("empty year") << Fields{{"year", ""}, {"date", "2021"}} << "n.d." << "Article";
    QTest::newRow("neither") << Fields{} << "n.d." << "Article";
    // An author of blanks only counts as no author, so the subtitle starts with the year and has
    // no stray separator in front.
    QTest::newRow("blank creator dropped") << Fields{{"author", "  "}, {"year", "2001"}} << "2001" << "2001 · Article";
}

void BibTabTest::yearAndSubtitle()
{
    // The alias BibFields is needed because QFETCH is a macro: the comma in QMap<QString, QString>
    // would split its argument in two.
    QFETCH(BibFields, fields);
    const BibTeXEntry entry = entryWith(QStringLiteral("article"), QStringLiteral("k"), fields);
    QFETCH(QString, year);
    QFETCH(QString, subtitle);
    QCOMPARE(bibEntryYearText(entry), year);
    QCOMPARE(bibResultSubtitle(entry), subtitle);
}

// The symbol follows from the extension alone, in either case, for plain paths and for file URLs
// with encoded blanks. An extension without a symbol of its own, such as txt, falls back to "doc",
// as does a name without one.
void BibTabTest::attachmentSymbols_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("symbol");
    QTest::newRow("pdf in capitals") << "/papers/A.PDF" << "doc.richtext";
    QTest::newRow("epub") << "/books/b.epub" << "book.closed";
    QTest::newRow("htm") << "/web/page.htm" << "safari";
    QTest::newRow("html file URL") << "file:///web/page%20one.html" << "safari";
    QTest::newRow("txt") << "/notes/c.txt" << "doc";
    QTest::newRow("no extension") << "/notes/README" << "doc";
}

void BibTabTest::attachmentSymbols()
{
    QFETCH(QString, path);
    QFETCH(QString, symbol);
    QCOMPARE(attachmentSystemImage({path, 0}), symbol);
}

// Checks the path from the fixture's raw TeX to the rows: accents and braces are resolved in
// titles and names before they are shown.
void BibTabTest::fixtureRowsShowReadableTeX()
{
    BibTabHost host;
    QCOMPARE(host.tab->fileLineText(), QStringLiteral("bib-tab.bib"));
    // The key written twice is listed once, as its first entry.
    QCOMPARE(host.rows().size(), 5);
    // The key has its capitals here because the row's identifier keeps them.
    BibResultRow *kroeger = host.row(QStringLiteral("Kroeger2019"));
    QVERIFY(kroeger);
    QCOMPARE(kroeger->titleLabel()->text(), QStringLiteral("Spaced Retrieval and the Long-Term Retention of Knowledge"));
    QCOMPARE(kroeger->subtitleLabel()->text(), QStringLiteral("Kröger, Anneliese and Nuñez, José · 2019 · Article"));
    BibResultRow *holloway = host.row(QStringLiteral("Holloway2005"));
    QVERIFY(holloway);
    QCOMPARE(holloway->titleLabel()->text(), QStringLiteral("Notes on Keeping a Box of Cards"));
    QCOMPARE(holloway->subtitleLabel()->text(), QStringLiteral("Beaumont, Claire and Dvořák, Tomáš · 2005-03 · Book"));
    // The fixture's second spelling of this key has no row of its own, so duplicates are found
    // without regard to case and the first entry's spelling is the one that stays.
    QVERIFY(!host.row(QStringLiteral("HOLLOWAY2005")));
    // An empty author hides the editor; an empty year hides the date.
    QCOMPARE(host.row(QStringLiteral("Sato2021"))->subtitleLabel()->text(), QStringLiteral("Inproceedings"));
    // With neither creator nor year left, the subtitle is down to the type alone, without a
    // leading separator.
    QCOMPARE(host.row(QStringLiteral("bare:note.2020"))->subtitleLabel()->text(), QStringLiteral("Misc"));
    // A long title is cut at two lines.
    QVERIFY(kroeger->titleLabel()->lines().size() <= BibResultRow::maxTitleLines);
    // Nothing selected in the Main Box: no row offers to insert a citation.
    for (BibResultRow *row : host.rows())
        QVERIFY(!row->insertButton());
}

// Lists the characters and pairs that can end a line, beyond the plain line feed. Carriage return
// with line feed is the one case of two characters, which matters for the expected text.
void BibTabTest::fieldsWrittenOverLinesFlowInTheirRow_data()
{
    QTest::addColumn<QString>("lineBreak");
    QTest::newRow("line feed") << QStringLiteral("\n");
    QTest::newRow("carriage return and line feed") << QStringLiteral("\r\n");
    QTest::newRow("vertical tab") << QStringLiteral("\u000B");
    QTest::newRow("next line") << QStringLiteral("\u0085");
    QTest::newRow("line separator") << QStringLiteral("\u2028");
    QTest::newRow("paragraph separator") << QStringLiteral("\u2029");
}

// A field keeps the line breaks the bibliography file wraps it at. The row
// lays its title and subtitle out as if each were a blank, so a title
// written over three short lines is not cut after the second one.
void BibTabTest::fieldsWrittenOverLinesFlowInTheirRow()
{
    QFETCH(QString, lineBreak);
    // Lays out the same entry with a given separator and returns the lines of title and subtitle
    // together. The host lives only inside the call, so the lines are returned by value.
    const auto rowLines = [](const QString &separator) {
        const BibTeXEntry entry = entryWith(QStringLiteral("article"), QStringLiteral("Doe2020"),
            {{QStringLiteral("title"), QStringLiteral("Knots") + separator + QStringLiteral("and Ropes") + separator
                  + QStringLiteral("of the Sea")},
                {QStringLiteral("author"), QStringLiteral("Doe, Jane and") + separator + QStringLiteral("Roe, Ray")},
                {QStringLiteral("year"), QStringLiteral("2020")}});
        BibTabHost host(bibliographyFrom({entry}, QStringLiteral("/vault/bibliography/bibliography.bib")));
        QCoreApplication::processEvents();
        BibResultRow *row = host.row(QStringLiteral("Doe2020"));
        return row->titleLabel()->lines() + row->subtitleLabel()->lines();
    };
    // Each character of the break becomes one blank, so the reference text uses as many blanks as
    // the break has characters: one for "\n", two for "\r\n". The comparison would fail for the
    // pair if the two were merged into one.
    const QStringList expected = rowLines(QStringLiteral(" ").repeated(lineBreak.size()));
    // One line for the title and one for the subtitle. This makes sure the reference itself fits
    // without wrapping, so the comparison below really shows that the breaks are gone.
    QCOMPARE(expected.size(), 2);
    QCOMPARE(rowLines(lineBreak), expected);
}

// Each case pairs a selection with a source and gives the whole menu. The source decides the part
// after the divider (DOI, URL, files), the selection and the notes the part before it; with
// nothing after it, the divider is left out.
void BibTabTest::sourceMenusFollowTheSelection_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("menu");
    QTest::newRow("nothing selected, no divider") << "none" << "bare:note.2020" << "Create Literature Note";
    QTest::newRow("inbox note") << "inbox" << "bare:note.2020"
                                << "Insert Citation With Page | Create Literature Note | Bind Selected Inbox Note to Source";
    QTest::newRow("pending note") << "pending" << "pending-source-2024"
                                  << "Insert Citation With Page | Create Literature Note | Reconcile Pending Literature "
                                     "Note | --- | Open URL";
    // Two attachments give open and reveal for each, in the entry's order.
    QTest::newRow("DOI, URL and two files")
        << "none" << "Kroeger2019"
        << "Create Literature Note | --- | Open DOI | Open URL | Open Kroeger2019.PDF | Reveal Kroeger2019.PDF in "
           "File Manager | Open Kroeger2019 - Supplement.epub | Reveal Kroeger2019 - Supplement.epub in File Manager";
    // The note's citation key differs from the source's only in case.
    QTest::newRow("placed card, note bound") << "placed" << "Sato2021"
                                             << "Insert Citation With Page | Open Literature Note in Main Box";
}

// The menu is read from a row made after the selection was rendered, since what it offers depends
// on both.
void BibTabTest::sourceMenusFollowTheSelection()
{
    QFETCH(QString, selection);
    QFETCH(QString, key);
    QFETCH(QString, menu);
    BibTabHost host;
    // Set before the selection because the render inside select() is what brings the note to the
    // tab. The branch with nothing selected has to render for itself.
    host.snapshot.literatureNotes = {literatureNote(QStringLiteral("sato2021"), QStringLiteral("Sato notes"))};
    const UnplacedCard inbox = inboxCard(QStringLiteral("inbox.md"));
    const PendingLiteratureNote pending
        = pendingNote(QStringLiteral("pending.md"), QStringLiteral("S1"), QStringLiteral("pending-source-2024"));
    const ZettelCard card = placedCard(QStringLiteral("4a"));
    if (selection == QLatin1String("inbox"))
        host.select(CardFieldItem::ID::unplaced(inbox.id), std::nullopt, inbox);
    else if (selection == QLatin1String("pending"))
        host.select(CardFieldItem::ID::pendingLiterature(pending.id), std::nullopt, std::nullopt, pending);
    else if (selection == QLatin1String("placed"))
        host.select(CardFieldItem::ID::placed(card.id), card);
    else
        host.render();
    BibResultRow *row = host.row(key);
    QVERIFY(row);
    QCOMPARE(menuText(row), menu);
    // The row's insert button keeps step with the menu: it is there for each kind of selection
    // tried here and missing when nothing is selected.
    QCOMPARE(row->insertButton() != nullptr, selection != QLatin1String("none"));
}

// Triggers the button and a choice of menu items on one row and compares the log as a whole, so a
// wrong action, a wrong source or a doubled call would each show.
void BibTabTest::rowActionsReachTheWorkbench()
{
    BibTabHost host;
    const PendingLiteratureNote pending
        = pendingNote(QStringLiteral("pending.md"), QStringLiteral("S1"), QStringLiteral("pending-source-2024"));
    // A pending note is selected because that adds the reconcile item and the insert items, which
    // are absent with nothing selected.
    host.select(CardFieldItem::ID::pendingLiterature(pending.id), std::nullopt, std::nullopt, pending);
    BibResultRow *kroeger = host.row(QStringLiteral("Kroeger2019"));
    QTest::mouseClick(kroeger->insertButton(), Qt::LeftButton);
    std::unique_ptr<QMenu> menu(kroeger->makeActionsMenu(nullptr));
    // Identifiers keep the key as stored; items without one have none.
    QCOMPARE(menu->findChild<QAction *>(QStringLiteral("mainBox.bib.reconcilePending.Kroeger2019")),
        menuAction(menu.get(), QStringLiteral("Reconcile Pending Literature Note")));
    for (const QString &title : {QStringLiteral("Insert Citation With Page"), QStringLiteral("Create Literature Note"),
             QStringLiteral("Reconcile Pending Literature Note"), QStringLiteral("Open DOI"), QStringLiteral("Open URL"),
             QStringLiteral("Open Kroeger2019.PDF"), QStringLiteral("Reveal Kroeger2019 - Supplement.epub in File Manager")})
        menuAction(menu.get(), title)->trigger();
    // The item carries its symbol name as a property, so it can be checked without comparing
    // icons.
    QCOMPARE(menuAction(menu.get(), QStringLiteral("Open Kroeger2019.PDF"))->property("symbol").toString(),
        QStringLiteral("doc.richtext"));
    QCOMPARE(host.calls,
        (QStringList{"insert:Kroeger2019", "insertWithPage:Kroeger2019", "literature:Kroeger2019",
            "reconcile:Kroeger2019", "doi:Kroeger2019", "url:Kroeger2019", "open:Kroeger2019:Kroeger2019.PDF",
            "reveal:Kroeger2019:Kroeger2019 - Supplement.epub"}));
    // Neither the insert button nor the menu selected the row.
    QVERIFY(!host.tab->selectedEntryID());

    // This key holds a colon and a dot. They go into the identifiers unchanged, for the row's
    // buttons as well as for the detail and its close button.
    BibResultRow *bare = host.row(QStringLiteral("bare:note.2020"));
    QVERIFY(findByIdentifier(bare, QStringLiteral("mainBox.bib.insert.bare:note.2020")));
    QVERIFY(findByIdentifier(bare, QStringLiteral("mainBox.bib.actions.bare:note.2020")));
    // A click on the text does what the buttons above did not: it selects the source and opens its
    // detail.
    clickTextColumn(bare);
    QCOMPARE(host.tab->selectedEntryID(), std::optional<QString>(QStringLiteral("bare:note.2020")));
    QCOMPARE(host.shownDetailKey(), std::optional<QString>(QStringLiteral("bare:note.2020")));
    QVERIFY(findByIdentifier(host.tab.get(), QStringLiteral("mainBox.bib.detail.bare:note.2020")));
    QVERIFY(findByIdentifier(host.tab.get(), QStringLiteral("mainBox.bib.detail.close.bare:note.2020")));
}

// A source's menu may stay open while the bibliography is read anew (a
// reference manager wrote its file again). What is chosen then goes to the
// source as the file holds it now, and nowhere once the file no longer
// lists it or the attachment chosen.
void BibTabTest::anOpenMenuActsOnTheSourceAsItIsThen()
{
    BibTabHost host;
    // The ID alone is enough of a selection to offer the insert items; no card is passed with it.
    host.select(CardFieldItem::ID::placed(QStringLiteral("/vault/cards/4a.md")));
    BibResultRow *kroeger = host.row(QStringLiteral("Kroeger2019"));
    // The menu is held here without a parent, so it stays usable whatever the renders below do to
    // the row it came from.
    std::unique_ptr<QMenu> menu(kroeger->makeActionsMenu(nullptr));
    const auto choose = [&menu](const QString &title) { menuAction(menu.get(), title)->trigger(); };
    // Copies the current entries, lets the test change the copy, then keys it anew and renders, as
    // after a fresh read of the file. The menu made above is left as it was.
    const auto rewriteBibliography = [&host](const std::function<void(QList<BibTeXEntry> &)> &change) {
        QList<BibTeXEntry> entries = host.snapshot.bibliography.sortedEntries;
        change(entries);
        host.snapshot.bibliography = bibliographyFrom(entries, fixturePath);
        host.render();
    };
    const auto isKroeger = [](const BibTeXEntry &entry) { return entry.key == QStringLiteral("Kroeger2019"); };

    // Gives the source a new URL and leaves it with a single file, so the supplement named in the
    // open menu no longer exists in the entry.
    rewriteBibliography([&](QList<BibTeXEntry> &entries) {
        auto kept = std::find_if(entries.begin(), entries.end(), isKroeger);
        kept->fields[QStringLiteral("url")] = QStringLiteral("https://example.org/articles/moved");
        kept->fields[QStringLiteral("file")] = QStringLiteral("/papers/Kroeger2019.PDF");
    });
    // Three items are chosen but only two calls follow: the supplement is gone from the entry, so
    // choosing to reveal it does nothing.
    choose(QStringLiteral("Open URL"));
    choose(QStringLiteral("Open Kroeger2019.PDF"));
    choose(QStringLiteral("Reveal Kroeger2019 - Supplement.epub in File Manager"));
    QCOMPARE(host.calls, (QStringList{"url:Kroeger2019", "open:Kroeger2019:Kroeger2019.PDF"}));
    // The logged entry holds the new URL, which shows that the source is looked up when the item
    // is chosen and not kept from when the menu was made.
    QCOMPARE(host.entries.first().field(QStringLiteral("url")).value_or(QString()),
        QStringLiteral("https://example.org/articles/moved"));

    host.calls.clear();
    // With the source gone from the file, five items of the old menu are chosen and none of them
    // makes a call.
    rewriteBibliography([&](QList<BibTeXEntry> &entries) { entries.removeIf(isKroeger); });
    for (const QString &title : {QStringLiteral("Insert Citation With Page"), QStringLiteral("Create Literature Note"),
             QStringLiteral("Open DOI"), QStringLiteral("Open URL"), QStringLiteral("Open Kroeger2019.PDF")})
        choose(title);
    QCOMPARE(host.calls, QStringList{});
}

// Space on a source's text selects it, and its row is made anew to show
// the selection. The keyboard stays on that row: Tab goes on to the row's
// insert button.
void BibTabTest::theKeyboardStaysOnASourceRowMadeAnew()
{
    BibTabHost host;
    host.select(CardFieldItem::ID::placed(QStringLiteral("/vault/cards/4a.md")));
    host.tab->activateWindow();
    // A window has to be active before one of its widgets can hold the keyboard focus; without
    // this wait QApplication::focusWidget() may be null.
    QVERIFY(QTest::qWaitForWindowActive(host.tab.get()));
    host.row(QStringLiteral("Kroeger2019"))->textColumn()->setFocus(Qt::TabFocusReason);

    // The key goes to whichever widget has the focus, not to a row looked up by the test. Only so
    // can the steps below show where the keyboard really went.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The selected ID is the key in lower case, whereas the row and the logged call keep
    // "Kroeger2019" as stored.
    QCOMPARE(host.tab->selectedEntryID(), std::optional<QString>(QStringLiteral("kroeger2019")));
    // The new row may become visible only on a later turn of the event loop, and Tab passes over
    // hidden widgets, so the next key has to wait for it.
    QTRY_VERIFY(host.row(QStringLiteral("Kroeger2019"))->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Tab and Space from the selected row press its own insert button. Had the focus been lost or
    // moved to another row, this exact call would be missing.
    QCOMPARE(host.calls, QStringList{"insert:Kroeger2019"});
}

void BibTabTest::newClosuresDoNotRedrawTheList()
{
    BibTabHost host;
    // Taken before the render as the state to compare with. The rows are compared as pointers, so
    // equal lists mean the very same widgets and not merely rows with the same content.
    const int renders = host.tab->resultsList()->renderCount();
    const QList<BibResultRow *> rows = host.rows();
    const std::shared_ptr<BibResultActionRelay> relay = host.tab->resultActions();
    // A render of the workbench with a changed snapshot (here the
    // diagnostics) writes new closures into the relay, nothing more.
    host.snapshot.diagnostics = {diagnostic(VaultIndexDiagnostic::Kind::missingTitle, "x", "/elsewhere.md")};
    host.render();
    QCOMPARE(host.tab->resultsList()->renderCount(), renders);
    QCOMPARE(host.rows(), rows);
    QCOMPARE(host.tab->resultActions(), relay);

    // Typing keeps the rows of sources still listed.
    BibResultRow *kroeger = host.row(QStringLiteral("Kroeger2019"));
    // The search leaves one source, and its row must be the same widget as before the typing, not
    // a new one with equal text.
    host.type(QStringLiteral("2019"));
    QCOMPARE(host.rowKeys(), QStringList{"Kroeger2019"});
    QCOMPARE(host.row(QStringLiteral("Kroeger2019")), kroeger);
}

void BibTabTest::exactKeyShowsItsDetailUntilClosed()
{
    BibTabHost host;
    // The blanks and the lower case are part of the test: the match ignores both, while the stored
    // query keeps the text exactly as typed.
    host.type(QStringLiteral("  kroeger2019 "));
    QCOMPARE(host.query, QStringLiteral("  kroeger2019 "));
    QCOMPARE(host.shownDetailKey(), std::optional<QString>(QStringLiteral("Kroeger2019")));
    QCOMPARE(host.selectedRowKeys(), QStringList{"Kroeger2019"});

    QTest::mouseClick(host.tab->detail()->closeButton(), Qt::LeftButton);
    QVERIFY(!host.shownDetailKey());
    // Closing the detail of an exact match remembers its key. Otherwise the match would open it
    // again as long as the text names that source.
    QCOMPARE(host.tab->suppressedExactEntryKey(), std::optional<QString>(QStringLiteral("Kroeger2019")));
    // While the text names the key, a click on another row shows nothing.
    host.query = QStringLiteral("  kroeger2019 ");
    // A render with the closed key still in the text does not bring the detail back.
    host.render();
    // Goes straight to the tab, so no row for Sato2021 is needed in the list.
    host.tab->selectBibEntry(host.snapshot.bibliography.entry(QStringLiteral("Sato2021")).value());
    QVERIFY(!host.shownDetailKey());
    QVERIFY(host.selectedRowKeys().isEmpty());

    // One more character and back: the exact match shows again.
    host.type(QStringLiteral("x"));
    QCOMPARE(host.query, QStringLiteral("  kroeger2019 x"));
    // The text no longer names the closed key, and that alone lifts the suppression; taking the
    // character away again then counts as a new match.
    QVERIFY(!host.tab->suppressedExactEntryKey());
    QTest::keyClick(host.tab->searchField(), Qt::Key_Backspace);
    QCOMPARE(host.query, QStringLiteral("  kroeger2019 "));
    QCOMPARE(host.shownDetailKey(), std::optional<QString>(QStringLiteral("Kroeger2019")));

    // The workbench writing the text (a followed citation) opens its source.
    QTest::mouseClick(host.tab->detail()->closeButton(), Qt::LeftButton);
    QVERIFY(!host.shownDetailKey());
    host.query = QStringLiteral("Sato2021");
    host.render();
    // Text written by the workbench also reaches the search field, so the field and the query
    // agree after the render.
    QCOMPARE(host.tab->searchField()->text(), QStringLiteral("Sato2021"));
    QCOMPARE(host.shownDetailKey(), std::optional<QString>(QStringLiteral("Sato2021")));
}

void BibTabTest::selectedRowShowsItsDetailUntilTheQueryChanges()
{
    BibTabHost host;
    // One letter names no key exactly, so no detail opens from the text and the one below can come
    // only from the click.
    host.type(QStringLiteral("a"));
    QCOMPARE(host.query, QStringLiteral("a"));
    clickTextColumn(host.row(QStringLiteral("Holloway2005")));
    QCOMPARE(host.shownDetailKey(), std::optional<QString>(QStringLiteral("Holloway2005")));
    QCOMPARE(host.selectedRowKeys(), QStringList{"Holloway2005"});
    // The list and the detail are the two panes of the splitter.
    QVERIFY(host.tab->splitter()->count() == 2);
    // The text goes from "a" to "ar". The change ends the selection, so neither the detail nor a
    // highlighted row is left.
    host.type(QStringLiteral("r"));
    QVERIFY(!host.shownDetailKey());
    QVERIFY(host.selectedRowKeys().isEmpty());
}

void BibTabTest::detailOfSourceWithoutNote()
{
    BibTabHost host;
    // Returns the summary lines as "LABEL: value" and, as a side effect, leaves that source's
    // detail open. The header checks below rely on this, so each has to follow the call for its
    // own key. The key must name a listed source exactly, or no detail would be there to read.
    const auto detailLines = [&host](const QString &key) {
        host.query = key;
        host.render();
        QStringList lines;
        for (BibDetailLine *line : host.tab->detail()->summaryLines())
            lines.append(line->label() + QStringLiteral(": ") + line->value());
        return lines;
    };
    // Missing fields: no creator line, no year, the type as its own line.
    QCOMPARE(detailLines(QStringLiteral("bare:note.2020")), QStringList{"BIBTEX TYPE: Misc"});
    // The header runs key, title, creators, year. A source without creators has three texts and
    // not an empty one in between, while a missing year is written as "n.d.".
    QCOMPARE(host.tab->detail()->headerTexts(),
        (QStringList{"bare:note.2020", "A Source With Only a Title", "n.d."}));
    QVERIFY(!host.tab->detail()->noteView());

    // The first line takes the entry's type as its label and joins journal, volume with number,
    // and pages. The double hyphen in the page range stays as the file has it.
    QCOMPARE(detailLines(QStringLiteral("Kroeger2019")),
        (QStringList{"ARTICLE: Nature Reviews Neuroscience · 20(11) · pp. 663--679",
            "DOI: 10.1038/s41583-019-0221-x", "URL: https://example.org/articles/s41583",
            "FILES: Kroeger2019.PDF\nKroeger2019 - Supplement.epub"}));
    QCOMPARE(host.tab->detail()->headerTexts(),
        (QStringList{"Kroeger2019", "Spaced Retrieval and the Long-Term Retention of Knowledge",
            "Kröger, Anneliese and Nuñez, José", "2019"}));

    // Six files: only the first four are named.
    QCOMPARE(detailLines(QStringLiteral("holloway2005")),
        (QStringList{"BOOK: Holloway & Sons", "FILES: notes.htm\nnotes.txt\nREADME\na.pdf"}));
    // An empty author hides the creator line altogether.
    detailLines(QStringLiteral("Sato2021"));
    // Called above only to open this source's detail; the lines it returns are not needed.
    QCOMPARE(host.tab->detail()->headerTexts(),
        (QStringList{"Sato2021", "Graph Layouts for Personal Knowledge Bases", "n.d."}));
}

void BibTabTest::detailOfSourceWithNote()
{
    BibTabHost host;
    // The note's key is in capitals and the source's is not, so the note can be found only by a
    // comparison that ignores case.
    host.snapshot.literatureNotes = {literatureNote(QStringLiteral("KROEGER2019"), QStringLiteral("Notes"),
        QStringLiteral("Spacing works, see [[4a]]."))};
    host.query = QStringLiteral("Kroeger2019");
    host.render();
    QWidget *note = host.tab->detail()->noteView();
    QVERIFY(note);
    // The note takes the place of the summary: once there is one, the lines for journal, DOI and
    // files are not shown.
    QVERIFY(host.tab->detail()->summaryLines().isEmpty());
    // The note's text appears as written, with the link brackets still in it.
    QCOMPARE(qobject_cast<QPlainTextEdit *>(note)->toPlainText(), QStringLiteral("Spacing works, see [[4a]]."));
    QVERIFY(host.row(QStringLiteral("Kroeger2019"))->hasLiteratureNote());
}

// A file name of one long word has no place to wrap: it ran past the
// rail's edge and was cut there with no sign that more of it was left.
// It is cut in its middle with "…", keeping its extension, and is told
// whole to assistive tools, on a tool tip and in a copy of a selection.
void BibTabTest::detailCutsAFileNameTooWideForTheRail()
{
    const QString longName = QStringLiteral("Kroeger_2019_Spaced_Retrieval_and_the_Long_Term_Retention_of_Knowledge_"
                                            "Supplementary_Material_Revised_Edition.pdf");
    // The file field holds two paths divided by a semicolon. The short one is the control: it has
    // to stay whole while its neighbour is cut.
    const BibTeXEntry entry = entryWith(QStringLiteral("article"), QStringLiteral("Doe2020"),
        {{QStringLiteral("title"), QStringLiteral("Knots")},
            {QStringLiteral("file"), QStringLiteral("/papers/short.pdf;/papers/") + longName}});
    BibTabHost host(bibliographyFrom({entry}, QStringLiteral("/vault/bibliography/bibliography.bib")));
    host.query = QStringLiteral("Doe2020");
    host.render();
    QVERIFY(host.tab->detail());
    BibDetailLine *files = nullptr;
    for (BibDetailLine *line : host.tab->detail()->summaryLines()) {
        if (line->label() == QLatin1String("FILES"))
            files = line;
    }
    // Stops here if no line is labelled FILES, because the steps below use the pointer.
    QVERIFY(files);
    const QString whole = QStringLiteral("short.pdf\n") + longName;
    QLabel *value = files->valueLabel();
    // How much is cut depends on the width the label gets, so the text is read only once the label
    // is visible.
    QTRY_VERIFY(value->isVisible());
    // The line's value keeps the full names; only the text in the label is shortened.
    QCOMPARE(files->value(), whole);

    const QStringList shownLines = value->text().split(QLatin1Char('\n'));
    QCOMPARE(shownLines.size(), 2);
    QCOMPARE(shownLines.first(), QStringLiteral("short.pdf"));
    // The mark has to be inside the name, with ".pdf" after it. A name cut at its end would lose
    // the extension and fail here.
    QVERIFY2(shownLines.last().contains(QChar(0x2026)) && shownLines.last().endsWith(QStringLiteral(".pdf")),
        qPrintable(shownLines.last()));
    // Measured in the label's own font, so the shortened name really fits the room it has.
    QVERIFY(value->fontMetrics().horizontalAdvance(shownLines.last()) <= value->contentsRect().width());
    QCOMPARE(value->accessibleName(), whole);
    QCOMPARE(value->toolTip(), whole);

    // Selects part of the shown text, copies it with the keyboard and returns what arrived. The
    // clipboard is emptied first, since text left from the previous copy could otherwise pass for
    // a result.
    const auto copiedOf = [value](qsizetype start, qsizetype length) {
        value->setSelection(int(start), int(length));
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(value, Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    };
    QCOMPARE(copiedOf(0, value->text().size()), whole);
    // Only the "…" is selected, one character, yet the copy is the full long name, since the mark
    // stands for what was cut. The short name on the line above is not copied with it.
    QCOMPARE(copiedOf(value->text().indexOf(QChar(0x2026)), 1), longName);
}

void BibTabTest::badges()
{
    // Writes the badges as one line of "symbol=help", using the text for a badge that has no
    // symbol, as with "DOI=DOI". This checks order, kind and help together.
    const auto summary = [](const BibTeXEntry &entry, bool hasNote) {
        QStringList parts;
        for (const BibSourceBadge &badge : bibSourceBadges(entry, hasNote))
            parts.append((badge.symbol.isEmpty() ? badge.text : badge.symbol) + QLatin1Char('=') + badge.help);
        return parts.join(u' ');
    };
    const BibTeXBibliography bibliography = fixtureBibliography();
    const BibTeXEntry kroeger = *bibliography.entry(QStringLiteral("Kroeger2019"));
    // Two files share one badge, and only its help says that there are several.
    QCOMPARE(summary(kroeger, true), QStringLiteral("note.text=Literature note doc=Multiple files DOI=DOI link=URL"));
    const BibTeXEntry oneFile = entryWith(QStringLiteral("misc"), QStringLiteral("k"), {{"file", "/a.pdf"}});
    QCOMPARE(summary(oneFile, false), QStringLiteral("note.text=No literature note doc=File"));

    QPalette palette = QApplication::palette();
    const QList<BibSourceBadge> withNote = bibSourceBadges(kroeger, true);
    const QList<BibSourceBadge> without = bibSourceBadges(kroeger, false);
    // The note badge comes first, and its colour tells the two states apart: the link colour with
    // a note, faded secondary text without one.
    QCOMPARE(withNote.first().color(palette), RailPalette::link(palette));
    QCOMPARE(without.first().color(palette), RailPalette::withOpacity(RailPalette::secondaryText(palette), 0.55));
}

void BibTabTest::diagnosticsBarCountsTheSelectedCardsReferenceProblems()
{
    BibTabHost host;
    const ZettelCard card = placedCard(QStringLiteral("4a"));
    const ZettelCard other = placedCard(QStringLiteral("5"));
    using Kind = VaultIndexDiagnostic::Kind;
    // Four problems, of which two count for card 4a: the missing key and the missing file. The
    // broken link is of a kind this bar does not show, and the last one belongs to another card.
    host.snapshot.diagnostics = {diagnostic(Kind::missingCitationKey, "Missing citation key: nobody2000", card.fileURL),
        diagnostic(Kind::brokenCardLink, "Broken link: 9z", card.fileURL),
        diagnostic(Kind::missingArtifactPath, "Missing file: images/gone.png", card.fileURL),
        diagnostic(Kind::missingCitationKey, "Missing citation key: other", other.fileURL)};
    host.select(CardFieldItem::ID::placed(card.id), card);
    BibDiagnosticsBar *bar = host.tab->diagnosticsBar();
    QVERIFY(bar);
    QCOMPARE(bar->toggle()->text(), QStringLiteral("2 reference issues"));
    QCOMPARE(bar->toggle()->chevronSymbol(), QStringLiteral("chevron.up"));
    // The bar starts closed, with the count on its button and no list made yet.
    QVERIFY(!bar->list());

    QTest::mouseClick(bar->toggle(), Qt::LeftButton);
    QVERIFY(host.tab->showsDiagnostics());
    // The click makes the bar anew, so it has to be fetched again; the earlier pointer must not be
    // used any more.
    bar = host.tab->diagnosticsBar();
    QVERIFY(bar->list());
    QCOMPARE(bar->toggle()->chevronSymbol(), QStringLiteral("chevron.down"));
    // Lets the layout run first, as the positions compared next are not settled before that.
    QApplication::processEvents();
    // The list opens above the button: the bar grows upward.
    QVERIFY(bar->list()->geometry().bottom() < bar->toggle()->geometry().top());
    QStringList symbols;
    for (RailSymbolView *symbol : bar->list()->findChildren<RailSymbolView *>())
        symbols.append(symbol->symbol());
    // One symbol per listed problem, in the order of the diagnostics: first the missing key, then
    // the missing file.
    QCOMPARE(symbols, (QStringList{"text.quote", "doc.badge.questionmark"}));

    // A literature note has no bar; the expansion is kept for the next one.
    const LiteratureNote note = literatureNote(QStringLiteral("Kroeger2019"));
    host.select(CardFieldItem::ID::literature(note.id));
    QVERIFY(!host.tab->diagnosticsBar());
    host.select(CardFieldItem::ID::placed(card.id), card);
    QVERIFY(host.tab->diagnosticsBar()->list());

    // Keeps only the first problem, which belongs to the card, to reach the singular. The plural
    // is used for zero as well as for two.
    const auto oneIssue = QList<VaultIndexDiagnostic>{host.snapshot.diagnostics.first()};
    host.snapshot.diagnostics = oneIssue;
    host.render();
    QCOMPARE(host.tab->diagnosticsBar()->toggle()->text(), QStringLiteral("1 reference issue"));
    QCOMPARE(referenceIssueCountText(0), QStringLiteral("0 reference issues"));
}

// Space on the bar's button opens the list of problems, and the bar is made
// anew. The keyboard stays on its button: Space again closes the list.
void BibTabTest::theDiagnosticsButtonKeepsTheKeyboard()
{
    BibTabHost host;
    const ZettelCard card = placedCard(QStringLiteral("4a"));
    host.snapshot.diagnostics
        = {diagnostic(VaultIndexDiagnostic::Kind::missingCitationKey, "Missing citation key: nobody2000", card.fileURL)};
    host.select(CardFieldItem::ID::placed(card.id), card);
    host.tab->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host.tab.get()));
    // Focus is given as if by Tab, so the keys below start from the button itself.
    host.tab->diagnosticsBar()->toggle()->setFocus(Qt::TabFocusReason);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(host.tab->showsDiagnostics());
    // The button was made anew by the first Space, so the test waits for the new one to be visible
    // before pressing again.
    QTRY_VERIFY(host.tab->diagnosticsBar()->toggle()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!host.tab->showsDiagnostics());
    // Neither Space ended up in the search field, where a lost focus could have sent it.
    QCOMPARE(host.query, QString());
}

// A file entry that could not be read used to vanish without a word.
void BibTabTest::diagnosticsBarNamesUnreadableEntries()
{
    BibTeXBibliography bibliography = fixtureBibliography();
    // Set by hand, since the bar works from the recorded lines: the fixture itself need not
    // contain a broken entry.
    bibliography.unreadableEntryLines = {4};
    BibTabHost host(bibliography);
    const QString sentence = QStringLiteral("1 BibTeX entry in bib-tab.bib could not be read (line 4).");
    // Shown with nothing selected, and counted with a card's problems.
    QVERIFY(host.tab->diagnosticsBar());
    QCOMPARE(host.tab->diagnosticsBar()->toggle()->text(), QStringLiteral("1 reference issue"));
    const ZettelCard card = placedCard(QStringLiteral("4a"));
    host.snapshot.diagnostics = {
        diagnostic(VaultIndexDiagnostic::Kind::missingCitationKey, "Missing citation key: nobody2000", card.fileURL)};
    host.select(CardFieldItem::ID::placed(card.id), card);
    // One problem from the file and one from the card make two; the file's is counted whichever
    // card is selected.
    QCOMPARE(host.tab->diagnosticsBar()->toggle()->text(), QStringLiteral("2 reference issues"));
    QTest::mouseClick(host.tab->diagnosticsBar()->toggle(), Qt::LeftButton);
    QVERIFY(host.tab->showsDiagnostics());
    QStringList messages;
    for (RailWrappedTextLabel *label : host.tab->diagnosticsBar()->list()->findChildren<RailWrappedTextLabel *>())
        messages.append(label->text());
    // The file's own problem is listed before the card's.
    QCOMPARE(messages, (QStringList{sentence, QStringLiteral("Missing citation key: nobody2000")}));

    // A file none of whose entries could be read: the panel, and the bar
    // with the file's problem alone.
    BibTeXBibliography unreadable(fixturePath, {});
    unreadable.unreadableEntryLines = {4};
    host.snapshot.bibliography = unreadable;
    host.render();
    QVERIFY(!host.tab->resultsList());
    // A bar added to a shown tab is shown by the layout on the next turn.
    QTRY_VERIFY(host.tab->diagnosticsBar() && host.tab->diagnosticsBar()->isVisible());
    // The card is still selected and its missing key is still in the snapshot, but without entries
    // only the file's problem is counted.
    QCOMPARE(host.tab->diagnosticsBar()->toggle()->text(), QStringLiteral("1 reference issue"));
}

// Both cases have no entries and lead to the same panel. Only the line naming the file differs: a
// fixed text without a file, the bare file name with one.
void BibTabTest::withoutEntriesTheTabAsksForAFile_data()
{
    QTest::addColumn<std::optional<QString>>("file");
    QTest::addColumn<QString>("fileLine");
    QTest::newRow("no file") << std::optional<QString>() << "No BibTeX file found";
    QTest::newRow("file without entries") << std::optional<QString>("/vault/bibliography/empty.bib") << "empty.bib";
}

void BibTabTest::withoutEntriesTheTabAsksForAFile()
{
    QFETCH(std::optional<QString>, file);
    QFETCH(QString, fileLine);
    BibTabHost host(BibTeXBibliography(file, {}));
    QCOMPARE(host.tab->fileLineText(), fileLine);
    // The list is not merely empty but absent, and the panel takes its place.
    QVERIFY(!host.tab->resultsList());
    auto *panel = findByIdentifier<ContentUnavailableView>(host.tab.get(), QStringLiteral("mainBox.bib.unavailable"));
    QVERIFY(panel && panel->isVisible());
    QCOMPARE(panel->title(), QStringLiteral("Bib"));
    QCOMPARE(panel->description(), QStringLiteral("Add a BibTeX file to the vault to search sources."));
}

void BibTabTest::resultsAreCapped()
{
    QList<BibTeXEntry> entries;
    // The number is padded to two digits, source00 to source59, so that sorting by text gives the
    // same order as counting. The checks on the first and last key depend on it.
    for (int number = 0; number < 60; ++number)
        entries.append(entryWith(QStringLiteral("misc"), QStringLiteral("source%1").arg(number, 2, 10, QLatin1Char('0')),
            {{"title", QStringLiteral("Shared word")}}));
    BibTabHost host(bibliographyFrom(entries, QStringLiteral("/vault/b.bib")));
    // The first rows are made at once, the rest on the next turns, in order.
    QCOMPARE(host.rows().size(), BibResultsList::immediateRows);
    // Without a search at most 40 of the 60 sources are listed. The wait is needed because the
    // rows arrive over several turns.
    QTRY_COMPARE(host.rows().size(), 40);
    host.type(QStringLiteral("shared"));
    // A search raises the limit to 50. All 60 titles contain the word, so it is the cap and not
    // the search that stops the list at source49.
    QTRY_COMPARE(host.rows().size(), 50);
    QVERIFY(!host.tab->resultsList()->isFillingRows());
    QStringList keys;
    for (const BibResultRow *row : host.rows())
        keys.append(row->entry().key);
    QCOMPARE(keys.first(), QStringLiteral("source00"));
    QCOMPARE(keys.last(), QStringLiteral("source49"));
    QVERIFY(std::is_sorted(keys.cbegin(), keys.cend()));
    // A selected source beyond the cap still shows its detail.
    host.tab->selectBibEntry(entries.last());
    QCOMPARE(host.shownDetailKey(), std::optional<QString>(QStringLiteral("source59")));

    // Added to the text already there, giving "sharedzzz", which matches nothing. The rows go at
    // once, without a wait, and the panel for an empty result appears.
    host.type(QStringLiteral("zzz"));
    QVERIFY(host.rows().isEmpty());
    auto *empty = findByIdentifier<ContentUnavailableView>(host.tab.get(), QStringLiteral("mainBox.bib.noSources"));
    QVERIFY(empty);
    QCOMPARE(empty->title(), QStringLiteral("No Sources"));
}

void BibTabTest::paneHeights()
{
    const BibPaneHeights heights = bibPaneHeights(300);
    // In both cases the second and fifth values share out the full height, 126 + 174 = 300 and 420
    // + 580 = 1000, and the third is three quarters of it, 225 and 750. The first and fourth are a
    // quarter at 1000, 250 each, but stay at 120 and 180 at 300, where a quarter would be only 75.
    QCOMPARE(heights, (BibPaneHeights{120, 126, 225, 180, 174, 240}));
    const BibPaneHeights tall = bibPaneHeights(1000);
    QCOMPARE(tall, (BibPaneHeights{250, 420, 750, 250, 580, 750}));
}

#ifdef SARVINEL_SCREENSHOT_TOOL
// Prepares a tab with file problems, a card problem and a literature note at once, and saves two
// pictures: the list with its problems open, then a source's detail.
void BibTabTest::screenshots()
{
    BibTeXBibliography bibliography = fixtureBibliography();
    bibliography.unreadableEntryLines = {12, 30};
    BibTabHost host(bibliography);
    const ZettelCard card = placedCard(QStringLiteral("4a"));
    host.snapshot.diagnostics = {
        diagnostic(VaultIndexDiagnostic::Kind::missingCitationKey, "Missing citation key: nobody2000", card.fileURL)};
    host.snapshot.literatureNotes = {literatureNote(QStringLiteral("Sato2021"))};
    host.select(CardFieldItem::ID::placed(card.id), card);
    host.tab->resize(380, 760);
    // The new size has to be laid out before the click, and the opened list before the picture,
    // hence the event processing around each step.
    QApplication::processEvents();
    QTest::mouseClick(host.tab->diagnosticsBar()->toggle(), Qt::LeftButton);
    QApplication::processEvents();
    screenshot(host.tab.get(), QStringLiteral("bib-tab-list"));
    // Closes the list of problems again so that it takes no room in the second picture. Typing the
    // exact key then opens the detail without a click.
    QTest::mouseClick(host.tab->diagnosticsBar()->toggle(), Qt::LeftButton);
    host.type(QStringLiteral("Kroeger2019"));
    QApplication::processEvents();
    screenshot(host.tab.get(), QStringLiteral("bib-tab-detail"));
}
#endif

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(BibTabTest)
#include "tst_bib_tab.moc"
