/*
 * Reports on state kept beside the vault's cards: first that a fresh index exists, then whether
 * the saved Writing Assembly boards still match it. The manifest must be present and then
 * decodable before its references are looked at, and failing either step ends the section early
 * with one item about that step. After that, each card reference in the boards is looked up in the
 * index, and problems become warnings. A single passed item stands in when no reference gave a
 * warning.
 */
#include "vault/health/VaultDerivedStateHealth.h"

#include "assembly/WritingAssemblyBoardFile.h"
#include "model/VaultStateFolder.h"
#include "platform/PathNames.h"

#include <QCoreApplication>

namespace sarvinel {
namespace {

using Status = VaultHealthCheckItem::Status;

} // namespace

VaultHealthSection checkDerivedStateHealth(const VaultIndex &index, const QString &vaultURL,
                                           const VaultHealthFileAccess &files)
{
    VaultHealthSection section{VaultHealthSection::Kind::derivedState, {}};
    const QString boardFileURL = appendingPathComponent(vaultURL, vaultStateFilePath(u"writing-assemblies.json"));
    // Appended without a condition and before the manifest is read, so the section has at least
    // two items on every path.
    section.items.append(VaultHealthCheckItem::make(Status::passed,
        QCoreApplication::translate("VaultDerivedStateHealth", "Working index rebuilt for this check"),
        QCoreApplication::translate("VaultDerivedStateHealth",
            "The report was derived afresh from canonical vault files without replacing the active workspace index."),
        vaultURL));

    const auto bytes = files.readBytes(boardFileURL);
    // A vault without saved boards is healthy, so absence gives a passed item that points at the
    // vault folder, there being no manifest to point at.
    if (!bytes) {
        section.items.append(VaultHealthCheckItem::make(Status::passed,
            QCoreApplication::translate("VaultDerivedStateHealth", "No saved Writing Assembly state requires checking"),
            QCoreApplication::translate(
                "VaultDerivedStateHealth", "No Writing Assembly manifest is present in this vault."),
            vaultURL));
        return section;
    }
    WritingAssemblyState state;
    // Only the coding error becomes a warning; an exception of another type passes through to the
    // caller. Returning from the handler matters, because going on with the default state would
    // report its references as current.
    try {
        state = decodeWritingAssemblyState(*bytes);
    } catch (const WritingAssemblyCodingError &) {
        section.items.append(VaultHealthCheckItem::make(Status::warning,
            QCoreApplication::translate("VaultDerivedStateHealth", "Writing Assembly state cannot be read"),
            QCoreApplication::translate("VaultDerivedStateHealth",
                "The saved Writing Assembly manifest is not valid JSON in the expected format."),
            boardFileURL));
        return section;
    }

    // Counts references, not distinct cards: a card in a board's pool and also among its items
    // adds two.
    qsizetype referenceCount = 0;
    bool reported = false;
    // Gives at most one item per reference. A missing card is tested first, as there is then no
    // title or filename to compare.
    const auto check = [&](const QString &boardTitle, const WritingAssemblyCardReference &reference) {
        ++referenceCount;
        const auto card = cardForAssemblyReference(reference, index);
        if (!card) {
            const QString named = reference.zettelIDSnapshot.isEmpty()
                ? QCoreApplication::translate("VaultDerivedStateHealth", "an unknown card")
                : reference.zettelIDSnapshot;
            // Filling both places in one arg() call keeps a board title that itself contains "%2"
            // from being expanded.
            section.items.append(VaultHealthCheckItem::make(Status::warning,
                QCoreApplication::translate("VaultDerivedStateHealth", "Writing Assembly source is missing"),
                QCoreApplication::translate(
                    "VaultDerivedStateHealth", "%1 refers to %2, but that card no longer resolves.")
                    .arg(boardTitle, named),
                boardFileURL));
            reported = true;
        } else if (card->title != reference.titleSnapshot
                   || lastPathComponent(card->fileURL) != reference.fileNameSnapshot) {
            // One difference is enough, and both comparisons are exact, including case. Only the
            // last path component counts, so a card that still resolves after moving to another
            // folder under the same filename is not stale.
            section.items.append(VaultHealthCheckItem::make(Status::warning,
                QCoreApplication::translate("VaultDerivedStateHealth", "Writing Assembly snapshot is stale"),
                QCoreApplication::translate("VaultDerivedStateHealth",
                    "%1 still resolves %2, but its stored title or filename no longer matches the card.")
                    .arg(boardTitle, card->zettelID),
                boardFileURL));
            reported = true;
        }
    };
    for (const auto &board : state.boards) {
        for (const auto &reference : board.pool)
            check(board.title, reference);
        for (const auto &item : board.items)
            check(board.title, item.cardReference);
    }

    // The count is used only here, so a report with warnings does not state it. Boards without
    // references also end here, with a count of zero.
    if (!reported) {
        section.items.append(VaultHealthCheckItem::make(Status::passed,
            QCoreApplication::translate("VaultDerivedStateHealth", "Writing Assembly references are current"),
            QCoreApplication::translate(
                "VaultDerivedStateHealth", "%1 saved references resolve and their title and filename snapshots agree.")
                .arg(formatHealthCount(referenceCount)),
            boardFileURL));
    }
    return section;
}

} // namespace sarvinel
