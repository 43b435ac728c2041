/*
 * Turns a card's metadata map into the ordered rows of its drawer. The overload for each card kind
 * hands the map and a constant table to one shared builder, which first walks the table for the
 * keys the card has, then appends the sorted rest. Values of table rows pass through the display
 * conversion, while the rest keep their stored value and get a label derived from the key. Nothing
 * is cached, so a later change to the metadata shows only when the rows are built again.
 */
#include "model/MetadataDrawerRow.h"

#include "platform/Graphemes.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace sarvinel {

namespace {

struct FixedRow {
    // Matched with exact case: a drawer key "Type" is not "type" and lands among the remaining
    // rows.
    const char16_t *key;
    // Translated where the row is made.
    const char *label;
    bool isProtected;
};

// One table per card kind: the rows shown first, and the keys never shown.
struct RowTable {
    // The order here is the order on screen. An initializer_list only points at its elements, so a
    // copy of a table would still depend on the original.
    std::initializer_list<FixedRow> rows;
    // Consulted only for the remaining keys, so a key that is also in `rows` would still be shown.
    std::initializer_list<const char16_t *> hiddenKeys;
};

// A title in the metadata gets no row here, unlike in the three tables below.
const RowTable placedTable{{{u"zettel-id", QT_TRANSLATE_NOOP("MetadataDrawerRow", "ID"), true},
                               {u"created", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Created"), false},
                               {u"updated", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Updated"), false},
                               {u"type", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Type"), false},
                               {u"tags", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Tags"), false},
                               {u"source", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Source"), false},
                               {u"sources", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Sources"), false},
                               {u"links", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Links"), false},
                               {u"legacy", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Legacy"), false}},
    {u"id", u"title", u"hub"}};

// Hides only "id": a "zettel-id" on such a card appears among the remaining rows, labelled "Zettel
// Id" by metadataKeyLabel.
const RowTable inboxTable{{{u"title", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Title"), false},
                              {u"type", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Type"), false},
                              {u"created", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Created"), false},
                              {u"updated", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Updated"), false}},
    {u"id"}};

const RowTable literatureTable{{{u"type", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Type"), true},
                                   {u"citekey", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Citekey"), true},
                                   {u"title", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Title"), false},
                                   {u"created", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Created"), false},
                                   {u"updated", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Updated"), false}},
    {u"id", u"hub", u"zettel-id"}};

// Labels are spelled out because the derived ones would differ: "doi" would become "Doi" and
// "pending-source-id" "Pending Source Id".
const RowTable pendingTable{
    {{u"type", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Type"), true},
        {u"pending-source-id", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Pending Source ID"), true},
        {u"source-status", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Source Status"), true},
        {u"title", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Title"), false},
        {u"created", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Created"), false},
        {u"updated", QT_TRANSLATE_NOOP("MetadataDrawerRow", "Updated"), false},
        {u"isbn", QT_TRANSLATE_NOOP("MetadataDrawerRow", "ISBN"), false},
        {u"doi", QT_TRANSLATE_NOOP("MetadataDrawerRow", "DOI"), false},
        {u"pmid", QT_TRANSLATE_NOOP("MetadataDrawerRow", "PMID"), false},
        {u"pmcid", QT_TRANSLATE_NOOP("MetadataDrawerRow", "PMCID"), false},
        {u"arxiv-id", QT_TRANSLATE_NOOP("MetadataDrawerRow", "arXiv ID"), false},
        {u"url", QT_TRANSLATE_NOOP("MetadataDrawerRow", "URL"), false}},
    {u"id", u"hub", u"zettel-id", u"citekey"}};

QList<MetadataDrawerRow> rowsFor(const DrawerMetadata &metadata, const RowTable &table)
{
    QList<MetadataDrawerRow> rows;
    // Collects the fixed keys, present or not, and the hidden ones, so that the second pass adds
    // neither.
    QSet<QString> listedKeys;
    for (const FixedRow &fixed : table.rows) {
        const QString key = QString::fromUtf16(fixed.key);
        listedKeys.insert(key);
        const auto found = metadata.constFind(key);
        // Only a missing key is skipped; a key with an empty value still gets its row.
        if (found == metadata.constEnd())
            continue;
        // The context string must equal the one in the tables' QT_TRANSLATE_NOOP marks, or the
        // lookup finds no translation and the English label stays.
        rows.append({key, QCoreApplication::translate("MetadataDrawerRow", fixed.label),
            metadataDrawerDisplayValue(*found, key), fixed.isProtected});
    }
    for (const char16_t *hidden : table.hiddenKeys)
        listedKeys.insert(QString::fromUtf16(hidden));

    QStringList remaining;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) {
        if (!listedKeys.contains(it.key()))
            remaining.append(it.key());
    }
    // Sorting keeps the rows in the same order whatever order the map is iterated in.
    std::sort(remaining.begin(), remaining.end(),
              [](const QString &a, const QString &b) { return standardCompare(a, b) < 0; });
    // These values are shown as stored, and the rows are never protected. The const view keeps the
    // loop from detaching the shared list.
    for (const QString &key : std::as_const(remaining))
        rows.append({key, metadataKeyLabel(key), metadata.value(key), false});
    return rows;
}

} // namespace

// The card's static type selects the table, so a new card kind needs its own table and overload.
QList<MetadataDrawerRow> metadataDrawerRows(const ZettelCard &card)
{
    return rowsFor(card.metadata, placedTable);
}

QList<MetadataDrawerRow> metadataDrawerRows(const UnplacedCard &card)
{
    return rowsFor(card.metadata, inboxTable);
}

QList<MetadataDrawerRow> metadataDrawerRows(const LiteratureNote &card)
{
    return rowsFor(card.metadata, literatureTable);
}

QList<MetadataDrawerRow> metadataDrawerRows(const PendingLiteratureNote &card)
{
    return rowsFor(card.metadata, pendingTable);
}

QString metadataDrawerDisplayValue(const QString &value, QStringView key)
{
    if (key == u"type") {
        // Only the comparison uses the trimmed lower-case form, so " LIT " shows as "Lit".
        const QString type = trimBlanksAndLineEnds(value).toLower();
        if (type == u"inbox")
            return QCoreApplication::translate("MetadataDrawerRow", "Inbox");
        if (type == u"lit")
            return QCoreApplication::translate("MetadataDrawerRow", "Lit");
        if (type == u"lit-pending")
            return QCoreApplication::translate("MetadataDrawerRow", "Pending Literature");
        if (type == u"zettel")
            return QCoreApplication::translate("MetadataDrawerRow", "Zettel");
        // An unknown type is returned untouched, with its own case and blanks.
        return value;
    }
    if (key == u"created" || key == u"updated") {
        // "2026-01-02T10:11:12Z" shows as "2026-01-02 10:11".
        const QString trimmed = trimBlanksAndLineEnds(value);
        // A bare date such as "2026-01-02" has 10 characters and is shown whole.
        if (graphemeCount(trimmed) < 16)
            return trimmed;
        // Nothing is parsed or converted to local time: the first 16 characters are taken as
        // written, and seconds and zone mark fall away.
        return graphemePrefix(trimmed, 16).replace(u'T', u' ');
    }
    return value;
}

QString metadataKeyLabel(QStringView key)
{
    QStringList words;
    // Empty pieces are skipped, so "a--b" gives "A B" without a double blank, and an empty key
    // gives an empty label.
    for (const QStringView piece : key.split(u'-', Qt::SkipEmptyParts)) {
        const QString first = graphemePrefix(piece, 1);
        // The offset is the size of the original first character, not of its upper-case form,
        // which can be longer ("ß" becomes "SS"). The rest of the piece keeps its case.
        words.append(first.toUpper() + piece.mid(first.size()).toString());
    }
    return words.join(u' ');
}

size_t qHash(const MetadataDrawerRow &row, size_t seed)
{
    // Covers the same four fields as operator==, so equal rows hash alike; a new field belongs in
    // both or in neither.
    return qHashMulti(seed, row.key, row.label, row.value, row.isProtected);
}

} // namespace sarvinel
