/*
 * Builds a sorted, searchable bibliography from keyed entries and ranks those that match a typed
 * query. The constructor sorts the entries once and prepares a lower-cased record for each, so a
 * position in sortedEntries and the same position in searchRecords mean the same entry. Searches
 * pass through searchBibliographyAmong, which filters the records by word, scores them with
 * searchScore and returns copies of the best. The sentence about unreadable entries is put
 * together here too, from the line numbers the bibliography carries.
 */
#include "bibliography/BibTeXBibliography.h"
#include "bibliography/BibTeXLimitedSearch.h"

#include "platform/CodePoints.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "platform/TextCompare.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <vector>

namespace sarvinel {

namespace {

constexpr qsizetype blankQueryLimit = 40;

std::optional<QString> yearOrDate(const BibTeXEntry &entry)
{
    if (std::optional<QString> year = entry.field(QStringLiteral("year")))
        return year;
    return entry.field(QStringLiteral("date"));
}

// The three sort keys of an entry, computed once per entry for sorting.
struct OrderKeys {
    QString creator;
    std::optional<QString> year;
    QString title;
    // Lower-cased like the hash keys, so two entries of one bibliography differ here even when
    // creator, year and title agree.
    QString key;

    explicit OrderKeys(const BibTeXEntry &entry)
        : creator(entry.creator().value_or(QString()))
        , year(yearOrDate(entry))
        , title(entry.displayTitle())
        , key(entry.key.toLower())
    {
    }
};

// A later key counts only when those before it are equal. For one creator, "2001" precedes
// "2001-05", which precedes "2002".
bool ordered(const OrderKeys &a, const OrderKeys &b)
{
    if (const int creator = standardCompare(a.creator, b.creator); creator != 0)
        return creator < 0;
    // Years compare as plain text, so "999" comes after "1999". An absent
    // year counts as the empty text; when that makes the two equal the title
    // decides, which keeps the order a strict weak ordering.
    if (a.year != b.year) {
        const int year = codePointCompare(a.year.value_or(QString()), b.year.value_or(QString()));
        if (year != 0)
            return year < 0;
    }
    if (const int title = standardCompare(a.title, b.title); title != 0)
        return title < 0;
    return codePointCompare(a.key, b.key) < 0;
}

const QStringList &searchedFields()
{
    static const QStringList names = {
        QStringLiteral("title"), QStringLiteral("shorttitle"), QStringLiteral("author"),
        QStringLiteral("editor"), QStringLiteral("translator"),
    };
    return names;
}

const QStringList &searchedFieldsAfterYear()
{
    static const QStringList names = {
        QStringLiteral("journal"), QStringLiteral("journaltitle"), QStringLiteral("booktitle"),
        QStringLiteral("publisher"), QStringLiteral("series"),
    };
    return names;
}

QStringList splitAtWhitespace(const QString &text)
{
    QStringList words;
    qsizetype start = 0;
    qsizetype index = 0;
    // nextCodePoint moves index past the character it returns, so before is where that character
    // began. For "ab  cd" with two blanks, the blank at 2 ends "ab" and sets start to 3; the one
    // at 3 finds before equal to start and adds no empty word. The last word is added behind the
    // loop.
    while (index < text.size()) {
        const qsizetype before = index;
        if (QChar::isSpace(nextCodePoint(text, index))) {
            if (before > start)
                words.append(text.mid(start, before - start));
            start = index;
        }
    }
    if (index > start)
        words.append(text.mid(start, index - start));
    return words;
}

} // namespace

QHash<QString, BibTeXEntry> keyBibTeXEntries(const QList<BibTeXEntry> &entries)
{
    QHash<QString, BibTeXEntry> keyed;
    keyed.reserve(entries.size());
    for (const BibTeXEntry &entry : entries) {
        const QString key = entry.key.toLower();
        // insert would replace the value already stored, so this check is what lets the first of
        // "Smith99" and "smith99" win.
        if (!keyed.contains(key))
            keyed.insert(key, entry);
    }
    return keyed;
}

bool bibTeXEntryOrder(const BibTeXEntry &first, const BibTeXEntry &second)
{
    return ordered(OrderKeys(first), OrderKeys(second));
}

// The words of a query hold no whitespace, so the blanks between the parts keep a word from
// matching across two fields. The type is part of the text: "article" finds every entry of that
// type.
QString bibTeXSearchText(const BibTeXEntry &entry)
{
    QStringList parts = {entry.key, entry.type};
    for (const QString &name : searchedFields()) {
        if (std::optional<QString> value = entry.field(name))
            parts.append(*value);
    }
    if (std::optional<QString> year = yearOrDate(entry))
        parts.append(*year);
    for (const QString &name : searchedFieldsAfterYear()) {
        if (std::optional<QString> value = entry.field(name))
            parts.append(*value);
    }
    return parts.join(QLatin1Char(' '));
}

// keyed must hold each entry under its lower-cased citation key, since nothing is rekeyed here and
// entry() looks up the lower-cased key. unreadableEntryLines starts out empty; it is not derived
// from the entries.
BibTeXBibliography::BibTeXBibliography(std::optional<QString> file, QHash<QString, BibTeXEntry> keyed)
    : fileURL(std::move(file))
    , entriesByKey(std::move(keyed))
{
    struct Sortable {
        OrderKeys keys;
        // Points into entriesByKey, which must not change until the loop below has copied the
        // entries out.
        const BibTeXEntry *entry;
    };
    std::vector<Sortable> sortable;
    sortable.reserve(size_t(entriesByKey.size()));
    for (auto it = entriesByKey.cbegin(); it != entriesByKey.cend(); ++it)
        sortable.push_back({OrderKeys(it.value()), &it.value()});
    std::sort(sortable.begin(), sortable.end(),
              [](const Sortable &a, const Sortable &b) { return ordered(a.keys, b.keys); });

    sortedEntries.reserve(qsizetype(sortable.size()));
    searchRecords.reserve(qsizetype(sortable.size()));
    for (const Sortable &item : sortable) {
        const BibTeXEntry &entry = *item.entry;
        sortedEntries.append(entry);
        std::optional<QString> creator = entry.creator();
        if (creator)
            creator = creator->toLower();
        // The rank is a placeholder until the titles are sorted below. That step needs keys.title
        // in its own case, so the record gets a lower-cased copy and the key stays as it is.
        searchRecords.append(BibTeXSearchRecord{entry, entry.key.toLower(), bibTeXSearchText(entry).toLower(),
                                                std::move(creator), item.keys.title.toLower(), 0});
    }

    // A search ranks ties by title: ordering the titles once here lets it
    // compare two numbers instead of two titles, thousands of times for a
    // query of one letter.
    std::vector<qsizetype> byTitle(sortable.size());
    for (size_t position = 0; position < byTitle.size(); ++position)
        byTitle[position] = qsizetype(position);
    std::sort(byTitle.begin(), byTitle.end(), [&sortable](qsizetype a, qsizetype b) {
        return standardCompare(sortable[size_t(a)].keys.title, sortable[size_t(b)].keys.title) < 0;
    });
    // The order is total: only identical titles compare equal.
    qsizetype rank = 0;
    // Titles A, B, B, C get the ranks 0, 1, 1, 2. Because equal titles share a rank, a search
    // falls through to bibliography order for them.
    for (size_t i = 0; i < byTitle.size(); ++i) {
        if (i > 0 && sortable[size_t(byTitle[i - 1])].keys.title != sortable[size_t(byTitle[i])].keys.title)
            ++rank;
        searchRecords[byTitle[i]].titleRank = rank;
    }
}

QString unreadableBibTeXEntriesText(const BibTeXBibliography &bibliography)
{
    const QList<qsizetype> &lines = bibliography.unreadableEntryLines;
    if (lines.isEmpty() || !bibliography.fileURL)
        return QString();
    // A file broken near its top may stop reading there; the first lines
    // say where to look.
    constexpr qsizetype listedLines = 5;
    QStringList listed;
    for (qsizetype i = 0; i < std::min(lines.size(), listedLines); ++i)
        listed.append(QString::number(lines[i]));
    QString where = (lines.size() == 1 ? QCoreApplication::translate("BibTeXBibliography", "line %1")
                                       : QCoreApplication::translate("BibTeXBibliography", "lines %1"))
                        .arg(listed.join(u", "));
    if (lines.size() > listedLines)
        where = QCoreApplication::translate("BibTeXBibliography", "%1 and %2 more")
                    .arg(where, QLocale().toString(lines.size() - listedLines));
    // The four values go in through one arg call, which replaces all markers in a single pass.
    // Chained calls would also replace a marker such as "%4" that happens to stand in the file
    // name.
    return QCoreApplication::translate("BibTeXBibliography", "%1 %2 in %3 could not be read (%4).")
        .arg(QLocale().toString(lines.size()),
            lines.size() == 1 ? QCoreApplication::translate("BibTeXBibliography", "BibTeX entry")
                              : QCoreApplication::translate("BibTeXBibliography", "BibTeX entries"),
            oneLineText(lastPathComponent(*bibliography.fileURL)), where);
}

const BibTeXBibliography &BibTeXBibliography::empty()
{
    static const BibTeXBibliography bibliography(std::nullopt, {});
    return bibliography;
}

std::optional<BibTeXEntry> BibTeXBibliography::entry(const QString &citationKey) const
{
    const auto it = entriesByKey.constFind(citationKey.toLower());
    if (it == entriesByKey.cend())
        return std::nullopt;
    return *it;
}

namespace {

// The score of a record, or nothing when one of the words is missing from
// its search text; the entry is not copied, as a search scores thousands.
std::optional<int> searchScore(const BibTeXSearchRecord &record, const QStringList &words, const QString &query)
{
    for (const QString &word : words) {
        if (!record.searchText.contains(word))
            return std::nullopt;
    }
    // The words decide whether a record matches, while the points go by the whole query. "turing
    // mind" can match through its two words in different fields and score 0, which is still a
    // match.
    int score = 0;
    // An exact key excludes the prefix points, so a record reaches at most 100 + 20 + 10 = 130. A
    // key prefix alone, at 40, outranks creator and title together, at 30.
    if (record.key == query)
        score = 100;
    else if (record.key.startsWith(query))
        score = 40;
    if (record.creator && record.creator->contains(query))
        score += 20;
    if (record.displayTitle.contains(query))
        score += 10;
    return score;
}

} // namespace

// words and query must already be lower-cased, as bibTeXQueryWords returns them, because the
// record's texts are.
std::optional<BibTeXSearchMatch> bibTeXSearchScore(const BibTeXSearchRecord &record, const QStringList &words,
                                                   const QString &query)
{
    if (std::optional<int> score = searchScore(record, words, query))
        return BibTeXSearchMatch{record.entry, *score};
    return std::nullopt;
}

QList<BibTeXEntry> BibTeXBibliography::search(const QString &text) const
{
    return searchBibliography(*this, text, std::numeric_limits<qsizetype>::max());
}

BibTeXQueryWords bibTeXQueryWords(const QString &text)
{
    const QString query = text.trimmed().toLower();
    return {query, splitAtWhitespace(query)};
}

QList<BibTeXEntry> searchBibliography(const BibTeXBibliography &bibliography, const QString &text, qsizetype limit)
{
    return searchBibliographyAmong(bibliography, bibTeXQueryWords(text), limit, nullptr, nullptr);
}

// candidates, when given, restricts the search to those positions in searchRecords, which must be
// in range. matches, when given, receives the position of every record that matched, not just of
// those within limit. The two must not be the same vector, since matches is cleared before
// candidates is read.
QList<BibTeXEntry> searchBibliographyAmong(const BibTeXBibliography &bibliography, const BibTeXQueryWords &query,
                                           qsizetype limit, const std::vector<qsizetype> *candidates,
                                           std::vector<qsizetype> *matches)
{
    if (matches)
        matches->clear();
    // matches stays empty here although entries are returned, so an empty list after a blank query
    // does not mean that nothing fits.
    if (query.words.isEmpty())
        return bibliography.sortedEntries.mid(0, std::min(blankQueryLimit, limit));

    struct Ranked {
        int score;
        qsizetype titleRank; // ties are ordered by the title in its own case
        qsizetype position;  // in bibliography order
    };
    std::vector<Ranked> ranked;
    const QList<BibTeXSearchRecord> &records = bibliography.searchRecords;
    const auto consider = [&](qsizetype position) {
        const BibTeXSearchRecord &record = records.at(position);
        if (std::optional<int> score = searchScore(record, query.words, query.text)) {
            ranked.push_back({*score, record.titleRank, position});
            if (matches)
                matches->push_back(position);
        }
    };
    if (candidates) {
        for (const qsizetype position : *candidates)
            consider(position);
    } else {
        for (qsizetype position = 0; position < records.size(); ++position)
            consider(position);
    }
    // Better scores first, then titles; bibliography order settles the rest,
    // so that a cut list is the head of the whole one.
    const auto precedes = [](const Ranked &a, const Ranked &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.titleRank != b.titleRank)
            return a.titleRank < b.titleRank;
        return a.position < b.position;
    };
    // A one-letter query matches nearly every entry: choosing the first
    // `limit` compares far fewer titles than ordering them all.
    const auto end = ranked.begin() + qsizetype(std::min<size_t>(ranked.size(), size_t(std::max<qsizetype>(limit, 0))));
    // With 300 matches and a limit of 20, end is 20 places in and only the items before it are put
    // in order; the rest are left in no particular order. A negative limit counts as 0, and one
    // above the number of matches sorts them all.
    std::partial_sort(ranked.begin(), end, ranked.end(), precedes);

    QList<BibTeXEntry> result;
    result.reserve(end - ranked.begin());
    for (auto item = ranked.begin(); item != end; ++item)
        result.append(records.at(item->position).entry);
    return result;
}

} // namespace sarvinel
