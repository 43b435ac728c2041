/*
 * Checks vault validation from single rules up to the merged report of a whole vault. The helpers
 * build cards and notes in memory from "key=value" pairs, so most tests need neither files nor a
 * parser; parseRules feeds real drawer text and localArtifacts works on a temporary directory.
 * Results are compared as "kind: message" lines in order, with file names checked separately, so
 * wording and order are both part of what is tested. The table-driven tests take their rows from
 * the matching _data slot. The default locale is process-wide state: it is set before the first
 * test, and the sorting test changes it and puts it back.
 */
#include "index/VaultValidation.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

using namespace sarvinel;

namespace {

// "key=value" pairs; a pair without "=" is a key with an empty value.
DrawerMetadata drawer(const QStringList &pairs)
{
    // The first "=" splits a pair and nothing is trimmed: "type= Zettel " stores " Zettel " with
    // its blanks, and "id=" stores a present key with an empty value. Several rows depend on the
    // difference between a blank value and an absent key.
    DrawerMetadata metadata;
    for (const QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            metadata.insert(pair, QString());
        else
            metadata.insert(pair.left(equals), pair.mid(equals + 1));
    }
    return metadata;
}

ZettelCard placed(const QString &fileName, const QStringList &pairs)
{
    // References are left at their default, so a card built here has no links, citations or
    // artifacts unless a test appends them.
    ZettelCard card;
    card.fileURL = QStringLiteral("/vault/cards/") + fileName;
    card.id = card.fileURL;
    card.metadata = drawer(pairs);
    // Without an "id" key the UUID keeps its default, whereas "id= " sets a blank one. Unlike
    // note(), there is no fallback to the file path.
    if (card.metadata.contains(QStringLiteral("id")))
        card.uuid = card.metadata.value(QStringLiteral("id"));
    card.zettelID = card.metadata.value(QStringLiteral("zettel-id"));
    // Parsed from the same string that zettelID holds, so the raw and the parsed address cannot
    // drift apart within a fixture.
    card.folgezettel = FolgezettelID::parse(card.zettelID);
    card.title = card.metadata.value(QStringLiteral("title"));
    return card;
}

// Notes carry their file path as UUID when the drawer has no "id".
template<typename Note>
Note note(const QString &fileName, const QStringList &pairs)
{
    Note result;
    result.fileURL = QStringLiteral("/vault/cards/") + fileName;
    result.id = result.fileURL;
    result.metadata = drawer(pairs);
    // The path is used only when the key is absent. "id=" gives an empty UUID instead, which is
    // how duplicateUUIDs gets two notes with the same blank UUID.
    result.uuid = result.metadata.value(QStringLiteral("id"), result.fileURL);
    result.title = result.metadata.value(QStringLiteral("title"));
    return result;
}

// "kind: message" of each diagnostic, in order.
QStringList describe(const QList<VaultIndexDiagnostic> &diagnostics)
{
    // The file is left out of these lines. Tests that care about it compare fileNames() of the
    // same list, whose entries stand at the same positions.
    QStringList lines;
    for (const VaultIndexDiagnostic &diagnostic : diagnostics)
        lines.append(rawValue(diagnostic.kind) + QStringLiteral(": ") + diagnostic.message);
    return lines;
}

QStringList fileNames(const QList<VaultIndexDiagnostic> &diagnostics)
{
    QStringList names;
    // A path without a slash comes back whole, because lastIndexOf then gives -1 and the cut
    // starts at 0.
    for (const VaultIndexDiagnostic &diagnostic : diagnostics)
        names.append(diagnostic.fileURL.mid(diagnostic.fileURL.lastIndexOf(u'/') + 1));
    return names;
}

BibTeXBibliography bibliographyWith(const QStringList &keys)
{
    // Entries are filed under the lower-cased key while the entry itself keeps the given spelling.
    // Keys that differ only in case would share one slot, the later replacing the earlier.
    QHash<QString, BibTeXEntry> entries;
    for (const QString &key : keys)
        entries.insert(key.toLower(), BibTeXEntry{QStringLiteral("book"), key, {}, QStringLiteral("/vault/refs.bib")});
    return BibTeXBibliography(QStringLiteral("/vault/refs.bib"), entries);
}

// The address agrees with the file name "1a--idea.md" used in the "complete" row, so that row
// yields no mismatch either.
const QStringList completePlaced{"id=A1", "type=zettel", "zettel-id=1a", "title=Idea"};

} // namespace

// Qt Test runs initTestCase first and then the other slots in declaration order. A slot whose name
// ends in _data is not a test of its own: it fills the table for the slot it is named after, which
// then runs once per row.
class VaultValidationTest : public QObject {
    Q_OBJECT

private slots:
    // Gives the tests a fixed starting locale whatever the machine uses. vaultDiagnosticsAreSorted
    // sets the same one again at its end.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void kindRawValues();
    void diagnosticID();
    void placedCardRules_data();
    void placedCardRules();
    void noteRules_data();
    void noteRules();
    void parseRules_data();
    void parseRules();
    void duplicateUUIDs();
    void duplicateAddresses();
    void cardLinksAndCitations();
    void localArtifacts();
    void vaultDiagnosticsAreSorted();
};

void VaultValidationTest::kindRawValues()
{
    // Spelled out as text rather than derived from the enum, so renaming a kind's raw value makes
    // this test fail.
    const QStringList names{"duplicateUUID", "duplicateZettelID", "filenameDrawerMismatch", "brokenCardLink",
        "missingArtifactPath", "missingCitationKey", "missingUUID", "missingZettelID", "missingTitle",
        "invalidMetadata"};
    for (const QString &name : names) {
        const std::optional<VaultIndexDiagnostic::Kind> kind = diagnosticKindFromRawValue(name);
        // Has to come before the dereference below: on failure the macro leaves the function, so
        // an empty optional is never read. The name is passed as the message to show which
        // spelling failed.
        QVERIFY2(kind.has_value(), qPrintable(name));
        QCOMPARE(rawValue(*kind), name);
    }
    // The lookup is case-sensitive, and an empty string is no kind either.
    QVERIFY(!diagnosticKindFromRawValue(u"DuplicateUUID"));
    QVERIFY(!diagnosticKindFromRawValue(u""));
}

void VaultValidationTest::diagnosticID()
{
    // The path contains a blank and the message a colon, which shows that the id joins kind, path
    // and message with ":" and escapes nothing.
    const VaultIndexDiagnostic diagnostic{VaultIndexDiagnostic::Kind::brokenCardLink,
        QStringLiteral("Card link target not found: 9"), QStringLiteral("/vault/cards/a b.md")};
    QCOMPARE(diagnostic.id(), QStringLiteral("brokenCardLink:/vault/cards/a b.md:Card link target not found: 9"));
}

void VaultValidationTest::placedCardRules_data()
{
    // Column names and types must match the QFETCH calls in placedCardRules, and each row streams
    // its values in this order.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("complete") << "1a--idea.md" << completePlaced << QStringList();
    // An id of two blanks counts as missing, just as the absent title does. The address matches
    // the file name, so only drawer rules speak here, and the expected list also fixes their
    // order.
    QTest::newRow("every drawer rule, in order")
        << "1a.md" << QStringList{"id=  ", "zettel-id=1a", "type=lit", "citekey=smith"}
        << QStringList{"missingUUID: Placed card is missing an `id` drawer field.",
               "missingTitle: Placed card is missing a `title` drawer field.",
               "invalidMetadata: Placed cards must use `type: zettel`; `type: lit` is not valid for a Folgezettel card.",
               "invalidMetadata: Placed cards cannot have a `citekey`; citekeys belong to `type: lit` literature "
               "notes."};
    QTest::newRow("no type key quotes nothing")
        << "1a.md" << QStringList{"id=A1", "zettel-id=1a", "title=Idea"}
        << QStringList{"invalidMetadata: Placed cards must use `type: zettel`; `type: ` is not valid for a "
                       "Folgezettel card."};
    QTest::newRow("type in other case and blanks is zettel")
        << "1a.md" << QStringList{"id=A1", "zettel-id=1a", "title=Idea", "type= Zettel "} << QStringList();
    // With a blank address only the missing field is reported; no filename mismatch is added on
    // top.
    QTest::newRow("blank address")
        << "--x.md" << QStringList{"id=A1", "zettel-id= ", "title=Idea", "type=zettel"}
        << QStringList{"missingZettelID: Placed card is missing a `zettel-id` drawer field."};
    QTest::newRow("file name differs only in case") << "1a--idea.md"
                                                   << QStringList{"id=A1", "type=zettel", "zettel-id=1A", "title=I"}
                                                   << QStringList();
    // The part of the file name before "--" is compared with the drawer address: "1a" from
    // "1a--idea.md" against "1b".
    QTest::newRow("file name names another address")
        << "1a--idea.md" << QStringList{"id=A1", "type=zettel", "zettel-id=1b", "title=I"}
        << QStringList{"filenameDrawerMismatch: Filename ID `1a` does not match drawer ID `1b`."};
    // Without "--" the whole name before the extension serves as the ID, so "1a.md" also gives
    // "1a".
    QTest::newRow("file name without separator")
        << "1a.md" << QStringList{"id=A1", "type=zettel", "zettel-id=1b", "title=I"}
        << QStringList{"filenameDrawerMismatch: Filename ID `1a` does not match drawer ID `1b`."};
    // Nothing stands before "--", so there is no filename ID to hold against "1b" and no mismatch
    // is reported.
    QTest::newRow("empty stem is never compared")
        << "--idea.md" << QStringList{"id=A1", "type=zettel", "zettel-id=1b", "title=I"} << QStringList();
}

void VaultValidationTest::placedCardRules()
{
    QFETCH(QString, fileName);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, expected);
    const ZettelCard card = placed(fileName, pairs);
    // The set holds the known addresses that card links are looked up in. These cards have no
    // references, so neither it nor the empty bibliography adds a diagnostic.
    const QList<VaultIndexDiagnostic> diagnostics = validatePlacedCard(card, {QStringLiteral("1a")},
        BibTeXBibliography::empty());
    QCOMPARE(describe(diagnostics), expected);
    // describe() drops the path, so it is checked here for each diagnostic.
    for (const VaultIndexDiagnostic &diagnostic : diagnostics)
        QCOMPARE(diagnostic.fileURL, card.fileURL);
}

void VaultValidationTest::noteRules_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("pairs");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("inbox complete") << "inbox" << QStringList{"id=U1", "title=T", "type=inbox"} << QStringList();
    // "hub=false" and an empty "zettel-id" are still reported, so these rules ask whether the key
    // is present, not what it holds. The missing id is reported although note() has filled the
    // UUID with the file path, which means the rule reads the drawer and not the uuid field.
    QTest::newRow("inbox every rule")
        << "inbox" << QStringList{"title=", "hub=false", "zettel-id=", "citekey=x"}
        << QStringList{"missingUUID: Inbox card is missing an `id` drawer field.",
               "missingTitle: Inbox card is missing a `title` drawer field.",
               "invalidMetadata: Inbox cards cannot be hub cards. Remove `hub` or place the card as a Zettel first.",
               "invalidMetadata: Inbox cards cannot have a `zettel-id`; place the card as a Zettel first.",
               "invalidMetadata: Inbox cards cannot have a `citekey`; bind source notes as `type: lit`."};
    // Neither a title nor a type is given and nothing is reported: unlike an inbox card, a
    // literature note may lack a title here.
    QTest::newRow("literature complete") << "lit" << QStringList{"id=U1", "citekey=smith"} << QStringList();
    // The note's citekey falls back to its file name, but the drawer lacks one.
    QTest::newRow("literature every rule")
        << "lit" << QStringList{"citekey= ", "zettel-id=1", "hub="}
        << QStringList{"missingUUID: Literature note is missing an `id` drawer field.",
               "invalidMetadata: Literature notes must have a `citekey` drawer field.",
               "invalidMetadata: Literature notes cannot have a `zettel-id`. Create a separate Zettel from the idea "
               "instead.",
               "invalidMetadata: Literature notes cannot be hub cards. `hub` is only valid on `type: zettel`."};
    // As with literature notes, the absent title raises nothing; the id and the source id are
    // enough.
    QTest::newRow("pending complete") << "pending" << QStringList{"id=U1", "pending-source-id=S1"} << QStringList();
    QTest::newRow("pending every rule")
        << "pending" << QStringList{"id=", "citekey=k", "zettel-id=1", "hub=yes"}
        << QStringList{"missingUUID: Pending literature note is missing an `id` drawer field.",
               "invalidMetadata: Pending literature notes must have a `pending-source-id` drawer field.",
               "invalidMetadata: Pending literature notes cannot have a `citekey`; reconcile the source before "
               "promoting it to `type: lit`.",
               "invalidMetadata: Pending literature notes cannot have a `zettel-id`. Create a separate Zettel from "
               "the idea instead.",
               "invalidMetadata: Pending literature notes cannot be hub cards. `hub` is only valid on `type: "
               "zettel`."};
}

void VaultValidationTest::noteRules()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, pairs);
    QFETCH(QStringList, expected);
    const QString fileName = QStringLiteral("20250101120000--note.md");
    const BibTeXBibliography &bibliography = BibTeXBibliography::empty();
    QList<VaultIndexDiagnostic> diagnostics;
    // The text picks both the note type and its validator. Any word other than "inbox" or "lit"
    // falls through to the pending rules, so a mistyped kind in a row would test those instead.
    if (kind == u"inbox")
        diagnostics = validateInboxCard(note<UnplacedCard>(fileName, pairs), {}, bibliography);
    else if (kind == u"lit")
        diagnostics = validateLiteratureNote(note<LiteratureNote>(fileName, pairs), {}, bibliography);
    else
        diagnostics = validatePendingLiteratureNote(note<PendingLiteratureNote>(fileName, pairs), {}, bibliography);
    QCOMPARE(describe(diagnostics), expected);
}

void VaultValidationTest::parseRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    // %1 takes the type as it was found: trimmed but with its case kept, so ":type:  Draft " is
    // quoted as "Draft". An absent type, a blank one and a text without a drawer are all quoted as
    // "[missing]".
    const QString unsupported = QStringLiteral(
        "invalidMetadata: Card files must declare exactly one supported `type`: `inbox`, `zettel`, `lit`, or "
        "`lit-pending`; found `%1`.");
    QTest::newRow("unsupported word, case kept") << ":ZETTEL:\n:type:  Draft \n:END:\nbody\n"
                                                 << QStringList{unsupported.arg(QStringLiteral("Draft"))};
    QTest::newRow("no type") << ":ZETTEL:\n:title: T\n:END:\n" << QStringList{unsupported.arg("[missing]")};
    QTest::newRow("blank type") << ":ZETTEL:\n:type:\n:END:\n" << QStringList{unsupported.arg("[missing]")};
    QTest::newRow("no drawer") << "just text\n" << QStringList{unsupported.arg("[missing]")};
    // Same kind as the blank-address case of validatePlacedCard but with different wording, so the
    // two messages have to be kept apart when either is edited.
    QTest::newRow("zettel without address")
        << ":ZETTEL:\n:type: zettel\n:END:\n"
        << QStringList{"missingZettelID: Placed cards must have a `zettel-id` drawer field."};
    QTest::newRow("zettel with blank address")
        << ":ZETTEL:\n:type: zettel\n:zettel-id:\n:END:\n"
        << QStringList{"missingZettelID: Placed cards must have a `zettel-id` drawer field."};
    // The id and title are absent as well, yet nothing is expected: parse diagnostics here concern
    // the type and the address, while the other fields are left to the validators.
    QTest::newRow("zettel with address") << ":ZETTEL:\n:type: zettel\n:zettel-id: 1\n:END:\n" << QStringList();
    QTest::newRow("inbox") << ":ZETTEL:\n:type: inbox\n:END:\n" << QStringList();
    QTest::newRow("pending") << ":ZETTEL:\n:type: lit-pending\n:END:\n" << QStringList();
}

void VaultValidationTest::parseRules()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const ParsedCardDocument document = ParsedCardDocument::fromText(text, QStringLiteral("/vault/cards/x.md"));
    QCOMPARE(describe(documentParseDiagnostics(document)), expected);

    // Documents first, then one diagnostic per undecodable file.
    const QList<VaultIndexDiagnostic> collected =
        collectParseDiagnostics({document, document}, {QStringLiteral("/vault/cards/bad.md")});
    // The document is passed twice, so its diagnostics count twice. A row expecting one gives 2 *
    // 1 + 1 = 3, and a clean row gives 1, so last() below always has an element to return.
    QCOMPARE(collected.size(), 2 * expected.size() + 1);
    // The parentheses around the braced value are needed: the preprocessor does not group by
    // braces and would split the macro's arguments at the inner commas.
    QCOMPARE(collected.last(),
        (VaultIndexDiagnostic{VaultIndexDiagnostic::Kind::invalidMetadata,
            QStringLiteral("Card text could not be decoded as UTF-8. The file was left unchanged and excluded from "
                           "the working projection."),
            QStringLiteral("/vault/cards/bad.md")}));
}

void VaultValidationTest::duplicateUUIDs()
{
    // Pooled over the kinds and compared without regard to case; a blank
    // placed UUID takes no part, blank note UUIDs are a key like any other.
    const QList<ZettelCard> cards{placed("1.md", {"id=abc-1"}), placed("2.md", {"id= "}), placed("3.md", {"id=x"})};
    const QList<UnplacedCard> inbox{note<UnplacedCard>("i1.md", {"id=ABC-1"}), note<UnplacedCard>("i2.md", {"id="}),
        note<UnplacedCard>("i3.md", {"id="})};
    const QList<LiteratureNote> literature{note<LiteratureNote>("l.md", {"id=Abc-1"})};
    const QList<PendingLiteratureNote> pending{note<PendingLiteratureNote>("p.md", {"id=other"})};

    // Sorted before comparing, so this test does not depend on the order in which the duplicates
    // are found.
    QList<VaultIndexDiagnostic> diagnostics = duplicateUUIDDiagnostics(cards, inbox, literature, pending);
    sortDiagnostics(diagnostics);
    // The message shows the UUID in upper case for all three spellings, abc-1, ABC-1 and Abc-1.
    // The two blank notes sort between them because the kind is the same throughout and the file
    // decides.
    QCOMPARE(describe(diagnostics),
        (QStringList{"duplicateUUID: Duplicate UUID: ABC-1", "duplicateUUID: Duplicate UUID: ABC-1",
            "duplicateUUID: Duplicate UUID: ", "duplicateUUID: Duplicate UUID: ",
            "duplicateUUID: Duplicate UUID: ABC-1"}));
    // 2.md is absent for its blank placed UUID, 3.md and p.md because theirs occur once.
    QCOMPARE(fileNames(diagnostics), (QStringList{"1.md", "i1.md", "i2.md", "i3.md", "l.md"}));

    QVERIFY(duplicateUUIDDiagnostics({}, {}, {}, {}).isEmpty());
}

void VaultValidationTest::duplicateAddresses()
{
    const QList<ZettelCard> cards{placed("a.md", {"zettel-id=4a"}), placed("b.md", {"zettel-id=4A"}),
        placed("c.md", {"zettel-id=4b"})};
    // Not sorted here, so the function itself must report in card order. 4a and 4A are one
    // address, and both cards are told "4a" whichever spelling they use.
    QList<VaultIndexDiagnostic> diagnostics = duplicateZettelIDDiagnostics(cards);
    QCOMPARE(describe(diagnostics),
        (QStringList{"duplicateZettelID: Duplicate Folgezettel ID: 4a", "duplicateZettelID: Duplicate Folgezettel ID: 4a"}));
    QCOMPARE(fileNames(diagnostics), (QStringList{"a.md", "b.md"}));
}

void VaultValidationTest::cardLinksAndCitations()
{
    // The broken target 9 appears twice and is reported twice, so repeated links are not merged.
    // 4A finds the known address 4a, as case does not count.
    const QList<CardLinkReference> links{{QStringLiteral("9"), {}, QStringLiteral("[[9]]"), 0},
        {QStringLiteral("4A"), {}, QStringLiteral("[[4A]]"), 0}, {QStringLiteral("9"), {}, QStringLiteral("[[9]]"), 1}};
    const QList<CitationReference> citations{{QStringLiteral("Smith2020"), {}, QStringLiteral("[@Smith2020]"), 0},
        {QStringLiteral("doe"), {}, QStringLiteral("[@doe]"), 0}, {QStringLiteral("doe"), {}, QStringLiteral("[@doe]"), 1}};
    const QSet<QString> addresses{QStringLiteral("4a")};
    const QString file = QStringLiteral("/vault/cards/1.md");

    // No bibliography, or one without entries: citations are not checked.
    QCOMPARE(describe(referenceDiagnostics(links, {}, citations, file, addresses, BibTeXBibliography::empty())),
        (QStringList{"brokenCardLink: Card link target not found: 9", "brokenCardLink: Card link target not found: 9"}));
    QCOMPARE(describe(referenceDiagnostics({}, {}, citations, file, addresses,
                 BibTeXBibliography(QStringLiteral("/vault/refs.bib"), {}))),
        QStringList());

    // Smith2020 is found through the lower-cased key smith2020. doe has no entry and is reported
    // once per citation, hence twice.
    const QList<VaultIndexDiagnostic> diagnostics =
        referenceDiagnostics({}, {}, citations, file, addresses, bibliographyWith({"smith2020"}));
    QCOMPARE(describe(diagnostics),
        (QStringList{"missingCitationKey: Citation key not found in BibTeX bibliography: doe",
            "missingCitationKey: Citation key not found in BibTeX bibliography: doe"}));
    QCOMPARE(diagnostics.first().fileURL, file);
}

void VaultValidationTest::localArtifacts()
{
    // The check looks at the real file system, so the targets must exist on disk. The directory is
    // removed again when this object goes out of scope.
    QTemporaryDir vault;
    QVERIFY(vault.isValid());
    const QString cards = vault.filePath(QStringLiteral("cards"));
    QVERIFY(QDir().mkpath(cards + QStringLiteral("/sub/images")));
    QVERIFY(QDir().mkpath(cards + QStringLiteral("/sub/folder")));
    QFile image(cards + QStringLiteral("/sub/images/a b.png"));
    // Opening for writing is what creates the file; its content stays empty because only its
    // existence matters.
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.close();

    // The first five are a fragment, a network path, a web address, a drive path and a mail
    // address, and none is reported as a missing local file. The next four exist: by
    // percent-encoding, as a folder, through "..", and by absolute path. Of the remaining six only
    // "images/a b.png" exists.
    const QStringList destinations{"#section", "//host/share/x.png", "https://example.org/x.png", "C:\\x.png",
        "mailto:a@b.c", "images/a%20b.png", "folder", "../sub/images/a b.png", image.fileName(),
        "images/missing.png", " images/gone.png", "/no/such/file.png", "images/a%2x.png", "images/a b.png",
        "../images/a b.png"};
    QList<ArtifactReference> artifacts;
    for (const QString &destination : destinations)
        artifacts.append(ArtifactReference{ArtifactReference::Kind::image, {}, destination, {}, 0});

    // Resolved against the card's own folder, not the vault root.
    const QList<VaultIndexDiagnostic> diagnostics = referenceDiagnostics({}, artifacts, {},
        cards + QStringLiteral("/sub/1--card.md"), {}, BibTeXBibliography::empty());
    // Messages quote the destination as written, so the leading blank of " images/gone.png"
    // survives. "../images/a b.png" is missing because from cards/sub it leads to cards/images,
    // while the picture lies in cards/sub/images.
    QCOMPARE(describe(diagnostics),
        (QStringList{"missingArtifactPath: Local artifact target not found: images/missing.png",
            "missingArtifactPath: Local artifact target not found:  images/gone.png",
            "missingArtifactPath: Local artifact target not found: /no/such/file.png",
            "missingArtifactPath: Local artifact target not found: images/a%2x.png",
            "missingArtifactPath: Local artifact target not found: ../images/a b.png"}));
}

void VaultValidationTest::vaultDiagnosticsAreSorted()
{
    // Files named so that file-name order and kind order disagree.
    ZettelCard linking = placed("z--link.md", {"id=Z", "type=zettel", "zettel-id=z", "title=T"});
    // 404 is the address of neither placed card, so this link is broken.
    linking.references.cardLinks.append({QStringLiteral("404"), {}, QStringLiteral("[[404]]"), 0});
    // Yields four diagnostics on its own: no id, no title, no type and a citekey. Having no id, it
    // takes no part in the duplicates.
    const ZettelCard bare = placed("3--bare.md", {"zettel-id=3", "citekey=k"});
    // Shares the UUID Z with the linking card, so the duplicate spans two kinds of document and
    // both files are reported.
    const QList<UnplacedCard> inbox{note<UnplacedCard>("a.md", {"id=Z", "title=T"})};
    // Parse diagnostics are handed in ready-made and must be sorted in among the others, not put
    // in front.
    const QList<VaultIndexDiagnostic> parse{undecodableFileDiagnostic(QStringLiteral("/vault/cards/0.md"))};

    // The expected lists are the same for both locales: the order of the report must not depend on
    // the default locale.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
        QLocale::setDefault(locale);
        const QList<VaultIndexDiagnostic> diagnostics =
            vaultDiagnostics(parse, {bare, linking}, inbox, {}, {}, BibTeXBibliography::empty());
        // Kinds come in alphabetical order of their raw names and files order the entries within a
        // kind, so a.md precedes z--link.md. The two invalidMetadata entries of 3--bare.md keep
        // the order in which the rules report them: "must use" stands before "cannot have", which
        // sorting by message would reverse.
        QCOMPARE(describe(diagnostics),
            (QStringList{"brokenCardLink: Card link target not found: 404", "duplicateUUID: Duplicate UUID: Z",
                "duplicateUUID: Duplicate UUID: Z",
                "invalidMetadata: Card text could not be decoded as UTF-8. The file was left unchanged and excluded "
                "from the working projection.",
                "invalidMetadata: Placed cards must use `type: zettel`; `type: ` is not valid for a Folgezettel card.",
                "invalidMetadata: Placed cards cannot have a `citekey`; citekeys belong to `type: lit` literature "
                "notes.",
                "missingTitle: Placed card is missing a `title` drawer field.",
                "missingUUID: Placed card is missing an `id` drawer field."}));
        // Matches the list above position by position. z--link.md comes first despite its name,
        // because its kind sorts ahead.
        QCOMPARE(fileNames(diagnostics),
            (QStringList{"z--link.md", "a.md", "z--link.md", "0.md", "3--bare.md", "3--bare.md", "3--bare.md",
                "3--bare.md"}));
    }
    // Returns to the locale set in initTestCase, as the loop has replaced it for the whole
    // process.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // An empty vault gives an empty report.
    QVERIFY(vaultDiagnostics({}, {}, {}, {}, {}, BibTeXBibliography::empty()).isEmpty());
}

// Supplies a main() with a QCoreApplication, so the test runs without a display. The .moc include
// that follows is needed because the Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_GUILESS_MAIN(VaultValidationTest)
#include "tst_vault_validation.moc"
