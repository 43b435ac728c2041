/*
 * Builders fill in the fields of one card or note and return it by value, with nothing read from
 * or written to disk. Each builder takes its path from one shared helper and uses that path as the
 * id too, so the file name decides a card's identity. Two further helpers turn results into short
 * text for comparison.
 */
#pragma once

// Small card values for tests of the search and the vault index, built
// directly rather than from files so that each case shows only the fields
// it is about.

#include "model/CardKinds.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace sarvinel::testing {

inline QString cardPath(const QString &fileName)
{
    return QStringLiteral("/vault/cards/") + fileName;
}

// Without a file name the path comes from the address: "1a" gives "/vault/cards/1a--card.md". Two
// cards at one address therefore need different file names, or they share an id as well. The uuid
// stays unset unless given.
inline ZettelCard placedCard(const QString &zettelID, const QString &title = QString(),
    const QString &body = QString(), std::optional<QString> uuid = std::nullopt, const QString &fileName = QString())
{
    ZettelCard card;
    card.fileURL = cardPath(fileName.isEmpty() ? zettelID + QStringLiteral("--card.md") : fileName);
    card.id = card.fileURL;
    card.uuid = std::move(uuid);
    card.zettelID = zettelID;
    card.folgezettel = FolgezettelID::parse(zettelID);
    card.title = title;
    card.body = body;
    card.metadata.insert(QStringLiteral("type"), QStringLiteral("zettel"));
    card.metadata.insert(QStringLiteral("zettel-id"), zettelID);
    return card;
}

// Works on its own copy, so the card passed in stays as it was and can be compared with the marked
// one.
inline ZettelCard hub(ZettelCard card, const QString &value = QStringLiteral("yes"))
{
    card.metadata.insert(QStringLiteral("hub"), value);
    return card;
}

inline UnplacedCard inboxCard(const QString &fileName, const QString &title = QString(),
    const QString &body = QString(), const QString &uuid = QString())
{
    UnplacedCard card;
    card.fileURL = cardPath(fileName);
    card.id = card.fileURL;
    // Only a null uuid falls back to the id; an empty string that is not null is kept as given.
    card.uuid = uuid.isNull() ? card.id : uuid;
    card.title = title;
    card.body = body;
    card.metadata.insert(QStringLiteral("type"), QStringLiteral("inbox"));
    return card;
}

inline LiteratureNote literatureNote(const QString &citekey, const QString &title = QString(),
    const QString &body = QString(), const QString &fileName = QString())
{
    LiteratureNote note;
    // As with placed cards, two notes with one citekey get the same path and id unless the file
    // names differ.
    note.fileURL = cardPath(fileName.isEmpty() ? citekey + QStringLiteral("--note.md") : fileName);
    note.id = note.fileURL;
    note.uuid = note.id;
    note.citekey = citekey;
    note.title = title;
    note.body = body;
    note.metadata.insert(QStringLiteral("type"), QStringLiteral("lit"));
    return note;
}

inline PendingLiteratureNote pendingNote(const QString &fileName, const QString &pendingSourceID,
    std::optional<QString> temporaryBibKey = std::nullopt, const QString &title = QString(),
    const QString &created = QString())
{
    PendingLiteratureNote note;
    note.fileURL = cardPath(fileName);
    note.id = note.fileURL;
    note.uuid = note.id;
    note.pendingSourceID = pendingSourceID;
    note.temporaryBibKey = std::move(temporaryBibKey);
    note.title = title;
    note.created = created;
    note.metadata.insert(QStringLiteral("type"), QStringLiteral("lit-pending"));
    return note;
}

// Cards named by their titles, so that twins at one address and edited
// values can be told apart when results are compared as text.
inline QString cardTitles(const QList<ZettelCard> &cards)
{
    QStringList titles;
    for (const ZettelCard &card : cards)
        titles.append(card.title);
    // The list order is kept, so the text checks order too. One-word titles keep the result clear,
    // since a blank inside a title looks like the one between two cards.
    return titles.join(u' ');
}

inline QString cardTitle(const std::optional<ZettelCard> &card)
{
    // The dash tells no card from a card with an empty title, which gives an empty text.
    return card ? card->title : QStringLiteral("-");
}

} // namespace sarvinel::testing
