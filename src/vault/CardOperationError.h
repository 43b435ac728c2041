#pragma once

#include "model/CardKinds.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

namespace sarvinel {

// One failure shown to the user as a single alert. Every record is a new
// error, even with the same texts.
struct CardOperationError {
    QUuid id;
    QString title;
    QString message;

    // A record with a fresh id.
    static CardOperationError make(const QString &title, const QString &message);

    bool operator==(const CardOperationError &) const = default;
};

// `text` made fit for a stable accessibility identifier: every character
// (grapheme cluster) that is not a letter or a number becomes one "-";
// runs are kept, case unchanged. `fallback` only for an empty text.
QString accessibilityIdentifierComponent(const QString &text, const QString &fallback);

// Placed cards by lower-cased address; the first card keeps a repeated key.
QHash<QString, ZettelCard> cardsByLowercasedZettelID(const QList<ZettelCard> &cards);

// Whether anything (a folder included) exists at the path.
bool fileExistsAtURL(const QString &fileURL);

} // namespace sarvinel
