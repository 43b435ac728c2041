#pragma once

#include "search/CardFieldItem.h"
#include "search/CardFieldQuery.h"
#include "search/CardFieldSearchIndex.h"
#include "search/CardFieldSearchSource.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>
#include <vector>

namespace sarvinel {

namespace CardFieldSearch {

// The ranked Main Box search: the cards of the query's scope (or only those
// of `withinIDs`, in that order) that match, by descending score, equal
// scores in candidate order. The Index scope lists the cards filed under
// matching Index terms, unscored. `candidateCount`, when given, receives
// the number of candidate records considered.
QList<CardFieldItem> searchRecords(QStringView text, const CardFieldSearchSource &index,
    const std::optional<QList<CardFieldItem::ID>> &withinIDs = std::nullopt);
QList<CardFieldItem> searchRecords(const Query &query, const CardFieldSearchSource &index,
    const std::optional<QList<CardFieldItem::ID>> &withinIDs = std::nullopt, qsizetype *candidateCount = nullptr);

// The ranking of `searchRecords` over the given records of a scope other
// than the Index: the positions of the matching records, by descending
// score, equal scores in the given order.
std::vector<qsizetype> rankRecords(const Query &query, std::span<const CardFieldSearchRecord *const> records);

// The placed cards filed under every Index term whose folded title holds
// all positive terms and none of the excluded ones, each card once, in the
// order of the entries and their links.
QList<CardFieldItem> indexScopeCandidates(const QList<QString> &positiveTerms, const QList<QString> &excludedTerms,
    const CardFieldSearchSource &index);

// The record's score for the terms, or none when a term rejects it. A term
// adds at most 235: 200 for the id, 30 for the title, 5 for the body.
std::optional<int> scoreRecord(const CardFieldSearchRecord &record, const QList<PreparedTerm> &terms);

} // namespace CardFieldSearch

} // namespace sarvinel
