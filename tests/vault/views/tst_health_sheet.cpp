#include "support/ShownText.h"
#include "support/TestCards.h"
#include "support/ViewScreenshots.h"
#include "workbench/SystemOpener.h"
#include "vault/views/VaultHealthCheckRow.h"
#include "vault/views/VaultHealthCheckSheet.h"
#include "ui/VaultPlaceholderViews.h"
#include "vault/views/VaultStatusFooter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSemaphore>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace sarvinel;
using sarvinel::testing::screenshot;

using Status = VaultHealthCheckItem::Status;
using Kind = VaultHealthSection::Kind;

namespace {

VaultHealthReport reportWith(const QList<Status> &statuses, std::optional<QString> vaultURL = QStringLiteral("/home/u/Vault"))
{
    VaultHealthReport report{QUuid::createUuid(), vaultURL, QDateTime::currentDateTimeUtc(), {}};
    for (const auto kind : VaultHealthSection::allKinds())
        report.sections.append(VaultHealthSection{kind, {}});
    for (qsizetype i = 0; i < statuses.size(); ++i) {
        report.sections[0].items.append(VaultHealthCheckItem::make(
            statuses[i], QStringLiteral("Item %1").arg(i), QStringLiteral("Detail %1").arg(i),
            QStringLiteral("/home/u/Vault/cards")));
    }
    return report;
}

// What copying the label's selection with the keys puts on the clipboard.
QString copiedByTheKeys(QLabel *label)
{
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text();
}

QStringList visibleTexts(const QWidget *root)
{
    QStringList result;
    for (const auto *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root->window()) && !label->text().isEmpty())
            result.append(label->text());
    }
    return result;
}

} // namespace

class HealthSheetTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }

    void footerStatusLabels_data();
    void footerStatusLabels();
    void footerShowsCountAndFolder();
    void footerKeepsTheFolderToItsLine_data();
    void footerKeepsTheFolderToItsLine();
    void placeholders();
    void sheetWhileChecking();
    void sheetAfterAFailedCheck();
    void sheetSummaries_data();
    void sheetSummaries();
    void noVaultReport();
    void aCutVaultPathIsShownAndReadWhole();
    void copyingACutVaultPathGivesItWhole();
    void sectionsAndRows();
    void closeAndDismiss();
    void revealShowsFolders();
    void longNamesWrapInsideTheSheet_data();
    void longNamesWrapInsideTheSheet();
    void aDetailWordWiderThanItsRowIsCutVisibly_data();
    void aDetailWordWiderThanItsRowIsCutVisibly();
    void aFileNameWiderThanItsRowIsCutVisibly();
    void copyingACutDetailGivesItWhole_data();
    void copyingACutDetailGivesItWhole();
    void rowsAreBuiltAsTheyAreShown();
    void tabGoesFromRowToRow();
};

void HealthSheetTest::footerStatusLabels_data()
{
    using Tint = VaultFooterStatusLabel::Tint;
    QTest::addColumn<VaultStatus>("status");
    QTest::addColumn<VaultFooterStatusLabel>("label");
    const std::optional<QString> vault = QStringLiteral("/v");
    QTest::newRow("no vault") << VaultStatus::empty() << VaultFooterStatusLabel{"No vault", "folder", Tint::secondary};
    // Only the URL decides whether there is a vault, not the flags or counts.
    QTest::newRow("no vault, flags set") << VaultStatus{std::nullopt, true, true, 3, 1, 1}
                                         << VaultFooterStatusLabel{"No vault", "folder", Tint::secondary};
    QTest::newRow("unreadable before cards folder")
        << VaultStatus{vault, false, false}
        << VaultFooterStatusLabel{"Unreadable", "exclamationmark.triangle", Tint::orange};
    QTest::newRow("needs cards folder")
        << VaultStatus{vault, true, false}
        << VaultFooterStatusLabel{"Needs cards folder", "exclamationmark.triangle", Tint::orange};
    QTest::newRow("ready") << VaultStatus{vault, true, true}
                           << VaultFooterStatusLabel{"Ready", "checkmark.circle", Tint::green};
    QTest::newRow("read-only") << VaultStatus{vault, true, true, 0, 0, 0, true}
                               << VaultFooterStatusLabel{"Read-only vault: changes cannot be saved", "lock",
                                      Tint::orange};
}

void HealthSheetTest::footerStatusLabels()
{
    QFETCH(VaultStatus, status);
    QFETCH(VaultFooterStatusLabel, label);
    QCOMPARE(vaultFooterStatusLabel(status), label);
}

void HealthSheetTest::footerShowsCountAndFolder()
{
    QWidget window;
    auto *footer = new VaultStatusFooter(&window);
    window.resize(600, 30);
    QCOMPARE(window.findChild<VaultStatusFooter *>(QStringLiteral("mainBox.vaultStatusFooter")), footer);
    QCOMPARE(footer->height(), 30);
    QCOMPARE(footer->statusText(), QStringLiteral("No vault"));
    QCOMPARE(footer->cardCountText(), QStringLiteral("0"));
    QCOMPARE(footer->vaultText(), QStringLiteral("None"));

    footer->setSnapshot(VaultStatus{QStringLiteral("/home/u/Research Notes"), true, false}, 12345);
    QCOMPARE(footer->statusText(), QStringLiteral("Needs cards folder"));
    QCOMPARE(footer->cardCountText(), QStringLiteral("12,345"));
    QCOMPARE(footer->vaultText(), QStringLiteral("Research Notes"));
    // Labels come in order: status, "Cards", count, "Vault", folder.
    QCOMPARE(visibleTexts(footer),
             (QStringList{"Needs cards folder", "Cards", "12,345", "Vault", "Research Notes"}));
    window.show();
    screenshot(&window, "footer");

    // The count covers every kind of card: an index of inbox cards only is not empty.
    using namespace sarvinel::testing;
    VaultIndexSources sources;
    sources.inboxCards = {inboxCard("20240101000000--a.md")};
    QCOMPARE(vaultFooterCardCount(buildVaultIndex(sources)), 1);
    sources.placedCards = {placedCard("1"), placedCard("1a")};
    sources.literatureNotes = {literatureNote("smith2020")};
    sources.pendingLiteratureNotes = {pendingNote("p.md", "src-1")};
    QCOMPARE(vaultFooterCardCount(buildVaultIndex(sources)), 5);
    QCOMPARE(vaultFooterCardCount(VaultIndex::empty()), 0);
}

void HealthSheetTest::footerKeepsTheFolderToItsLine_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("shown");
    // A short name is shown whole, however its glyphs round.
    for (const char *name : {"hand", "vault", "Research Notes", "Zettelkasten", "Mémoire", "notes 2024"})
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(name);
    QTest::newRow("line feed") << QStringLiteral("Research\nNotes") << QStringLiteral("Research Notes");
    QTest::newRow("paragraph separator") << QStringLiteral("Research\u2029Notes") << QStringLiteral("Research Notes");
    QTest::newRow("tab") << QStringLiteral("Research\tNotes") << QStringLiteral("Research Notes");
    QTest::newRow("longer than the footer") << QStringLiteral("Notes ").repeated(80).trimmed() << QString();
}

// The footer is one line of 30 points. A folder name is any name a folder
// can have: one with a line end was drawn on two lines and clipped to the
// middle of both, and a long one set the footer's (and so the window's)
// least width to its own. It is one line, cut with "…" where the footer
// ends, and whole on a tool tip and for assistive tools.
void HealthSheetTest::footerKeepsTheFolderToItsLine()
{
    QFETCH(QString, folder);
    QFETCH(QString, shown);
    QWidget window;
    auto *footer = new VaultStatusFooter(&window);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(footer);
    window.resize(600, 30);
    footer->setSnapshot(VaultStatus{QStringLiteral("/home/u/") + folder, true, true}, 3);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(footer->minimumSizeHint().width() <= 600);
    auto *value = window.findChild<QLabel *>(QStringLiteral("mainBox.vaultStatusFooter.vault"));
    QVERIFY(value);
    if (!shown.isEmpty()) {
        QCOMPARE(footer->vaultText(), shown);
        QCOMPARE(value->toolTip(), QString());
    } else {
        QVERIFY(footer->vaultText().endsWith(QChar(0x2026)));
        QVERIFY(value->fontMetrics().horizontalAdvance(footer->vaultText()) <= value->width());
        QVERIFY(value->geometry().right() < footer->width());
        QCOMPARE(value->toolTip(), folder);
    }
    QCOMPARE(value->accessibleName(), folder);
}

void HealthSheetTest::placeholders()
{
    int opened = 0;
    EmptyVaultView empty([&] { ++opened; });
    QCOMPARE(empty.windowTitle(), QStringLiteral("Current Card"));
    QCOMPARE(visibleTexts(&empty).mid(0, 2),
             (QStringList{"No Vault Open",
                          "Open a local folder before card files, Folgezettel placement, or search can be used."}));
    QVERIFY(empty.actionButton());
    QCOMPARE(empty.actionButton()->text(), QStringLiteral("Open Vault"));
    empty.resize(640, 420);
    empty.show();
    QTest::mouseClick(empty.actionButton(), Qt::LeftButton);
    QCOMPARE(opened, 1);
    QTest::mouseClick(empty.actionButton(), Qt::LeftButton);
    QCOMPARE(opened, 2);
    screenshot(&empty, "no-vault");

    NoCardsView noCards;
    QCOMPARE(noCards.windowTitle(), QStringLiteral("Current Card"));
    QVERIFY(!noCards.actionButton());
    QVERIFY(noCards.findChildren<QPushButton *>().isEmpty());
    QCOMPARE(visibleTexts(&noCards),
             (QStringList{"No Card Files", "This vault opened successfully, but no Markdown card files were found."}));
    noCards.resize(640, 420);
    noCards.show();
    screenshot(&noCards, "no-cards");
}

void HealthSheetTest::sheetAfterAFailedCheck()
{
    // A check that ended without a report says why, where the results go.
    VaultHealthCheckSheet sheet;
    sheet.setSnapshot(std::nullopt, false, QStringLiteral("The check could not finish."));
    sheet.show();
    auto *failure = sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.failure"));
    QVERIFY(failure && failure->isVisible());
    QVERIFY(visibleTexts(failure).contains(QStringLiteral("Vault Not Checked")));
    QVERIFY(visibleTexts(failure).contains(QStringLiteral("The check could not finish.")));
    QVERIFY(sheet.findChild<QPushButton *>(QStringLiteral("vaultHealth.checkAgain"))->isEnabled());

    // Checking again shows the progress, a report its results.
    sheet.setSnapshot(std::nullopt, true);
    QVERIFY(!failure->isVisible());
    QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.progress"))->isVisible());
    sheet.setSnapshot(reportWith({Status::passed}), false);
    QVERIFY(!failure->isVisible());
    QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.results"))->isVisible());
}

void HealthSheetTest::sheetWhileChecking()
{
    VaultHealthCheckSheet sheet;
    int checks = 0;
    sheet.setCheckAgainAction([&] { ++checks; });
    sheet.setSnapshot(reportWith({Status::passed}), true);
    sheet.show();
    QCOMPARE(sheet.objectName(), QStringLiteral("vaultHealth.sheet"));
    QCOMPARE(sheet.size(), QSize(760, 640));

    auto *checkAgain = sheet.findChild<QPushButton *>(QStringLiteral("vaultHealth.checkAgain"));
    auto *close = sheet.findChild<QPushButton *>(QStringLiteral("vaultHealth.close"));
    auto *progress = sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.progress"));
    QVERIFY(checkAgain && close && progress);
    QVERIFY(!checkAgain->isEnabled());
    QVERIFY(close->isEnabled() && close->isDefault());
    QVERIFY(progress->isVisible());
    QVERIFY(!sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.results"))->isVisible());
    QCOMPARE(visibleTexts(progress).count(QStringLiteral("Checking\u2026")), 6);
    QVERIFY(visibleTexts(progress).contains(QStringLiteral("Sync And Versions")));
    // A report is present, but while checking the header does not show it.
    const auto header = visibleTexts(sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.header")));
    QVERIFY(header.contains(QStringLiteral("Reading the canonical files on disk without changing the workspace.")));
    QVERIFY(!header.contains(QStringLiteral("No problems found")));

    sheet.setSnapshot(std::nullopt, true);
    QCOMPARE(sheet.headerAccessibilityValue(), QStringLiteral("checking"));
    sheet.setSnapshot(std::nullopt, false);
    QVERIFY(checkAgain->isEnabled());
    QVERIFY(!progress->isVisible());
    QTest::mouseClick(checkAgain, Qt::LeftButton);
    QCOMPARE(checks, 1);
    // Last: a palette change rebuilds the sheet's parts.
    sheet.setSnapshot(std::nullopt, true);
    screenshot(&sheet, "sheet-checking");
}

void HealthSheetTest::sheetSummaries_data()
{
    QTest::addColumn<QList<Status>>("statuses");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("value");
    QTest::newRow("healthy") << QList<Status>{Status::passed, Status::passed} << "No problems found" << "healthy";
    QTest::newRow("empty report") << QList<Status>{} << "No problems found" << "healthy";
    QTest::newRow("one warning") << QList<Status>{Status::passed, Status::warning} << "Warnings found" << "warnings";
    QTest::newRow("many warnings") << QList<Status>(9, Status::warning) << "Warnings found" << "warnings";
    QTest::newRow("warning and error") << QList<Status>{Status::warning, Status::error} << "Needs attention"
                                       << "needsAttention";
}

void HealthSheetTest::sheetSummaries()
{
    QFETCH(QList<Status>, statuses);
    QFETCH(QString, summary);
    QFETCH(QString, value);
    VaultHealthCheckSheet sheet;
    sheet.setSnapshot(reportWith(statuses), false);
    sheet.show();
    const auto header = visibleTexts(sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.header")));
    QVERIFY(header.contains(summary));
    QVERIFY(header.contains(QStringLiteral("/home/u/Vault")));
    QVERIFY(std::any_of(header.cbegin(), header.cend(), [](const QString &t) { return t.startsWith("Checked "); }));
    QCOMPARE(sheet.headerAccessibilityValue(), value);
    QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.results"))->isVisible());
}

void HealthSheetTest::noVaultReport()
{
    VaultHealthCheckSheet sheet;
    sheet.setSnapshot(makeNoVaultHealthReport(QDateTime::currentDateTimeUtc()), false);
    sheet.show();
    const auto header = visibleTexts(sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.header")));
    QVERIFY(header.contains(QStringLiteral("No vault open")));
    QVERIFY(header.contains(QStringLiteral("Needs attention")));
    QCOMPARE(sheet.headerAccessibilityValue(), QStringLiteral("needsAttention"));
}

// The header cuts a long vault path after two lines. The pointer brings
// it up whole and as written, though a folder's name looks like HTML, and
// assistive tools read the whole path, not the cut.
void HealthSheetTest::aCutVaultPathIsShownAndReadWhole()
{
    using sarvinel::testing::shownText;
    using sarvinel::testing::shownToolTip;
    const QString path = QStringLiteral("/home/u/<b>Research</b>/") + QString("nested-folder/").repeated(20) + "Vault";
    VaultHealthCheckSheet sheet;
    sheet.setSnapshot(reportWith({Status::passed}, path), false);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QLabel *shown = nullptr;
    for (auto *label : sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.header"))->findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("/home/u/")))
            shown = label;
    }
    QVERIFY(shown);
    QVERIFY(shown->text().endsWith(QChar(0x2026)));
    QCOMPARE(shownText(shown), path);
    QCOMPARE(shownToolTip(shown, shown->rect().center()), path);
}

// The header lays a long vault path out on two lines and cuts it with "…".
// What is selected of it is copied as the path is written: without the
// line break the header put in, and with the cut part whole.
void HealthSheetTest::copyingACutVaultPathGivesItWhole()
{
    const QString path = QStringLiteral("/home/u/Research/") + QString("nested-folder/").repeated(20) + "Vault";
    VaultHealthCheckSheet sheet;
    sheet.setSnapshot(reportWith({Status::passed}, path), false);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QLabel *label = nullptr;
    for (auto *candidate : sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.header"))->findChildren<QLabel *>()) {
        if (candidate->text().startsWith(QStringLiteral("/home/u/")))
            label = candidate;
    }
    QVERIFY(label);
    const QString shown = label->text();
    const qsizetype lineBreak = shown.indexOf(QLatin1Char('\n'));
    QVERIFY(lineBreak > 0 && shown.endsWith(QChar(0x2026)));
    const QString firstLine = shown.left(lineBreak);
    QVERIFY(path.startsWith(firstLine));

    const auto copiedOf = [label](qsizetype start, qsizetype length) {
        label->setSelection(int(start), int(length));
        return copiedByTheKeys(label);
    };
    QCOMPARE(copiedOf(0, shown.size()), path);
    QCOMPARE(copiedOf(0, lineBreak + 1), firstLine);
    QCOMPARE(copiedOf(shown.size() - 1, 1), path.mid(lineBreak));
}

void HealthSheetTest::sectionsAndRows()
{
    auto report = reportWith({});
    report.sections[0].items = {
        VaultHealthCheckItem::make(Status::passed, "Vault folder is readable", "/home/u/Vault", QString("/home/u/Vault")),
        VaultHealthCheckItem::make(Status::error, "Cards folder is missing", "/home/u/Vault/cards/",
                                   QString("/home/u/Vault")),
        VaultHealthCheckItem::make(Status::passed, "Markdown card files inspected",
                                   "1,204 files were read from the cards folder.", QString("/home/u/Vault/cards"))};
    report.sections[1].items = {VaultHealthCheckItem::make(
        Status::warning, "Unresolved file versions require review",
        QString("Sarvinel preserved the competing versions and did not choose or merge them automatically. ").repeated(4),
        QString("/home/u/Vault/cards/4a--a-long-title.md"))};
    report.sections[2].items = {VaultHealthCheckItem::make(Status::passed, "Card identities and metadata agree",
                                                           "No duplicate identities were found.")};
    // Two rows alike but for their card: each names the card's file.
    report.sections[4].items = {
        VaultHealthCheckItem::make(Status::warning, "Citation key is missing",
            "Citation key not found in BibTeX bibliography: smith", QString("/home/u/Vault/cards/7b--seven.md")),
        VaultHealthCheckItem::make(Status::warning, "Citation key is missing",
            "Citation key not found in BibTeX bibliography: smith", QString("/home/u/Vault/cards/8--eight.md"))};
    // references and derivedState stay empty: headers only.
    VaultHealthCheckSheet sheet;
    QStringList revealed;
    sheet.setRevealAction([&](const QString &path) { revealed.append(path); });
    sheet.setSnapshot(report, false);
    sheet.show();

    for (const auto kind : VaultHealthSection::allKinds())
        QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.section.") + rawValue(kind)));
    const auto texts = visibleTexts(sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.results")));
    for (const char *title : {"Vault Structure", "Sync And Versions", "Card Identity", "References", "Bibliography",
                              "Derived State", "Cards folder is missing", "1,204 files were read from the cards folder.",
                              "7b--seven.md", "8--eight.md", "4a--a-long-title.md"})
        QVERIFY2(texts.contains(QString::fromUtf8(title)), title);
    // A detail that already names its file gets no second line.
    QCOMPARE(sheet.findChildren<QLabel *>(QStringLiteral("vaultHealth.row.file")).size(), 3);

    QStringList names;
    for (const auto *button : sheet.findChildren<QToolButton *>()) {
        names.append(button->accessibleName());
        QCOMPARE(button->toolTip(), QStringLiteral("Reveal in File Manager"));
    }
    // The item without a file has no reveal button.
    QCOMPARE(names, (QStringList{"Reveal Vault in File Manager", "Reveal Vault in File Manager", "Reveal cards in File Manager",
                                 "Reveal 4a--a-long-title.md in File Manager", "Reveal 7b--seven.md in File Manager",
                                 "Reveal 8--eight.md in File Manager"}));
    QTest::mouseClick(sheet.findChildren<QToolButton *>().at(2), Qt::LeftButton);
    QCOMPARE(revealed, QStringList{"/home/u/Vault/cards"});
    screenshot(&sheet, "sheet-report");
}

void HealthSheetTest::closeAndDismiss()
{
    VaultHealthCheckSheet sheet;
    int dismissed = 0;
    sheet.setDismissAction([&] { ++dismissed; });
    sheet.setSnapshot(std::nullopt, true);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    // Return presses the default "Close", even while a check runs.
    QTest::keyClick(&sheet, Qt::Key_Return);
    QCOMPARE(dismissed, 1);
    QVERIFY(!sheet.isVisible());
    sheet.show();
    QTest::mouseClick(sheet.findChild<QPushButton *>(QStringLiteral("vaultHealth.close")), Qt::LeftButton);
    QCOMPARE(dismissed, 2);
}

void HealthSheetTest::revealShowsFolders()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/cards";
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + "/run.desktop");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(folderToReveal(folder), folder);
    // A file is never opened: its folder is.
    QCOMPARE(folderToReveal(folder + "/run.desktop"), folder);
    QCOMPARE(folderToReveal(folder + "/gone.md"), folder);
}

void HealthSheetTest::longNamesWrapInsideTheSheet_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("file");
    const QString longName = QStringLiteral("1a2b3c4d5e6f7g8h--").append(QString("very-long-title-").repeated(12)) + ".md";
    const QString longPath = QStringLiteral("Local artifact target not found: ../images/") + QString("nested-folder/").repeated(12)
        + "figure.png";
    QTest::newRow("file name") << "Local file is missing" << "Local artifact target not found: figure.png"
                               << "/home/u/Vault/cards/" + longName;
    QTest::newRow("path in the detail") << "Local file is missing" << longPath << "/home/u/Vault/cards/4--four.md";
    QTest::newRow("word in the title") << QString("Unreadable").repeated(20) << "Detail" << "/home/u/Vault/cards/4--four.md";
}

// A text wider than the sheet (a file name, a path in the detail, a title)
// wraps or is cut inside its row: it must not widen the rows past the
// results' edge, which cut off the reveal buttons of every row and the
// panels' right sides.
void HealthSheetTest::longNamesWrapInsideTheSheet()
{
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(QString, file);
    auto report = reportWith({});
    report.sections[3].items = {VaultHealthCheckItem::make(Status::warning, title, detail, file)};
    VaultHealthCheckSheet sheet;
    sheet.setSnapshot(report, false);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    auto *results = sheet.findChild<QScrollArea *>(QStringLiteral("vaultHealth.results"));
    QTRY_VERIFY(results->widget()->width() <= results->viewport()->width());
    auto *reveal = sheet.findChild<QToolButton *>();
    const QRect shown = results->viewport()->rect();
    QVERIFY(shown.contains(QRect(reveal->mapTo(results->viewport(), QPoint(0, 0)), reveal->size())));
}

void HealthSheetTest::aDetailWordWiderThanItsRowIsCutVisibly_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("cut");
    // A path written with backslashes has no place to wrap; one written
    // with slashes wraps after each of them.
    const QString file = QStringLiteral("C:\\Users\\u\\<b>Zotero</b>\\storage\\")
        + QString("Smith_2020_A_long_title_of_the_paper").repeated(4) + QStringLiteral(".pdf");
    QTest::newRow("a word alone") << file << true;
    QTest::newRow("a word after words")
        << QStringLiteral("smith2020 refers to a local attachment that was not found: ") + file << true;
    QTest::newRow("a path that wraps at its slashes")
        << QStringLiteral("/home/u/") + QString("nested_folder_name/").repeated(8) + QStringLiteral("Vault") << false;
    QTest::newRow("a sentence that wraps")
        << QString("The competing versions were kept and not merged. ").repeated(6).trimmed() << false;
}

// A detail wraps at its words. A word wider than the row, such as a long
// path, cannot wrap: it ran past the row's edge and was cut there without a
// sign. It is now cut with "…", keeping its end, and the whole detail shows
// on the tool tip, as written, and is what assistive tools read.
void HealthSheetTest::aDetailWordWiderThanItsRowIsCutVisibly()
{
    using sarvinel::testing::shownText;
    using sarvinel::testing::shownToolTip;
    QFETCH(QString, detail);
    QFETCH(bool, cut);
    auto report = reportWith({});
    report.sections[3].items = {VaultHealthCheckItem::make(Status::warning, "Item", detail, QString("/home/u/x.md"))};
    VaultHealthCheckSheet sheet;
    sheet.setSnapshot(report, false);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QLabel *label = nullptr;
    for (auto *candidate : sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.results"))->findChildren<QLabel *>()) {
        if (shownText(candidate) == detail)
            label = candidate;
    }
    QVERIFY(label);
    const QFontMetrics metrics(label->font());
    const int width = label->contentsRect().width();
    QVERIFY(metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, label->text()).width() <= width);
    QCOMPARE(label->text().contains(QChar(0x2026)), cut);
    QCOMPARE(shownToolTip(label, label->rect().center()), cut ? detail : QString());
    if (cut)
        QVERIFY(label->text().endsWith(QStringLiteral("paper.pdf")));
    else
        QCOMPARE(label->text(), detail);
    screenshot(&sheet, QStringLiteral("sheet-cut-detail-") + QTest::currentDataTag());
}

// The file line under a detail is one line. A file name wider than the row
// was cut at its edge without a sign; it is now cut in its middle with "…",
// keeping its address and its extension, and shows whole on its tool tip.
void HealthSheetTest::aFileNameWiderThanItsRowIsCutVisibly()
{
    using sarvinel::testing::shownText;
    using sarvinel::testing::shownToolTip;
    const QString name = QStringLiteral("4a--<b>") + QString("a_very_long_title_").repeated(12) + QStringLiteral("end.md");
    auto report = reportWith({});
    report.sections[3].items = {VaultHealthCheckItem::make(Status::warning, "Item", "Detail", "/home/u/Vault/cards/" + name)};
    VaultHealthCheckSheet sheet;
    sheet.setSnapshot(report, false);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    auto *label = sheet.findChild<QLabel *>(QStringLiteral("vaultHealth.row.file"));
    QVERIFY(label);
    QTRY_VERIFY(label->text().contains(QChar(0x2026)));
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
    QVERIFY(label->text().startsWith(QStringLiteral("4a--")));
    QVERIFY(label->text().endsWith(QStringLiteral("end.md")));
    QCOMPARE(shownText(label), name);
    QCOMPARE(shownToolTip(label, label->rect().center()), name);
    label->setSelection(0, int(label->text().size()));
    QCOMPARE(copiedByTheKeys(label), name);
}

namespace {

// A path with no place to wrap, wider than a row.
QString citedFile()
{
    return QStringLiteral("Zotero\\storage\\") + QString("Smith_2020_A_long_title_of_the_paper").repeated(4)
        + QStringLiteral(".pdf");
}

} // namespace

void HealthSheetTest::copyingACutDetailGivesItWhole_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("copied");
    const QString file = citedFile();
    const QString words = QStringLiteral("smith2020 refers to a local attachment that was not found: ");
    QTest::newRow("all of it") << "smith2020" << "paper.pdf" << words + file;
    QTest::newRow("words before the cut") << "smith2020" << "refers" << "smith2020 refers";
    QTest::newRow("the cut's ellipsis") << "\u2026" << "\u2026" << file;
    QTest::newRow("words into the cut") << "found:" << "\u2026" << "found: " + file;
}

// A detail's word too wide for its row is cut with "…". What is selected
// of it is copied as the detail has it: a selection that reaches into the
// cut word copies the word whole, never the "…" that stands for its middle.
void HealthSheetTest::copyingACutDetailGivesItWhole()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, copied);
    const QString detail = QStringLiteral("smith2020 refers to a local attachment that was not found: ") + citedFile();
    auto report = reportWith({});
    report.sections[3].items = {VaultHealthCheckItem::make(Status::warning, "Item", detail, QString("/home/u/x.md"))};
    VaultHealthCheckSheet sheet;
    sheet.setSnapshot(report, false);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QLabel *label = nullptr;
    for (auto *candidate : sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.results"))->findChildren<QLabel *>()) {
        if (sarvinel::testing::shownText(candidate) == detail)
            label = candidate;
    }
    QVERIFY(label);
    QVERIFY(label->text().contains(QChar(0x2026)));

    const QString shown = label->text();
    const qsizetype start = shown.indexOf(from);
    const qsizetype end = shown.indexOf(to, start) + to.size();
    QVERIFY(start >= 0 && end > start);
    label->setSelection(int(start), int(end - start));
    QCOMPARE(copiedByTheKeys(label), copied);
}

namespace {

// `count` findings of missing files in the references section; every
// fifth has no file to reveal.
VaultHealthReport reportWithFindings(int count)
{
    auto report = reportWith({});
    auto &items = report.sections[3].items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString file = QStringLiteral("/home/u/Vault/cards/%1--card.md").arg(i);
        items.append(VaultHealthCheckItem::make(Status::warning, QStringLiteral("Local file is missing"),
            QStringLiteral("Local artifact target not found: images/figure-%1.png").arg(i),
            i % 5 == 4 ? std::nullopt : std::optional(file)));
    }
    return report;
}

QList<VaultHealthCheckRow *> builtRows(const QWidget &sheet)
{
    return sheet.findChildren<VaultHealthCheckRow *>();
}

// The row whose detail names finding `i`, when it is built.
VaultHealthCheckRow *builtRow(const QWidget &sheet, int i)
{
    const QString detail = QStringLiteral("Local artifact target not found: images/figure-%1.png").arg(i);
    for (auto *row : builtRows(sheet)) {
        for (const auto *label : row->findChildren<QLabel *>()) {
            if (label->text() == detail)
                return row;
        }
    }
    return nullptr;
}

bool isShownIn(const QWidget *widget, const QScrollArea *area)
{
    const QRect rect(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
    return widget->isVisible() && area->viewport()->rect().contains(rect);
}

} // namespace

// A report of thousands of findings builds widgets only for the rows in
// view (and a screen around them): before, every finding had its widgets
// and the sheet of a large vault froze the window for many seconds.
void HealthSheetTest::rowsAreBuiltAsTheyAreShown()
{
    constexpr int findings = 10000;
    VaultHealthCheckSheet sheet;
    QStringList revealed;
    sheet.setRevealAction([&](const QString &path) { revealed.append(path); });
    sheet.setSnapshot(reportWithFindings(findings), false);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    auto *results = sheet.findChild<QScrollArea *>(QStringLiteral("vaultHealth.results"));
    const auto bounded = [&] { return builtRows(sheet).size() > 0 && builtRows(sheet).size() < 200; };
    QVERIFY(bounded());
    QVERIFY(builtRow(sheet, 0) && isShownIn(builtRow(sheet, 0), results));
    QVERIFY(!builtRow(sheet, findings - 1));
    // Every section header stays, empty ones included.
    for (const auto kind : VaultHealthSection::allKinds())
        QVERIFY(sheet.findChild<QWidget *>(QStringLiteral("vaultHealth.section.") + rawValue(kind)));

    // Scrolled to the end: the last rows are built, the first ones gone.
    results->verticalScrollBar()->setValue(results->verticalScrollBar()->maximum());
    QTRY_VERIFY(builtRow(sheet, findings - 1) && isShownIn(builtRow(sheet, findings - 1), results));
    QVERIFY(!builtRow(sheet, 0));
    QVERIFY(bounded());

    // A built row is whole: its detail selectable, its file named, its
    // button revealing that file.
    VaultHealthCheckRow *row = builtRow(sheet, findings - 2);
    QVERIFY(row);
    const auto labels = row->findChildren<QLabel *>();
    const auto detail = std::find_if(labels.cbegin(), labels.cend(),
        [](const QLabel *label) { return label->text().startsWith(QStringLiteral("Local artifact")); });
    QVERIFY(detail != labels.cend());
    QVERIFY((*detail)->textInteractionFlags() & Qt::TextSelectableByMouse);
    QVERIFY(row->findChild<QLabel *>(QStringLiteral("vaultHealth.row.file")));
    QTest::mouseClick(row->revealButton(), Qt::LeftButton);
    QCOMPARE(revealed, QStringList{QStringLiteral("/home/u/Vault/cards/9998--card.md")});
    // The finding without a file has no button.
    QVERIFY(builtRow(sheet, findings - 1) && !builtRow(sheet, findings - 1)->revealButton());
}

// Tab goes through the rows' reveal buttons in the report's order, rows
// not built yet included (they are built and scrolled into view), then to
// the footer's buttons, and back.
void HealthSheetTest::tabGoesFromRowToRow()
{
    VaultHealthCheckSheet sheet;
    sheet.setSnapshot(reportWithFindings(400), false);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    sheet.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&sheet));
    auto *results = sheet.findChild<QScrollArea *>(QStringLiteral("vaultHealth.results"));
    auto *close = sheet.findChild<QPushButton *>(QStringLiteral("vaultHealth.close"));
    auto *checkAgain = sheet.findChild<QPushButton *>(QStringLiteral("vaultHealth.checkAgain"));
    const auto focusedRow = [&]() -> int {
        for (int i = 0; i < 400; ++i) {
            if (auto *row = builtRow(sheet, i); row && row->revealButton() && row->revealButton()->hasFocus())
                return i;
        }
        return -1;
    };

    close->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedRow(), 0);
    // Rows 0 to 3 have a button, row 4 none: it is passed over.
    for (const int expected : {1, 2, 3, 5}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusedRow(), expected);
    }
    // Far below the rows built at first: each Tab builds and shows its row.
    for (int i = 0; i < 200; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(focusedRow(), 255);
    QVERIFY(isShownIn(builtRow(sheet, 255)->revealButton(), results));
    QVERIFY(builtRows(sheet).size() < 200);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusedRow(), 253);

    // Backwards from the footer: the last row's button; forwards from it,
    // the footer.
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Tab, Qt::ShiftModifier);
    QVERIFY(checkAgain->hasFocus());
    QTest::keyClick(checkAgain, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focusedRow(), 398);
    QVERIFY(isShownIn(builtRow(sheet, 398)->revealButton(), results));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(checkAgain->hasFocus());
}

QTEST_MAIN(HealthSheetTest)
#include "tst_health_sheet.moc"
