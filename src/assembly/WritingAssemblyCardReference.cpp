#include "assembly/WritingAssemblyCardReference.h"

#include "index/VaultIndex.h"
#include "model/CardKinds.h"
#include "platform/PathNames.h"

#include <algorithm>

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

namespace {

// The key lower-cased in `buffer`, whose storage is used again from one
// call to the next: a board's first open looks up every one of its cards,
// and saved card UUIDs are upper case, so each look-up made a new string.
const QString &lowerCasedKey(const QString &key, QString &buffer)
{
    const auto isASCII = [](QChar c) { return c.unicode() < 0x80; };
    if (!std::all_of(key.cbegin(), key.cend(), isASCII))
        return buffer = key.toLower();
    const auto isUpper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    if (std::none_of(key.cbegin(), key.cend(), isUpper))
        return key;
    buffer.resize(key.size());
    QChar *out = buffer.data();
    for (const QChar c : key)
        *out++ = isUpper(c) ? QChar(c.unicode() + ('a' - 'A')) : c;
    return buffer;
}

} // namespace

const ZettelCard *placedCardForAssemblyReference(const WritingAssemblyCardReference &reference,
                                                 const VaultIndex &index)
{
    thread_local QString buffer;
    if (reference.cardUUID) {
        if (const ZettelCard *card = index.cardsByUUID().pointer(lowerCasedKey(*reference.cardUUID, buffer)))
            return card;
    }
    return index.cardsByZettelID().pointer(lowerCasedKey(reference.zettelIDSnapshot, buffer));
}

} // namespace sarvinel
