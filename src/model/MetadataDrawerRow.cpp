#include "model/MetadataDrawerRow.h"

#include "platform/Graphemes.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace sarvinel {

namespace {

struct FixedRow {
    const char16_t *key;
    const char16_t *label;
    bool isProtected;
};

// One table per card kind: the rows shown first, and the keys never shown.
struct RowTable {
    std::initializer_list<FixedRow> rows;
    std::initializer_list<const char16_t *> hiddenKeys;
};

const RowTable placedTable{{{u"zettel-id", u"ID", true},
                            {u"created", u"Created", false},
                            {u"updated", u"Updated", false},
                            {u"type", u"Type", false},
                            {u"tags", u"Tags", false},
                            {u"source", u"Source", false},
                            {u"sources", u"Sources", false},
                            {u"links", u"Links", false},
                            {u"legacy", u"Legacy", false}},
                           {u"id", u"title", u"hub"}};

const RowTable inboxTable{{{u"title", u"Title", false},
                           {u"type", u"Type", false},
                           {u"created", u"Created", false},
                           {u"updated", u"Updated", false}},
                          {u"id"}};

const RowTable literatureTable{{{u"type", u"Type", true},
                                {u"citekey", u"Citekey", true},
                                {u"title", u"Title", false},
                                {u"created", u"Created", false},
                                {u"updated", u"Updated", false}},
                               {u"id", u"hub", u"zettel-id"}};

const RowTable pendingTable{{{u"type", u"Type", true},
                             {u"pending-source-id", u"Pending Source ID", true},
                             {u"source-status", u"Source Status", true},
                             {u"title", u"Title", false},
                             {u"created", u"Created", false},
                             {u"updated", u"Updated", false},
                             {u"isbn", u"ISBN", false},
                             {u"doi", u"DOI", false},
                             {u"pmid", u"PMID", false},
                             {u"pmcid", u"PMCID", false},
                             {u"arxiv-id", u"arXiv ID", false},
                             {u"url", u"URL", false}},
                            {u"id", u"hub", u"zettel-id", u"citekey"}};

QList<MetadataDrawerRow> rowsFor(const DrawerMetadata &metadata, const RowTable &table)
{
    QList<MetadataDrawerRow> rows;
    QSet<QString> listedKeys;
    for (const FixedRow &fixed : table.rows) {
        const QString key = QString::fromUtf16(fixed.key);
        listedKeys.insert(key);
        const auto found = metadata.constFind(key);
        if (found == metadata.constEnd())
            continue;
        rows.append({key, QString::fromUtf16(fixed.label), metadataDrawerDisplayValue(*found, key),
                     fixed.isProtected});
    }
    for (const char16_t *hidden : table.hiddenKeys)
        listedKeys.insert(QString::fromUtf16(hidden));

    QStringList remaining;
    for (auto it = metadata.cbegin(); it != metadata.cend(); ++it) {
        if (!listedKeys.contains(it.key()))
            remaining.append(it.key());
    }
    std::sort(remaining.begin(), remaining.end(),
              [](const QString &a, const QString &b) { return standardCompare(a, b) < 0; });
    for (const QString &key : std::as_const(remaining))
        rows.append({key, metadataKeyLabel(key), metadata.value(key), false});
    return rows;
}

} // namespace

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
        const QString type = trimBlanksAndLineEnds(value).toLower();
        if (type == u"inbox")
            return QStringLiteral("Inbox");
        if (type == u"lit")
            return QStringLiteral("Lit");
        if (type == u"lit-pending")
            return QStringLiteral("Pending Literature");
        if (type == u"zettel")
            return QStringLiteral("Zettel");
        return value;
    }
    if (key == u"created" || key == u"updated") {
        // "2026-01-02T10:11:12Z" shows as "2026-01-02 10:11".
        const QString trimmed = trimBlanksAndLineEnds(value);
        if (graphemeCount(trimmed) < 16)
            return trimmed;
        return graphemePrefix(trimmed, 16).replace(u'T', u' ');
    }
    return value;
}

QString metadataKeyLabel(QStringView key)
{
    QStringList words;
    for (const QStringView piece : key.split(u'-', Qt::SkipEmptyParts)) {
        const QString first = graphemePrefix(piece, 1);
        words.append(first.toUpper() + piece.mid(first.size()).toString());
    }
    return words.join(u' ');
}

size_t qHash(const MetadataDrawerRow &row, size_t seed)
{
    return qHashMulti(seed, row.key, row.label, row.value, row.isProtected);
}

} // namespace sarvinel
