#include "index/VaultIndex.h"
#include "rail/IndexContextRail.h"
#include "rail/IndexEntryListModel.h"
#include "rail/IndexEntryRowDelegate.h"
#include "rail/IndexEntryRows.h"
#include "rail/IndexLetterGrid.h"
#include "rail/IndexSelectedCardFooter.h"
#include "ui/RailSurfaces.h"
#include "support/ShownText.h"
#include "support/TestCards.h"
#include "support/ViewScreenshots.h"
#include "ui/Identifiers.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

IndexEntry entryWith(const QString &id, const QString &title, const QStringList &zettelIDs)
{
    IndexEntry entry;
    entry.id = id;
    entry.title = title;
    for (const QString &zettelID : zettelIDs)
        entry.links.append({zettelID, QStringLiteral("Title of ") + zettelID});
    entry.fileURL = QStringLiteral("/vault/index/") + id + QStringLiteral(".md");
    return entry;
}

const QList<ZettelCard> &cards()
{
    static const QList<ZettelCard> list{placedCard(QStringLiteral("1"), QStringLiteral("Virtue")),
        placedCard(QStringLiteral("2"), QStringLiteral("Duty")), placedCard(QStringLiteral("4a"), QStringLiteral("Lamp"), {}, QStringLiteral("LAMP")),
        placedCard(QStringLiteral("5"), QStringLiteral("Wick"))};
    return list;
}

QList<IndexEntry> vaultEntries()
{
    return {entryWith(QStringLiteral("ethik"), QStringLiteral("Ethik"), {"1", "2", "4a"}),
        entryWith(QStringLiteral("episteme"), QStringLiteral("Épistémè"), {"1"}),
        entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), {"4A"}),
        entryWith(QStringLiteral("stoics"), QStringLiteral("Later Stoa"), {"2"}),
        entryWith(QStringLiteral("year"), QStringLiteral("1848 revolutions"), {"5"}),
        entryWith(QStringLiteral("quote"), QStringLiteral("«Guillemets»"), {}),
        entryWith(QStringLiteral("street"), QStringLiteral("Straße"), {"5"}),
        entryWith(QStringLiteral("life"), QStringLiteral("Жизнь"), {"1"}),
        entryWith(QStringLiteral("twice"), QStringLiteral("Twice"), {"4a", "4A"})};
}

VaultIndex indexWith(const QList<IndexEntry> &entries)
{
    VaultIndexSources sources;
    sources.placedCards = cards();
    sources.indexEntries = entries;
    return buildVaultIndex(sources);
}

// The tab as the workbench holds it: the three texts live here, and every
// call the tab makes is written down.
struct IndexTabHost {
    QString query;
    QString mainBoxQuery;
    QString termDraft;
    QStringList calls;
    // The card and the entry each removal was asked of, as handed over.
    QList<ZettelCard> removedCards;
    QList<IndexEntry> removedFrom;
    IndexContextSnapshot snapshot;
    std::unique_ptr<IndexContextRail> tab;

    explicit IndexTabHost(const QList<IndexEntry> &entries = vaultEntries(), const QString &mainBox = QString())
        : mainBoxQuery(mainBox)
    {
        snapshot.index = indexWith(entries);
        IndexContextBindings bindings{{[this] { return query; }, [this](const QString &text) { query = text; }},
            {[this] { return mainBoxQuery; }, [this](const QString &text) { mainBoxQuery = text; }},
            {[this] { return termDraft; }, [this](const QString &text) { termDraft = text; }}};
        IndexContextActions actions;
        actions.addSelectedCard = [this](const QString &term) { calls.append("add " + term); };
        actions.removeCardFromEntry = [this](const ZettelCard &card, const IndexEntry &entry) {
            calls.append("remove " + card.zettelID + " from " + entry.title);
            removedCards.append(card);
            removedFrom.append(entry);
        };
        actions.revealIndexCard = [this](const IndexEntry &entry) { calls.append("reveal " + entry.fileURL); };
        tab = std::make_unique<IndexContextRail>(bindings, actions);
        tab->resize(380, 760);
        render();
        tab->show();
    }

    // The workbench renders again with its current state.
    void render() { tab->setSnapshot(snapshot); }
    void select(const std::optional<ZettelCard> &card)
    {
        snapshot.selectedCard = card;
        render();
    }
    QStringList titles() const
    {
        QStringList list;
        for (const IndexEntry &entry : tab->visibleIndexEntries())
            list.append(entry.title);
        return list;
    }
    QStringList listedTitles() const
    {
        QStringList list;
        for (const IndexEntry &entry : tab->entryModel()->entries())
            list.append(entry.title);
        return list;
    }
    QStringList highlightedLetters() const
    {
        QStringList letters;
        for (const IndexLetterButton *button : tab->letterGrid()->buttons()) {
            if (button->isSelected())
                letters.append(button->letter());
        }
        return letters;
    }
    // Clicks the title of a listed term, as painted by the list.
    void clickTitle(const QString &title) { clickPaintedRow(title, &IndexEntryRowDelegate::Geometry::title); }
    // Clicks the actions symbol of a listed term, as painted by the list.
    void clickActions(const QString &title) { clickPaintedRow(title, &IndexEntryRowDelegate::Geometry::actions); }
    void clickPaintedRow(const QString &title, QRect IndexEntryRowDelegate::Geometry::*part)
    {
        const QStringList listed = listedTitles();
        const QModelIndex row = tab->entryModel()->index(int(listed.indexOf(title)));
        QVERIFY(row.isValid());
        QListView *list = tab->entryList();
        list->scrollTo(row);
        const QRect rect = list->visualRect(row);
        const auto parts = IndexEntryRowDelegate::geometry(rect, list->font(),
            row.data(IndexEntryListModel::CountTextRole).toString());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, (parts.*part).center());
    }
};

} // namespace

class IndexTabTest : public QObject {
    Q_OBJECT

private slots:
    void firstShowingListsTheDigitLetter();
    void vaultWithoutTerms();
    void filterAndLetters();
    void letterKeys();
    void openingATermWritesTheMainBoxSearch();
    void theKeyboardRowOutlastsAListingAnew();
    void mainBoxSearchSelectsItsTerm_data();
    void mainBoxSearchSelectsItsTerm();
    void removalAsksBeforeTheLastEntryPoint_data();
    void removalAsksBeforeTheLastEntryPoint();
    void finalRemovalShowsTheTermAsWritten();
    void confirmedRemovalTakesTheVaultAsItIsThen_data();
    void confirmedRemovalTakesTheVaultAsItIsThen();
    void copiesOfASelectedTermAllShowTheirEntryPoints();
    void revealShowsTheTermsFileAsItIsThen_data();
    void revealShowsTheTermsFileAsItIsThen();
    void footerFollowsThePlacedSelection();
    void theFooterKeepsTheKeyboardOnItsTerm();
    void anEntryPointKeepsTheKeyboardOverARefresh();
    void addingATermFromTheFooter();
#ifdef SARVINEL_SCREENSHOT_TOOL
    // Built into the screenshot tool only (tests/screenshots).
    void screenshots();
#endif
};

void IndexTabTest::firstShowingListsTheDigitLetter()
{
    IndexTabHost host;
    QCOMPARE(host.tab->selectedLetter(), QStringLiteral("0"));
    QCOMPARE(host.highlightedLetters(), QStringList{"0"});
    QCOMPARE(host.listedTitles(), (QStringList{"«Guillemets»", "1848 revolutions"}));
    QCOMPARE(host.tab->letterGrid()->button(QStringLiteral("S"))->accessibilityValue(), QStringLiteral("Has entries"));
    QCOMPARE(host.tab->letterGrid()->button(QStringLiteral("Q"))->accessibilityValue(), QStringLiteral("No entries"));

    IndexTabHost lettersOnly(QList<IndexEntry>{entryWith(QStringLiteral("a"), QStringLiteral("Alpha"), {})});
    QCOMPARE(lettersOnly.tab->emptyText(), QStringLiteral("No entries for this letter or term."));
}

void IndexTabTest::vaultWithoutTerms()
{
    IndexTabHost host(QList<IndexEntry>{});
    QCOMPARE(host.tab->emptyText(), QStringLiteral("No index entries yet."));
    for (const IndexLetterButton *button : host.tab->letterGrid()->buttons()) {
        QCOMPARE(button->accessibilityValue(),
            button->letter() == QLatin1String("0") ? QStringLiteral("Selected") : QStringLiteral("No entries"));
        QVERIFY(button->isEnabled());
    }
    QTest::mouseClick(host.tab->letterGrid()->button(QStringLiteral("K")), Qt::LeftButton);
    QCOMPARE(host.highlightedLetters(), QStringList{"K"});
    QCOMPARE(host.tab->emptyText(), QStringLiteral("No index entries yet."));
}

void IndexTabTest::filterAndLetters()
{
    IndexTabHost host;
    QTest::mouseClick(host.tab->letterGrid()->button(QStringLiteral("E")), Qt::LeftButton);
    QCOMPARE(host.listedTitles(), (QStringList{"Épistémè", "Ethik"}));

    QTest::keyClicks(host.tab->filterField(), QStringLiteral("stoa"));
    QCOMPARE(host.query, QStringLiteral("stoa"));
    QCOMPARE(host.listedTitles(), (QStringList{"Later Stoa", "Stoa"}));
    QCOMPARE(host.highlightedLetters(), QStringList{});
    // Full case folding: "ss" finds the sharp s.
    host.tab->filterField()->clear();
    QTest::keyClicks(host.tab->filterField(), QStringLiteral("STRASS"));
    QCOMPARE(host.listedTitles(), QStringList{"Straße"});
    QTest::keyClicks(host.tab->filterField(), QStringLiteral("x"));
    QCOMPARE(host.tab->emptyText(), QStringLiteral("No entries for this letter or term."));

    QTest::mouseClick(host.tab->letterGrid()->button(QStringLiteral("T")), Qt::LeftButton);
    QCOMPARE(host.query, QString());
    QCOMPARE(host.tab->filterField()->text(), QString());
    QCOMPARE(host.listedTitles(), QStringList{"Twice"});
    QCOMPARE(host.highlightedLetters(), QStringList{"T"});
    // The workbench hands the filter back: a render keeps the list.
    host.render();
    QCOMPARE(host.listedTitles(), QStringList{"Twice"});
}

void IndexTabTest::letterKeys()
{
    QCOMPARE(indexLetterKey(u"Épistémè"), QStringLiteral("E"));
    QCOMPARE(indexLetterKey(u"1848 revolutions"), QStringLiteral("0"));
    QCOMPARE(indexLetterKey(u"«Guillemets»"), QStringLiteral("0"));
    // A letter outside A to Z has no button; an "i:" search reaches it and
    // lists its key's terms with no letter highlighted.
    IndexTabHost host(vaultEntries(), QStringLiteral("i:жизнь"));
    QCOMPARE(host.tab->selectedLetter(), QStringLiteral("Ж"));
    QCOMPARE(host.tab->selectedEntryID(), std::optional<QString>(QStringLiteral("life")));
    QCOMPARE(host.listedTitles(), QStringList{"Жизнь"});
    QCOMPARE(host.highlightedLetters(), QStringList{});
}

void IndexTabTest::openingATermWritesTheMainBoxSearch()
{
    IndexTabHost host;
    QTest::mouseClick(host.tab->letterGrid()->button(QStringLiteral("E")), Qt::LeftButton);
    host.clickTitle(QStringLiteral("Ethik"));
    QCOMPARE(host.mainBoxQuery, QStringLiteral("i:Ethik"));
    QCOMPARE(host.tab->selectedEntryID(), std::optional<QString>(QStringLiteral("ethik")));
    QCOMPARE(host.highlightedLetters(), QStringList{"E"});
    QVERIFY(host.tab->expandedRow());
    QCOMPARE(host.tab->expandedRow()->entry().title, QStringLiteral("Ethik"));
    QCOMPARE(host.tab->expandedRow()->entryPointLines().size(), 3);
    // The expanded row stands over its own place in the list.
    const QModelIndex row = host.tab->entryModel()->index(host.tab->entryModel()->selectedRow());
    QCOMPARE(host.tab->entryList()->indexWidget(row), static_cast<QWidget *>(host.tab->expandedRow()));
    QTRY_COMPARE(host.tab->entryList()->visualRect(row).height(),
        host.tab->expandedRow()->sizeHint().height() + IndexEntryRowDelegate::rowSpacing);

    // The workbench renders with the new search: the same term stays.
    host.render();
    QCOMPARE(host.tab->selectedEntryID(), std::optional<QString>(QStringLiteral("ethik")));

    // A letter clears the selection but not the Main Box search.
    QTest::mouseClick(host.tab->letterGrid()->button(QStringLiteral("S")), Qt::LeftButton);
    QCOMPARE(host.tab->selectedEntryID(), std::nullopt);
    QCOMPARE(host.mainBoxQuery, QStringLiteral("i:Ethik"));
    host.render();
    QCOMPARE(host.tab->selectedEntryID(), std::nullopt);
}

// The list is made anew when a term is opened and when a refresh brings a
// new index. The row the keyboard is on stays the same term: the arrows go
// on from it, and Return opens the term they reach.
void IndexTabTest::theKeyboardRowOutlastsAListingAnew()
{
    const QList<IndexEntry> entries{entryWith(QStringLiteral("ebbe"), QStringLiteral("Ebbe"), {"1"}),
        entryWith(QStringLiteral("ethik"), QStringLiteral("Ethik"), {"2"}),
        entryWith(QStringLiteral("exil"), QStringLiteral("Exil"), {"5"})};
    IndexTabHost host(entries);
    QTest::mouseClick(host.tab->letterGrid()->button(QStringLiteral("E")), Qt::LeftButton);
    host.clickTitle(QStringLiteral("Ethik"));
    QCOMPARE(host.mainBoxQuery, QStringLiteral("i:Ethik"));
    host.snapshot.index
        = indexWith(entries + QList<IndexEntry>{entryWith(QStringLiteral("zeal"), QStringLiteral("Zeal"), {})});
    host.render();

    QTest::keyClick(host.tab->entryList(), Qt::Key_Down);
    QTest::keyClick(host.tab->entryList(), Qt::Key_Return);
    QCOMPARE(host.mainBoxQuery, QStringLiteral("i:Exil"));
}

void IndexTabTest::mainBoxSearchSelectsItsTerm_data()
{
    QTest::addColumn<QString>("mainBox");
    QTest::addColumn<QString>("entryID");
    QTest::addColumn<QString>("letter");

    QTest::newRow("long prefix, blanks, any case") << "  Index: ETHIK  " << "ethik" << "E";
    QTest::newRow("accents folded") << "i:episteme" << "episteme" << "E";
    QTest::newRow("digit letter") << "I:1848 revolutions" << "year" << "0";
    QTest::newRow("prefix alone") << "i:" << "" << "0";
    QTest::newRow("long prefix alone") << "index:" << "" << "0";
    QTest::newRow("another prefix") << "in:ethik" << "" << "0";
    QTest::newRow("no such term") << "i:ethics" << "" << "0";
}

void IndexTabTest::mainBoxSearchSelectsItsTerm()
{
    QFETCH(QString, mainBox);
    QFETCH(QString, entryID);
    QFETCH(QString, letter);
    // On appearing, and on a later change of the search.
    IndexTabHost appearing(vaultEntries(), mainBox);
    IndexTabHost changing;
    changing.mainBoxQuery = mainBox;
    changing.render();
    for (const IndexTabHost *host : {&appearing, &changing}) {
        QCOMPARE(host->tab->selectedEntryID().value_or(QString()), entryID);
        QCOMPARE(host->tab->selectedLetter(), letter);
        QCOMPARE(host->query, QString());
        QCOMPARE(host->mainBoxQuery, mainBox);
    }
}

void IndexTabTest::finalRemovalShowsTheTermAsWritten()
{
    // A term that reads as HTML keeps its tags and ampersand in both texts,
    // and "[*]", which Qt otherwise takes out of a window title, in the
    // title too.
    const QString term = QStringLiteral("<b>Stoa</b> & <div> [*]");
    IndexTabHost host({entryWith(QStringLiteral("stoa"), term, {"4a"})}, QStringLiteral("i:") + term);
    host.select(cards().at(2));
    auto *row = findByIdentifier<IndexEntryPointRow>(host.tab.get(),
        QStringLiteral("index.entryPoint.") + host.tab->selectedEntryID().value() + QStringLiteral(".4a"));
    QVERIFY(row);
    row->removeButton()->click();
    QMessageBox *box = host.tab->finalRemovalConfirmation();
    QVERIFY(box);
    const QString quoted = QStringLiteral("\u201C") + term + QStringLiteral("\u201D");
    const QString title = QStringLiteral("Delete Index Term ") + quoted + QStringLiteral("?");
    QCOMPARE(shownText(box), title);
    QTRY_VERIFY(box->windowHandle());
    QCOMPARE(box->windowHandle()->title(), title);
    QVERIFY2(shownInformativeText(box).endsWith(QStringLiteral("the Index card for ") + quoted
                 + QStringLiteral(" to Trash. The Zettel itself is not deleted.")),
        qPrintable(shownInformativeText(box)));
    box->button(QMessageBox::Cancel)->click();
}

void IndexTabTest::removalAsksBeforeTheLastEntryPoint_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("asks");

    QTest::newRow("three links") << "Ethik" << false;
    QTest::newRow("the last link, in another case") << "Stoa" << true;
    // Both links name the card: removing it empties the term.
    QTest::newRow("two spellings of the card") << "Twice" << true;
}

void IndexTabTest::removalAsksBeforeTheLastEntryPoint()
{
    QFETCH(QString, term);
    QFETCH(bool, asks);
    IndexTabHost host(vaultEntries(), QStringLiteral("i:") + term);
    const ZettelCard lamp = cards().at(2);
    host.select(lamp);
    auto *row = findByIdentifier<IndexEntryPointRow>(host.tab.get(),
        QStringLiteral("index.entryPoint.") + host.tab->selectedEntryID().value() + QStringLiteral(".4a"));
    QVERIFY(row);
    row->removeButton()->click();
    const QString removal = "remove 4a from " + term;
    if (!asks) {
        QCOMPARE(host.calls, QStringList{removal});
        QVERIFY(!host.tab->finalRemovalConfirmation());
        return;
    }
    QCOMPARE(host.calls, QStringList{});
    QMessageBox *box = host.tab->finalRemovalConfirmation();
    QVERIFY(box);
    QCOMPARE(box->text(), QStringLiteral("Delete Index Term \u201C") + term + QStringLiteral("\u201D?"));
    QVERIFY(box->informativeText().startsWith(QStringLiteral("\u201C4a Lamp\u201D is the final entry point.")));
    QCOMPARE(host.tab->pendingFinalRemoval()->identity(),
        host.tab->selectedEntryID().value() + QStringLiteral(":") + lamp.id);
    box->button(QMessageBox::Cancel)->click();
    QVERIFY(!host.tab->pendingFinalRemoval());
    QCOMPARE(host.calls, QStringList{});

    // From the footer's membership row, then confirmed.
    auto *membership = findByIdentifier<QToolButton>(host.tab.get(),
        QStringLiteral("index.removeMembership.") + host.tab->selectedEntryID().value() + QStringLiteral(".4a"));
    QVERIFY(membership);
    membership->click();
    box = host.tab->finalRemovalConfirmation();
    QVERIFY(box);
    QPushButton *confirm = nullptr;
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == QLatin1String("Remove Final Entry Point and Delete Index Term"))
            confirm = static_cast<QPushButton *>(button);
    }
    QVERIFY(confirm);
    confirm->click();
    QCOMPARE(host.calls, QStringList{removal});
    QVERIFY(!host.tab->pendingFinalRemoval());
}

// The confirmation may stand open while another program changes the
// vault. The removal then goes to the term and the card as they are when it
// is confirmed: a term that gained an entry point meanwhile keeps it (and
// its file), a term or card whose file was renamed is found under its id
// or uuid, and a term or card that went, or a link already taken, leaves
// nothing to remove.
void IndexTabTest::confirmedRemovalTakesTheVaultAsItIsThen_data()
{
    // Stoa links only 4a (Lamp) when the removal is asked for.
    QTest::addColumn<bool>("termStays");
    QTest::addColumn<QStringList>("termLinksThen");
    QTest::addColumn<QString>("termFileThen"); // empty: the file it had
    QTest::addColumn<QString>("cardFileThen"); // empty: the card went
    QTest::addColumn<QStringList>("linksRemovedFrom");
    const QString lampFile = cards().at(2).fileURL;

    QTest::newRow("the term gained a link")
        << true << QStringList{"4A", "5"} << QString() << lampFile << QStringList{"4A", "5"};
    QTest::newRow("the term's file was renamed")
        << true << QStringList{"4A"} << "/vault/index/stoicism.md" << lampFile << QStringList{"4A"};
    QTest::newRow("the card's file was renamed")
        << true << QStringList{"4A"} << QString() << cardPath("4a--oil-lamp.md") << QStringList{"4A"};
    QTest::newRow("the term went") << false << QStringList{} << QString() << lampFile << QStringList{};
    QTest::newRow("the link went") << true << QStringList{"5"} << QString() << lampFile << QStringList{};
    QTest::newRow("the card went") << true << QStringList{"4A"} << QString() << QString() << QStringList{};
}

void IndexTabTest::confirmedRemovalTakesTheVaultAsItIsThen()
{
    QFETCH(bool, termStays);
    QFETCH(QStringList, termLinksThen);
    QFETCH(QString, termFileThen);
    QFETCH(QString, cardFileThen);
    QFETCH(QStringList, linksRemovedFrom);
    IndexTabHost host({entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), {"4A"})}, QStringLiteral("i:Stoa"));
    host.select(cards().at(2));
    auto *row = findByIdentifier<IndexEntryPointRow>(host.tab.get(), QStringLiteral("index.entryPoint.stoa.4a"));
    QVERIFY(row);
    row->removeButton()->click();
    QMessageBox *box = host.tab->finalRemovalConfirmation();
    QVERIFY(box);

    VaultIndexSources sources;
    sources.placedCards = cards();
    ZettelCard lamp = sources.placedCards.takeAt(2);
    lamp.fileURL = cardFileThen;
    lamp.id = cardFileThen;
    if (!cardFileThen.isEmpty())
        sources.placedCards.append(lamp);
    sources.indexEntries = {entryWith(QStringLiteral("ethik"), QStringLiteral("Ethik"), {"1"})};
    IndexEntry stoa = entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), termLinksThen);
    if (!termFileThen.isEmpty())
        stoa.fileURL = termFileThen;
    if (termStays)
        sources.indexEntries.append(stoa);
    host.snapshot.index = buildVaultIndex(sources);
    host.render();
    QPushButton *confirm = nullptr;
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == QLatin1String("Remove Final Entry Point and Delete Index Term"))
            confirm = static_cast<QPushButton *>(button);
    }
    QVERIFY(confirm);
    confirm->click();

    if (linksRemovedFrom.isEmpty()) {
        QCOMPARE(host.calls, QStringList{});
        return;
    }
    QCOMPARE(host.calls, QStringList{"remove 4a from Stoa"});
    QCOMPARE(host.removedCards.first().id, lamp.id);
    QCOMPARE(host.removedFrom.first().fileURL, stoa.fileURL);
    QStringList links;
    for (const IndexEntryLink &link : host.removedFrom.first().links)
        links.append(link.zettelID);
    QCOMPARE(links, linksRemovedFrom);
}

// A copied Index card keeps the id in its drawer: every term under the
// selected id is selected, and each lists its own entry points, each one
// removable from its own term. A painted row under the id used to show
// none.
void IndexTabTest::copiesOfASelectedTermAllShowTheirEntryPoints()
{
    QList<IndexEntry> entries = vaultEntries();
    entries.append(entryWith(QStringLiteral("ethik"), QStringLiteral("Ethics (copy)"), {"5", "2"}));
    IndexTabHost host(entries, QStringLiteral("i:Ethik"));
    QCOMPARE(host.listedTitles(), (QStringList{"Épistémè", "Ethics (copy)", "Ethik"}));
    const QList<IndexEntryRow *> expanded = host.tab->expandedRows();
    QCOMPARE(expanded.size(), 2);
    QListView *list = host.tab->entryList();
    for (const int row : {1, 2}) {
        const QModelIndex position = host.tab->entryModel()->index(row);
        QVERIFY(list->indexWidget(position));
        QTRY_COMPARE(list->visualRect(position).height(),
            list->indexWidget(position)->sizeHint().height() + IndexEntryRowDelegate::rowSpacing);
    }
    QCOMPARE(expanded.at(0)->entry().title, QStringLiteral("Ethics (copy)"));
    QCOMPARE(expanded.at(0)->entryPointLines().size(), 2);
    QCOMPARE(expanded.at(1)->entryPointLines().size(), 3);

    const QList<IndexEntryPointRow *> copyPoints = expanded.at(0)->findChildren<IndexEntryPointRow *>();
    QCOMPARE(copyPoints.size(), 2);
    copyPoints.first()->removeButton()->click();
    QCOMPARE(host.calls, QStringList{"remove 5 from Ethics (copy)"});
}

// A painted row's actions menu may stand open while a refresh renames the
// term's file (another program did, or the term was retitled): the reveal
// then shows the term's file as the index holds it, found by the term's id
// in the same folder, and nothing once the term went (a term of that id
// elsewhere belongs to another vault).
void IndexTabTest::revealShowsTheTermsFileAsItIsThen_data()
{
    QTest::addColumn<QString>("titleThen");
    QTest::addColumn<QString>("fileThen"); // empty: the term went
    QTest::addColumn<QString>("copyFile"); // empty: no copy under the id
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("file renamed") << "Stoa" << "/vault/index/stoicism.md" << QString()
                                  << QStringList{"reveal /vault/index/stoicism.md"};
    QTest::newRow("term retitled") << "Stoics" << "/vault/index/stoics.md" << QString()
                                   << QStringList{"reveal /vault/index/stoics.md"};
    QTest::newRow("unchanged, with a copy") << "Stoa" << "/vault/index/stoa.md" << "/vault/index/copy.md"
                                            << QStringList{"reveal /vault/index/stoa.md"};
    QTest::newRow("term gone") << "Stoa" << QString() << QString() << QStringList{};
    QTest::newRow("another vault's term under the id") << "Stoa" << "/other/index/stoa.md" << QString()
                                                       << QStringList{};
}

void IndexTabTest::revealShowsTheTermsFileAsItIsThen()
{
    QFETCH(QString, titleThen);
    QFETCH(QString, fileThen);
    QFETCH(QString, copyFile);
    QFETCH(QStringList, expected);
    IndexTabHost host({entryWith(QStringLiteral("ethik"), QStringLiteral("Ethik"), {"1"}),
        entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa"), {"4a"})});
    host.tab->selectIndexLetter(QStringLiteral("S"));
    host.clickActions(QStringLiteral("Stoa"));
    auto *menu = host.tab->findChild<QMenu *>();
    QVERIFY(menu);

    QList<IndexEntry> entries{entryWith(QStringLiteral("ethik"), QStringLiteral("Ethik"), {"1"})};
    if (!fileThen.isEmpty()) {
        IndexEntry stoa = entryWith(QStringLiteral("stoa"), titleThen, {"4a"});
        stoa.fileURL = fileThen;
        entries.append(stoa);
    }
    if (!copyFile.isEmpty()) {
        IndexEntry copy = entryWith(QStringLiteral("stoa"), QStringLiteral("Stoa (copy)"), {"4a"});
        copy.fileURL = copyFile;
        entries.prepend(copy);
    }
    host.snapshot.index = indexWith(entries);
    host.render();
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 1);
    menu->actions().first()->trigger();
    QCOMPARE(host.calls, expected);
}

void IndexTabTest::footerFollowsThePlacedSelection()
{
    IndexTabHost host;
    QVERIFY(!host.tab->footer());
    host.select(cards().at(2));
    IndexSelectedCardFooter *footer = host.tab->footer();
    QVERIFY(footer);
    // Links name 4a as "4a" and "4A"; the term that names it twice is one.
    QStringList terms;
    for (const IndexMembershipRow *row : footer->membershipRows())
        terms.append(row->openButton()->accessibleName());
    QCOMPARE(terms, (QStringList{"Open index term Ethik", "Open index term Stoa", "Open index term Twice"}));
    QCOMPARE(footer->membershipSummary()->text(), QStringLiteral("Indexed under 3 terms"));

    // Opened from the footer while the filter hides it, the term stays
    // selected.
    QTest::keyClicks(host.tab->filterField(), QStringLiteral("stoa"));
    QTest::mouseClick(footer->membershipRows().at(0)->openButton(), Qt::LeftButton);
    QCOMPARE(host.mainBoxQuery, QStringLiteral("i:Ethik"));
    host.render();
    QCOMPARE(host.listedTitles(), (QStringList{"Later Stoa", "Stoa"}));
    QVERIFY(!host.tab->expandedRow());
    QVERIFY(host.tab->footer()->membershipRows().at(0)->isSelected());

    // The dialog goes with the selected card; the typed term stays.
    IndexSelectedCardFooter *shown = host.tab->footer();
    QTest::keyClicks(shown->termField(), QStringLiteral("zeno"));
    shown->submit();
    QVERIFY(shown->validationPopover());
    host.select(std::nullopt);
    QVERIFY(!host.tab->footer());
    QVERIFY(!shown->validationRequest());
    QCOMPARE(host.termDraft, QStringLiteral("zeno"));
}

// Space on a term the selected card is filed under opens it, and the
// footer's rows are made anew to show it selected. The keyboard stays on
// that term: Shift+Tab reaches its row, and Delete there takes the card out
// of that term.
void IndexTabTest::theFooterKeepsTheKeyboardOnItsTerm()
{
    IndexTabHost host;
    host.select(cards().at(2));
    host.tab->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host.tab.get()));
    host.tab->footer()->membershipRows().at(0)->openButton()->setFocus(Qt::TabFocusReason);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(host.mainBoxQuery, QStringLiteral("i:Ethik"));
    QTRY_VERIFY(host.tab->footer()->membershipRows().at(0)->isVisible());
    QCOMPARE(QApplication::focusWidget(), host.tab->footer()->membershipRows().at(0)->openButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), host.tab->footer()->membershipRows().at(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCOMPARE(host.calls, QStringList{"remove 4a from Ethik"});
}

// A refresh lists the terms anew, and the selected term's expanded row is
// made anew with them. The keyboard stays on the entry point it was on:
// Delete there takes that card out of the term.
void IndexTabTest::anEntryPointKeepsTheKeyboardOverARefresh()
{
    IndexTabHost host;
    host.tab->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(host.tab.get()));
    QTest::mouseClick(host.tab->letterGrid()->button(QStringLiteral("E")), Qt::LeftButton);
    QCOMPARE(host.highlightedLetters(), QStringList{"E"});
    host.clickTitle(QStringLiteral("Ethik"));
    QCOMPARE(host.mainBoxQuery, QStringLiteral("i:Ethik"));
    QVERIFY(host.tab->expandedRow());
    host.tab->expandedRow()->entryPointLines().at(1)->setFocus(Qt::TabFocusReason);
    host.snapshot.index
        = indexWith(vaultEntries() << entryWith(QStringLiteral("zeal"), QStringLiteral("Zeal"), {"5"}));
    host.render();

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCOMPARE(host.calls, QStringList{"remove 2 from Ethik"});
}

void IndexTabTest::addingATermFromTheFooter()
{
    IndexTabHost host;
    host.select(cards().at(0));
    IndexSelectedCardFooter *footer = host.tab->footer();
    QTest::keyClicks(footer->termField(), QStringLiteral("stoas"));
    QCOMPARE(host.termDraft, QStringLiteral("stoas"));
    QTest::keyClick(footer->termField(), Qt::Key_Return);
    QVERIFY(footer->validationPopover());
    QCOMPARE(footer->validationRequest()->resolution.kind, IndexTermResolution::Kind::numberVariant);
    QTest::keyClick(footer->validationPopover()->view(), Qt::Key_Return);
    QCOMPARE(host.calls, QStringList{"add Stoa"});
    QCOMPARE(host.termDraft, QString());
}

#ifdef SARVINEL_SCREENSHOT_TOOL
void IndexTabTest::screenshots()
{
    IndexTabHost host(vaultEntries(), QStringLiteral("i:Ethik"));
    host.select(cards().at(2));
    host.termDraft = QStringLiteral("Light");
    host.render();
    screenshot(host.tab.get(), QStringLiteral("index-tab"));
    QTest::keyClicks(host.tab->filterField(), QStringLiteral("a"));
    screenshot(host.tab.get(), QStringLiteral("index-tab-filter"));
}
#endif

QTEST_MAIN(IndexTabTest)
#include "tst_index_tab.moc"
