/*
 * Saves edited cards and moves cards to the trash. A save sets the drawer keys of the card's kind,
 * renders the whole text, derives the file name from the title, writes it through writeRenamed and
 * reads the saved card back. Saves and trash moves both use a CardFileGuard, whose kept versions
 * go back to the caller. For a pending note the manifest is changed only after the file was
 * written or moved, so a failed write leaves the manifest as it was.
 */
#include "store/CardSaves.h"

#include "bibliography/PendingSourceRewrites.h"
#include "model/CardOrders.h"
#include "model/FileNameSlug.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/PathNames.h"
#include "store/CardDocumentRendering.h"
#include "store/CardFileOperations.h"
#include "store/CardReadBack.h"

namespace sarvinel {

namespace {

// The drawer of a save: the card's own keys with the kind's keys set and the
// keys of other kinds removed.
CardMetadata savedMetadata(const DrawerMetadata &drawer, const QString &uuid, const QString &title,
                           const QString &created, const QDateTime &now, const QStringList &removed)
{
    // Removals come first and the fixed keys after them, so id, title, created and updated are
    // present whatever `removed` holds.
    CardMetadata metadata = cardMetadata(drawer);
    for (const QString &key : removed)
        metadata.remove(key);
    metadata.insert(QStringLiteral("id"), uuid);
    metadata.insert(QStringLiteral("title"), title);
    // A card without a creation stamp gets the time of this save, so created and updated are then
    // equal.
    metadata.insert(QStringLiteral("created"), created.isEmpty() ? cardStamp(now) : created);
    metadata.insert(QStringLiteral("updated"), cardStamp(now));
    return metadata;
}

// stem + "--" + slug + ".md" beside the card, keeping the stem of its name.
QString stemmedTarget(const QString &fileURL, const QString &title, const QDateTime &now)
{
    // Keeping the stem means that a new title changes only the part after "--": stem S and slug
    // new-name give S--new-name.md. A name without a stem takes the time of this save instead.
    const QString stem = cardFileNameStem(fileURL).value_or(compactTimestamp(now));
    return appendingPathComponent(deletingLastPathComponent(fileURL),
                                  stem + QStringLiteral("--") + fileNameSlug(title) + QStringLiteral(".md"));
}

template <typename Card>
QList<KeptCardVersion> writeRenamed(const Card &card, const QString &target, const QString &text, const QDateTime &now)
{
    // The guard is built from the card as the caller read it, the state against which a change by
    // another program shows. Its kept versions are asked for only after the move, when it has done
    // its work.
    CardFileGuard guard(card, vaultFolderOfCardFile(card.fileURL), now);
    coordinatedMove(card.fileURL, target,
                    [&](const QString &from, const QString &to) { writeRenamedCardText(from, to, text, guard); });
    return guard.keptVersions();
}

} // namespace

CardWriteResult<UnplacedCard> updateInboxCard(const UnplacedCard &card, const QString &title, const QString &body,
                                              const QDateTime &now)
{
    // Comes first, so that a blank title throws before anything is rendered or written.
    const QString validTitle = validatedCardTitle(title);
    CardMetadata metadata = savedMetadata(card.metadata, card.uuid, validTitle, card.created, now,
                                          {QStringLiteral("zettel-id"), QStringLiteral("citekey"), QStringLiteral("hub")});
    metadata.insert(QStringLiteral("type"), QStringLiteral("inbox"));
    // Run once for the write and again if the read-back needs the text. It captures by reference,
    // so metadata, validTitle and body must stay unchanged until the read-back returns, or the two
    // texts would differ.
    const auto renderText = [&] {
        return renderCardDocument(QStringLiteral("ZETTEL"), metadata, inboxDrawerKeyOrder(), validTitle, body);
    };
    const QString target = stemmedTarget(card.fileURL, validTitle, now);
    QList<KeptCardVersion> kept = writeRenamed(card, target, renderText(), now);
    return {readBackInboxCard(target, renderText), std::move(kept)};
}

CardWriteResult<LiteratureNote> updateLiteratureNote(const LiteratureNote &note, const QString &title,
                                                     const QString &body, const QDateTime &now)
{
    const QString validTitle = validatedCardTitle(title);
    // Unlike the other two saves, this one leaves citekey out of the removed keys, as it belongs
    // to this kind.
    CardMetadata metadata = savedMetadata(note.metadata, note.uuid, validTitle, note.created, now,
                                          {QStringLiteral("zettel-id"), QStringLiteral("hub")});
    metadata.insert(QStringLiteral("type"), QStringLiteral("lit"));
    metadata.insert(QStringLiteral("citekey"), note.citekey);
    const auto renderText = [&] {
        return renderCardDocument(QStringLiteral("ZETTEL"), metadata, literatureDrawerKeyOrder(), validTitle, body);
    };
    // The name starts with the citekey, not with a kept stem, so a new citekey renames the file
    // too: slugs key1 and on-method give key1--on-method.md.
    const QString target
        = appendingPathComponent(deletingLastPathComponent(note.fileURL), fileNameSlug(note.citekey)
                                     + QStringLiteral("--") + fileNameSlug(validTitle) + QStringLiteral(".md"));
    QList<KeptCardVersion> kept = writeRenamed(note, target, renderText(), now);
    return {readBackLiteratureNote(target, renderText), std::move(kept)};
}

CardWriteResult<PendingLiteratureNote> updatePendingLiteratureNote(const PendingLiteratureNote &note,
                                                                   const QString &title, const QString &body,
                                                                   const QDateTime &now)
{
    const QString validTitle = validatedCardTitle(title);
    CardMetadata metadata = savedMetadata(note.metadata, note.uuid, validTitle, note.created, now,
                                          {QStringLiteral("zettel-id"), QStringLiteral("citekey"), QStringLiteral("hub")});
    metadata.insert(QStringLiteral("type"), QStringLiteral("lit-pending"));
    metadata.insert(QStringLiteral("pending-source-id"), note.pendingSourceID);
    // A status already in the drawer survives the save; only a drawer without the key gets the
    // starting value.
    if (!metadata.contains(QStringLiteral("source-status")))
        metadata.insert(QStringLiteral("source-status"), QStringLiteral("pending-bibliography"));
    const auto renderText = [&] {
        return renderCardDocument(QStringLiteral("ZETTEL"), metadata, pendingDrawerKeyOrder(), validTitle, body);
    };
    const QString target = stemmedTarget(note.fileURL, validTitle, now);
    QList<KeptCardVersion> kept = writeRenamed(note, target, renderText(), now);

    // Runs on every save: the manifest rewrite does nothing when the name
    // stayed the same. Its failure comes after the note was written, so it
    // says where the versions kept on the way went.
    const QString vaultURL = pendingNoteVaultURL(target);
    const QString oldName = lastPathComponent(note.fileURL);
    const QString newName = lastPathComponent(target);
    // `kept` is needed here if the manifest step fails and again in the result, so it is moved out
    // only after this call.
    runTellingKeptVersions(kept, [&] {
        coordinatedWrite(vaultURL, FileWritingOption::forMerging, [&](const QString &folder) {
            updatePendingSourceNoteFileName(note.pendingSourceID, oldName, newName, folder);
        });
    });
    return {readBackPendingLiteratureNote(target, vaultURL, renderText), std::move(kept)};
}

namespace {

template <typename Card>
QList<KeptCardVersion> moveToTrash(const Card &card, const QString &vaultURL)
{
    const QString trashFolder = trashFolderURL(vaultURL);
    // The folder is made before a free name is looked for in it. The name is chosen before the
    // coordinated move, so the move itself still has to refuse one taken in between.
    makeFolder(trashFolder);
    const QString target = uniqueTrashDestination(lastPathComponent(card.fileURL), trashFolder);
    CardFileGuard guard(card, vaultURL, QDateTime::currentDateTimeUtc());
    coordinatedMove(card.fileURL, target,
                    [&](const QString &from, const QString &to) { moveFileUnlessTaken(from, to, guard); });
    return guard.keptVersions();
}

} // namespace

QList<KeptCardVersion> trashInboxCard(const UnplacedCard &card, const QString &vaultURL)
{
    return moveToTrash(card, vaultURL);
}

QList<KeptCardVersion> trashPendingLiteratureNote(const PendingLiteratureNote &note, const QString &vaultURL)
{
    QList<KeptCardVersion> kept = moveToTrash(note, vaultURL);
    // The note is in the trash by now: a failure of the manifest says where
    // the version kept on the way went.
    const QString oldName = lastPathComponent(note.fileURL);
    // The manifest step gets the name the note had before the move, not the one it got in the
    // trash, which may differ.
    runTellingKeptVersions(kept, [&] {
        coordinatedWrite(vaultURL, FileWritingOption::forMerging,
                         [&](const QString &folder) { removePendingSource(note.pendingSourceID, oldName, folder); });
    });
    return kept;
}

} // namespace sarvinel
