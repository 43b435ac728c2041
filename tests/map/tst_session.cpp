#include "platform/BackgroundWorkPool.h"
#include "map/VaultMapSession.h"
#include "platform/FileError.h"
#include "support/FaultyFileCoordinator.h"
#include "support/TestCards.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <memory>
#include <stdexcept>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

VaultIndex indexOf(const QStringList &addresses)
{
    VaultIndexSources sources;
    for (const QString &address : addresses)
        sources.placedCards.append(placedCard(address, QStringLiteral("Card ") + address));
    return buildVaultIndex(std::move(sources));
}

QString id(const QString &address)
{
    return placedCard(address).id;
}

QStringList sorted(const QSet<QString> &set)
{
    QStringList list = set.values();
    list.sort();
    return list;
}

// A loader whose vaults the test fills in, and whose loads wait for the
// test to open their folder's gate when it has one.
class FakeVaults {
public:
    void setCards(const QString &url, const QStringList &addresses)
    {
        QMutexLocker locker(&m_mutex);
        m_indexes.insert(url, indexOf(addresses));
    }
    // Loads of `url` wait until `release(url)`.
    void hold(const QString &url)
    {
        QMutexLocker locker(&m_mutex);
        m_gates.insert(url, std::make_shared<QSemaphore>());
    }
    void release(const QString &url)
    {
        QMutexLocker locker(&m_mutex);
        m_gates.value(url)->release(1000);
    }
    int loads() const { return m_loads; }

    VaultMapSession::Loader loader()
    {
        return [this](const QString &url) {
            ++m_loads;
            std::shared_ptr<QSemaphore> gate;
            VaultIndex index;
            {
                QMutexLocker locker(&m_mutex);
                gate = m_gates.value(url);
                index = m_indexes.value(url);
            }
            if (gate)
                gate->acquire();
            return VaultMapVaultLoad{index, buildVaultMapDisplayModel(index.cards()), std::nullopt};
        };
    }

private:
    QMutex m_mutex;
    QHash<QString, VaultIndex> m_indexes;
    QHash<QString, std::shared_ptr<QSemaphore>> m_gates;
    std::atomic<int> m_loads = 0;
};

// Lets every background load finish and its result reach the session.
void settle()
{
    backgroundWorkPool()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The cards the session shows, by address.
QString shown(const VaultMapSession &session)
{
    QStringList addresses;
    for (const ZettelCard &card : session.vaultIndex().cards())
        addresses.append(card.zettelID);
    return session.vaultURL().value_or(QStringLiteral("-")) + u':' + addresses.join(u',');
}

} // namespace

class SessionTest : public QObject {
    Q_OBJECT

private slots:
    // Held loads wait on worker threads while others run beside them.
    void initTestCase() { backgroundWorkPool()->setMaxThreadCount(8); }
    void cleanup() { settle(); }

    void aFreshSessionShowsNothing();
    void pinsAreFilteredByTheCurrentIndex();
    void publicationSetsTheFieldsInOrder();
    void loadShowsTheVaultWithoutPins();
    void overtakenLoadsAreDropped();
    void reloadKeepsSurvivingPins();
    void reloadPinsThePinsAskedForWhenItLands();
    void reloadIsDroppedForAnotherVaultOnly_data();
    void reloadIsDroppedForAnotherVaultOnly();
    void aFailedLoadReplacesNothing();
    void theDefaultLoaderReadsTheVaultFolder();
    void focusRequestsAreNumbered();
    void openRequestsNameCardsOnly();
};

void SessionTest::aFreshSessionShowsNothing()
{
    VaultMapSession session;
    QCOMPARE(session.vaultURL(), std::nullopt);
    QCOMPARE(session.vaultIndex(), VaultIndex::empty());
    QCOMPARE(session.displayModel(), VaultMapDisplayModel::empty());
    QVERIFY(session.pinnedCardIDs().isEmpty());
    QCOMPARE(session.focusRequest(), std::nullopt);
    QCOMPARE(session.nextFocusRequestSequence(), 0);
    QCOMPARE(&VaultMapSession::shared(), &VaultMapSession::shared());
}

void SessionTest::pinsAreFilteredByTheCurrentIndex()
{
    VaultMapSession session;
    QSignalSpy changed(&session, &VaultMapSession::pinnedCardIDsChanged);
    session.setPinnedCardIDs({id("1")});
    QVERIFY(session.pinnedCardIDs().isEmpty());

    session.publishVault(QStringLiteral("/a"), indexOf({"1", "2"}), std::nullopt, {});
    session.setPinnedCardIDs({id("2"), id("9"), id("2")});
    QCOMPARE(sorted(session.pinnedCardIDs()), QStringList{id("2")});
    // Setting the same pins again still notifies.
    const qsizetype before = changed.count();
    session.setPinnedCardIDs({id("2")});
    QCOMPARE(changed.count(), before + 1);
}

void SessionTest::publicationSetsTheFieldsInOrder()
{
    VaultMapSession session;
    QStringList order;
    connect(&session, &VaultMapSession::vaultURLChanged, this, [&] { order.append(QStringLiteral("url")); });
    connect(&session, &VaultMapSession::vaultIndexChanged, this, [&] { order.append(QStringLiteral("index")); });
    connect(&session, &VaultMapSession::displayModelChanged, this, [&] { order.append(QStringLiteral("model")); });
    connect(&session, &VaultMapSession::pinnedCardIDsChanged, this, [&] { order.append(QStringLiteral("pins")); });
    // Everything is in place when the whole vault is announced.
    connect(&session, &VaultMapSession::vaultPublished, this, [&] {
        order.append(QStringLiteral("published with %1 nodes").arg(session.displayModel().nodes.size()));
    });

    const VaultIndex index = indexOf({"1", "1a"});
    session.publishVault(QStringLiteral("/a"), index, std::nullopt, {id("1a"), id("7")});
    QCOMPARE(order.join(u' '), QStringLiteral("url index model pins published with 3 nodes"));
    QCOMPARE(session.vaultURL(), QStringLiteral("/a"));
    QCOMPARE(session.vaultIndex(), index);
    // Without a model of its own the workbench gets one built from the cards.
    QCOMPARE(session.displayModel(), buildVaultMapDisplayModel(index.cards()));
    QCOMPARE(sorted(session.pinnedCardIDs()), QStringList{id("1a")});

    // A model handed over is taken as it is.
    session.publishVault(QStringLiteral("/a"), index, VaultMapDisplayModel::empty(), {});
    QCOMPARE(session.displayModel(), VaultMapDisplayModel::empty());
}

void SessionTest::loadShowsTheVaultWithoutPins()
{
    FakeVaults vaults;
    vaults.setCards(QStringLiteral("/a"), {"1", "2"});
    VaultMapSession session(vaults.loader());
    session.publishVault(QStringLiteral("/a"), indexOf({"1"}), std::nullopt, {id("1")});

    QSignalSpy published(&session, &VaultMapSession::vaultPublished);
    session.load(QStringLiteral("/a"));
    QVERIFY(published.wait());
    QCOMPARE(shown(session), QStringLiteral("/a:1,2"));
    QCOMPARE(session.displayModel().nodes.size(), 3);
    QVERIFY(session.pinnedCardIDs().isEmpty());
}

void SessionTest::overtakenLoadsAreDropped()
{
    FakeVaults vaults;
    vaults.setCards(QStringLiteral("/a"), {"1"});
    vaults.setCards(QStringLiteral("/b"), {"2"});
    vaults.hold(QStringLiteral("/a"));
    VaultMapSession session(vaults.loader());

    // A slow load of /a lands after a load of /b started later.
    session.load(QStringLiteral("/a"));
    session.load(QStringLiteral("/b"));
    QTRY_COMPARE(shown(session), QStringLiteral("/b:2"));
    vaults.release(QStringLiteral("/a"));
    settle();
    QCOMPARE(shown(session), QStringLiteral("/b:2"));

    // The map opened first and loads the launch vault itself, while the
    // workbench publishes the same vault with its pins: the publication
    // is newer, so the map's load must neither replace it nor drop the pins.
    vaults.hold(QStringLiteral("/a"));
    session.load(QStringLiteral("/a"));
    session.publishVault(QStringLiteral("/a"), indexOf({"1", "1a"}), std::nullopt, {id("1a")});
    vaults.release(QStringLiteral("/a"));
    settle();
    QCOMPARE(shown(session), QStringLiteral("/a:1,1a"));
    QCOMPARE(sorted(session.pinnedCardIDs()), QStringList{id("1a")});
}

void SessionTest::reloadKeepsSurvivingPins()
{
    FakeVaults vaults;
    VaultMapSession session(vaults.loader());
    session.reload();
    settle();
    QCOMPARE(vaults.loads(), 0);
    QCOMPARE(session.vaultURL(), std::nullopt);

    // On disk 2 is gone and 3 is new.
    vaults.setCards(QStringLiteral("/a"), {"1", "3"});
    session.publishVault(QStringLiteral("/a"), indexOf({"1", "2"}), std::nullopt, {id("1"), id("2")});
    QSignalSpy published(&session, &VaultMapSession::vaultPublished);
    session.reload();
    QVERIFY(published.wait());
    QCOMPARE(shown(session), QStringLiteral("/a:1,3"));
    QCOMPARE(sorted(session.pinnedCardIDs()), QStringList{id("1")});
}

void SessionTest::reloadPinsThePinsAskedForWhenItLands()
{
    // While the folder is read the workbench unpins 1 and pins 3, a card the
    // map does not show yet: the reloaded map shows those pins, not the
    // ones it had when the reload began.
    FakeVaults vaults;
    vaults.setCards(QStringLiteral("/a"), {"1", "3"});
    vaults.hold(QStringLiteral("/a"));
    VaultMapSession session(vaults.loader());
    session.publishVault(QStringLiteral("/a"), indexOf({"1"}), std::nullopt, {id("1")});
    session.reload();
    session.setPinnedCardIDs({id("3")});
    QVERIFY(session.pinnedCardIDs().isEmpty());
    vaults.release(QStringLiteral("/a"));
    settle();
    QCOMPARE(shown(session), QStringLiteral("/a:1,3"));
    QCOMPARE(sorted(session.pinnedCardIDs()), QStringList{id("3")});
}

void SessionTest::reloadIsDroppedForAnotherVaultOnly_data()
{
    QTest::addColumn<QString>("publishedMeanwhile");
    QTest::addColumn<QString>("expected");

    QTest::newRow("another vault") << "/b" << "/b:5";
    // The same folder published again: the reload's newer reading lands.
    QTest::newRow("the same folder again") << "/a" << "/a:1,2";
}

void SessionTest::reloadIsDroppedForAnotherVaultOnly()
{
    QFETCH(QString, publishedMeanwhile);
    QFETCH(QString, expected);
    FakeVaults vaults;
    vaults.setCards(QStringLiteral("/a"), {"1", "2"});
    vaults.hold(QStringLiteral("/a"));
    VaultMapSession session(vaults.loader());

    session.publishVault(QStringLiteral("/a"), indexOf({"1"}), std::nullopt, {});
    session.reload();
    session.publishVault(publishedMeanwhile, indexOf({publishedMeanwhile == u"/a" ? "1" : "5"}), std::nullopt, {});
    vaults.release(QStringLiteral("/a"));
    settle();
    QCOMPARE(shown(session), expected);
}

void SessionTest::aFailedLoadReplacesNothing()
{
    FakeVaults vaults;
    vaults.setCards(QStringLiteral("/a"), {"1", "2"});
    bool failing = true;
    VaultMapSession session([&](const QString &url) {
        if (failing)
            throw std::runtime_error("disk gone");
        return vaults.loader()(url);
    });
    session.publishVault(QStringLiteral("/a"), indexOf({"1"}), std::nullopt, {id("1")});
    QSignalSpy failed(&session, &VaultMapSession::loadErrorChanged);

    // A vault that could not be read does not look like one without cards,
    // and the window says what went wrong rather than a sentence of its own.
    session.load(QStringLiteral("/b"));
    QVERIFY(failed.wait());
    QCOMPARE(shown(session), QStringLiteral("/a:1"));
    QCOMPARE(sorted(session.pinnedCardIDs()), QStringList{id("1")});
    QCOMPARE(session.loadError(), std::optional<QString>(QStringLiteral("disk gone")));
    session.reload();
    settle();
    QCOMPARE(shown(session), QStringLiteral("/a:1"));

    // The next vault shown clears the error.
    failing = false;
    session.reload();
    QVERIFY(failed.wait());
    QCOMPARE(shown(session), QStringLiteral("/a:1,2"));
    QCOMPARE(session.loadError(), std::nullopt);
}

void SessionTest::theDefaultLoaderReadsTheVaultFolder()
{
    const VaultMapVaultLoad load = loadVaultMapVault(QStringLiteral(SARVINEL_FIXTURES_DIR "/card-kinds"));
    QCOMPARE(load.displayModel.nodes.size(), 2);
    const VaultMapDisplayNode &card = load.displayModel.nodes.at(1);
    QCOMPARE(card.displayID, QStringLiteral("4a1"));
    QCOMPARE(card.title, QStringLiteral("Memory needs structure"));
    QVERIFY(card.isHub);
    QCOMPARE(load.index.cards().size(), 1);
    QCOMPARE(load.loadError, std::nullopt);

    // A vault that cannot be read gives its error, not an empty vault.
    FaultyFileCoordinator coordinator(FaultyFileCoordinator::Fault::failWithoutAccess);
    const ScopedFileCoordinator scope(coordinator);
    const VaultMapVaultLoad failed = loadVaultMapVault(QStringLiteral(SARVINEL_FIXTURES_DIR "/card-kinds"));
    QCOMPARE(failed.loadError, std::optional<QString>(QStringLiteral("The file couldn\u2019t be locked.")));
    QCOMPARE(failed.displayModel, buildVaultMapDisplayModel({}));
}

void SessionTest::focusRequestsAreNumbered()
{
    VaultMapSession session;
    QSignalSpy changed(&session, &VaultMapSession::focusRequestChanged);
    const VaultMapDisplayNodeID node = VaultMapDisplayNodeID::placed(id("1"));
    QCOMPARE(session.requestFocus(node).sequence, 1);
    const VaultMapFocusRequest second = session.requestFocus(node, VaultMapRequestedLinkOverlay::inbound);
    QCOMPARE(second, (VaultMapFocusRequest{2, node, VaultMapRequestedLinkOverlay::inbound}));
    QCOMPARE(session.focusRequest(), second);
    QCOMPARE(session.nextFocusRequestSequence(), 2);
    QCOMPARE(changed.count(), 2);
}

void SessionTest::openRequestsNameCardsOnly()
{
    VaultMapSession session;
    QSignalSpy opened(&session, &VaultMapSession::openNodeRequested);
    session.requestOpenNode(VaultMapDisplayNodeID::origin());
    session.requestOpenNode(VaultMapDisplayNodeID::placed(id("1")));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).value<VaultMapNodeID>(), VaultMapNodeID::placed(id("1")));
}

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
