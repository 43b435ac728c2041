#include "platform/SpareTextBuffer.h"

#include <QtTest>

using namespace sarvinel;

namespace {

constexpr qsizetype spared = 64;
constexpr qsizetype longestSpared = 1000;

QString longText(QChar fill = u'x')
{
    return QString(200, fill);
}

} // namespace

class SpareTextBufferTest : public QObject {
    Q_OBJECT

private slots:
    void replacesLikeThePlainReplacement_data();
    void replacesLikeThePlainReplacement();
    void neverWritesOverATextHeldElsewhere();
    void reusesASpareNobodyHolds();
    void aSavedAndAnEarlierVersionHeldLeaveASpare();
    void preparedSparesServeTheFirstEdits();
    void keepsNoSpareForShortOrVeryLongTexts_data();
    void keepsNoSpareForShortOrVeryLongTexts();
};

// Every kind of edit, with the text shared (written into a spare) and not
// (written in place), ends as QString::replace would leave it.
void SpareTextBufferTest::replacesLikeThePlainReplacement_data()
{
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<qsizetype>("removed");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<bool>("shared");
    for (const bool shared : {false, true}) {
        const char *holder = shared ? "shared" : "unshared";
        QTest::addRow("%s: letter typed in the middle", holder) << qsizetype(100) << qsizetype(0) << "a" << shared;
        QTest::addRow("%s: letter deleted in the middle", holder) << qsizetype(100) << qsizetype(1) << "" << shared;
        QTest::addRow("%s: typed at the start", holder) << qsizetype(0) << qsizetype(0) << "ab\n" << shared;
        QTest::addRow("%s: typed at the end", holder) << qsizetype(200) << qsizetype(0) << "z" << shared;
        QTest::addRow("%s: selection replaced", holder) << qsizetype(10) << qsizetype(50) << "word" << shared;
        QTest::addRow("%s: half the text cut", holder) << qsizetype(0) << qsizetype(90) << "" << shared;
    }
}

void SpareTextBufferTest::replacesLikeThePlainReplacement()
{
    QFETCH(qsizetype, position);
    QFETCH(qsizetype, removed);
    QFETCH(QString, piece);
    QFETCH(bool, shared);
    QString text;
    for (int i = 0; i < 200; ++i)
        text.append(QChar(u'a' + i % 26));
    QString original = text;
    original.detach();
    const QString expected = QString(original).replace(position, removed, piece);

    SpareTextBuffer buffer(spared, longestSpared);
    // Two edits while another holder follows the text leave a spare nobody
    // holds: a shared text is written into it.
    QString follower = text;
    buffer.replace(text, 0, 0, QStringLiteral("#"));
    follower = text;
    buffer.replace(text, 0, 1, QString());
    follower = QString();
    QString held;
    if (shared)
        held = text;
    buffer.replace(text, position, removed, piece);
    QCOMPARE(buffer.lastReplacementReusedSpare(), shared);
    QCOMPARE(text, expected);
    // The other holder still reads the text as it was.
    if (shared)
        QCOMPARE(held, original);
}

// The fault to guard against: an edit written into a buffer that another
// holder still reads (the draft, a running parse) would change that text.
void SpareTextBufferTest::neverWritesOverATextHeldElsewhere()
{
    SpareTextBuffer buffer(spared, longestSpared);
    QString text = longText();
    QList<QString> versions;
    for (int edit = 0; edit < 6; ++edit) {
        versions.append(text); // every version stays held
        buffer.replace(text, edit, 1, QStringLiteral("y"));
        QVERIFY(!buffer.lastReplacementReusedSpare());
    }
    for (int version = 0; version < versions.size(); ++version) {
        QString expected = longText();
        for (int edit = 0; edit < version; ++edit)
            expected[edit] = u'y';
        QCOMPARE(versions[version], expected);
    }
}

// Once the other holders moved on to the newer text, the text before is
// written over, as the editor's keystrokes do; a version held on (the one
// last saved) costs one new buffer, then the other spare serves.
void SpareTextBufferTest::reusesASpareNobodyHolds()
{
    SpareTextBuffer buffer(spared, longestSpared);
    QString text = longText();
    QString draft = text;
    QString saved;
    QList<bool> reused;
    for (int edit = 0; edit < 5; ++edit) {
        buffer.replace(text, 100, edit % 2, edit % 2 ? QString() : QStringLiteral("a"));
        reused.append(buffer.lastReplacementReusedSpare());
        draft = text;
        if (edit == 0)
            saved = text;
    }
    QCOMPARE(reused, QList<bool>({false, true, false, true, true}));
    QCOMPARE(text, QString(longText()).insert(100, u'a'));
    QCOMPARE(saved, QString(longText()).insert(100, u'a'));
}

// The editor's case after a save: the version saved is held until the next
// save, and the version before the last keystroke a while longer by the
// editor's bookkeeping. A third spare serves the keystrokes meanwhile.
void SpareTextBufferTest::aSavedAndAnEarlierVersionHeldLeaveASpare()
{
    SpareTextBuffer buffer(spared, longestSpared);
    buffer.prepare(200);
    QString text = longText();
    const QString saved = text;
    QString previous;
    QList<bool> reused;
    for (int edit = 0; edit < 6; ++edit) {
        const QString before = text;
        buffer.replace(text, 100, edit % 2, edit % 2 ? QString() : QStringLiteral("a"));
        reused.append(buffer.lastReplacementReusedSpare());
        previous = before;
    }
    QCOMPARE(reused, QList<bool>(6, true));
    QCOMPARE(text, longText());
    QCOMPARE(saved, longText());
    QCOMPARE(previous, QString(longText()).insert(100, u'a'));
}

void SpareTextBufferTest::preparedSparesServeTheFirstEdits()
{
    SpareTextBuffer buffer(spared, longestSpared);
    buffer.prepare(200);
    QString text = longText();
    QString draft = text;
    buffer.replace(text, 0, 0, QStringLiteral("a"));
    QVERIFY(buffer.lastReplacementReusedSpare());
    const QString parsed = text;
    draft = text;
    buffer.replace(text, 0, 0, QStringLiteral("b"));
    QVERIFY(buffer.lastReplacementReusedSpare());
    QCOMPARE(text, QStringLiteral("ba") + longText());
    QCOMPARE(parsed, QStringLiteral("a") + longText());
    // Nothing is prepared for a text that keeps no spare.
    SpareTextBuffer unspared(spared, longestSpared);
    unspared.prepare(longestSpared + 1);
    QString longer(longestSpared, u'x');
    const QString held = longer;
    unspared.replace(longer, 0, 0, QStringLiteral("y"));
    QVERIFY(!unspared.lastReplacementReusedSpare());
}

void SpareTextBufferTest::keepsNoSpareForShortOrVeryLongTexts_data()
{
    QTest::addColumn<qsizetype>("length");
    QTest::newRow("short") << spared - 4;
    QTest::newRow("very long") << longestSpared;
}

void SpareTextBufferTest::keepsNoSpareForShortOrVeryLongTexts()
{
    QFETCH(qsizetype, length);
    SpareTextBuffer buffer(spared, longestSpared);
    QString text(length, u'x');
    for (int edit = 0; edit < 3; ++edit) {
        const QString held = text;
        buffer.replace(text, 0, 0, QStringLiteral("y"));
        QVERIFY(!buffer.lastReplacementReusedSpare());
        QCOMPARE(held.size(), length + edit);
    }
    QCOMPARE(text, QString(3, u'y') + QString(length, u'x'));
}

QTEST_GUILESS_MAIN(SpareTextBufferTest)
#include "tst_spare_text_buffer.moc"
