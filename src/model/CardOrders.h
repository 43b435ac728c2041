#pragma once

#include "model/CardKinds.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace sarvinel {

// The part of a card's file name before its first "--" (the whole name
// without extension when it has none); absent when that part is empty.
std::optional<QString> cardFileNameStem(const QString &fileURL);

// Every order below is a strict weak order, so std::stable_sort may rely on
// it, and none depends on the process locale beyond the standard
// comparison (the same under C and English locales).

// Box order: ascending Folgezettel order; cards at equal addresses by file
// name in the locale's standard order.
bool precedesInBoxOrder(const ZettelCard &a, const ZettelCard &b);
// Recency order: the larger stamp first ("updated" whenever the drawer has
// it, even blank, else "created", else empty; compared by code points),
// equal stamps in box order.
bool isMoreRecent(const ZettelCard &a, const ZettelCard &b);
void sortCardsByRecency(QList<ZettelCard> &cards);
// Stable sort in box order.
void sortCardsInBoxOrder(QList<ZettelCard> &cards);
// The insertion pass of the box-order sort over [begin, end): the cards
// before `sortedEnd` are already in order; each further card moves back
// while it comes before the card in front of it, so equal cards keep their
// order.
void insertionSortCardsInBoxOrder(QList<ZettelCard> &cards, qsizetype begin, qsizetype end,
    qsizetype sortedEnd);
void insertionSortCardsInBoxOrder(QList<ZettelCard> &cards, qsizetype begin, qsizetype end);

// Inbox order: newest file name first (names begin with a time stamp).
bool precedesInInboxOrder(const UnplacedCard &a, const UnplacedCard &b);
void sortInboxCards(QList<UnplacedCard> &cards);
// Literature order: by citekey; citekeys equal ignoring case by title.
bool precedesInLiteratureOrder(const LiteratureNote &a, const LiteratureNote &b);
void sortLiteratureNotes(QList<LiteratureNote> &notes);
// Pending order: newest `created` first; equal ignoring case by title.
bool precedesInPendingOrder(const PendingLiteratureNote &a, const PendingLiteratureNote &b);
void sortPendingLiteratureNotes(QList<PendingLiteratureNote> &notes);

} // namespace sarvinel
