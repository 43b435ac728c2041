/*
 * Opens two real text editors in a window and checks how one shared command target follows them.
 * Creating, updating or focusing an editor makes it the current one, and destroying the current
 * one leaves none. Menu commands then go through the target, which finds the selection or the card
 * link and calls the callbacks of the editor; these append to a list that the tests read. Changes
 * are announced later from the event loop, so the tests let it run before they compare revisions.
 */
#include "card/CardBodyEditorCommandTarget.h"
#include "card/CardMarkdownTextView.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

using namespace sarvinel;

namespace {

// Two body editors in one window, each recording what it opened.
struct Editors {
    // The order of the members matters. Adding the editors to the layout makes them children of
    // the window, but the unique pointers own them. Members are destroyed in reverse order, so the
    // editors go first and leave their parent, and the window does not delete them again. The list
    // they write to outlives them too.
    QWidget window;
    QStringList opened;
    std::unique_ptr<CardMarkdownTextView> first;
    std::unique_ptr<CardMarkdownTextView> second;

    Editors(const QString &firstText, const QString &secondText)
    {
        auto *layout = new QVBoxLayout(&window);
        // Takes the focus when the window is shown, so that neither editor
        // starts with it.
        layout->addWidget(new QLineEdit(&window));
        first = make(QStringLiteral("first"), firstText);
        // Made last, so the second editor is the current one when the constructor is done. Several
        // tests start from that.
        second = make(QStringLiteral("second"), secondText);
        layout->addWidget(first.get());
        layout->addWidget(second.get());
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        // Positions on the screen and the focus mean something only once the window is really
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    std::unique_ptr<CardMarkdownTextView> make(const QString &name, const QString &text)
    {
        CardMarkdownTextView::Configuration c = configuration(name, text);
        return std::make_unique<CardMarkdownTextView>(c);
    }

    CardMarkdownTextView::Configuration configuration(const QString &name, const QString &text)
    {
        CardMarkdownTextView::Configuration c;
        c.text.get = [text] { return text; };
        c.accessibilityIdentifier = name;
        // The callbacks keep a pointer to this object, so it must stay where it was made. The name
        // in front tells which editor was asked: a link to card 2 gives "second:2".
        c.onLinkClick = [this, name](const QString &target) { opened << name + QStringLiteral(":") + target; };
        c.onAddSelectionToIndex = [this](const QString &term) { opened << QStringLiteral("index:") + term; };
        return c;
    }
};

// With equal positions this only places the caret. The cursor is a copy, so it has to be set again
// to take effect.
void select(CardMarkdownTextEdit *textView, int from, int to)
{
    QTextCursor cursor = textView->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    textView->setTextCursor(cursor);
}

// A global point over a character of the text view: its horizontal middle,
// `below` pixels under the bottom of its line.
QPoint pointAtCharacter(CardMarkdownTextEdit *textView, int position, int below = -1)
{
    // A separate cursor on the document measures without moving the caret or the selection of the
    // editor. The character after the position must be on the same line, or the middle of the two
    // edges is no point on the glyph.
    QTextCursor cursor(textView->document());
    cursor.setPosition(position);
    const QRect caret = textView->cursorRect(cursor);
    cursor.setPosition(position + 1);
    const int x = (caret.left() + textView->cursorRect(cursor).left()) / 2;
    const int y = below < 0 ? caret.center().y() : caret.bottom() + below;
    // Cursor rectangles are given in coordinates of the viewport, not of the text edit around it.
    return textView->viewport()->mapToGlobal(QPoint(x, y));
}

} // namespace

// The target is shared and outlives the tests, so each test relies on the editors of the one
// before having taken themselves off it when they were destroyed.
class BodyEditorCommandTargetTest : public QObject {
    Q_OBJECT

private slots:
    void selectionChangesOfOneTurnRaiseTheRevisionOnce();
    void theEditorRenderedOrFocusedLastIsCurrent();
    void unregisteringAnotherEditorChangesNothing();
    void selectionAsIndexTerm_data();
    void selectionAsIndexTerm();
    void referenceUnderThePointerWinsOverTheCaret();
    void withoutAnEditorNothingHappens();
};

void BodyEditorCommandTargetTest::selectionChangesOfOneTurnRaiseTheRevisionOnce()
{
    Editors editors(QStringLiteral("some text to select"), QString());
    CardMarkdownTextEdit *textView = editors.first->textView();
    textView->setFocus();
    QTRY_VERIFY(textView->hasFocus());
    CardBodyEditorCommandTarget &target = CardBodyEditorCommandTarget::shared();
    QCOMPARE(target.currentTextView(), textView);
    // Lets announcements from creating and focusing the editors arrive first, so they are not
    // counted below.
    QTest::qWait(10);

    QSignalSpy revisions(&target, &CardBodyEditorCommandTarget::selectionRevisionChanged);
    const int before = target.selectionRevision();
    for (int i = 1; i <= 10; ++i)
        QTest::keyClick(textView, Qt::Key_Right, Qt::ShiftModifier);
    // Ten changes of the selection, one per key.
    QCOMPARE(textView->textCursor().selectedText(), QStringLiteral("some text "));
    // The keys are delivered directly, without a turn of the event loop, so nothing is announced
    // yet. Waiting runs the loop, and the ten changes arrive as one step.
    QCOMPARE(target.selectionRevision(), before);
    QVERIFY(revisions.wait());
    QCOMPARE(target.selectionRevision(), before + 1);
    // Leaves time for a second announcement, which would show that the changes were not gathered.
    QTest::qWait(10);
    QCOMPARE(revisions.size(), 1);
}

void BodyEditorCommandTargetTest::theEditorRenderedOrFocusedLastIsCurrent()
{
    Editors editors(QStringLiteral("one"), QStringLiteral("two"));
    CardBodyEditorCommandTarget &target = CardBodyEditorCommandTarget::shared();
    QCOMPARE(target.currentTextView(), editors.second->textView());

    // Updating the configuration counts as rendering and makes this editor current without any
    // focus.
    editors.first->updateConfiguration(editors.configuration(QStringLiteral("first"), QStringLiteral("one")));
    QCOMPARE(target.currentTextView(), editors.first->textView());

    editors.second->textView()->setFocus();
    QTRY_COMPARE(target.currentTextView(), editors.second->textView());

    // Going away clears the registration and tells the menus.
    QSignalSpy revisions(&target, &CardBodyEditorCommandTarget::selectionRevisionChanged);
    editors.second.reset();
    // The first editor still exists but does not take over; it has to be rendered or focused
    // again.
    QCOMPARE(target.currentTextView(), nullptr);
    QVERIFY(!target.openReferenceHandler());
    QVERIFY(revisions.wait());
}

void BodyEditorCommandTargetTest::unregisteringAnotherEditorChangesNothing()
{
    Editors editors(QStringLiteral("one"), QStringLiteral("two"));
    CardBodyEditorCommandTarget &target = CardBodyEditorCommandTarget::shared();
    QTest::qWait(10);
    const int revision = target.selectionRevision();

    // This editor is not the current one, so its end must neither clear the target nor raise the
    // revision. The second wait gives a late announcement the chance to show.
    editors.first.reset();
    QCOMPARE(target.currentTextView(), editors.second->textView());
    QVERIFY(target.addSelectionToIndexHandler());
    QTest::qWait(10);
    QCOMPARE(target.selectionRevision(), revision);
}

void BodyEditorCommandTargetTest::selectionAsIndexTerm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("expected");

    // The no-break space counts as blank as well. When nothing is left the result is no value, not
    // an empty string.
    QTest::newRow("blanks, tabs and line breaks only") << " \t\n \u00A0" << std::optional<QString>();
    // QTextCursor gives a line break in a selection as U+2029 and not as "\n", so that character
    // too has to become a blank.
    QTest::newRow("words across a line break") << "first\nsecond" << std::optional<QString>(QStringLiteral("first second"));
    QTest::newRow("surrounding and repeated blanks") << "  a   b  " << std::optional<QString>(QStringLiteral("a b"));
}

void BodyEditorCommandTargetTest::selectionAsIndexTerm()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, expected);

    Editors editors(QString(), text);
    CardBodyEditorCommandTarget &target = CardBodyEditorCommandTarget::shared();
    // A current editor is not enough: without a selection there is no term.
    QCOMPARE(target.selectedTextAsIndexTerm(), std::optional<QString>());
    select(editors.second->textView(), 0, int(text.size()));
    QCOMPARE(target.selectedTextAsIndexTerm(), expected);
}

void BodyEditorCommandTargetTest::referenceUnderThePointerWinsOverTheCaret()
{
    // The first editor has the keyboard with its caret in a card link; the
    // second, current but unfocused, has a card link under the pointer.
    Editors editors(QStringLiteral("caret [[1]]"), QStringLiteral("pointer [[2]]\nlast line"));
    CardMarkdownTextEdit *focused = editors.first->textView();
    CardMarkdownTextEdit *pointed = editors.second->textView();
    CardBodyEditorCommandTarget &target = CardBodyEditorCommandTarget::shared();

    // Position 10 is the "2" in "pointer [[2]]". The editor has no focus, so the link can only be
    // found through the pointer.
    QCursor::setPos(pointAtCharacter(pointed, 10));
    QCOMPARE(target.characterIndexUnderMouse(pointed), std::optional<qint64>(10));
    QVERIFY(target.openReferenceAtPointerOrCaret());
    QCOMPARE(editors.opened, QStringList{QStringLiteral("second:2")});

    // Five pixels below the glyphs of the last line there is no glyph.
    QCursor::setPos(pointAtCharacter(pointed, 16, 6));
    QCOMPARE(target.characterIndexUnderMouse(pointed), std::optional<qint64>());
    // And an unfocused editor has no caret that counts.
    QVERIFY(!target.openReferenceAtPointerOrCaret());

    focused->setFocus();
    QTRY_COMPARE(target.currentTextView(), focused);
    // Position 8 in "caret [[1]]" lies just before the "1", inside the link, while the pointer
    // rests on the "r" of "caret". No link is under the pointer, so the caret decides.
    select(focused, 8, 8);
    QCursor::setPos(pointAtCharacter(focused, 2));
    QVERIFY(target.openReferenceAtPointerOrCaret());
    QCOMPARE(editors.opened.last(), QStringLiteral("first:1"));
}

void BodyEditorCommandTargetTest::withoutAnEditorNothingHappens()
{
    CardBodyEditorCommandTarget &target = CardBodyEditorCommandTarget::shared();
    QCOMPARE(target.currentTextView(), nullptr);
    QVERIFY(!target.openReferenceAtPointerOrCaret());
    QCOMPARE(target.selectedTextAsIndexTerm(), std::optional<QString>());
    // Without an editor the handlers are empty, so a caller can test one before using it, for
    // example to disable a menu item.
    QVERIFY(!target.toggleStrikethroughHandler());
    QVERIFY(!target.addSelectionToIndexHandler());
}

// Widgets, focus and the mouse pointer need a full QApplication.
QTEST_MAIN(BodyEditorCommandTargetTest)
#include "tst_body_editor_command_target.moc"
