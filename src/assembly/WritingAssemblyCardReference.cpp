#include "assembly/WritingAssemblyCardReference.h"

#include "index/VaultIndex.h"
#include "model/CardKinds.h"
#include "platform/PathNames.h"

namespace sarvinel {

WritingAssemblyCardReference WritingAssemblyCardReference::make(const ZettelCard &card)
{
    return WritingAssemblyCardReference{card.uuid, card.zettelID, card.title, lastPathComponent(card.fileURL)};
}

QString WritingAssemblyCardReference::id() const
{
    if (cardUUID)
        return QStringLiteral("uuid:") + cardUUID->toLower();
    return QStringLiteral("zettel:") + zettelIDSnapshot.toLower();
}

std::optional<ZettelCard> cardForAssemblyReference(const WritingAssemblyCardReference &reference,
                                                   const VaultIndex &index)
{
    const ZettelCard *card = placedCardForAssemblyReference(reference, index);
    return card ? std::optional<ZettelCard>(*card) : std::nullopt;
}

const ZettelCard *placedCardForAssemblyReference(const WritingAssemblyCardReference &reference,
                                                 const VaultIndex &index)
{
    if (reference.cardUUID) {
        if (const ZettelCard *card = index.cardsByUUID().pointer(reference.cardUUID->toLower()))
            return card;
    }
    return index.cardsByZettelID().pointer(reference.zettelIDSnapshot.toLower());
}

} // namespace sarvinel
