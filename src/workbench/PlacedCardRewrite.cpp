#include "workbench/PlacedCardRewrite.h"

#include "model/FileNameSlug.h"
#include "model/LongCardBody.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/HeapTuning.h"
#include "platform/PathNames.h"
#include "store/CardDocumentRendering.h"
#include "store/CardFileOperations.h"
#include "store/CardReadBack.h"
#include "store/IndexTermEditing.h"

namespace sarvinel {

const QStringList &placedCardDrawerKeyOrder()
{
    static const QStringList order{QStringLiteral("id"), QStringLiteral("zettel-id"), QStringLiteral("title"),
        QStringLiteral("created"), QStringLiteral("updated"), QStringLiteral("type"), QStringLiteral("tags"),
        QStringLiteral("source"), QStringLiteral("sources"), QStringLiteral("hub"), QStringLiteral("links"),
        QStringLiteral("legacy")};
    return order;
}

namespace {

QString chosenIdentifier(const ZettelCard &card)
{
    if (card.uuid && !card.uuid->isEmpty())
        return *card.uuid;
    const auto stored = card.metadata.constFind(QStringLiteral("id"));
    if (stored != card.metadata.constEnd())
        return stored.value();
    return newCardIdentifier();
}

} // namespace

CardWriteResult<ZettelCard> rewritePlacedCardFile(const ZettelCard &card, const QString &title, const QString &body,
    const std::optional<QList<IndexEntry>> &indexEntries, const QDateTime &now,
    const std::optional<HubChange> &hubChange)
{
    const QString validTitle = validatedCardTitle(title);
    CardMetadata metadata = cardMetadata(card.metadata);
    if (hubChange == HubChange::set)
        metadata.insert(QStringLiteral("hub"), QStringLiteral("true"));
    else if (hubChange == HubChange::remove)
        metadata.remove(QStringLiteral("hub"));
    metadata.insert(QStringLiteral("id"), chosenIdentifier(card));
    metadata.insert(QStringLiteral("type"), QStringLiteral("zettel"));
    metadata.insert(QStringLiteral("zettel-id"), card.zettelID);
    metadata.insert(QStringLiteral("title"), validTitle);
    metadata.insert(QStringLiteral("updated"), cardStamp(now));

    const QString target = appendingPathComponent(deletingLastPathComponent(card.fileURL),
        card.zettelID + QStringLiteral("--") + fileNameSlug(validTitle) + QStringLiteral(".md"));
    const auto renderText = [&] {
        return renderCardDocument(QStringLiteral("ZETTEL"), metadata, placedCardDrawerKeyOrder(), validTitle, body);
    };
    QList<KeptCardVersion> kept;
    {
        // The written text is let go before the card is read back: a body
        // of megabytes is not held once more meanwhile.
        const QString text = renderText();
        coordinatedMove(card.fileURL, target,
            [&](const QString &from, const QString &to) { kept = writeCardFile(from, to, card, text); });
    }

    // The card is written by now: a failure of the Index's update says
    // where the version kept on the way went.
    if (validTitle != card.title) {
        runTellingKeptVersions(kept, [&] {
            refreshIndexEntryLinkTitles(
                card.zettelID, validTitle, vaultFolderOfCardFile(card.fileURL), indexEntries, now);
        });
    }
    // The check of the file before the write and the read-back each parse
    // the whole card: for a long one, what each freed goes back to the
    // system rather than staying with this thread's heap.
    const bool handsHeapBack = body.size() >= LongCardBody::heapHandBackLength;
    if (handsHeapBack)
        returnFreedHeapToSystem();
    // The body read back is most often the body handed in, which the
    // editor's draft holds already: the card keeps that text rather than a
    // second copy of a body that may run to megabytes, and lets the copy
    // read go before the references are parsed.
    PlacedCardReadBack readBack = readBackPlacedCard(target, renderText, &body);
    if (handsHeapBack)
        returnFreedHeapToSystem();
    return {std::move(readBack.card), kept, readBack.stamp};
}

CardWriteResult<ZettelCard> updateHubStatus(const ZettelCard &card, bool isHub, const QDateTime &now)
{
    return rewritePlacedCardFile(
        card, card.title, card.body, std::nullopt, now, isHub ? HubChange::set : HubChange::remove);
}

} // namespace sarvinel
