#pragma once

#include "model/CardKinds.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

namespace sarvinel {

// One drawer entry as the card's metadata drawer shows it; a protected row
// carries a lock symbol. Its identity is its key.
struct MetadataDrawerRow {
    QString key;
    QString label;
    QString value;
    bool isProtected = false;

    bool operator==(const MetadataDrawerRow &) const = default;
};

// The kind's fixed rows (present keys only, in a fixed order), then every
// remaining key that the kind does not hide, sorted with numbers by value.
QList<MetadataDrawerRow> metadataDrawerRows(const ZettelCard &card);
QList<MetadataDrawerRow> metadataDrawerRows(const UnplacedCard &card);
QList<MetadataDrawerRow> metadataDrawerRows(const LiteratureNote &card);
QList<MetadataDrawerRow> metadataDrawerRows(const PendingLiteratureNote &card);

// The shown value of a fixed row: a type as a word ("Pending Literature"),
// a time stamp as date and time to the minute, anything else as stored.
QString metadataDrawerDisplayValue(const QString &value, QStringView key);

// The label of a key no table names: hyphen-separated pieces with their
// first character in upper case, joined by blanks ("source-status" gives
// "Source Status").
QString metadataKeyLabel(QStringView key);

size_t qHash(const MetadataDrawerRow &row, size_t seed = 0);

} // namespace sarvinel
