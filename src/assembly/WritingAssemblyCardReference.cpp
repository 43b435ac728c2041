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
    if (reference.cardUUID) {
        const auto found = index.cardsByUUID().constFind(reference.cardUUID->toLower());
        if (found != index.cardsByUUID().constEnd())
            return *found;
    }
    const auto found = index.cardsByZettelID().constFind(reference.zettelIDSnapshot.toLower());
    if (found != index.cardsByZettelID().constEnd())
        return *found;
    return std::nullopt;
}

} // namespace sarvinel
