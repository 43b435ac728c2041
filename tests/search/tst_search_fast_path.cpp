// The search cache's fast path (results remembered as positions, bodies
// skipped by their code-unit pairs) against the plain way: a cache that
// narrows by ids over records that are read in full. Every keystroke of a
// table of tricky queries must give the same cards in the same order.

#include "index/BackgroundRelease.h"
#include "index/VaultIndex.h"
#include "search/CardFieldSearch.h"
#include "search/CardFieldSearchCache.h"
#include "search/CardFieldSearchSource.h"
#include "support/TestCards.h"

#include <QtTest>

using namespace sarvinel;
using namespace sarvinel::testing;
using CardFieldSearch::Query;
using CardFieldSearch::Scope;
using ID = CardFieldItem::ID;

namespace {

// Words whose folding or encoding has caught searches out: lengthening
// ("ß", the "ﬁ" ligature), marks, final sigma, a dotted capital I,
// surrogate pairs, scripts outside the Latin letters, quotes and dashes.
const QStringList words{
    "memory", "network", "theory", "the", "them", "method", "Architecture", "kalomiren", "kal", "café", "Straße",
    "STRASSE", "naïve", "Łódź", "lodz", "ﬁle", "file", "Σίσυφος", "İstanbul", "istanbul", "😀", "x😀y", "漢字",
    "“quoted”", "\"plain\"", "'tis", "don't", "-dash", "4a1", "12", "a", "ab", "ba", "hu", "qq", "zz9"};

// A small deterministic stream of choices.
class Choices {
public:
    int below(int bound)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % std::uint64_t(bound));
    }

private:
    std::uint64_t m_state = 42;
};

QString text(Choices &choices, int wordCount)
{
    QStringList picked;
    for (int i = 0; i < wordCount; ++i)
        picked.append(words.at(choices.below(int(words.size()))));
    return picked.join(choices.below(4) == 0 ? QStringLiteral("\n") : QStringLiteral(" "));
}

// Placed cards numbered 1, 2, … then 1a, 1a1, 1a2, 1b, …: more than one
// parallel scoring task, with inbox cards, notes and hubs among them. The
// bodies are short, so that many lack the pairs of a given word.
VaultIndexSources generatedSources()
{
    Choices choices;
    VaultIndexSources sources;
    for (int n = 0; n < 2600; ++n) {
        QString address;
        if (n < 1000) {
            address = QString::number(n + 1);
        } else {
            const int k = n - 1000;
            address = QString::number(1 + k / 78) + QChar(u'a' + (k / 3) % 26);
            if (k % 3 != 0)
                address += QString::number(k % 3);
        }
        ZettelCard card = placedCard(address, text(choices, 1 + choices.below(3)), text(choices, choices.below(8)));
        sources.placedCards.append(choices.below(10) == 0 ? hub(card) : card);
    }
    for (int n = 0; n < 150; ++n)
        sources.inboxCards.append(inboxCard(QStringLiteral("2025010100%1--i.md").arg(n, 4, 10, QChar(u'0')),
            text(choices, 2), text(choices, choices.below(8))));
    for (int n = 0; n < 80; ++n)
        sources.literatureNotes.append(
            literatureNote(QStringLiteral("Smith%1").arg(n), text(choices, 2), text(choices, choices.below(8))));
    for (int n = 0; n < 40; ++n)
        sources.pendingLiteratureNotes.append(pendingNote(QStringLiteral("p%1.md").arg(n),
            QStringLiteral("SRC%1").arg(n), {}, text(choices, 2)));
    return sources;
}

// The vault's current records without their body pairs: every search over
// them reads each body in full.
class PlainSource final : public CardFieldSearchSource {
public:
    explicit PlainSource(const VaultIndex &vault)
        : m_vault(vault)
    {
        const auto plain = [&vault](Scope scope) {
            CardFieldSearchIndex::RecordList records = vault.cardFieldSearchIndex().records(scope);
            for (CardFieldSearchRecord &record : records)
                record.bodyPairs.reset();
            return records;
        };
        m_index = CardFieldSearchIndex::assemble(plain(Scope::main), plain(Scope::literature),
            plain(Scope::pendingLiterature));
    }

    const CardFieldSearchIndex &cardFieldSearchIndex() const override { return m_index; }
    const QList<IndexEntry> &indexEntries() const override { return m_vault.indexEntries(); }
    const ZettelCard *placedCardAtZettelID(const QString &lowerCasedAddress) const override
    {
        return m_vault.placedCardAtZettelID(lowerCasedAddress);
    }

private:
    VaultIndex m_vault;
    CardFieldSearchIndex m_index;
};

// The cache as it was first written: it keeps the ids of its results and
// narrows a refined query by looking each of them up.
class PlainCache {
public:
    QList<CardFieldItem> cachedResults(const QString &text, const CardFieldSearchSource &source)
    {
        const Query query = CardFieldSearch::parseQuery(text);
        if (query.scope == Scope::index) {
            m_previousQuery.reset();
            m_previousSignature.reset();
            m_ids.clear();
            lastCandidateRecordCount = source.indexEntries().size();
            return CardFieldSearch::searchRecords(query, source);
        }
        const qint64 signature = source.cardFieldSearchIndex().signature(query.scope);
        const bool narrow = m_previousSignature == signature && m_previousQuery
            && CardFieldSearchCache::canNarrowPreviousQuery(query, *m_previousQuery);
        QList<CardFieldItem> results;
        if (narrow) {
            lastCandidateRecordCount = m_ids.size();
            results = CardFieldSearch::searchRecords(query, source, m_ids);
        } else {
            results = CardFieldSearch::searchRecords(query, source, std::nullopt, &lastCandidateRecordCount);
        }
        m_previousQuery = query;
        m_previousSignature = signature;
        m_ids.clear();
        for (const CardFieldItem &item : results)
            m_ids.append(item.id());
        return results;
    }

    qsizetype lastCandidateRecordCount = 0;

private:
    std::optional<Query> m_previousQuery;
    std::optional<qint64> m_previousSignature;
    QList<ID> m_ids;
};

QStringList displayIDs(const QList<CardFieldItem> &items)
{
    QStringList ids;
    for (const CardFieldItem &item : items)
        ids.append(item.displayID());
    return ids;
}

// Every text the query passes through when typed character by character
// (a surrogate pair is typed whole), then deleted down to half.
QStringList keystrokes(const QString &query)
{
    QStringList typed;
    for (qsizetype length = 1; length <= query.size(); ++length) {
        if (length < query.size() && query.at(length - 1).isHighSurrogate())
            continue;
        typed.append(query.left(length));
    }
    typed.append(query);
    for (qsizetype length = query.size() - 1; length >= query.size() / 2 && length > 0; --length)
        typed.append(query.left(length));
    return typed;
}

} // namespace

class SearchFastPathTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void typingMatchesThePlainWay_data();
    void typingMatchesThePlainWay();
    void equalRebuildAndEditBetweenKeystrokes();
    void replacedIndexIsNotKeptAlive();

private:
    VaultIndex m_vault;
};

void SearchFastPathTest::initTestCase()
{
    m_vault = buildVaultIndex(generatedSources());

}

void SearchFastPathTest::typingMatchesThePlainWay_data()
{
    QTest::addColumn<QStringList>("queries");

    const auto typed = [](const QStringList &queries) {
        QStringList all;
        for (const QString &query : queries)
            all += keystrokes(query);
        return all;
    };
    QTest::newRow("words, one after another") << typed({"memory network", "the them", "kalomiren kal"});
    QTest::newRow("case and accents fold away") << typed({"CAFÉ NAIVE", "cafe naïve", "LODZ", "łódź"});
    QTest::newRow("folding lengthens") << typed({"strasse", "STRAßE", "ﬁle", "file", "fi"});
    QTest::newRow("final sigma and dotted I") << typed({"ΣΊΣΥΦΟΣ", "σισυφος", "İSTANBUL", "istanbul"});
    QTest::newRow("surrogate pairs and other scripts") << typed({"😀", "x😀y", "😀y", "漢字", "字"});
    QTest::newRow("quotes and dashes") << typed({"“quoted”", "\"plain\"", "'tis", "don't", "-dash", "--dash"});
    QTest::newRow("exclusions") << typed({"the -memory", "-the", "!kal", "memory -qq -zz9"});
    QTest::newRow("addresses") << typed({"4a1", "12", "1a 12", "1 1a", "100", "the 1", "a 1"});
    QTest::newRow("scopes, then the Index") << typed({"hub:kal", "p:memory", "lit:smith", "s:the", "i:memory", "mem"});
    QTest::newRow("one and two letters") << QStringList{"a", "b", "ab", "ba", "a", "h", "hu", "q", "qq", "z", "zz"};
    // Pasted rather than typed, then refined and cut back.
    const QString longQuery = QStringLiteral("memory ").repeated(40) + QStringLiteral("network");
    const QString longWord = QStringLiteral("ab").repeated(200);
    QTest::newRow("very long queries")
        << QStringList{longQuery, longQuery + u's', longQuery.chopped(3), longWord, longWord + u'a', longWord.chopped(1)};
    QTest::newRow("blank and repeated") << QStringList{"", " ", "memory", "memory", "memory ", "", "lit:", "lit:"};
}

void SearchFastPathTest::typingMatchesThePlainWay()
{
    QFETCH(QStringList, queries);

    const PlainSource plain(m_vault);
    CardFieldSearchCache cache;
    PlainCache plainCache;
    for (const QString &query : queries) {
        const QList<CardFieldItem> expected = plainCache.cachedResults(query, plain);
        const QList<CardFieldItem> found = cache.cachedResults(query, m_vault);
        QCOMPARE(displayIDs(found), displayIDs(expected));
        QCOMPARE(found, expected);
        QCOMPARE(cache.lastCandidateRecordCount(), plainCache.lastCandidateRecordCount);
    }
}

// An equal index built again keeps the signature but not the positions,
// and an edit changes the signature: both must still match the plain way.
void SearchFastPathTest::equalRebuildAndEditBetweenKeystrokes()
{
    const VaultIndex rebuilt = buildVaultIndex(generatedSources());
    QCOMPARE(rebuilt.cardFieldSearchIndex().mainRecordsSignature(), m_vault.cardFieldSearchIndex().mainRecordsSignature());
    ZettelCard saved = m_vault.cards().at(700);
    saved.body += QStringLiteral(" memory networked");
    const VaultIndex edited = rebuilt.applyPlacedCardEdit(saved);

    const PlainSource plain(m_vault);
    const PlainSource plainEdited(edited);
    CardFieldSearchCache cache;
    PlainCache plainCache;
    const QList<std::pair<QString, int>> steps{{"m", 0}, {"me", 0}, {"mem", 1}, {"memo", 1}, {"memory", 1},
        {"memory ", 2}, {"memory n", 2}, {"memory net", 2}, {"memory network", 1}, {"memory networke", 2}};
    for (const auto &[query, which] : steps) {
        const VaultIndex &vault = which == 0 ? m_vault : which == 1 ? rebuilt : edited;
        const CardFieldSearchSource &source = which == 2 ? static_cast<const CardFieldSearchSource &>(plainEdited)
                                                         : static_cast<const CardFieldSearchSource &>(plain);
        const QList<CardFieldItem> expected = plainCache.cachedResults(query, source);
        QCOMPARE(displayIDs(cache.cachedResults(query, vault)), displayIDs(expected));
        QCOMPARE(cache.lastCandidateRecordCount(), plainCache.lastCandidateRecordCount);
    }
}

// A cache that is not asked again must not hold a replaced index's records;
// a refined query after that index is gone searches in full and finds the
// same cards.
void SearchFastPathTest::replacedIndexIsNotKeptAlive()
{
    CardFieldSearchCache cache;
    std::weak_ptr<const CardFieldSearchScopeRecords> searched;
    {
        const VaultIndex replaced = buildVaultIndex(generatedSources());
        cache.cachedResults(QStringLiteral("me"), replaced);
        searched = replaced.cardFieldSearchIndex().scopeRecords(Scope::main);
    }
    // A dropped index is freed on the release thread.
    waitForBackgroundReleases();
    QVERIFY(searched.expired());

    const QList<CardFieldItem> found = cache.cachedResults(QStringLiteral("mem"), m_vault);
    QCOMPARE(found, CardFieldSearch::searchRecords(QStringLiteral("mem"), m_vault));
    QCOMPARE(cache.lastCandidateRecordCount(), m_vault.cardFieldSearchIndex().records(Scope::main).size());
}

QTEST_GUILESS_MAIN(SearchFastPathTest)
#include "tst_search_fast_path.moc"
