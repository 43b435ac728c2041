/*
 * Remembers each card as last saved, so that a change handed in with an older copy can start from
 * the saved one. remember() files the record under the keys of the sources and of the result;
 * rebased() looks it up and uses it only while the file still has the recorded size and time.
 */
#include "workbench/CardMutationQueue.h"

#include <QFileInfo>

namespace sarvinel {

namespace {

QString uuidOf(const CardFieldItem &item)
{
    if (const ZettelCard *card = item.placedCard())
        return card->uuid.value_or(QString());
    if (const UnplacedCard *card = item.unplacedCard())
        return card->uuid;
    if (const LiteratureNote *note = item.literatureNote())
        return note->uuid;
    if (const PendingLiteratureNote *note = item.pendingLiteratureNote())
        return note->uuid;
    return {};
}

// The UUID comes first because rebased() stops at the first key it finds; the id serves items
// without one. Lower case makes "AB" and "ab" the same key.
QStringList keysOf(const CardFieldItem &item)
{
    const QString kind = QString::number(int(item.kind())) + QLatin1Char(':');
    QStringList keys;
    const QString uuid = uuidOf(item).trimmed();
    if (!uuid.isEmpty())
        keys.append(kind + QStringLiteral("uuid:") + uuid.toLower());
    keys.append(kind + QStringLiteral("id:") + item.cardID());
    return keys;
}

} // namespace

CardFieldItem SavedCardRecords::rebased(const CardFieldItem &handedIn) const
{
    for (const QString &key : keysOf(handedIn)) {
        const auto found = m_records.constFind(key);
        if (found == m_records.constEnd())
            continue;
        const QFileInfo file(found->saved.fileURL());
        const bool unchangedSinceSave = file.exists() && file.size() == found->size
            && file.lastModified().toMSecsSinceEpoch() == found->modifiedMilliseconds;
        // The first record found decides: if its file is gone or changed, the item handed in is
        // returned without trying the next key.
        return unchangedSinceSave ? found->saved : handedIn;
    }
    return handedIn;
}

void SavedCardRecords::remember(const QList<CardFieldItem> &sources, const CardFieldItem &saved)
{
    const QFileInfo file(saved.fileURL());
    const Record record{saved, file.lastModified().toMSecsSinceEpoch(), file.size()};
    // After a save that turns id 1a into 1b, an item still carrying 1a finds the record too.
    for (const CardFieldItem &source : sources) {
        for (const QString &key : keysOf(source))
            m_records.insert(key, record);
    }
    for (const QString &key : keysOf(saved))
        m_records.insert(key, record);
}

CardMutationQueue::CardMutationQueue(QObject *parent)
    : QObject(parent)
{
}

CardMutationQueue::~CardMutationQueue()
{
    // Blocks until the lane's work is done, so none of it outlives the queue.
    m_lane.waitForDone();
}

} // namespace sarvinel
