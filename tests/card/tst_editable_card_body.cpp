#include "card/CardImagePreviewStrip.h"
#include "card/CardMarkdownHighlighter.h"
#include "card/EditableCardBody.h"
#include "card/LargeCardBodyNotice.h"
#include "card/PlainTextEditing.h"
#include "model/CardBodyParseLimit.h"
#include "model/LongCardBody.h"
#include "workbench/ImageCommands.h"

#include "support/KeyArrivals.h"
#include "support/MouseArrivals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace sarvinel;
using sarvinel::testing::KeyArrivals;
using sarvinel::testing::MouseArrivals;
using Placement = PendingCardBodyInsertion::Placement;
using OptionalRange = std::optional<TextRange>;
using OptionalCaret = std::optional<qint64>;
Q_DECLARE_METATYPE(Placement)
Q_DECLARE_METATYPE(OptionalRange)
Q_DECLARE_METATYPE(OptionalCaret)

namespace {

const CardFieldItem::ID shownCard = CardFieldItem::ID::unplaced(QStringLiteral("/vault/cards/1.md"));

// Plays the parent pane with a recording save queue: it hands the body its
// inputs, records every save and consumed insertion, and sends a saved
// text back only when a test says so.
class Host {
public:
    explicit Host(const QString &text, EditableCardBodyTiming timing = {},
        const QString &fileURL = QStringLiteral("/vault/cards/1.md"))
    {
        inputs.text = text;
        inputs.fileURL = fileURL;
        inputs.accessibilityIdentifier = QStringLiteral("mainBox.unplacedBody");
        inputs.cardID = shownCard;
        inputs.save = [this](const QString &body) { saves.append(body); };
        inputs.consumePendingInsertion = [this](const PendingCardBodyInsertion &insertion) {
            consumed.append(insertion);
        };
        inputs.importImages = [this](const QStringList &paths) { imports.append(paths); };
        inputs.readImagePreviews = readCardImagePreviewsInBackground;
        auto *layout = new QVBoxLayout(&window);
        body = new EditableCardBody(inputs, nullptr, timing, &window);
        layout->addWidget(body);
        window.resize(500, 600);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
    }

    // The body goes first: going away, it may still save into `saves`.
    ~Host() { delete body; }
    Host(const Host &) = delete;
    Host &operator=(const Host &) = delete;

    void update() { body->update(inputs); }
    void setText(const QString &text)
    {
        inputs.text = text;
        update();
    }
    void insert(Placement placement, const QString &text, const CardFieldItem::ID &target = shownCard)
    {
        inputs.pendingInsertion = PendingCardBodyInsertion::make(target, text, placement);
        update();
    }
    CardMarkdownTextEdit *textView() const { return body->editor()->textView(); }
    QString shownText() const { return documentText(*textView()->document()); }
    qint64 caret() const { return textView()->textCursor().position(); }
    void focusEditor()
    {
        textView()->setFocus();
        QTRY_VERIFY(textView()->hasFocus());
    }
    void select(qint64 location, qint64 length = 0)
    {
        QTextCursor cursor = textView()->textCursor();
        cursor.setPosition(int(location));
        cursor.setPosition(int(location + length), QTextCursor::KeepAnchor);
        textView()->setTextCursor(cursor);
    }
    void typeAtEnd(const QString &keys)
    {
        focusEditor();
        select(shownText().size());
        QTest::keyClicks(textView(), keys);
    }

    QWidget window;
    EditableCardBody *body = nullptr;
    EditableCardBody::Inputs inputs;
    QStringList saves;
    QList<PendingCardBodyInsertion> consumed;
    QList<QStringList> imports;
};

// Pauses short enough for tests that wait for them, long enough that a
// test's own steps fall inside one pause.
const EditableCardBodyTiming quick{150, 30};

void writePNG(const QString &path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(path, "PNG"));
}

} // namespace

class EditableCardBodyTest : public QObject {
    Q_OBJECT

private slots:
    void autosaveFollowsTheLastChange();
    void autosaveWritesTheCanonicalForm();
    void returningSaveLeavesDraftAndCaret_data();
    void returningSaveLeavesDraftAndCaret();
    void anEarlierSaveComingBackAfterALaterOneLeavesTheDraft();
    void outsideChange_data();
    void outsideChange();
    void insertions_data();
    void insertions();
    void selectionInsertionWithoutSelectionLandsBeforeAttachments();
    void insertionsForAnotherCardOrAlreadyPendingWait();
    void droppedFilesGoToTheImport();
    void goingAwayFlushesAndANewAddressKeepsTheDraft_data();
    void goingAwayFlushesAndANewAddressKeepsTheDraft();
    void editorHeight_data();
    void editorHeight();
    void previewSize_data();
    void previewSize();
    void previewsFollowTheDraft();
    void longBodyKeepsWhatIsTypedAndNoUndoEmptiesIt();
    void bodyBeyondTheParseLimitIsShownReadOnly();
    void keysTypedWhileALongBodyGoesInAreKept();
    void longBodyWithCarriageReturnsReadsAsItsDocument_data();
    void longBodyWithCarriageReturnsReadsAsItsDocument();
    void longBodyIsHighlightedOnceItIsIn();
    void tallBodyScrollsWithThePane_data();
    void tallBodyScrollsWithThePane();
    void controlEndWhileALongBodyGoesInShowsTheEnd();
    void cardOpensAtItsTop_data();
    void cardOpensAtItsTop();
};

void EditableCardBodyTest::autosaveFollowsTheLastChange()
{
    // Real pauses: three keys a second apart save once, 1.5 s after the third.
    Host host(QStringLiteral("Note"));
    host.typeAtEnd(QStringLiteral("a"));
    QTest::qWait(1000);
    host.typeAtEnd(QStringLiteral("b"));
    QTest::qWait(1000);
    QVERIFY(host.saves.isEmpty());
    QElapsedTimer sinceLastKey;
    host.typeAtEnd(QStringLiteral("c"));
    sinceLastKey.start();
    QTRY_COMPARE_WITH_TIMEOUT(host.saves, QStringList{QStringLiteral("Noteabc")}, 5000);
    QVERIFY2(sinceLastKey.elapsed() >= 1400, qPrintable(QString::number(sinceLastKey.elapsed())));
    QVERIFY(!host.body->isDirty());
    QTest::qWait(300);
    QCOMPARE(host.saves.size(), 1);
}

void EditableCardBodyTest::autosaveWritesTheCanonicalForm()
{
    Host host(QString(), quick);
    // An edit the editor does not normalise (it is taken as it stands, like
    // an undo): the attachment line is not yet set apart from the text.
    const QString raw = QStringLiteral("Text\n![a](x.png)\n\n");
    const QString canonical = QStringLiteral("Text\n\n![a](x.png)");
    host.body->editor()->applyEdit(raw, TextRange{4, 0});
    QCOMPARE(host.body->draft(), raw);
    QTRY_COMPARE(host.saves, QStringList{canonical});
    QCOMPARE(host.body->draft(), canonical);
    QCOMPARE(host.shownText(), canonical);
}

void EditableCardBodyTest::returningSaveLeavesDraftAndCaret_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("echo");
    QTest::newRow("as saved") << "Hello" << "Hello";
    // The store trims what it writes: the blank or line break typed last
    // must not vanish under the caret.
    QTest::newRow("ends in a blank") << "Hello " << "Hello";
    QTest::newRow("ends in a line break") << "Hello\n" << "Hello";
    QTest::newRow("blank lines above") << "\n\nHello" << "Hello";
}

void EditableCardBodyTest::returningSaveLeavesDraftAndCaret()
{
    QFETCH(QString, typed);
    QFETCH(QString, echo);
    Host host(QString(), quick);
    host.focusEditor();
    host.body->editor()->applyEdit(typed, TextRange{typed.size(), 0});
    QTRY_COMPARE(host.saves, QStringList{typed});
    const qint64 caret = host.caret();

    host.setText(echo);
    QCOMPARE(host.body->draft(), typed);
    QCOMPARE(host.shownText(), typed);
    QCOMPARE(host.caret(), caret);
    QTest::keyClicks(host.textView(), QStringLiteral("x"));
    QCOMPARE(host.body->draft(), typed + u'x');
}

void EditableCardBodyTest::anEarlierSaveComingBackAfterALaterOneLeavesTheDraft()
{
    // Saves wait behind slower work on the window's queue: the first one's
    // text comes back once the draft was saved again. Taken for a change
    // from outside, it put the older text in the editor, emptied the undo
    // history, and the keys typed before the later save came back were
    // saved over the text that save had written.
    Host host(QStringLiteral("Note"), quick);
    host.typeAtEnd(QStringLiteral(" one"));
    QTRY_COMPARE(host.saves.size(), 1);
    host.typeAtEnd(QStringLiteral(" two"));
    QTRY_COMPARE(host.saves, (QStringList{QStringLiteral("Note one"), QStringLiteral("Note one two")}));

    host.setText(QStringLiteral("Note one"));
    QCOMPARE(host.body->draft(), QStringLiteral("Note one two"));
    QCOMPARE(host.shownText(), QStringLiteral("Note one two"));
    QVERIFY(host.textView()->document()->isUndoAvailable());
    QTest::keyClicks(host.textView(), QStringLiteral(" three"));
    host.setText(QStringLiteral("Note one two"));
    QCOMPARE(host.body->draft(), QStringLiteral("Note one two three"));
    QTRY_COMPARE(host.saves.size(), 3);
    QCOMPARE(host.saves.last(), QStringLiteral("Note one two three"));
}

void EditableCardBodyTest::outsideChange_data()
{
    QTest::addColumn<bool>("dirty");
    QTest::addColumn<bool>("undone");
    QTest::newRow("clean: adopted, also while focused") << false << false;
    QTest::newRow("unsaved edits win") << true << false;
    // The undo brings back the text read before the other program wrote:
    // it is what the editor shows, so it must be written (over theirs,
    // which the store keeps aside), not left unsaved beside their file.
    QTest::newRow("edits taken back by an undo still win") << true << true;
}

void EditableCardBodyTest::outsideChange()
{
    QFETCH(bool, dirty);
    QFETCH(bool, undone);
    Host host(QStringLiteral("Mine"), quick);
    host.focusEditor();
    if (dirty)
        host.typeAtEnd(QStringLiteral(" typed"));
    host.setText(QStringLiteral("Theirs"));
    if (!dirty) {
        QCOMPARE(host.body->draft(), QStringLiteral("Theirs"));
        QCOMPARE(host.shownText(), QStringLiteral("Theirs"));
        QVERIFY(host.textView()->hasFocus());
        // Typing goes on from the adopted text.
        host.typeAtEnd(QStringLiteral("!"));
        QTRY_COMPARE(host.saves, QStringList{QStringLiteral("Theirs!")});
        return;
    }
    QCOMPARE(host.body->draft(), QStringLiteral("Mine typed"));
    QCOMPARE(host.shownText(), QStringLiteral("Mine typed"));
    if (undone) {
        host.textView()->undo();
        QCOMPARE(host.shownText(), QStringLiteral("Mine"));
        QVERIFY(host.body->isDirty());
        QTRY_COMPARE(host.saves, QStringList{QStringLiteral("Mine")});
        QVERIFY(!host.body->isDirty());
        return;
    }
    QTRY_COMPARE(host.saves, QStringList{QStringLiteral("Mine typed")});
}

void EditableCardBodyTest::insertions_data()
{
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<QString>("body");
    QTest::addColumn<OptionalRange>("selection");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<OptionalCaret>("caret");

    const QString link = QStringLiteral("[[4a]]");
    QTest::newRow("end of an empty body") << Placement::end << "" << OptionalRange() << link << OptionalCaret();
    QTest::newRow("end after two line breaks")
        << Placement::end << "Line\n\n" << OptionalRange() << "Line\n\n[[4a]]" << OptionalCaret();
    QTest::newRow("end below two line breaks")
        << Placement::end << "\n\nLine" << OptionalRange() << "Line\n\n[[4a]]" << OptionalCaret();
    QTest::newRow("replaces the last selection")
        << Placement::lastSelection << "one two" << OptionalRange(TextRange{4, 3}) << "one [[4a]]"
        << OptionalCaret(10);
    QTest::newRow("block at the last selection")
        << Placement::blockAtLastSelection << "one two" << OptionalRange(TextRange{3, 0}) << "one\n[[4a]]\n two"
        << OptionalCaret(11);
    QTest::newRow("block without a selection goes to the end")
        << Placement::blockAtLastSelection << "Line" << OptionalRange() << "Line\n[[4a]]\n" << OptionalCaret(12);
    QTest::newRow("attachment block keeps the caret")
        << Placement::trailingAttachmentBlock << "Text" << OptionalRange(TextRange{2, 0}) << "Text\n\n![a](x.png)"
        << OptionalCaret(2);
}

void EditableCardBodyTest::insertions()
{
    QFETCH(Placement, placement);
    QFETCH(QString, body);
    QFETCH(OptionalRange, selection);
    QFETCH(QString, expected);
    QFETCH(OptionalCaret, caret);
    const QString text = placement == Placement::trailingAttachmentBlock ? QStringLiteral("![a](x.png)")
                                                                         : QStringLiteral("[[4a]]");
    Host host(body);
    if (selection) {
        host.focusEditor();
        host.select(selection->location, selection->length);
    }
    host.insert(placement, text);
    // Applied, saved at once (no pause) and reported.
    QCOMPARE(host.body->draft(), expected);
    QCOMPARE(host.saves, QStringList{expected});
    QCOMPARE(host.consumed.size(), 1);
    QCOMPARE(host.shownText(), expected);
    if (caret)
        QCOMPARE(host.caret(), *caret);
}

void EditableCardBodyTest::selectionInsertionWithoutSelectionLandsBeforeAttachments()
{
    const QString body = QStringLiteral("Text\n\n![a](x.png)");
    Host viaSelection(body);
    viaSelection.insert(Placement::lastSelection, QStringLiteral("[@key]"));
    Host beforeAttachments(body);
    beforeAttachments.insert(Placement::beforeTrailingAttachments, QStringLiteral("[@key]"));
    QCOMPARE(viaSelection.body->draft(), beforeAttachments.body->draft());
    QVERIFY(viaSelection.body->draft().endsWith(QStringLiteral("\n\n![a](x.png)")));
    QVERIFY(viaSelection.body->draft().contains(QStringLiteral("[@key]")));
}

void EditableCardBodyTest::insertionsForAnotherCardOrAlreadyPendingWait()
{
    // An insertion pending before the body was first shown waits for the
    // next change of the pending insertion.
    Host host(QStringLiteral("Body"));
    QVERIFY(host.saves.isEmpty());
    host.insert(Placement::end, QStringLiteral("[[4a]]"), CardFieldItem::ID::placed(shownCard.id));
    // Same path, another kind: another card.
    QCOMPARE(host.body->draft(), QStringLiteral("Body"));
    QVERIFY(host.saves.isEmpty());
    QVERIFY(host.consumed.isEmpty());

    host.window.hide();
    host.inputs.pendingInsertion = PendingCardBodyInsertion::make(shownCard, QStringLiteral("[[4a]]"), Placement::end);
    host.update();
    host.window.show();
    QCOMPARE(host.body->draft(), QStringLiteral("Body"));
    QVERIFY(host.consumed.isEmpty());
    host.insert(Placement::end, QStringLiteral("[[4b]]"));
    QCOMPARE(host.body->draft(), QStringLiteral("Body\n\n[[4b]]"));
    QCOMPARE(host.consumed.size(), 1);
}

void EditableCardBodyTest::droppedFilesGoToTheImport()
{
    Host host(QStringLiteral("Body"), quick);
    // The body copies nothing itself: the local files go to the import,
    // whose links come back as an insertion for the card.
    host.textView()->onImageFilesDropped({QUrl::fromLocalFile(QStringLiteral("/outside/Photo.PNG")),
        QUrl(QStringLiteral("https://example.org/a.png")), QUrl::fromLocalFile(QStringLiteral("/outside/paper.pdf"))});
    const QStringList local{QStringLiteral("/outside/Photo.PNG"), QStringLiteral("/outside/paper.pdf")};
    QCOMPARE(host.imports, QList<QStringList>{local});
    host.textView()->onImageFilesDropped({QUrl(QStringLiteral("https://example.org/a.png"))});
    QCOMPARE(host.imports.size(), 1);
    QVERIFY(host.saves.isEmpty());
    QCOMPARE(host.body->draft(), QStringLiteral("Body"));
}

void EditableCardBodyTest::goingAwayFlushesAndANewAddressKeepsTheDraft_data()
{
    QTest::addColumn<bool>("hide");
    QTest::newRow("hidden: saved at once") << true;
    QTest::newRow("a new identifier: kept while unsaved, loaded once clean") << false;
}

void EditableCardBodyTest::goingAwayFlushesAndANewAddressKeepsTheDraft()
{
    QFETCH(bool, hide);
    Host host(QStringLiteral("Body"), quick);
    host.typeAtEnd(QStringLiteral("!"));
    if (hide) {
        host.window.hide();
        QCOMPARE(host.saves, QStringList{QStringLiteral("Body!")});
        return;
    }
    // The pane keeps its body for one card only: a new identifier is that
    // card under another address, and what was typed stays to be saved.
    host.inputs.accessibilityIdentifier = QStringLiteral("mainBox.cardBody.4a");
    host.update();
    QCOMPARE(host.body->draft(), QStringLiteral("Body!"));
    QCOMPARE(host.shownText(), QStringLiteral("Body!"));
    QTRY_COMPARE(host.saves, QStringList{QStringLiteral("Body!")});
    // Clean, the body loads the text it is given under a new identifier.
    host.inputs.accessibilityIdentifier = QStringLiteral("mainBox.cardBody.4b");
    host.inputs.text = QStringLiteral("Other");
    host.update();
    QCOMPARE(host.body->draft(), QStringLiteral("Other"));
    QCOMPARE(host.shownText(), QStringLiteral("Other"));
    QTest::qWait(quick.autosaveMilliseconds * 2);
    QCOMPARE(host.saves, QStringList{QStringLiteral("Body!")});
}

// A long body goes into the editor as a load with nothing to undo, and
// what is typed into it reaches the save whole.
void EditableCardBodyTest::longBodyKeepsWhatIsTypedAndNoUndoEmptiesIt()
{
    for (const qsizetype length : {qsizetype(200), qsizetype(100 * 1024)}) {
        QString text;
        while (text.size() < length)
            text += QStringLiteral("A line of the body with **bold** words.\n");
        text += QStringLiteral("End.");
        Host host(text, quick);
        QTRY_COMPARE(host.shownText(), text);
        host.focusEditor();
        KeyArrivals arrivals(host.textView());
        QTest::keyClick(host.textView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(arrivals.take(), QStringList{"Ctrl+Z kept"});
        QCOMPARE(host.shownText(), text);

        host.typeAtEnd(QStringLiteral(" More"));
        host.body->flushBodySave();
        QCOMPARE(host.saves, QStringList{text + QStringLiteral(" More")});
    }
}

// A body beyond the parse limit shows its beginning read-only under a
// notice whose button opens the card's own file; typing changes nothing,
// leaving saves nothing, and an insertion still goes into the whole body.
void EditableCardBodyTest::bodyBeyondTheParseLimitIsShownReadOnly()
{
    const ScopedCardBodyParseLimit limit(4000);
    QString large;
    while (large.size() < LongCardBody::unparsedShownLength + 1000)
        large += QStringLiteral("A line of a body pasted from a log.\n");
    QList<ArtifactReference> opened;
    Host host(large, quick, QStringLiteral("/vault/cards/4a--a log.md"));
    host.inputs.openArtifactReference = [&opened](const ArtifactReference &artifact) { opened.append(artifact); };
    host.update();

    LargeCardBodyNotice *notice = host.body->largeBodyNotice();
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible());
    QVERIFY(host.textView()->isReadOnly());
    const QString shown = host.shownText();
    QVERIFY(shown.size() <= LongCardBody::unparsedShownLength);
    QVERIFY(shown.size() > LongCardBody::unparsedShownLength - 100);
    QVERIFY(large.startsWith(shown));
    QVERIFY(shown.endsWith(QStringLiteral("log.")));

    host.typeAtEnd(QStringLiteral("typed"));
    QCOMPARE(host.shownText(), shown);
    QCOMPARE(host.body->draft(), large);

    QTest::mouseClick(notice->findChild<QPushButton *>(), Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(resolveArtifactURL(opened.first().destination, host.inputs.fileURL),
        QStringLiteral("/vault/cards/4a--a log.md"));

    host.insert(Placement::trailingAttachmentBlock, QStringLiteral("![a](../images/a.png)"));
    QCOMPARE(host.saves.size(), 1);
    QVERIFY(host.saves.first().startsWith(large.trimmed()));
    QVERIFY(host.saves.first().endsWith(QStringLiteral("![a](../images/a.png)")));
    QCOMPARE(host.shownText(), shown);

    // A body back under the limit is edited again.
    host.inputs.accessibilityIdentifier = QStringLiteral("mainBox.cardBody.4b");
    host.setText(QStringLiteral("Short."));
    QVERIFY(!host.body->largeBodyNotice());
    QVERIFY(!host.textView()->isReadOnly());
    QCOMPARE(host.shownText(), QStringLiteral("Short."));
    host.window.hide();
    QCOMPARE(host.saves.size(), 1);
}

// A body of megabytes goes into the editor over several turns, read-only
// meanwhile; keys typed then are kept and land once it is whole, also when
// the body is saved before it is (the application quits).
void EditableCardBodyTest::keysTypedWhileALongBodyGoesInAreKept()
{
    QString text;
    while (text.size() < 1200 * 1024)
        text += QStringLiteral("A line of a long body.\n");
    text += QStringLiteral("End.");
    for (const bool saveAtOnce : {false, true}) {
        Host host(text, quick);
        QVERIFY(host.textView()->isReadOnly());
        QVERIFY(host.shownText().size() < text.size());
        QVERIFY(text.startsWith(host.shownText()));
        host.textView()->setFocus();
        QTest::keyClicks(host.textView(), QStringLiteral("kept"));
        if (saveAtOnce) {
            host.body->flushBodySave();
            QCOMPARE(host.saves, QStringList{text + QStringLiteral("kept")});
            continue;
        }
        QTRY_VERIFY_WITH_TIMEOUT(!host.textView()->isReadOnly(), 20000);
        QCOMPARE(host.shownText(), text + QStringLiteral("kept"));
        QCOMPARE(host.body->draft(), text + QStringLiteral("kept"));
        // What went in last is no step to undo; the keys typed are.
        QTest::keyClick(host.textView(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(host.shownText(), text);
    }
}

// A long body whose lines end in carriage returns goes in over several
// turns; the document holds plain line breaks in their place, and the text
// the editor works from (its highlighting, the reference at the caret, what
// a keystroke reports) is the document's, not the body as handed over: also
// when only the last part has one, after parts that went in as written.
void EditableCardBodyTest::longBodyWithCarriageReturnsReadsAsItsDocument_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("every line") << QStringLiteral("A line ending the old way.\r\n") << QStringLiteral("End.\r\n");
    QTest::newRow("only the last") << QStringLiteral("A line of a long body.\n") << QStringLiteral("End.\r\n");
}

void EditableCardBodyTest::longBodyWithCarriageReturnsReadsAsItsDocument()
{
    QFETCH(QString, line);
    QFETCH(QString, lastLine);
    QString text;
    while (text.size() < 400 * 1024)
        text += line;
    text += lastLine + QStringLiteral("See [[4a1]] here.");
    Host host(text, quick);
    QTRY_VERIFY_WITH_TIMEOUT(!host.textView()->isReadOnly(), 20000);
    const QString shown = host.shownText();
    QVERIFY(!shown.contains(u'\r'));
    QVERIFY(shown.endsWith(QStringLiteral("\nSee [[4a1]] here.")));
    auto *highlighter = host.body->editor()->findChild<CardMarkdownHighlighter *>();
    QVERIFY(highlighter);
    QCOMPARE(highlighter->text(), shown);
}

// A long body is parsed for its highlighting once it is all in, although
// the parses begun while it went in come back stale.
void EditableCardBodyTest::longBodyIsHighlightedOnceItIsIn()
{
    QString text = QStringLiteral("**bold** start\n");
    while (text.size() < 700 * 1024)
        text += QStringLiteral("A line of a long body.\n");
    Host host(text, quick);
    QTRY_VERIFY_WITH_TIMEOUT(!host.textView()->isReadOnly(), 20000);
    const auto *highlighter = host.body->editor()->findChild<CardMarkdownHighlighter *>();
    QTRY_VERIFY_WITH_TIMEOUT(!highlighter->isParsingInBackground(), 20000);
    const QList<QTextLayout::FormatRange> formats = host.textView()->document()->begin().layout()->formats();
    QCOMPARE(formats.size(), 1);
    QCOMPARE(formats.first().start, 2);
    QCOMPARE(formats.first().length, 4);
    QCOMPARE(formats.first().format.fontWeight(), QFont::Bold);
}

void EditableCardBodyTest::editorHeight_data()
{
    QTest::addColumn<qreal>("measured");
    QTest::addColumn<bool>("previews");
    QTest::addColumn<qreal>("height");
    QTest::newRow("short text fills the area") << 50.0 << false << 528.0;
    QTest::newRow("short text above previews") << 50.0 << true << 84.0;
    QTest::newRow("long text") << 700.0 << false << 700.0;
    QTest::newRow("long text above previews") << 700.0 << true << 700.0;
}

void EditableCardBodyTest::editorHeight()
{
    QFETCH(qreal, measured);
    QFETCH(bool, previews);
    QFETCH(qreal, height);
    QCOMPARE(EditableCardBody::bodyEditorHeight(measured, 600, previews), height);
}

void EditableCardBodyTest::previewSize_data()
{
    QTest::addColumn<QSizeF>("available");
    QTest::addColumn<QSizeF>("limit");
    QTest::newRow("large") << QSizeF(1000, 900) << QSizeF(280, 240);
    QTest::newRow("small") << QSizeF(300, 300) << QSizeF(160, 130);
    QTest::newRow("between") << QSizeF(600, 600) << QSizeF(198, 198);
}

void EditableCardBodyTest::previewSize()
{
    QFETCH(QSizeF, available);
    QFETCH(QSizeF, limit);
    QCOMPARE(EditableCardBody::previewMaximumDisplaySize(available), limit);
}

void EditableCardBodyTest::previewsFollowTheDraft()
{
    QTemporaryDir vault;
    QVERIFY(QDir(vault.path()).mkpath(QStringLiteral("cards")));
    writePNG(vault.filePath(QStringLiteral("cards/a.png")), 40, 20);
    writePNG(vault.filePath(QStringLiteral("cards/b.png")), 20, 40);
    Host host(QStringLiteral("Text ![a](a.png)"), quick, vault.filePath(QStringLiteral("cards/1.md")));
    // Shown at once when the body appears.
    QTRY_VERIFY(host.body->previewStrip());
    QCOMPARE(host.body->imagePreviews().size(), 1);

    host.typeAtEnd(QStringLiteral(" ![b](b.png)"));
    QTRY_COMPARE(host.body->imagePreviews().size(), 2);
    QCOMPARE(host.body->previewStrip()->previews(), host.body->imagePreviews());

    // A list computed for a text that is no longer the draft is dropped.
    host.body->editor()->applyEdit(QStringLiteral("No images"), TextRange{0, 0});
    QTRY_VERIFY(!host.body->previewStrip());
    QVERIFY(host.body->imagePreviews().isEmpty());
}

namespace {

// A body many screens tall, with lines of three heights (headings, plain
// lines, paragraphs wrapped over several lines).
QString tallBody()
{
    QString body;
    for (int section = 0; section < 40; ++section) {
        body += QStringLiteral("# Heading %1\n\n").arg(section);
        for (int line = 0; line < 5; ++line)
            body += QStringLiteral("Line %1.%2 with **strong** words\n").arg(section).arg(line);
        body += QStringLiteral("\n") + QString(60, u'w').replace(u'w', QStringLiteral("long ")) + QStringLiteral("\n\n");
    }
    return body;
}

enum class PaneAction { none, controlEnd, controlHomeAfterEnd, pageDown, wheelDown, dragPastBottom, typeAtBottom };

// The pane's scroll area shows the same text at the same place as an editor
// given its full height would: the character under every point of the
// shown part of the editor is the one under that point of a full-height
// editor with the same text, and the text view covers the shown part.
void compareWithFullHeightEditor(EditableCardBody &body)
{
    auto *scrollArea = body.findChild<QScrollArea *>();
    QWidget *pane = scrollArea->viewport();
    CardMarkdownTextView *editor = body.editor();
    CardMarkdownTextEdit *window = editor->textView();

    QString text = body.draft();
    CardMarkdownTextView::Configuration configuration;
    configuration.text = {[&text] { return text; }, [&text](const QString &value) { text = value; }};
    configuration.accessibilityIdentifier = QStringLiteral("reference");
    configuration.showsVerticalScroller = false;
    configuration.fitsContentHeight = true;
    CardMarkdownTextView reference(configuration);
    reference.setFixedSize(editor->size());
    reference.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    QCOMPARE(reference.textView()->geometry(), reference.rect());

    const QRect shown = QRect(editor->mapFrom(pane, QPoint(0, 0)), pane->size()).intersected(editor->rect());
    QVERIFY(!shown.isEmpty());
    int characters = 0;
    for (int y = shown.top(); y <= shown.bottom(); y += 3) {
        for (int x : {8, 60, 200}) {
            const QPoint inEditor(x, y);
            const QPoint inWindow = window->viewport()->mapFrom(editor, inEditor);
            QVERIFY2(window->viewport()->rect().contains(inWindow), qPrintable(QStringLiteral("%1 not covered").arg(y)));
            const std::optional<qint64> shownIndex = window->characterIndexAt(inWindow);
            // Within a pixel: the text view scrolled to a line within a
            // wrapped paragraph draws it a fraction of a pixel off.
            const auto fullIndexAt = [&reference](QPoint point) {
                return reference.textView()->characterIndexAt(reference.textView()->viewport()->mapFrom(&reference, point));
            };
            const std::optional<qint64> fullIndex = fullIndexAt(inEditor);
            QVERIFY2(shownIndex == fullIndex || shownIndex == fullIndexAt(inEditor + QPoint(0, 1))
                         || shownIndex == fullIndexAt(inEditor - QPoint(0, 1)), qPrintable(QStringLiteral("at %1,%2: %3 instead of %4")
                .arg(x).arg(y).arg(shownIndex.value_or(-1)).arg(fullIndex.value_or(-1))));
            characters += shownIndex.has_value();
        }
    }
    QVERIFY(characters > 10);
}

// The caret's line lies inside the part of the pane that is shown.
bool caretIsShown(EditableCardBody &body)
{
    auto *scrollArea = body.findChild<QScrollArea *>();
    const QRect caret = body.editor()->caretRect();
    const QRect inPane(body.editor()->mapTo(scrollArea->viewport(), caret.topLeft()), caret.size());
    return scrollArea->viewport()->rect().contains(inPane);
}

} // namespace

Q_DECLARE_METATYPE(PaneAction)

void EditableCardBodyTest::tallBodyScrollsWithThePane_data()
{
    QTest::addColumn<PaneAction>("action");
    QTest::addColumn<int>("startScroll");
    QTest::newRow("shown from the top") << PaneAction::none << 0;
    QTest::newRow("scrolled to the middle") << PaneAction::none << 3001;
    QTest::newRow("Ctrl+End shows the end") << PaneAction::controlEnd << 0;
    QTest::newRow("Ctrl+Home after Ctrl+End shows the start") << PaneAction::controlHomeAfterEnd << 0;
    QTest::newRow("Page Down moves the pane a page") << PaneAction::pageDown << 1500;
    QTest::newRow("a wheel over the editor scrolls the pane") << PaneAction::wheelDown << 1500;
    QTest::newRow("a selection dragged past the bottom scrolls the pane") << PaneAction::dragPastBottom << 1500;
    QTest::newRow("typing new lines at the bottom of the pane") << PaneAction::typeAtBottom << 1500;
}

// A body much taller than the pane: the pane scrolls it, also when the
// editor would scroll itself, and shows its text where a full-height
// editor would.
void EditableCardBodyTest::tallBodyScrollsWithThePane()
{
    QFETCH(PaneAction, action);
    QFETCH(int, startScroll);
    Host host(tallBody());
    auto *scrollArea = host.body->findChild<QScrollArea *>();
    QScrollBar *paneBar = scrollArea->verticalScrollBar();
    QTRY_VERIFY(paneBar->maximum() > 6000);
    paneBar->setValue(startScroll);
    CardMarkdownTextEdit *textView = host.textView();
    // Only the shown part is the text view's.
    QVERIFY(textView->height() < scrollArea->viewport()->height() + 40);

    const int before = paneBar->value();
    QWidget *viewport = textView->viewport();
    switch (action) {
    case PaneAction::none: break;
    case PaneAction::controlEnd:
        host.focusEditor();
        QTest::keyClick(textView, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(host.caret(), qint64(host.shownText().size()));
        QTRY_VERIFY(paneBar->value() > paneBar->maximum() - 50);
        QTRY_VERIFY(caretIsShown(*host.body));
        break;
    case PaneAction::controlHomeAfterEnd:
        host.focusEditor();
        QTest::keyClick(textView, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY(paneBar->value() > paneBar->maximum() - 50);
        QTest::keyClick(textView, Qt::Key_Home, Qt::ControlModifier);
        QTRY_COMPARE(paneBar->value(), 0);
        QVERIFY(caretIsShown(*host.body));
        break;
    case PaneAction::pageDown: {
        host.focusEditor();
        host.select(textView->cursorForPosition(QPoint(10, viewport->height() / 2)).position());
        QTest::keyClick(textView, Qt::Key_PageDown);
        const int page = scrollArea->viewport()->height();
        QTRY_VERIFY(paneBar->value() > before + page / 2);
        QVERIFY(paneBar->value() < before + page * 3 / 2);
        QTRY_VERIFY(caretIsShown(*host.body));
        break;
    }
    case PaneAction::wheelDown: {
        const QPoint point(50, viewport->height() / 2);
        QWheelEvent wheel(point, viewport->mapToGlobal(point), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        // Spontaneous, as from the window system: only those go on to the
        // parents of a widget that leaves them.
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(viewport, &wheel);
        QTRY_VERIFY(paneBar->value() > before);
        break;
    }
    case PaneAction::dragPastBottom: {
        const QPoint start = viewport->mapFrom(scrollArea->viewport(), QPoint(40, 40));
        const QPoint below = viewport->mapFrom(scrollArea->viewport(), QPoint(40, scrollArea->viewport()->height() + 30));
        MouseArrivals arrivals(viewport);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(viewport, below);
        QTRY_VERIFY(paneBar->value() > before);
        QTest::mouseRelease(textView->viewport(), Qt::LeftButton, Qt::NoModifier,
            textView->viewport()->mapFrom(scrollArea->viewport(), QPoint(40, scrollArea->viewport()->height() - 5)));
        // Both ends of the drag reached the editor.
        QCOMPARE(arrivals.take(), (QStringList{"press", "release"}));
        QVERIFY(host.body->editor()->textView()->textCursor().hasSelection());
        QTRY_VERIFY(caretIsShown(*host.body));
        break;
    }
    case PaneAction::typeAtBottom: {
        host.focusEditor();
        const QPoint bottomLine = viewport->mapFrom(scrollArea->viewport(), QPoint(10, scrollArea->viewport()->height() - 8));
        host.select(textView->cursorForPosition(bottomLine).position());
        for (int line = 0; line < 4; ++line)
            QTest::keyClick(textView, Qt::Key_Return);
        QTest::keyClicks(textView, QStringLiteral("typed"));
        QVERIFY(host.body->draft().contains(QStringLiteral("\n\n\n\ntyped")));
        QTRY_VERIFY(paneBar->value() > before);
        QTRY_VERIFY(caretIsShown(*host.body));
        break;
    }
    }
    QTest::qWait(20);
    compareWithFullHeightEditor(*host.body);
}

namespace {

// A body of about `size` units in short paragraphs, the way a long card is
// written, so that it is many screens tall.
QString longBody(qsizetype size)
{
    QString text;
    for (int paragraph = 0; text.size() < size; ++paragraph)
        text += QStringLiteral("Paragraph %1 of a long body, with **strong** words.\n\n").arg(paragraph);
    return text + QStringLiteral("End.");
}

} // namespace

// Ctrl+End pressed while a long body goes in is held with the other keys;
// once the body is in, the caret is at its end and the pane shows it, also
// though the editor's height for the whole body comes only a turn later.
void EditableCardBodyTest::controlEndWhileALongBodyGoesInShowsTheEnd()
{
    const QString text = longBody(1200 * 1024);
    Host host(text, quick);
    QVERIFY(host.textView()->isReadOnly());
    host.textView()->setFocus();
    QTest::keyClick(host.textView(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(host.textView(), QStringLiteral("!"));
    // The caret is at the end once the body is in, Ctrl+End or not: what
    // shows the key is that the editor is handed it then.
    KeyArrivals handedOver(host.textView());
    QTRY_VERIFY_WITH_TIMEOUT(!host.textView()->isReadOnly(), 20000);
    QCOMPARE(handedOver.take(), (QStringList{"Ctrl+End kept", "! kept"}));
    QCOMPARE(host.shownText(), text + QStringLiteral("!"));
    QCOMPARE(host.caret(), qint64(text.size() + 1));
    QScrollBar *paneBar = host.body->findChild<QScrollArea *>()->verticalScrollBar();
    QTRY_VERIFY(paneBar->maximum() > 100000);
    QTRY_VERIFY(caretIsShown(*host.body));
    QVERIFY(paneBar->value() > paneBar->maximum() - 100);
}

void EditableCardBodyTest::cardOpensAtItsTop_data()
{
    QTest::addColumn<bool>("afterAnother");
    QTest::addColumn<int>("size");
    QTest::newRow("a tall card") << false << 20 * 1024;
    QTest::newRow("a long card that goes in over several turns") << false << 1024 * 1024;
    QTest::newRow("a tall card after another") << true << 20 * 1024;
    QTest::newRow("a long card after another") << true << 1024 * 1024;
}

// A card opens with the pane at its top: neither the caret its editor is
// given while its body goes in, nor where the card shown before in the same
// pane was scrolled to and had its caret, scroll it; also once its
// highlighting came back.
void EditableCardBodyTest::cardOpensAtItsTop()
{
    QFETCH(bool, afterAnother);
    QFETCH(int, size);
    const QString text = longBody(size);
    Host host(afterAnother ? tallBody() : text, quick);
    QScrollBar *paneBar = host.body->findChild<QScrollArea *>()->verticalScrollBar();
    if (afterAnother) {
        QTRY_VERIFY(paneBar->maximum() > 3000);
        host.focusEditor();
        host.select(host.shownText().size() / 2);
        QTRY_VERIFY(paneBar->value() > 1000);
        host.inputs.accessibilityIdentifier = QStringLiteral("mainBox.unplacedBody.other");
        host.inputs.text = text;
        host.update();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!host.textView()->isReadOnly(), 20000);
    QCOMPARE(host.shownText(), text);
    const auto *highlighter = host.body->editor()->findChild<CardMarkdownHighlighter *>();
    QTRY_VERIFY_WITH_TIMEOUT(!highlighter->isParsingInBackground(), 20000);
    QTRY_VERIFY(paneBar->maximum() > 3000);
    QTest::qWait(50);
    QCOMPARE(paneBar->value(), 0);
}

QTEST_MAIN(EditableCardBodyTest)
#include "tst_editable_card_body.moc"
