/*
 * Checks that a view is rendered again only when its snapshot changes, and that an action left out
 * can still be called. A small label serves as the view: setSnapshot leads to its render, which
 * counts the calls, while click and rename pass straight to the stored actions.
 */
#include "ui/Identifiers.h"
#include "ui/SnapshotView.h"

#include <QLabel>
#include <QtTest>

using namespace sarvinel;

namespace {

struct BadgeSnapshot {
    QString text;
    // Compares by text, so two separately built "4a1" snapshots are equal.
    bool operator==(const BadgeSnapshot &) const = default;
};

struct BadgeActions {
    Action<> open;
    Action<QString> rename;
};

// The smallest view built the house way: a snapshot in, actions out.
class Badge final : public QLabel, public SnapshotView<Badge, BadgeSnapshot> {
public:
    explicit Badge(BadgeActions actions)
        : m_actions(std::move(actions))
    {
        setIdentifier(this, QStringLiteral("test.badge"), QStringLiteral("Badge"));
    }
    void render(const BadgeSnapshot &snapshot)
    {
        // Counted because setting the same text twice would not show in text().
        ++renders;
        setText(snapshot.text);
    }
    void click() const { m_actions.open(); }
    void rename(const QString &title) const { m_actions.rename(title); }

    int renders = 0;

private:
    BadgeActions m_actions;
};

} // namespace

class SnapshotViewTest : public QObject {
    Q_OBJECT

private slots:
    void equalSnapshotsAreNotRenderedAgain();
    void actionsNotGivenDoNothing();
};

void SnapshotViewTest::equalSnapshotsAreNotRenderedAgain()
{
    QWidget root;
    auto *badge = new Badge({});
    // The root now owns the badge and deletes it; the lookup below starts from the root.
    badge->setParent(&root);
    QCOMPARE(findByIdentifier<QLabel>(&root, QStringLiteral("test.badge")), badge);
    QCOMPARE(badge->accessibleName(), QStringLiteral("Badge"));

    badge->setSnapshot({QStringLiteral("4a1")});
    badge->setSnapshot({QStringLiteral("4a1")});
    QCOMPARE(badge->renders, 1);
    badge->setSnapshot({QStringLiteral("4a2")});
    QCOMPARE(badge->renders, 2);
    QCOMPARE(badge->text(), QStringLiteral("4a2"));
}

void SnapshotViewTest::actionsNotGivenDoNothing()
{
    QString renamed;
    // The lambda holds a reference, so `renamed` must outlive its calls.
    Badge partial({{}, [&renamed](const QString &title) { renamed = title; }});
    partial.click(); // not given: nothing happens, nothing throws
    partial.rename(QStringLiteral("New title"));
    QCOMPARE(renamed, QStringLiteral("New title"));
}

QTEST_MAIN(SnapshotViewTest)
#include "tst_snapshot_view.moc"
