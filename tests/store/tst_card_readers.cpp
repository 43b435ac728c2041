/*
 * Checks the readers that turn Markdown files with a :ZETTEL: drawer into placed cards, literature
 * notes and pending literature notes. Each test builds its own temporary vault, calls the readers
 * on it and compares the results, so no vault is shared between tests. The placed-card reader for
 * a whole vault skips an inbox card, while the readers for a single file throw an error that names
 * it. A pending note also depends on a second file, the bibliography manifest, which supplies its
 * temporary key.
 */
#include "store/CardReaders.h"
#include "store/CardStoreErrors.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;
using sarvinel::testing::write;

namespace {

QByteArray placed(const QByteArray &address, const QByteArray &title)
{
    return ":ZETTEL:\n:type: zettel\n:zettel-id: " + address + "\n:title: " + title + "\n:END:\n\n# " + title + "\n";
}

QStringList fileNames(const QList<ZettelCard> &cards)
{
    // The folder part is a temporary path that changes with each run, so only the file names can
    // be compared with fixed text.
    QStringList names;
    for (const ZettelCard &card : cards)
        names.append(QFileInfo(card.fileURL).fileName());
    return names;
}

} // namespace

class CardReadersTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init before each test function, so the default locale is the same whatever the
    // machine's own setting is.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void placedCardsInBoxOrder();
    void singleReadersRefuseOtherKinds();
    void pendingNotesTakeTheirTemporaryKey();
    void unreadableVaultGivesNoCards();
};

void CardReadersTest::placedCardsInBoxOrder()
{
    QTemporaryDir vault;
    const QString cards = vault.filePath(QStringLiteral("cards"));
    // The files are written in the reverse of the expected order. 4a1 must come before 4a10, and
    // the two cards at 2a are both kept, ordered by file name. The trashed card has a valid placed
    // drawer, so only its folder can keep it out.
    write(cards + "/4a10--ten.md", placed("4a10", "Ten"));
    write(cards + "/4a1--one.md", placed("4a1", "One"));
    write(cards + "/2a--second.md", placed("2a", "Second"));
    write(cards + "/2a--first.md", placed("2a", "First"));
    write(cards + "/trash/1--gone.md", placed("1", "Gone"));
    write(cards + "/20261213--inbox.md", ":ZETTEL:\n:type: inbox\n:END:\n\n# Inbox\n");
    QCOMPARE(fileNames(readPlacedCards(vault.path())),
             (QStringList{"2a--first.md", "2a--second.md", "4a1--one.md", "4a10--ten.md"}));
}

void CardReadersTest::singleReadersRefuseOtherKinds()
{
    QTemporaryDir vault;
    const QString inbox = vault.filePath(QStringLiteral("cards/20261213--inbox.md"));
    write(inbox, ":ZETTEL:\n:type: inbox\n:END:\n\n# Inbox\n");
    // A reader that returns runs into QFAIL, so the test passes only through the catch block. The
    // error carries the bare file name, not the full path.
    try {
        readPlacedCard(inbox);
        QFAIL("an inbox card was read as a placed card");
    } catch (const CardFileReadError &error) {
        QCOMPARE(error.errorCase(), CardFileReadError::Case::unplacedCard);
        QCOMPARE(error.detail(), QStringLiteral("20261213--inbox.md"));
    }
    try {
        readLiteratureNote(inbox);
        QFAIL("an inbox card was read as a literature note");
    } catch (const LiteratureNoteError &error) {
        QCOMPARE(error.description(), QStringLiteral("This file is not a literature note: 20261213--inbox.md."));
    }
    const QString lit = vault.filePath(QStringLiteral("cards/smith2020--book.md"));
    write(lit, ":ZETTEL:\n:type: lit\n:citekey: smith2020\n:title: Book\n:END:\n\n# Book\n");
    QCOMPARE(readLiteratureNote(lit).citekey, QStringLiteral("smith2020"));
}

void CardReadersTest::pendingNotesTakeTheirTemporaryKey()
{
    QTemporaryDir vault;
    const QByteArray pending = ":ZETTEL:\n:type: lit-pending\n:pending-source-id: S1\n:title: Paper\n:created: 2026-01-01T00:00:00Z\n:END:\n\n# Paper\n";
    // Both files hold the same bytes, including the source id S1, so only their names can tell
    // them apart.
    write(vault.filePath(QStringLiteral("cards/listed.md")), pending);
    write(vault.filePath(QStringLiteral("cards/renamed.md")), pending);

    // Without a manifest there are no keys, and no error.
    QCOMPARE(readPendingLiteratureNote(vault.filePath(QStringLiteral("cards/listed.md")), vault.path()).temporaryBibKey,
             std::nullopt);

    QJsonObject source;
    // The filler makes the source's id x, not the S1 in the notes, so the match below has to come
    // from noteFileName.
    for (const char *key : {"id", "status", "sourceKind", "title", "author", "year", "publisher", "place", "edition",
                            "containerTitle", "journalTitle", "volume", "issue", "pages", "isbn", "doi",
                            "capturedText", "created", "updated"})
        source.insert(QLatin1String(key), QStringLiteral("x"));
    source.insert(QStringLiteral("temporaryBibKey"), QStringLiteral("paper2020"));
    source.insert(QStringLiteral("noteFileName"), QStringLiteral("listed.md"));
    const QJsonObject manifest{{"version", 1}, {"updated", "2026-01-01T00:00:00Z"}, {"sources", QJsonArray{source}}};
    write(vault.filePath(QStringLiteral("bibliography-import/manifest.json")), QJsonDocument(manifest).toJson());
    QCOMPARE(readPendingBibliographySources(vault.path()).sources.size(), 1);
    QCOMPARE(readPendingLiteratureNote(vault.filePath(QStringLiteral("cards/listed.md")), vault.path()).temporaryBibKey,
             std::optional<QString>(QStringLiteral("paper2020")));
    const QList<PendingLiteratureNote> notes = readPendingLiteratureNotes(vault.path());
    QCOMPARE(notes.size(), 2);
    // The order of the notes is left open. The file that the manifest does not name stays in the
    // list, without a key.
    for (const PendingLiteratureNote &note : notes) {
        const bool listed = note.fileURL.endsWith(QStringLiteral("listed.md"));
        QCOMPARE(note.temporaryBibKey.has_value(), listed);
    }
}

void CardReadersTest::unreadableVaultGivesNoCards()
{
    QTemporaryDir parent;
    // The folder is never created, and the readers must answer with an empty list instead of
    // throwing.
    QCOMPARE(readPlacedCards(parent.filePath(QStringLiteral("absent"))), QList<ZettelCard>{});
    QCOMPARE(readLiteratureNotes(parent.filePath(QStringLiteral("absent"))), QList<LiteratureNote>{});
}

QTEST_GUILESS_MAIN(CardReadersTest)
#include "tst_card_readers.moc"
