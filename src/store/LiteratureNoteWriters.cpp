/*
 * Gives a BibTeX entry its note in one of three ways: a new file, a converted inbox card or a
 * converted pending note. Each way takes the trimmed citation key first, looks for a note that
 * already has it, then writes under a name built from key and title and reads the result back. The
 * two conversions share the drawer rules of convertedMetadata and a CardFileGuard, whose kept
 * versions travel in the result. Reconciling also edits the pending-source manifest, after the
 * move, so a failure there has to undo the move.
 */
#include "store/LiteratureNoteWriters.h"

#include "bibliography/PendingSourceRewrites.h"
#include "model/CardDocumentScan.h"
#include "model/FileNameSlug.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "platform/Utf8File.h"
#include "store/CardDocumentRendering.h"
#include "store/CardFileOperations.h"
#include "store/CardReadBack.h"
#include "store/CardReaders.h"
#include "store/CardStoreErrors.h"
#include "store/SingleLineText.h"

#include <QFile>

namespace sarvinel {

namespace {

// Each writer calls this before anything else, so an entry with a blank key fails while the vault
// is still unchanged.
QString citationKey(const BibTeXEntry &entry)
{
    const QString key = trimBlanksAndLineEnds(entry.key);
    if (key.isEmpty())
        throw LiteratureNoteError::emptyCitekey();
    return key;
}

// Reads the vault's notes on each call. "Smith2020" and "smith2020" count as one key.
bool hasNoteForKey(const QString &vaultURL, const QString &key)
{
    for (const LiteratureNote &note : readLiteratureNotes(vaultURL)) {
        if (caseInsensitiveEqual(note.citekey, key))
            return true;
    }
    return false;
}

// The name depends on the title as well as the key, so one key can lead to different names. That
// is why a free file name does not prove that the key has no note; callers compare citekeys for
// that.
QString noteFileURL(const QString &vaultURL, const QString &key, const QString &title)
{
    return appendingPathComponent(cardsRootURL(vaultURL),
                                  fileNameSlug(key) + QStringLiteral("--") + fileNameSlug(title) + QStringLiteral(".md"));
}

// The drawer of a bound or reconciled note: the converted card's keys with
// the literature keys set and the keys of other kinds removed.
CardMetadata convertedMetadata(const DrawerMetadata &drawer, const QStringList &removed, const QString &uuid,
                               const QString &key, const QString &title, const QString &created,
                               const QDateTime &now)
{
    CardMetadata metadata = cardMetadata(drawer);
    // Removing comes before inserting, so the keys set below end up in the drawer whatever the
    // list names.
    for (const QString &name : removed)
        metadata.remove(name);
    metadata.insert(QStringLiteral("id"), uuid);
    metadata.insert(QStringLiteral("type"), QStringLiteral("lit"));
    metadata.insert(QStringLiteral("citekey"), key);
    metadata.insert(QStringLiteral("title"), title);
    // A card without a creation stamp gets the time of the conversion, the same value as
    // "updated".
    metadata.insert(QStringLiteral("created"), created.isEmpty() ? cardStamp(now) : created);
    metadata.insert(QStringLiteral("updated"), cardStamp(now));
    return metadata;
}

} // namespace

std::optional<QString> bibTeXFieldValue(const BibTeXEntry &entry, const QString &name)
{
    const QString wanted = trimBlanksAndLineEnds(name).toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    auto found = entry.fields.constFind(wanted);
    if (found == entry.fields.constEnd()) {
        // Reached only when the direct lookup fails: a field stored as "DOI" is still found when
        // "doi" is asked for.
        for (auto it = entry.fields.constBegin(); it != entry.fields.constEnd(); ++it) {
            if (caseInsensitiveEqual(it.key(), wanted)) {
                found = it;
                break;
            }
        }
    }
    if (found == entry.fields.constEnd())
        return std::nullopt;
    const QString value = trimBlanksAndLineEnds(found.value());
    // A field holding nothing but blanks counts as absent, so callers need to test only the
    // optional.
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<PendingLiteratureNote> pendingLiteratureNoteForEntry(const BibTeXEntry &entry, const QString &vaultURL)
{
    // An entry with neither field cannot point at a pending note, and returning here spares
    // reading the notes from the vault.
    if (!bibTeXFieldValue(entry, QStringLiteral("duduradiduzapendingid"))
        && !bibTeXFieldValue(entry, QStringLiteral("duduradiduzapendingnote")))
        return std::nullopt;
    return pendingLiteratureNoteForEntry(entry, readPendingLiteratureNotes(vaultURL));
}

std::optional<PendingLiteratureNote> pendingLiteratureNoteForEntry(const BibTeXEntry &entry,
                                                                   const QList<PendingLiteratureNote> &notes)
{
    const std::optional<QString> pendingID = bibTeXFieldValue(entry, QStringLiteral("duduradiduzapendingid"));
    const std::optional<QString> noteName = bibTeXFieldValue(entry, QStringLiteral("duduradiduzapendingnote"));
    if (!pendingID && !noteName)
        return std::nullopt;
    // An entry with just one of the two fields is matched on that one alone.
    for (const PendingLiteratureNote &note : notes) {
        if (pendingID && caseInsensitiveEqual(*pendingID, note.pendingSourceID))
            return note;
        if (noteName && caseInsensitiveEqual(*noteName, lastPathComponent(note.fileURL)))
            return note;
    }
    return std::nullopt;
}

CardWriteResult<LiteratureNote> openOrCreateLiteratureNote(const BibTeXEntry &entry, const QString &vaultURL,
                                                           const QDateTime &now)
{
    const QString key = citationKey(entry);
    for (const LiteratureNote &note : readLiteratureNotes(vaultURL)) {
        if (caseInsensitiveEqual(note.citekey, key))
            return {note, {}};
    }
    // This has to come before a new file is made, or the pending note would stay behind next to a
    // second note for the same source. Without a set of taken keys, the reconciliation reads the
    // vault's notes again for its own check.
    if (std::optional<PendingLiteratureNote> pending = pendingLiteratureNoteForEntry(entry, vaultURL))
        return reconcilePendingLiteratureNote(*pending, entry, vaultURL, std::nullopt, now);

    makeFolder(cardsRootURL(vaultURL));
    QString title = trimBlanksAndLineEnds(entry.displayTitle());
    if (title.isEmpty())
        title = key;
    const QString stamp = cardStamp(now);
    // The drawer and the heading share this flattened title, while the file name is made from the
    // title before flattening.
    const QString titleLine = singleLineText(title);
    const QString text = QStringLiteral(":ZETTEL:\n:id: ") + newCardIdentifier()
        + QStringLiteral("\n:type: lit\n:citekey: ") + singleLineText(key) + QStringLiteral("\n:title: ") + titleLine
        + QStringLiteral("\n:created: ") + stamp + QStringLiteral("\n:updated: ") + stamp
        + QStringLiteral("\n:END:\n\n# ") + titleLine + QLatin1Char('\n');
    const QString target = noteFileURL(vaultURL, key, title);
    if (isNameTaken(target))
        throw LiteratureNoteError::fileExists(lastPathComponent(target));
    // The callback reports a name found taken during the write with the same error as the check
    // above.
    coordinatedWrite(target, FileWritingOption::forReplacing, [&](const QString &path) {
        writeNewCardFile(path, text, [](const QString &name) { throw LiteratureNoteError::fileExists(name); });
    });
    return {readBackLiteratureNote(target, [&] { return text; }), {}};
}

CardWriteResult<LiteratureNote> bindInboxCardAsLiteratureNote(const UnplacedCard &card, const BibTeXEntry &entry,
                                                              const QString &vaultURL, const QDateTime &now)
{
    const QString key = citationKey(entry);
    if (hasNoteForKey(vaultURL, key))
        throw LiteratureNoteError::noteAlreadyExists(key);
    const QString displayTitle = entry.displayTitle();
    // Trimming serves only to detect a blank title, which the key then replaces; otherwise the
    // title goes to validation untrimmed.
    const QString title = validatedCardTitle(trimBlanksAndLineEnds(displayTitle).isEmpty() ? key : displayTitle);
    const CardMetadata metadata = convertedMetadata(card.metadata, {QStringLiteral("zettel-id"), QStringLiteral("hub")},
                                                    card.uuid, key, title, card.created, now);
    // Used for the write and handed to the read-back, so both work from the same metadata, title
    // and body.
    const auto renderText = [&] {
        return renderCardDocument(QStringLiteral("ZETTEL"), metadata, literatureDrawerKeyOrder(), title, card.body);
    };
    const QString target = noteFileURL(vaultURL, key, title);
    // The guard is built from the card as it was read, before the move, and the same guard is
    // asked afterwards for the versions it kept.
    CardFileGuard guard(card, vaultURL, now);
    coordinatedMove(card.fileURL, target, [&](const QString &from, const QString &to) {
        writeRenamedCardText(from, to, renderText(), guard);
    });
    return {readBackLiteratureNote(target, renderText), guard.keptVersions()};
}

CardWriteResult<LiteratureNote> reconcilePendingLiteratureNote(const PendingLiteratureNote &note,
                                                               const BibTeXEntry &entry, const QString &vaultURL,
                                                               const std::optional<QSet<QString>> &takenCitekeys,
                                                               const QDateTime &now)
{
    const QString key = citationKey(entry);
    // The given set holds lower-cased keys, so "Smith2020" is looked up as "smith2020"; without a
    // set the vault's notes are read.
    if (takenCitekeys ? takenCitekeys->contains(key.toLower()) : hasNoteForKey(vaultURL, key))
        throw LiteratureNoteError::noteAlreadyExists(key);
    const QString displayTitle = trimBlanksAndLineEnds(entry.displayTitle());
    // Here a blank entry title falls back to the pending note's own title, not to the citation
    // key.
    const QString title = validatedCardTitle(displayTitle.isEmpty() ? note.title : displayTitle);
    const CardMetadata metadata = convertedMetadata(
        note.metadata,
        {QStringLiteral("pending-source-id"), QStringLiteral("source-status"), QStringLiteral("isbn"),
         QStringLiteral("doi"), QStringLiteral("pmid"), QStringLiteral("pmcid"), QStringLiteral("arxiv-id"),
         QStringLiteral("url"), QStringLiteral("zettel-id"), QStringLiteral("hub")},
        note.uuid, key, title, note.created, now);
    const auto renderText = [&] {
        return renderCardDocument(QStringLiteral("ZETTEL"), metadata, literatureDrawerKeyOrder(), title, note.body);
    };
    const QString target = noteFileURL(vaultURL, key, title);

    // The file's present text is saved before the move, since afterwards the old name no longer
    // holds it. If this read throws, neither the note nor the manifest has been changed.
    const QString backup = coordinatedRead(note.fileURL, [](const QString &path) { return readUTF8Text(path); });
    CardFileGuard guard(note, vaultURL, now);
    coordinatedMove(note.fileURL, target, [&](const QString &from, const QString &to) {
        writeRenamedCardText(from, to, renderText(), guard);
    });
    try {
        const QString oldName = lastPathComponent(note.fileURL);
        coordinatedWrite(vaultURL, FileWritingOption::forMerging,
                         [&](const QString &folder) { removePendingSource(note.pendingSourceID, oldName, folder); });
    } catch (const FileError &manifestError) {
        // Put the pending note back so the note and the manifest stay in step;
        // a failed undo must not hide the manifest's error. What another
        // program wrote under either name since the move is kept aside
        // before the backup replaces it or the new note goes, and the error
        // then says where those copies went.
        try {
            // The arguments are those of the first move: "from" is still the pending note's old
            // name and "to" the converted note's name.
            coordinatedMove(note.fileURL, target, [&](const QString &from, const QString &to) {
                // Either the conversion kept the file name or the converted note is gone. In both
                // cases there is nothing to rename, and the backup is written straight to the old
                // name.
                if (from == to || !isNameTaken(to)) {
                    guard.beforeReplacing(from);
                    writeCardText(from, backup);
                } else if (!isNameTaken(from)) {
                    guard.beforeReplacing(to);
                    writeCardTextUnderNewName(to, from, backup);
                } else {
                    // Another program wrote the old name meanwhile: the
                    // backup takes its place and the converted note goes.
                    guard.beforeReplacing(from);
                    // Both files pass the guard before either is touched. The backup is written
                    // before the converted note is removed, so a failed write leaves that note in
                    // place.
                    guard.beforeMoving(to);
                    writeCardText(from, backup);
                    removeCardFile(to);
                }
            });
        } catch (const FileError &) {
        } catch (const FileReadError &) {
        } catch (const CardStoreError &) {
        }
        // The inner handlers have finished by now, so the bare throw passes on the manifest's
        // error and not one from the undo.
        if (guard.keptVersions().isEmpty())
            throw;
        throw FailureWithKeptVersions(manifestError, guard.keptVersions());
    }
    return {readBackLiteratureNote(target, renderText), guard.keptVersions()};
}

} // namespace sarvinel
