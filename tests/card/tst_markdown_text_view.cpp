/*
 * Drives a real CardMarkdownTextView in a shown window and checks what it does with text, caret,
 * focus, undo history, menus, drops and height. A test fills a Host, builds a Window from it, acts
 * through key events, cursor moves or Qt events, and compares the document with what came back
 * through the Host's bindings. Plain Host fields such as the generation or the identifier reach
 * the editor only when a fresh configuration() is handed to updateConfiguration(). Some results
 * arrive a turn of the event loop later, so they are polled with the QTRY macros, while a result
 * that must not come gets a short wait first. The Host has to be declared before the Window,
 * because the editor's callbacks point into it.
 */
#include "card/CardBodyEditorCommandTarget.h"
#include "card/CardMarkdownHighlighter.h"
#include "card/CardMarkdownTextView.h"
#include "card/PlainTextEditing.h"
#include "card/PlainTextHeight.h"

#include "support/KeyArrivals.h"

#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <vector>

using namespace sarvinel;
using sarvinel::testing::KeyArrivals;

namespace {

// Plays the card body pane: owns the state the editor binds to, records
// what the editor reports, and hands it a new configuration on demand.
struct Host {
    // The host's copy of the body. The editor reads and writes it through a binding, so a test
    // that assigns it directly puts host and editor out of step on purpose until the next update.
    QString text;
    // Tests also set this directly to pretend an earlier report. Such an assignment bypasses the
    // binding's setter and so doesn't count in heightReports.
    qreal measuredHeight = 0;
    std::optional<qint64> pendingLocation;
    std::optional<TextRange> lastSelection;
    // Copied into the configuration by value. Raising it marks the text as a replacement by the
    // host, which goes in even while the editor has the focus.
    int generation = 0;
    // Names the document being edited. A changed identifier makes the editor load the text as
    // another document, with an undo history of its own.
    QString identifier = QStringLiteral("mainBox.cardBody.1");
    bool autoFocus = false;
    bool allowsAutoFocus = true;
    bool fitsContentHeight = false;
    int autoFocusConsumed = 0;
    int heightReports = 0;
    // One log for the callbacks, in order of arrival, each entry prefixed with its kind
    // ("link:4a", "drop:/tmp/a.txt"), so that one comparison checks kind, payload, order and the
    // absence of other events.
    QStringList events;

    // Builds the callbacks anew on each call, capturing this Host. Because none are stored in the
    // Host, a copied Host hands out callbacks that write to the copy. The getters read the fields
    // when they are called; identifier, generation and the two flags autoFocus and
    // fitsContentHeight are fixed at the time of this call.
    CardMarkdownTextView::Configuration configuration()
    {
        CardMarkdownTextView::Configuration c;
        c.text = {[this] { return text; }, [this](const QString &value) { text = value; }};
        // The setter counts a report even if the value is unchanged, so a needless report shows up
        // in heightReports.
        c.measuredContentHeight = {[this] { return measuredHeight; }, [this](const qreal &value) {
                                       measuredHeight = value;
                                       ++heightReports;
                                   }};
        c.pendingSelectionLocation = {[this] { return pendingLocation; },
                                      [this](const std::optional<qint64> &value) { pendingLocation = value; }};
        c.lastSelectionRange = {[this] { return lastSelection; },
                                [this](const std::optional<TextRange> &value) { lastSelection = value; }};
        c.textUpdateGeneration = generation;
        c.accessibilityIdentifier = identifier;
        c.cardKeys = {QStringLiteral("4a")};
        c.autoFocus = autoFocus;
        c.canAutoFocus = [this] { return allowsAutoFocus; };
        // Only counts. autoFocus stays true, which lets a test see that a later update asks for
        // the focus again.
        c.consumeAutoFocus = [this] { ++autoFocusConsumed; };
        c.onFocus = [this] { events << QStringLiteral("focus"); };
        c.fitsContentHeight = fitsContentHeight;
        c.onImageFilesDropped = [this](const QList<QUrl> &urls) {
            for (const QUrl &url : urls)
                events << QStringLiteral("drop:") + url.toLocalFile();
        };
        c.onLinkClick = [this](const QString &target) { events << QStringLiteral("link:") + target; };
        c.onCitationClick = [this](const QString &key) { events << QStringLiteral("cite:") + key; };
        c.onArtifactClick = [this](const ArtifactReference &reference) {
            events << QStringLiteral("artifact:") + reference.destination;
        };
        c.onAddSelectionToIndex = [this](const QString &term) { events << QStringLiteral("index:") + term; };
        return c;
    }
};

// A window with the editor and a line edit that could take the focus.
struct Window {
    // Parent of the editor and the line edit, which are deleted along with it. Tests declare the
    // Host first, so this goes first at the end of a test and the callbacks never outlive the
    // Host.
    QWidget window;
    CardMarkdownTextView *editor = nullptr;
    QLineEdit *other = nullptr;

    explicit Window(Host &host)
    {
        auto *layout = new QVBoxLayout(&window);
        editor = new CardMarkdownTextView(host.configuration(), &window);
        other = new QLineEdit(&window);
        layout->addWidget(editor);
        layout->addWidget(other);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, and the tests check hasFocus(), so the window is
        // activated before the focus is set.
        QApplication::setActiveWindow(&window);
        // Starts with the focus outside the editor, so a test that finds it in the editor knows it
        // was moved there later.
        other->setFocus();
        // Drops what building the window and moving the focus may have logged; tests start from an
        // empty log.
        host.events.clear();
    }
    CardMarkdownTextEdit *textView() const { return editor->textView(); }
    // Reads through documentText() instead of toPlainText(), which would turn non-breaking spaces
    // into blanks and U+2028 into a line break.
    QString shownText() const { return documentText(*textView()->document()); }
    qint64 caret() const { return textView()->textCursor().position(); }
    // Sets the anchor at location and the caret at location + length, so caret() afterwards gives
    // the end of the selection. Positions count UTF-16 units, as QTextCursor does. With length 0
    // it just places the caret.
    void select(qint64 location, qint64 length = 0)
    {
        QTextCursor cursor = textView()->textCursor();
        cursor.setPosition(int(location));
        cursor.setPosition(int(location + length), QTextCursor::KeepAnchor);
        textView()->setTextCursor(cursor);
    }
    void focusEditor()
    {
        textView()->setFocus();
        // Focus can arrive with a later window event, so this polls. Keys sent before it would
        // meet an editor that takes host updates as if nobody were typing.
        QTRY_VERIFY(textView()->hasFocus());
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name without the suffix then runs once per row, reading its columns with
// QFETCH.
class MarkdownTextViewTest : public QObject {
    Q_OBJECT

private slots:
    void typingKeepsTheAttachmentBlockCanonical_data();
    void typingKeepsTheAttachmentBlockCanonical();
    void undoTakesBackAKeystrokeWithItsNormalisation();
    void textWithoutANewGenerationWaitsWhileTheUserTypes();
    void aNewGenerationReplacesTheTextAndPlacesTheCaret_data();
    void aNewGenerationReplacesTheTextAndPlacesTheCaret();
    void aNewGenerationWithTheSameTextChangesNothing();
    void anotherDocumentLoadsIntoTheSameEditor();
    void bodyPutInPartByPartIsHeldOnce();
    void nonBreakingSpacesSurviveTheRoundTrip();
    void everyEditReachesTheHostAsTheDocumentHoldsIt();
    void editorKeys_data();
    void editorKeys();
    void tabIsAlwaysConsumed();
    void contextMenuOffersTheSelectionAsIndexTerm_data();
    void contextMenuOffersTheSelectionAsIndexTerm();
    void onlyFileDropsAreAccepted();
    void autoFocusPutsTheCaretBeforeTrailingReferences();
    void autoFocusAsksFirst();
    void contentHeightIsReportedOnlyWhenItMoves();
    void narrowEditorsAreMeasuredAtTheMinimumWidth();
    void contentHeightFollowsEdits_data();
    void contentHeightFollowsEdits();
    void textDifferenceKeepsSurrogatePairsWhole();
};

// Canonical here means the text, one blank line, then the image links one to a line. Each row
// types a single character at the caret and gives the text and caret after the editor has put the
// block in order.
void MarkdownTextViewTest::typingKeepsTheAttachmentBlockCanonical_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<qint64>("caret");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qint64>("expectedCaret");

    QTest::newRow("canonical body: only the keystroke")
        << "Text\n\n![a](x.png)" << qint64(4) << "!" << "Text!\n\n![a](x.png)" << qint64(5);
    // The second image is cut off from the first by a blank line, and no blank line parts the
    // block from the text. One keystroke in the text repairs both, and since the repairs lie below
    // the caret it moves only from 4 to 5.
    QTest::newRow("typing above a scattered block gathers it")
        << "Text\n![a](x.png)\n\n![b](y.png)" << qint64(4) << "!" << "Text!\n\n![a](x.png)\n![b](y.png)" << qint64(5);
    // The blank line goes in above the caret: the caret stays after ")".
    QTest::newRow("completing an image link under the text")
        << "Text\n![a](x.png" << qint64(15) << ")" << "Text\n\n![a](x.png)" << qint64(17);
    // The caret sits at the end, position 17. The line break would leave an empty line after the
    // block, so the editor removes it again and both text and caret end as they began.
    QTest::newRow("a new line after the block is taken back")
        << "Text\n\n![a](x.png)" << qint64(17) << "\n" << "Text\n\n![a](x.png)" << qint64(17);
    // The same keystroke as in the image row, but the finished link points to the web: no blank
    // line goes in and the caret only passes the typed character, 22 to 23.
    QTest::newRow("links to web addresses are no attachments")
        << "Text\n[w](https://e.org" << qint64(22) << ")" << "Text\n[w](https://e.org)" << qint64(23);
}

// Compares the document, the host's copy and the caret, because the reordering could reach one and
// miss another.
void MarkdownTextViewTest::typingKeepsTheAttachmentBlockCanonical()
{
    QFETCH(QString, body);
    QFETCH(qint64, caret);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(qint64, expectedCaret);

    Host host;
    host.text = body;
    Window window(host);
    window.focusEditor();
    window.select(caret);
    KeyArrivals arrivals(window.textView());
    // A line break is sent as the Return key, the way a user enters it; other characters go
    // through keyClicks().
    if (typed == QStringLiteral("\n"))
        QTest::keyClick(window.textView(), Qt::Key_Return);
    else
        QTest::keyClicks(window.textView(), typed);

    QCOMPARE(window.shownText(), expected);
    QCOMPARE(host.text, expected);
    QCOMPARE(window.caret(), expectedCaret);
    // Every key was the editor's, also a new line that is taken back.
    const QStringList arrived = arrivals.take();
    // One arrival per typed character: none lost and none delivered twice.
    QCOMPARE(arrived.size(), typed.size());
    QCOMPARE(arrived.filter(QStringLiteral(" kept")), arrived);
}

// The typed ")" and the blank line it brings in must form one undo step. The text goes from 15 to
// 17 characters, and a single Ctrl+Z has to return to the 15, not stop at a state the user never
// saw.
void MarkdownTextViewTest::undoTakesBackAKeystrokeWithItsNormalisation()
{
    Host host;
    host.text = QStringLiteral("Text\n![a](x.png");
    Window window(host);
    window.focusEditor();
    window.select(15);
    QTest::keyClicks(window.textView(), QStringLiteral(")"));
    QCOMPARE(host.text, QStringLiteral("Text\n\n![a](x.png)"));

    QTest::keyClick(window.textView(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.shownText(), QStringLiteral("Text\n![a](x.png"));
    // Undo changes the document without typing, and still has to reach the host through the text
    // binding.
    QCOMPARE(host.text, QStringLiteral("Text\n![a](x.png"));

    // Redo brings both back, and the history stays whole.
    QTest::keyClick(window.textView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(host.text, QStringLiteral("Text\n\n![a](x.png)"));
    QTest::keyClick(window.textView(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(host.text, QStringLiteral("Text\n![a](x.png"));
}

// While the editor has the focus, a differing host text under an unchanged generation is held
// back, so that an update arriving late can't overwrite what is being typed. Once the focus is
// elsewhere, the same configuration goes in.
void MarkdownTextViewTest::textWithoutANewGenerationWaitsWhileTheUserTypes()
{
    Host host;
    host.text = QStringLiteral("typed");
    Window window(host);
    window.focusEditor();

    host.text = QStringLiteral("from the host");
    window.editor->updateConfiguration(host.configuration());
    QCOMPARE(window.shownText(), QStringLiteral("typed"));

    window.other->setFocus();
    QTRY_VERIFY(window.other->hasFocus());
    window.editor->updateConfiguration(host.configuration());
    QCOMPARE(window.shownText(), QStringLiteral("from the host"));
}

// The new text "abcde" has 5 characters, so a pending location of 7 ends at 5 and 2 stays 2. A
// pending location also asks for the focus; without one the focus stays where it is.
void MarkdownTextViewTest::aNewGenerationReplacesTheTextAndPlacesTheCaret_data()
{
    QTest::addColumn<std::optional<qint64>>("pending");
    QTest::addColumn<qint64>("expectedCaret");
    QTest::addColumn<bool>("takesFocus");

    QTest::newRow("pending location beyond the end is clamped") << std::optional<qint64>(7) << qint64(5) << true;
    QTest::newRow("pending location inside") << std::optional<qint64>(2) << qint64(2) << true;
    QTest::newRow("no pending location: the end") << std::optional<qint64>() << qint64(5) << false;
}

void MarkdownTextViewTest::aNewGenerationReplacesTheTextAndPlacesTheCaret()
{
    QFETCH(std::optional<qint64>, pending);
    QFETCH(qint64, expectedCaret);
    QFETCH(bool, takesFocus);

    Host host;
    host.text = QStringLiteral("typed text");
    Window window(host);
    // The focus has to be elsewhere first, otherwise the takesFocus column would say nothing about
    // the update.
    window.other->setFocus();
    QTRY_VERIFY(window.other->hasFocus());

    host.text = QStringLiteral("abcde");
    host.generation = 1;
    host.pendingLocation = pending;
    window.editor->updateConfiguration(host.configuration());
    QCOMPARE(window.shownText(), QStringLiteral("abcde"));
    QCOMPARE(window.caret(), expectedCaret);
    QCOMPARE(window.textView()->hasFocus(), takesFocus);
    // The pending location is cleared one turn later, not during the update.
    QCOMPARE(host.pendingLocation, pending);
    QTRY_COMPARE(host.pendingLocation, std::optional<qint64>());
    // A host replacement is an edit the user can undo.
    QVERIFY(window.textView()->document()->isUndoAvailable());
}

// A new generation whose text equals the editor's leaves the caret, the focus, the undo history
// and the pending location alone, even though a location of 0 is waiting.
void MarkdownTextViewTest::aNewGenerationWithTheSameTextChangesNothing()
{
    Host host;
    host.text = QStringLiteral("same");
    Window window(host);
    window.focusEditor();
    // Typing gives the document an undo step, so the later check can tell whether the history was
    // dropped.
    QTest::keyClicks(window.textView(), QStringLiteral("x"));
    window.select(2);
    window.other->setFocus();
    QTRY_VERIFY(window.other->hasFocus());

    host.generation = 1;
    host.pendingLocation = 0;
    window.editor->updateConfiguration(host.configuration());
    QCOMPARE(window.caret(), qint64(2));
    QVERIFY(window.other->hasFocus());
    QVERIFY(window.textView()->document()->isUndoAvailable());
    // Clearing would come a turn later, so the loop has to run before the check can show that the
    // location was left in place.
    QTest::qWait(20);
    QCOMPARE(host.pendingLocation, std::optional<qint64>(0));

    // The generation was not taken: the next differing text with it still
    // counts as a host replacement.
    host.text = QStringLiteral("other");
    // With the focus in the editor, a text under an already known generation would be held back.
    // That "other" goes in shows generation 1 still counts as new.
    window.focusEditor();
    window.editor->updateConfiguration(host.configuration());
    QCOMPARE(window.shownText(), QStringLiteral("other"));
}

// A long body put in part by part, each part as written, ends held once:
// the text the editor works from is the body handed over, not a copy built
// up part by part beside it (a body of megabytes held once more).
void MarkdownTextViewTest::bodyPutInPartByPartIsHeldOnce()
{
    // Lines of 42 characters are added until 300 * 1024 is reached: 7315 lines, 307230 characters.
    QString body;
    while (body.size() < 300 * 1024)
        body += QStringLiteral("A line of a long body with a [[4a]] link.\n");
    // 16384 is no multiple of 42, so parts end in the middle of a line. After the first part 18
    // more follow, and std::min cuts the last one at the end of the body.
    const qsizetype part = 16 * 1024;
    Host host;
    host.text = body.first(part);
    Window window(host);
    for (qsizetype from = part; from < body.size(); from += part)
        window.editor->appendLoadedText(body, from, std::min(from + part, body.size()));
    // The host now holds the whole body, which equals what the parts built up. This update is
    // where the editor can exchange its own text for the one handed over.
    host.text = body;
    window.editor->updateConfiguration(host.configuration());
    QCOMPARE(window.shownText(), body);
    auto *highlighter = window.editor->findChild<CardMarkdownHighlighter *>();
    QVERIFY(highlighter);
    QCOMPARE(highlighter->text(), body);
    // Equal contents aren't enough: isSharedWith() asks whether both strings use the same buffer.
    // A highlighter with its own equal copy would pass the comparison above and fail here.
    QVERIFY(highlighter->text().isSharedWith(body));
}

// Only the identifier and the text change; the generation stays 0 and the editor keeps the focus.
// The text must go in all the same, since it belongs to another document and nothing typed there
// is at stake.
void MarkdownTextViewTest::anotherDocumentLoadsIntoTheSameEditor()
{
    Host host;
    host.text = QStringLiteral("first card body");
    Window window(host);
    window.focusEditor();
    window.select(12);
    QTest::keyClicks(window.textView(), QStringLiteral("x"));
    CardMarkdownTextEdit *const textView = window.textView();
    QVERIFY(textView->document()->isUndoAvailable());

    host.identifier = QStringLiteral("mainBox.cardBody.2");
    host.text = QStringLiteral("second");
    window.editor->updateConfiguration(host.configuration());
    // The same widget has to be reused, not replaced by a new one.
    QCOMPARE(window.textView(), textView);
    QCOMPARE(textView->objectName(), QStringLiteral("mainBox.cardBody.2"));
    QCOMPARE(window.shownText(), QStringLiteral("second"));
    // The caret stood at 13 after typing at 12 and is clamped to the 6 characters of "second". The
    // longer third text then leaves it at 6.
    QCOMPARE(window.caret(), qint64(6));
    // An undo step left over from the first card would put its text into the second.
    QVERIFY(!textView->document()->isUndoAvailable());

    host.identifier = QStringLiteral("mainBox.cardBody.3");
    host.text = QStringLiteral("a longer third body");
    window.editor->updateConfiguration(host.configuration());
    QCOMPARE(window.caret(), qint64(6));
}

// U+00A0 and U+2028 are characters that Qt's plain text conversion replaces. One edit sends the
// whole body back to the host, where both must still be there beside the real line break.
void MarkdownTextViewTest::nonBreakingSpacesSurviveTheRoundTrip()
{
    Host host;
    host.text = QStringLiteral("a\u00A0b\u2028c\nd");
    Window window(host);
    window.focusEditor();
    window.select(host.text.size());
    QTest::keyClicks(window.textView(), QStringLiteral("!"));
    QCOMPARE(host.text, QStringLiteral("a\u00A0b\u2028c\nd!"));
}

// The editor follows each edit by the part it changed: whatever the edit,
// the text it reports is the document's, line breaks pasted in other forms
// included.
void MarkdownTextViewTest::everyEditReachesTheHostAsTheDocumentHoldsIt()
{
    Host host;
    for (int line = 0; line < 400; ++line)
        host.text += QStringLiteral("Line %1 with **bold** words and [[4a]].\n").arg(line);
    host.text += QStringLiteral("Last line.");
    Window window(host);
    window.focusEditor();
    CardMarkdownTextEdit *view = window.textView();
    const auto at = [&window](const QString &text) { return window.shownText().indexOf(text); };
    // The edits run in this order on one document and build on each other: the letter at the end
    // goes where Return left the caret, undo and redo act on that letter, and the last edit needs
    // the body emptied before it.
    const std::vector<std::pair<const char *, std::function<void()>>> edits = {
        {"a letter mid-line", [&] { window.select(at(QStringLiteral("Line 200")) + 3); QTest::keyClick(view, Qt::Key_X); }},
        {"a line joined to the one above", [&] { window.select(at(QStringLiteral("Line 201"))); QTest::keyClick(view, Qt::Key_Backspace); }},
        {"a selection across lines typed over",
            [&] { window.select(at(QStringLiteral("Line 10")), 60); QTest::keyClick(view, Qt::Key_Y); }},
        {"a paste with other line breaks",
            [&] { window.select(at(QStringLiteral("Line 300"))); view->insertPlainText(QStringLiteral("one\r\ntwo\u2029three\rfour\n")); }},
        {"a new line at the end", [&] { window.select(window.shownText().size()); QTest::keyClick(view, Qt::Key_Return); }},
        {"a letter at the end", [&] { QTest::keyClick(view, Qt::Key_Z); }},
        {"undone", [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier); }},
        {"redone", [&] { QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"everything deleted", [&] { view->selectAll(); QTest::keyClick(view, Qt::Key_Delete); }},
        {"typed into the empty body", [&] { QTest::keyClicks(view, QStringLiteral("new")); }},
    };
    for (const auto &[name, edit] : edits) {
        const QString before = window.shownText();
        edit();
        // An edit that did nothing would pass the comparison below without testing anything.
        QVERIFY2(window.shownText() != before, name);
        // Compared with the document, not with the string put in: a paste with "\r\n", "\r" or
        // U+2029 is reported with the breaks the document made of it.
        QVERIFY2(host.text == window.shownText(), name);
    }
    QCOMPARE(host.text, QStringLiteral("new"));
}

// The arrival column gives the key and whether the editor kept it or passed it on. Row values must
// have exactly the column's type, which is why keys and combined modifiers are cast to int.
void MarkdownTextViewTest::editorKeys_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<qint64>("location");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QStringList>("expectedEvents");
    QTest::addColumn<QString>("arrival");

    const int ctrl = Qt::ControlModifier;
    const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // The selected blank at 3 gives way to two blanks, so the caret ends at 3 + 2 = 5, which the
    // test checks for this key.
    QTest::newRow("Tab replaces the selection by two blanks")
        << "one two" << qint64(3) << qint64(1) << int(Qt::Key_Tab) << 0 << "one  two" << QStringList() << "Tab kept";
    QTest::newRow("Ctrl+Shift+X wraps the selection")
        << "a word" << qint64(2) << qint64(4) << int(Qt::Key_X) << ctrlShift << "a ~~word~~" << QStringList()
        << "Ctrl+Shift+X kept";
    QTest::newRow("Ctrl+Shift+X without a selection changes nothing")
        << "a word" << qint64(2) << qint64(0) << int(Qt::Key_X) << ctrlShift << "a word" << QStringList()
        << "Ctrl+Shift+X passed on";
    // Position 7 lies between "4" and "a", inside the brackets. The reported target is the bare
    // key without them.
    QTest::newRow("Ctrl+Return in a card link opens it")
        << "see [[4a]]" << qint64(7) << qint64(0) << int(Qt::Key_Return) << ctrl << "see [[4a]]"
        << QStringList{QStringLiteral("link:4a")} << "Ctrl+Return kept";
    // The keypad's Enter is a key code of its own and carries the keypad modifier, so it needs its
    // own row. The reported key leaves out the "@" and the page.
    QTest::newRow("Ctrl+keypad Enter in a citation opens it")
        << "[@doe, p. 3]" << qint64(3) << qint64(0) << int(Qt::Key_Enter) << int(ctrl | Qt::KeypadModifier)
        << "[@doe, p. 3]" << QStringList{QStringLiteral("cite:doe")} << "Ctrl+Num+Enter kept";
    // Position 11 is the end of the text, just behind the closing parenthesis, and still counts as
    // being on the image.
    QTest::newRow("Ctrl+Return on an image opens the artifact")
        << "![a](x.png)" << qint64(11) << qint64(0) << int(Qt::Key_Return) << ctrl << "![a](x.png)"
        << QStringList{QStringLiteral("artifact:x.png")} << "Ctrl+Return kept";
    // The window's key monitor runs Under This when the editor declines.
    QTest::newRow("Ctrl+Return in plain text types nothing")
        << "plain" << qint64(2) << qint64(0) << int(Qt::Key_Return) << ctrl << "plain" << QStringList()
        << "Ctrl+Return passed on";
    QTest::newRow("Ctrl+L types nothing")
        << "plain" << qint64(2) << qint64(0) << int(Qt::Key_L) << ctrl << "plain" << QStringList()
        << "Ctrl+L passed on";
    QTest::newRow("Return without Ctrl types a line break")
        << "ab" << qint64(1) << qint64(0) << int(Qt::Key_Return) << 0 << "a\nb" << QStringList() << "Return kept";
}

void MarkdownTextViewTest::editorKeys()
{
    QFETCH(QString, body);
    QFETCH(qint64, location);
    QFETCH(qint64, length);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expectedText);
    QFETCH(QStringList, expectedEvents);
    QFETCH(QString, arrival);

    Host host;
    host.text = body;
    Window window(host);
    window.focusEditor();
    window.select(location, length);
    // Moving the focus into the editor logs a "focus" event, which would spoil the exact
    // comparison below.
    host.events.clear();

    // Even a key that changes nothing reaches the editor, which keeps it or
    // passes it on to the window.
    KeyArrivals arrivals(window.textView());
    QTest::keyClick(window.textView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(arrivals.take(), QStringList{arrival});
    QCOMPARE(host.events, expectedEvents);
    QCOMPARE(window.shownText(), expectedText);
    QCOMPARE(host.text, expectedText);
    // Only the Tab row checks the caret, and that the host was told of the same place as an empty
    // selection.
    if (key == Qt::Key_Tab) {
        QCOMPARE(window.caret(), qint64(5));
        QCOMPARE(host.lastSelection, std::optional<TextRange>(TextRange{5, 0}));
    }
}

void MarkdownTextViewTest::tabIsAlwaysConsumed()
{
    Host host;
    Window window(host);
    window.focusEditor();
    // Sent through the window as a real key press is: Tab must not move the
    // focus to the line edit.
    QTest::keyClick(window.window.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(window.textView(), Qt::Key_Tab);
    QVERIFY(window.textView()->hasFocus());
    // Two presses of two blanks each. Had the first press moved the focus, or had either been
    // dropped, fewer than four would be here.
    QCOMPARE(host.text, QStringLiteral("    "));
}

// An empty expectedTitle stands for a menu without the item. The title and the term differ on
// purpose: shortening and doubling the ampersand are for display, while the term goes to the host
// in full.
void MarkdownTextViewTest::contextMenuOffersTheSelectionAsIndexTerm_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expectedTitle");
    QTest::addColumn<QString>("expectedTerm");

    const QString fifty(50, u'x');
    const QString fortyFour(44, u'y');
    // Fifty characters become 43 and an ellipsis, 44 in all. The next row has exactly 44 and stays
    // whole, which pins the limit from both sides.
    QTest::newRow("long term shortened in the title only")
        << fifty << QStringLiteral("Use “") + QString(43, u'x') + QStringLiteral("…” as Index Term") << fifty;
    QTest::newRow("44 characters shown whole")
        << fortyFour << QStringLiteral("Use “") + fortyFour + QStringLiteral("” as Index Term") << fortyFour;
    QTest::newRow("words across a line break joined by one blank")
        << "two\n  words " << QStringLiteral("Use “two words” as Index Term") << "two words";
    // In a menu text a single "&" marks the next letter as a shortcut; "&&" shows one ampersand.
    QTest::newRow("ampersand shown, not taken as a mnemonic")
        << "R&D" << QStringLiteral("Use “R&&D” as Index Term") << "R&D";
    QTest::newRow("whitespace only: no item") << " \t\n " << QString() << QString();
}

// Selects the whole body and compares the editor's menu with Qt's standard one, taken from the
// same view with the same selection so that the number of entries can be compared. Both menus
// belong to the caller, hence the unique_ptr.
void MarkdownTextViewTest::contextMenuOffersTheSelectionAsIndexTerm()
{
    QFETCH(QString, body);
    QFETCH(QString, expectedTitle);
    QFETCH(QString, expectedTerm);

    Host host;
    host.text = body;
    Window window(host);
    window.select(0, body.size());
    QMenu plain;
    std::unique_ptr<QMenu> standard(window.textView()->createStandardContextMenu());
    std::unique_ptr<QMenu> menu(window.textView()->createContextMenu(QPoint(1, 1)));
    if (expectedTitle.isEmpty()) {
        // No item and no separator of its own.
        QCOMPARE(menu->actions().size(), standard->actions().size());
        return;
    }
    QAction *item = menu->actions().last();
    QCOMPARE(item->text(), expectedTitle);
    QVERIFY(menu->actions().at(menu->actions().size() - 2)->isSeparator());
    host.events.clear();
    // Runs the item's action as a click would, without showing the menu.
    item->trigger();
    QCOMPARE(host.events, QStringList{QStringLiteral("index:") + expectedTerm});
}

// Sends the drag events straight to the viewport, where a QPlainTextEdit or QTextEdit receives
// them. Local files go to the host as paths; dragged text is refused and must leave the body as it
// is.
void MarkdownTextViewTest::onlyFileDropsAreAccepted()
{
    Host host;
    host.text = QStringLiteral("body");
    Window window(host);
    QWidget *viewport = window.textView()->viewport();
    const QPoint point = viewport->rect().center();

    // Follows a real drag: a refused enter event means no drop is sent. Both copy and move are
    // offered, and the answer must be copy, since a move could lead the source to remove the
    // user's files.
    auto dragAndDrop = [&](QMimeData *data) {
        QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    };

    QMimeData files;
    // Three URLs give two events: the path with ".." arrives as /tmp/a.txt, the web address is
    // left out, and the order of the others is kept.
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes/../a.txt")),
                   QUrl(QStringLiteral("https://example.org/b.png")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.png"))});
    // File managers often send the paths as text too. With files present that text must not be
    // inserted into the body.
    files.setText(QStringLiteral("file:///tmp/a.txt"));
    QVERIFY(dragAndDrop(&files));
    QCOMPARE(host.events, (QStringList{QStringLiteral("drop:/tmp/a.txt"), QStringLiteral("drop:/tmp/b.png")}));

    QMimeData text;
    text.setText(QStringLiteral("dragged text"));
    QVERIFY(!dragAndDrop(&text));
    QCOMPARE(host.text, QStringLiteral("body"));
    QCOMPARE(window.shownText(), QStringLiteral("body"));
    // Still the two events of the file drop; the refused text added none.
    QCOMPARE(host.events.size(), 2);
}

// "Thought." has 8 characters, so the caret goes to 8, ahead of the blank line, the citation and
// the web address that end the body. Typing then carries on the thought and not the references.
void MarkdownTextViewTest::autoFocusPutsTheCaretBeforeTrailingReferences()
{
    Host host;
    host.text = QStringLiteral("Thought.\n\n[@doe]\nhttps://example.org");
    host.autoFocus = true;
    Window window(host);
    // The focus isn't taken while the editor is being built but on a later turn, after the window
    // has given it to the line edit.
    QVERIFY(!window.textView()->hasFocus());
    QTRY_COMPARE(host.autoFocusConsumed, 1);
    QVERIFY(window.textView()->hasFocus());
    QCOMPARE(window.caret(), qint64(8));
    QCOMPARE(host.lastSelection, std::optional<TextRange>(TextRange{8, 0}));
    QVERIFY(host.events.contains(QStringLiteral("focus")));

    // The request stays until the host ends it; a later update asks again.
    window.other->setFocus();
    window.editor->updateConfiguration(host.configuration());
    QTRY_COMPARE(host.autoFocusConsumed, 2);
}

// With the host's permission withheld, the request neither takes the focus nor counts as used up.
// The wait gives a delayed request time to run.
void MarkdownTextViewTest::autoFocusAsksFirst()
{
    Host host;
    host.autoFocus = true;
    host.allowsAutoFocus = false;
    Window window(host);
    window.other->setFocus();
    QTest::qWait(20);
    QVERIFY(!window.textView()->hasFocus());
    QCOMPARE(host.autoFocusConsumed, 0);
}

// Holds the host's height against the fitted one. Differences of up to a pixel are left alone,
// which keeps rounding from causing endless rounds of report and layout.
void MarkdownTextViewTest::contentHeightIsReportedOnlyWhenItMoves()
{
    Host host;
    host.text = QStringLiteral("line\nline\nline");
    host.fitsContentHeight = true;
    Window window(host);
    QTRY_VERIFY(host.heightReports > 0);
    const qreal fitted = host.measuredHeight;
    QVERIFY(fitted > 0);

    // Within a pixel of the fitted height: nothing is reported.
    host.heightReports = 0;
    host.measuredHeight = fitted - 1;
    window.editor->updateConfiguration(host.configuration());
    QTest::qWait(20);
    QCOMPARE(host.heightReports, 0);

    // Two pixels off: reported, on the next turn.
    host.measuredHeight = fitted - 2;
    window.editor->updateConfiguration(host.configuration());
    // Still 0 right after the call: a report made during the update would change the host in the
    // middle of its own work.
    QCOMPARE(host.heightReports, 0);
    QTRY_COMPARE(host.heightReports, 1);
    QCOMPARE(host.measuredHeight, fitted);

    // A new line raises it.
    window.focusEditor();
    window.select(host.text.size());
    QTest::keyClick(window.textView(), Qt::Key_Return);
    QTRY_VERIFY(host.measuredHeight > fitted);
}

// An editor 100 pixels wide must report the height it would have at 220, so that a pane squeezed
// for a moment doesn't grow very tall.
void MarkdownTextViewTest::narrowEditorsAreMeasuredAtTheMinimumWidth()
{
    Host host;
    // Forty times "word ", 200 characters, enough to wrap into more lines at 100 pixels than at
    // 220. A height measured at the real width would therefore differ.
    host.text = QStringLiteral("# Heading\n") + QString(40, u'w').replace(u'w', QStringLiteral("word "));
    host.fitsContentHeight = true;
    Window wide(host);
    wide.editor->setFixedWidth(220);
    QTRY_VERIFY(host.heightReports > 0);
    QTRY_COMPARE(wide.textView()->viewport()->width(), 220);
    // The first report may stem from the width before the resize. Setting the height to 0 forces a
    // new one at the settled width.
    host.measuredHeight = 0;
    wide.editor->updateConfiguration(host.configuration());
    QTRY_VERIFY(host.measuredHeight > 0);
    const qreal atMinimum = host.measuredHeight;

    // The copy brings the text and the flags along; its configuration() then binds to narrowHost,
    // so the two editors report to separate places.
    Host narrowHost = host;
    narrowHost.measuredHeight = 0;
    Window narrow(narrowHost);
    narrow.editor->setFixedWidth(100);
    QTRY_COMPARE(narrow.textView()->viewport()->width(), 100);
    narrow.editor->updateConfiguration(narrowHost.configuration());
    QTRY_COMPARE(narrowHost.measuredHeight, atMinimum);
}

namespace {
// Holds headings, plain lines and blank lines, whose heights differ. There is no image link in it,
// so typing sets off no reordering and the expected text can be worked out by plain replacement.
const QString measuredBody = QStringLiteral("# Title\n\nA first paragraph of plain words.\nSecond line.\n\n"
                                            "## Section\n\nThird paragraph with [[4a]] and words.\nLast line.");
}

void MarkdownTextViewTest::contentHeightFollowsEdits_data()
{
    // Where the caret goes, how much it selects, what is typed there
    // ("\b" presses Backspace).
    QTest::addColumn<qsizetype>("location");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("typed");
    const qsizetype second = measuredBody.indexOf(QStringLiteral("Second"));
    const qsizetype section = measuredBody.indexOf(QStringLiteral("## Section"));
    const qsizetype third = measuredBody.indexOf(QStringLiteral("Third"));
    QTest::newRow("a new line mid-text") << second << qsizetype(0) << QStringLiteral("\n");
    // Backspace at the start of a line removes the line break before it.
    QTest::newRow("two lines joined") << second << qsizetype(0) << QStringLiteral("\b");
    QTest::newRow("a plain line made a heading") << second << qsizetype(0) << QStringLiteral("# ");
    // Selects "## " and deletes it; the line keeps its words but loses the heading's look.
    QTest::newRow("a heading made plain") << section << qsizetype(3) << QStringLiteral("\b");
    QTest::newRow("a line long enough to wrap") << measuredBody.size() << qsizetype(0)
                                                << QString(30, u'w').replace(u'w', QStringLiteral("word "));
    // The fence turns the lines below it into code, headings included, so blocks the edit never
    // touched change their height.
    QTest::newRow("a code fence opened above the headings") << qsizetype(0) << qsizetype(0) << QStringLiteral("```\n");
    QTest::newRow("the last lines removed") << third << measuredBody.size() - third << QStringLiteral("\b");
    QTest::newRow("lines added after the last") << measuredBody.size() << qsizetype(0)
                                                << QStringLiteral("\n\n# New\nlast");
}

// The editor sums the heights of its blocks as they change instead of
// measuring every block per keystroke: after any edit, including one
// whose formats change the look of other lines, the reported height is
// what measuring the whole text gives.
void MarkdownTextViewTest::contentHeightFollowsEdits()
{
    QFETCH(qsizetype, location);
    QFETCH(qsizetype, length);
    QFETCH(QString, typed);
    // Works out the result apart from the editor. Backspace removes the selection if there is one,
    // otherwise the one character before the caret; other input replaces the selection.
    QString expected = measuredBody;
    if (typed == QStringLiteral("\b"))
        expected.remove(length > 0 ? location : location - 1, length > 0 ? length : 1);
    else
        expected.replace(location, length, typed);
    Host host;
    host.text = measuredBody;
    host.fitsContentHeight = true;
    Window window(host);
    CardMarkdownTextEdit *textView = window.textView();
    // The reference: measures the whole text at the viewport's width at the time of the call, so
    // it follows both the edit and any resize.
    const auto wholeTextHeight = [textView] {
        return std::ceil(fittedTextHeight(*textView, textView->viewport()->width()) + 4);
    };
    QTRY_VERIFY(host.heightReports > 0);
    // A pixel of slack, because the editor doesn't report smaller moves and its last report may
    // lag by that much.
    QTRY_VERIFY(qAbs(host.measuredHeight - wholeTextHeight()) <= 1);
    const qreal before = host.measuredHeight;

    window.focusEditor();
    window.select(location, length);
    if (typed == QStringLiteral("\b"))
        QTest::keyClick(textView, Qt::Key_Backspace);
    else {
        // One key at a time, so the kept heights pass through the states in between, such as one
        // and two backticks before the fence is complete.
        for (const QChar character : typed) {
            if (character == u'\n')
                QTest::keyClick(textView, Qt::Key_Return);
            else
                QTest::keyClicks(textView, QString(character));
        }
    }
    QCOMPARE(host.text, expected);
    QTRY_VERIFY(qAbs(host.measuredHeight - wholeTextHeight()) <= 1);
    // The rows are chosen to change the height; a report stuck at the old value would otherwise go
    // unnoticed.
    QVERIFY(host.measuredHeight != before);
}

void MarkdownTextViewTest::textDifferenceKeepsSurrogatePairsWhole()
{
    // The two texts share the high surrogate of two different emoji.
    const QString before = QStringLiteral("a\U0001F600b");
    const QString after = QStringLiteral("a\U0001F601b");
    // In UTF-16 the emoji are D83D DE00 and D83D DE01. Comparing unit by unit gives a common
    // prefix of 2 and a change of one unit, which would cut a pair in half. The prefix has to step
    // back to 1, so 2 units are removed and 2 inserted.
    const TextDifference difference = textDifference(before, after);
    QCOMPARE(difference.prefixLength, 1);
    QCOMPARE(difference.removedLength, 2);
    QCOMPARE(difference.insertedLength, 2);
    // A caret after the emoji stays after it.
    QCOMPARE(caretThroughChange(before, after, 3), 3);
}

// Supplies main() with a QApplication, which widgets need. The .moc include that follows is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(MarkdownTextViewTest)
#include "tst_markdown_text_view.moc"
