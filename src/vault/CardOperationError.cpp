/*
 * Makes failure records and holds small stateless helpers for identifiers, card lookup and path
 * checks.
 */
#include "vault/CardOperationError.h"

#include "platform/Graphemes.h"
#include "platform/UnicodeProperties.h"

#include <QFileInfo>

namespace sarvinel {

CardOperationError CardOperationError::make(const QString &title, const QString &message)
{
    return CardOperationError{QUuid::createUuid(), title, message};
}

QString accessibilityIdentifierComponent(const QString &text, const QString &fallback)
{
    if (text.isEmpty())
        return fallback;
    QString result;
    result.reserve(text.size());
    for (const QString &character : graphemes(text)) {
        // The first code point decides for the whole cluster, so a letter keeps its combining
        // marks; "No. 7" gives "No--7".
        const char32_t first = character.toUcs4().value(0);
        if (isAlphabetic(first) || hasNumericType(first))
            result += character;
        else
            result += u'-';
    }
    return result;
}

QHash<QString, ZettelCard> cardsByLowercasedZettelID(const QList<ZettelCard> &cards)
{
    QHash<QString, ZettelCard> table;
    table.reserve(cards.size());
    for (const ZettelCard &card : cards) {
        // "1a" and "1A" share the key "1a", so a lookup must lower-case its address too.
        const QString key = card.zettelID.toLower();
        if (!table.contains(key))
            table.insert(key, card);
    }
    return table;
}

bool fileExistsAtURL(const QString &fileURL)
{
    // A symbolic link is followed, so one whose target is gone counts as absent.
    return QFileInfo::exists(fileURL);
}

} // namespace sarvinel
