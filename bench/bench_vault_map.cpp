#include "BenchSize.h"

#include "model/CardOrders.h"
#include "map/VaultMapDisplayModel.h"
#include "map/VaultMapNodeGeometry.h"

#include <QList>
#include <QString>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

using namespace sarvinel;

// The Vault Map's display model (sort, tree, wedge layout, authored links)
// built from the placed cards in box order, as the session and the
// workbench build it, for trees of several shapes; and the hit test of one
// click.

namespace {

// The address of the `index`-th child (from 0) below `parent`: letters
// below an address that ends in a number, numbers below one that ends in
// letters.
QString childAddress(const QString &parent, int index)
{
    if (parent.isEmpty())
        return QString::number(index + 1);
    if (!parent.back().isDigit())
        return parent + QString::number(index + 1);
    QString letters;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'a' + (n - 1) % 26));
    return parent + letters;
}

class CardMaker {
public:
    ZettelCard card(const QString &address)
    {
        ZettelCard card;
        card.fileURL = QStringLiteral("/vault/cards/%1--a-card-about-something.md").arg(address);
        card.id = card.fileURL;
        card.zettelID = address;
        card.folgezettel = FolgezettelID::parse(address);
        card.title = QStringLiteral("Card %1 on a topic").arg(address);
        card.metadata.insert(QStringLiteral("type"), QStringLiteral("zettel"));
        m_addresses.append(address);
        return card;
    }

    // Two links from every card to cards made before it, so that most
    // resolve; made once all addresses are known.
    void addLinks(QList<ZettelCard> &cards)
    {
        for (ZettelCard &card : cards) {
            for (int i = 0; i < 2; ++i) {
                const QString &target = m_addresses.at(qsizetype(next() % std::uint64_t(m_addresses.size())));
                card.references.cardLinks.append(
                    CardLinkReference{target, std::nullopt, QStringLiteral("[[%1]]").arg(target), i});
            }
        }
    }

private:
    std::uint64_t next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return m_state >> 33;
    }

    QStringList m_addresses;
    std::uint64_t m_state = 7;
};

// Breadth first with `fanOut` children a node down to depth 6, cut at
// `count` cards: full levels near the roots.
QList<ZettelCard> balancedTree(int count)
{
    CardMaker maker;
    const int fanOut = int(std::ceil(std::pow(double(count), 1.0 / 6)));
    QList<ZettelCard> cards;
    QStringList level{QString()};
    for (int depth = 1; depth <= 6 && cards.size() < count; ++depth) {
        QStringList next;
        const int width = depth == 1 ? int(std::ceil(count / std::pow(fanOut, 5))) : fanOut;
        for (const QString &parent : std::as_const(level)) {
            for (int i = 0; i < width && cards.size() < count; ++i) {
                next.append(childAddress(parent, i));
                cards.append(maker.card(next.back()));
            }
        }
        level = next;
    }
    maker.addLinks(cards);
    sortCardsInBoxOrder(cards);
    return cards;
}

// √n roots of √n children each (100 × 100 at 10,000).
QList<ZettelCard> wideTree(int count)
{
    CardMaker maker;
    const int side = int(std::ceil(std::sqrt(double(count))));
    QList<ZettelCard> cards;
    for (int root = 0; root < side && cards.size() < count; ++root) {
        const QString address = childAddress(QString(), root);
        cards.append(maker.card(address));
        for (int child = 0; child + 1 < side && cards.size() < count; ++child)
            cards.append(maker.card(childAddress(address, child)));
    }
    maker.addLinks(cards);
    sortCardsInBoxOrder(cards);
    return cards;
}

// The extremes of the layout: one root with 1,000 children beside one
// chain 40 deep.
QList<ZettelCard> fanAndChain()
{
    CardMaker maker;
    QList<ZettelCard> cards{maker.card(QStringLiteral("1"))};
    for (int child = 0; child < benchSize(1000); ++child)
        cards.append(maker.card(childAddress(QStringLiteral("1"), child)));
    QString address = QStringLiteral("2");
    cards.append(maker.card(address));
    for (int depth = 1; depth < 40; ++depth) {
        address = childAddress(address, 0);
        cards.append(maker.card(address));
    }
    maker.addLinks(cards);
    sortCardsInBoxOrder(cards);
    return cards;
}

void buildModel(benchmark::State &state, QList<ZettelCard> (*makeCards)(int))
{
    const QList<ZettelCard> cards = makeCards(benchSize(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(buildVaultMapDisplayModel(cards));
    state.SetComplexityN(cards.size());
}
BENCHMARK_CAPTURE(buildModel, balanced, balancedTree)
    ->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK_CAPTURE(buildModel, wide, wideTree)
    ->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

void buildFanAndChain(benchmark::State &state)
{
    const QList<ZettelCard> cards = fanAndChain();
    for (auto _ : state)
        benchmark::DoNotOptimize(buildVaultMapDisplayModel(cards));
}
BENCHMARK(buildFanAndChain)->Unit(benchmark::kMillisecond);

// One click on a map of 10,000 nodes under a transform that centres a node
// away from the origin.
void hitTest(benchmark::State &state)
{
    const VaultMapDisplayModel model = buildVaultMapDisplayModel(balancedTree(benchSize(10000)));
    const VaultMapDisplayNode &focus = model.nodes.at(model.nodes.size() / 2);
    const VaultMapHyperbolicTransform transform
        = VaultMapHyperbolicTransform::centering(focus.id, model.nodesByID).value_or(VaultMapHyperbolicTransform());
    const QRectF disk(36, 36, 688, 688);
    const QPointF click = disk.center() + QPointF(3, -2);
    for (auto _ : state)
        benchmark::DoNotOptimize(hitTestVaultMapNode(focus.id, model.nodes, click, disk, transform));
    state.counters["nodes"] = double(model.nodes.size());
}
BENCHMARK(hitTest)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
