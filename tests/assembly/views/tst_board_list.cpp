#include "assembly/views/WritingAssemblyBoardListView.h"

#include "assembly/WritingAssemblyBoardFile.h"
#include "assembly/WritingAssemblyPersistence.h"
#include "assembly/views/WritingAssemblyPoolCardView.h"
#include "support/KeyArrivals.h"
#include "support/MouseArrivals.h"
#include "support/ShownText.h"
#include "support/TestFiles.h"
#include "../BoardTesting.h"
#include "AssemblyViewTesting.h"
#include "ui/FocusRingOverlay.h"
#include "ui/Identifiers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <optional>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

QStringList boardTitles(const WritingAssemblySession &session)
{
    QStringList titles;
    for (const WritingAssemblyBoard &board : session.state().boards)
        titles.append(board.title);
    return titles;
}

// The board file's bytes, once the queued saves have run.
QByteArray savedFile(WritingAssemblySession &session, const QTemporaryDir &vault)
{
    settleSession(session);
    QFile file(WritingAssemblyPersistence::boardFileURL(vault.path()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QToolButton *button(QWidget *view, const char *identifier)
{
    return findByIdentifier<QToolButton>(view, QString::fromLatin1(identifier));
}

struct Gesture {
    QList<QString> calls;
    WritingAssemblyDragCallbacks callbacks{
        [this](const WritingAssemblyWorkspaceDragSource &source, QPointF) { calls.append("begin " + source.key); },
        [this](QPointF) { calls.append("update"); },
        [this](QPointF) { calls.append("finish"); },
    };
};

// A board list whose pool holds the cards 1, 2 and 3.
struct PoolWindow {
    QTemporaryDir vault;
    WritingAssemblySession session;
    WritingAssemblyWorkspaceFrameRegistry registry;
    // Made once the pool is filled, as the window is.
    std::optional<WritingAssemblyBoardListView> view;

    PoolWindow()
    {
        const QList<ZettelCard> cards = threeCards();
        openVault(session, vault, cards);
        for (const ZettelCard &card : cards)
            session.addCardToPool(card);
        settleSession(session);
        view.emplace(session, registry, WritingAssemblyDragCallbacks{});
    }

    bool showActive()
    {
        view->resize(240, 600);
        view->show();
        QApplication::setActiveWindow(&*view);
        return QTest::qWaitForWindowActive(&*view);
    }
};

} // namespace

class BoardListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void createsRenamesAndDeletesBoards();
    void blankNamesAreNeverCommitted();
    void renamingABoardThatAnotherProgramRemovedChangesNothing();
    void aNameFromAnotherProgramStandsOverASheetLeftAsItWas_data();
    void aNameFromAnotherProgramStandsOverASheetLeftAsItWas();
    void aNameTypedOverAnotherProgramsRenameKeepsTheirFile_data();
    void aNameTypedOverAnotherProgramsRenameKeepsTheirFile();
    void choosingABoardSaves();
    void narrowColumnStacksTheHeader();
    void aPastedTitleWithLineBreaksIsPickedOnOneLine_data();
    void aPastedTitleWithLineBreaksIsPickedOnOneLine();
    void poolShowsReferencesOrTheHint();
    void aPoolRowShowsItsTitleAndFileNameWholeOnATooltip();
    void poolRowDragGesture();
    void poolKeysStepAndPlaceCards();
    void poolRowTakingTheKeyboardShowsItsRing();
    void keysTypedAheadOfTheRenderActOnThePoolAsTyped();
    void aRefreshLeavesTheKeyboardOnItsPoolCard();
};

void BoardListTest::createsRenamesAndDeletesBoards()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, threeCards());
    WritingAssemblyWorkspaceFrameRegistry registry;
    WritingAssemblyBoardListView view(session, registry, {});
    view.show();

    // One board: delete is not offered; create proposes "Board 2".
    QVERIFY(!button(&view, "writingAssembly.board.delete")->isEnabled());
    button(&view, "writingAssembly.board.create")->click();
    QVERIFY(view.boardNameSheet());
    QCOMPARE(view.boardNameSheet()->titleField()->text(), QStringLiteral("Board 2"));
    QCOMPARE(view.boardNameDialog()->identity(), QStringLiteral("new"));
    view.boardNameSheet()->titleField()->setText(QStringLiteral("  Draft  "));
    view.boardNameSheet()->confirmButton()->click();
    QCOMPARE(view.boardNameDialog(), std::nullopt);
    QCOMPARE(boardTitles(session), QStringList({"Assembly 1", "Draft"}));
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Draft"));
    QVERIFY(savedFile(session, vault).contains("\"Draft\""));

    // Rename proposes the present title; Return commits it.
    button(&view, "writingAssembly.board.rename")->click();
    QCOMPARE(view.boardNameSheet()->titleField()->text(), QStringLiteral("Draft"));
    QCOMPARE(view.boardNameDialog()->identity(), "rename-" + session.state().activeBoardID);
    view.boardNameSheet()->titleField()->setText(QStringLiteral("Essay"));
    QTest::keyClick(view.boardNameSheet()->titleField(), Qt::Key_Return);
    QCOMPARE(boardTitles(session), QStringList({"Assembly 1", "Essay"}));

    // With three boards the proposal is "Board 4", even when taken.
    session.updateState([](WritingAssemblyState &state) { state.createBoard(QStringLiteral("Board 4")); });
    button(&view, "writingAssembly.board.create")->click();
    QCOMPARE(view.boardNameSheet()->titleField()->text(), QStringLiteral("Board 4"));
    QTest::keyClick(view.boardNameSheet(), Qt::Key_Escape);
    QCOMPARE(view.boardNameDialog(), std::nullopt);
    QCOMPARE(session.state().boards.size(), 3);

    // Delete asks nothing; the last board becomes active.
    QVERIFY(button(&view, "writingAssembly.board.delete")->isEnabled());
    button(&view, "writingAssembly.board.delete")->click();
    QCOMPARE(boardTitles(session), QStringList({"Assembly 1", "Essay"}));
    QCOMPARE(findByIdentifier<QComboBox>(&view, "writingAssembly.board.picker")->currentText(),
             QStringLiteral("Essay"));
    QVERIFY(!savedFile(session, vault).contains("Board 4"));
}

void BoardListTest::blankNamesAreNeverCommitted()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    WritingAssemblyWorkspaceFrameRegistry registry;
    WritingAssemblyBoardListView view(session, registry, {});
    view.show();
    button(&view, "writingAssembly.board.create")->click();
    WritingAssemblyBoardNameSheet *sheet = view.boardNameSheet();
    sheet->titleField()->setText(QStringLiteral(" \t "));
    QVERIFY(!sheet->confirmButton()->isEnabled());
    KeyArrivals arrivals(sheet->titleField());
    QTest::keyClick(sheet->titleField(), Qt::Key_Return);
    QCOMPARE(arrivals.take(), QStringList{"Return passed on"});
    sheet->submit();
    QCOMPARE(session.state().boards.size(), 1);
    QVERIFY(view.boardNameSheet());
    QVERIFY(sheet->isVisible());
}

void BoardListTest::renamingABoardThatAnotherProgramRemovedChangesNothing()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    WritingAssemblyWorkspaceFrameRegistry registry;
    WritingAssemblyBoardListView view(session, registry, {});
    view.show();
    button(&view, "writingAssembly.board.rename")->click();
    QVERIFY(view.boardNameSheet());

    // While the sheet is open, the board file another program wrote, which
    // no longer has that board, comes in with a refresh of the vault.
    WritingAssemblyState theirs = WritingAssemblyState::makeDefault();
    theirs.renameBoard(QStringLiteral("Theirs"));
    write(WritingAssemblyPersistence::boardFileURL(vault.path()), encodeWritingAssemblyState(theirs));
    session.setVault(vault.path(), assemblyIndexOf({}));
    settleSession(session);
    QVERIFY(session.state() == theirs);

    // The rename has no board left to rename: naming none as the active
    // board would make the saved file unreadable, and its boards with it.
    view.boardNameSheet()->titleField()->setText(QStringLiteral("Mine"));
    view.boardNameSheet()->confirmButton()->click();
    QCOMPARE(view.boardNameDialog(), std::nullopt);
    QVERIFY(session.state() == theirs);
    QVERIFY(WritingAssemblyPersistence::load(vault.path()) == theirs);
}

void BoardListTest::aNameFromAnotherProgramStandsOverASheetLeftAsItWas_data()
{
    QTest::addColumn<bool>("typedAndUndone");
    QTest::newRow("nothing typed") << false;
    QTest::newRow("typed, then undone") << true;
}

void BoardListTest::aNameFromAnotherProgramStandsOverASheetLeftAsItWas()
{
    // The sheet still proposes the name the board had when it opened:
    // committing it would silently undo the rename another program made
    // meanwhile, and the board file it wrote is the session's own by then.
    QFETCH(bool, typedAndUndone);
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    WritingAssemblyWorkspaceFrameRegistry registry;
    WritingAssemblyBoardListView view(session, registry, {});
    view.show();
    button(&view, "writingAssembly.board.rename")->click();
    WritingAssemblyBoardNameSheet *sheet = view.boardNameSheet();
    QVERIFY(sheet);
    QLineEdit *field = sheet->titleField();
    const QString proposed = field->text();

    WritingAssemblyState theirs = session.state();
    theirs.renameBoard(QStringLiteral("Theirs"));
    write(WritingAssemblyPersistence::boardFileURL(vault.path()), encodeWritingAssemblyState(theirs));
    session.setVault(vault.path(), assemblyIndexOf({}));
    settleSession(session);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Theirs"));

    if (typedAndUndone) {
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Mine"));
        QCOMPARE(field->text(), QStringLiteral("Mine"));
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), proposed);
    }
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    QCOMPARE(view.boardNameDialog(), std::nullopt);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Theirs"));
    QCOMPARE(WritingAssemblyPersistence::load(vault.path()).activeBoard()->title, QStringLiteral("Theirs"));
}

void BoardListTest::aNameTypedOverAnotherProgramsRenameKeepsTheirFile_data()
{
    QTest::addColumn<bool>("savedSince");
    QTest::addColumn<QString>("typed");
    QTest::newRow("their file still there") << false << QStringLiteral("Mine");
    QTest::newRow("their name saved since by the session") << true << QStringLiteral("Mine");
    QTest::newRow("the name they gave, typed") << false << QStringLiteral("Theirs");
}

void BoardListTest::aNameTypedOverAnotherProgramsRenameKeepsTheirFile()
{
    // The user types a name into a sheet opened before another program
    // renamed the board: the typed name wins, and the board file holding
    // the other name, read in unseen, is kept aside before it is replaced.
    QFETCH(bool, savedSince);
    QFETCH(QString, typed);
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, threeCards());
    WritingAssemblyWorkspaceFrameRegistry registry;
    WritingAssemblyBoardListView view(session, registry, {});
    view.show();
    button(&view, "writingAssembly.board.rename")->click();
    WritingAssemblyBoardNameSheet *sheet = view.boardNameSheet();
    QVERIFY(sheet);

    WritingAssemblyState theirs = session.state();
    theirs.renameBoard(QStringLiteral("Theirs"));
    write(WritingAssemblyPersistence::boardFileURL(vault.path()), encodeWritingAssemblyState(theirs));
    session.setVault(vault.path(), assemblyIndexOf(threeCards()));
    settleSession(session);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Theirs"));
    if (savedSince) {
        // The main window adds a card: the session writes the boards with
        // the other name, its own file from then on.
        session.addCardToPool(threeCards().first());
        settleSession(session);
    }

    sheet->titleField()->selectAll();
    QTest::keyClicks(sheet->titleField(), typed);
    QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton);
    QCOMPARE(view.boardNameDialog(), std::nullopt);
    QCOMPARE(session.state().activeBoard()->title, typed);
    QCOMPARE(savedFile(session, vault), encodeWritingAssemblyState(session.state()));

    const QDir stateFolder(vault.filePath(".duduradiduza"));
    const QStringList kept = stateFolder.entryList({"*.replaced-*"}, QDir::Files);
    if (typed == QStringLiteral("Theirs")) {
        QCOMPARE(kept, QStringList());
        return;
    }
    QCOMPARE(kept.size(), 1);
    QFile keptFile(stateFolder.filePath(kept.first()));
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QCOMPARE(decodeWritingAssemblyState(keptFile.readAll()).activeBoard()->title, QStringLiteral("Theirs"));
}

void BoardListTest::choosingABoardSaves()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    session.updateState([](WritingAssemblyState &state) { state.createBoard(QStringLiteral("Second")); });
    WritingAssemblyWorkspaceFrameRegistry registry;
    WritingAssemblyBoardListView view(session, registry, {});
    view.show();
    // Showing the column saves nothing.
    QCOMPARE(savedFile(session, vault), QByteArray());
    auto *picker = findByIdentifier<QComboBox>(&view, "writingAssembly.board.picker");
    QCOMPARE(picker->count(), 2);
    picker->setCurrentIndex(0);
    emit picker->activated(0);
    QCOMPARE(session.state().activeBoard()->title, QStringLiteral("Assembly 1"));
    QVERIFY(savedFile(session, vault).contains("Second"));
}

void BoardListTest::narrowColumnStacksTheHeader()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    WritingAssemblyWorkspaceFrameRegistry registry;
    WritingAssemblyBoardListView view(session, registry, {});
    view.resize(300, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(view.isHeaderSideBySide());
    view.resize(100, 500);
    QTRY_VERIFY(!view.isHeaderSideBySide());
}

void BoardListTest::aPastedTitleWithLineBreaksIsPickedOnOneLine_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("line feed") << QStringLiteral("Draft\nTwo") << QStringLiteral("Draft Two");
    QTest::newRow("vertical tab") << QStringLiteral("Draft\u000BTwo") << QStringLiteral("Draft Two");
    QTest::newRow("line separator") << QStringLiteral("Draft\u2028Two") << QStringLiteral("Draft Two");
    QTest::newRow("paragraph separator") << QStringLiteral("Draft\u2029Two") << QStringLiteral("Draft Two");
}

// The name field takes a pasted text with its line breaks, and the board
// keeps them. The picker shows the title on one line, as a board titled
// with blanks in their place.
void BoardListTest::aPastedTitleWithLineBreaksIsPickedOnOneLine()
{
    QFETCH(QString, pasted);
    QFETCH(QString, shown);
    QTemporaryDir vault;
    WritingAssemblySession session;
    openVault(session, vault, {});
    WritingAssemblyWorkspaceFrameRegistry registry;
    WritingAssemblyBoardListView view(session, registry, {});
    view.resize(300, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *picker = findByIdentifier<QComboBox>(&view, "writingAssembly.board.picker");
    const auto pickerWithTitle = [&](const QString &title) {
        session.updateState([&](WritingAssemblyState &state) { state.boards[0].title = title; });
        QCoreApplication::sendPostedEvents();
        return picker->grab().toImage();
    };
    const QImage expected = pickerWithTitle(shown);

    button(&view, "writingAssembly.board.rename")->click();
    QLineEdit *field = view.boardNameSheet()->titleField();
    field->selectAll();
    field->insert(pasted);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(session.state().activeBoard()->title, pasted);
    QCoreApplication::sendPostedEvents();
    QVERIFY(picker->grab().toImage() == expected);
}

void BoardListTest::poolShowsReferencesOrTheHint()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    const QList<ZettelCard> cards = threeCards();
    openVault(session, vault, cards);
    WritingAssemblyWorkspaceFrameRegistry registry;
    WritingAssemblyBoardListView view(session, registry, {});
    view.resize(240, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *hint = findByIdentifier<QLabel>(&view, "writingAssembly.pool.hint");
    QVERIFY(hint->isVisible());
    QCOMPARE(hint->text(), QStringLiteral("Cards added from Main Box appear here."));

    // A card without UUID keys by its lower-cased address; the row keeps the
    // address as stored in its identifier.
    ZettelCard noUUID = placedCard(QStringLiteral("4A"),
                                   QStringLiteral("A title long enough to need more than two lines in this narrow "
                                                  "pool column, so that it must be cut"));
    session.addCardToPool(cards[0]);
    session.addCardToPool(noUUID);
    settleSession(session);
    QTRY_VERIFY(!hint->isVisible());
    QCOMPARE(view.poolRows().size(), 2);
    QCOMPARE(view.poolRows()[1]->key(), QStringLiteral("zettel:4a"));
    QVERIFY(findByIdentifier<WritingAssemblyPoolRow>(&view, "writingAssembly.poolCard.4A"));
    QCOMPARE(view.poolRows()[1]->shownLines(200)[1].size(), 2);
    QVERIFY(view.poolRows()[1]->shownLines(200)[1][1].endsWith(QChar(0x2026)));
    registry.report(WritingAssemblyWorkspaceMeasuredElement::root(), &view);
    QVERIFY(registry.frame(WritingAssemblyWorkspaceMeasuredElement::poolCard("zettel:4a")));

    // Another board: its empty pool shows the hint again.
    session.updateState([](WritingAssemblyState &state) { state.createBoard(QStringLiteral("Empty")); });
    QTRY_VERIFY(hint->isVisible());
    QTRY_COMPARE(registry.frame(WritingAssemblyWorkspaceMeasuredElement::poolCard("zettel:4a")), std::nullopt);
}

// The row cuts a long title at two lines and a long file name at one; the
// pointer resting on it shows both whole.
void BoardListTest::aPoolRowShowsItsTitleAndFileNameWholeOnATooltip()
{
    QTemporaryDir vault;
    WritingAssemblySession session;
    const ZettelCard card = placedCard(QStringLiteral("4a"),
        QStringLiteral("A title long enough to need more than two lines in this narrow pool column"), QString(),
        QStringLiteral("U4"), QStringLiteral("4a--a-title-long-enough-to-need-more-than-two-lines.md"));
    openVault(session, vault, {card});
    session.addCardToPool(card);
    settleSession(session);
    WritingAssemblyWorkspaceFrameRegistry registry;
    WritingAssemblyBoardListView view(session, registry, {});
    view.resize(240, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    WritingAssemblyPoolRow *row = view.poolRows().value(0);
    QVERIFY(row);
    const QList<QStringList> shown = row->shownLines(row->width());
    QVERIFY(shown[1].last().endsWith(QChar(0x2026)) && shown[2].last().endsWith(QChar(0x2026)));
    const WritingAssemblyCardReference reference = session.state().activeBoard()->pool.first();
    QCOMPARE(shownToolTip(row, row->rect().center()),
        reference.titleSnapshot + QLatin1Char('\n') + reference.fileNameSnapshot);
}

void BoardListTest::poolRowDragGesture()
{
    const WritingAssemblyCardReference reference{QStringLiteral("U1"), "1", "Origins", "1.md"};
    Gesture gesture;
    WritingAssemblyPoolRow row(reference, gesture.callbacks);
    row.resize(200, 80);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));

    // Less than 3 points: nothing.
    MouseArrivals arrivals(&row);
    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent shortMove(QEvent::MouseMove, QPointF(12, 11), row.mapToGlobal(QPointF(12, 11)), Qt::NoButton,
                          Qt::LeftButton, {});
    QApplication::sendEvent(&row, &shortMove);
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(12, 11));
    QCOMPARE(arrivals.take(), (QStringList{"press", "release"}));
    QCOMPARE(gesture.calls, QStringList());

    QTest::mousePress(&row, Qt::LeftButton, {}, QPoint(10, 10));
    for (const QPointF to : {QPointF(14, 10), QPointF(40, 30)}) {
        QMouseEvent move(QEvent::MouseMove, to, row.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(&row, &move);
    }
    QTest::mouseRelease(&row, Qt::LeftButton, {}, QPoint(40, 30));
    QCOMPARE(gesture.calls, QStringList({"begin uuid:u1", "update", "begin uuid:u1", "update", "finish"}));

    // Hidden only while its own drag runs; a canvas drag hides no pool card.
    WritingAssemblyWorkspaceDragSession drag{WritingAssemblyWorkspaceDragSource::poolReference("uuid:u1"), {}, {}, {},
                                             {}};
    row.setDragSession(drag);
    QVERIFY(row.isHiddenForDrag());
    drag.source = WritingAssemblyWorkspaceDragSource::canvasItem("uuid:u1");
    row.setDragSession(drag);
    QVERIFY(!row.isHiddenForDrag());
}

void BoardListTest::poolKeysStepAndPlaceCards()
{
    PoolWindow pool;
    WritingAssemblySession &session = pool.session;
    WritingAssemblyBoardListView &view = *pool.view;
    QSignalSpy placed(&view, &WritingAssemblyBoardListView::cardPlacedByKeyboard);
    QVERIFY(pool.showActive());
    const auto focusedAddress = [&view] {
        auto *row = qobject_cast<WritingAssemblyPoolRow *>(QApplication::focusWidget());
        return row && view.poolRows().contains(row) ? row->reference().zettelIDSnapshot : QString();
    };
    const auto board = [&session] { return *session.state().activeBoard(); };

    view.poolRows()[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(focusedAddress(), QStringLiteral("2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(focusedAddress(), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(focusedAddress(), QStringLiteral("2"));

    // Return puts "2" near the corner of the empty board; the keyboard goes
    // to the row that took its place.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(poolDump(board()), QStringLiteral("1 3"));
    QCOMPARE(board().items.size(), 1);
    QCOMPARE(board().items[0].cardReference.zettelIDSnapshot, QStringLiteral("2"));
    QCOMPARE(board().items[0].position, QPointF(210, 61));
    // The rows are made anew and shown a moment later.
    QTRY_COMPARE(focusedAddress(), QStringLiteral("3"));
    QCOMPARE(placed.size(), 1);
    QCOMPARE(placed[0], QVariantList({board().items[0].id, false}));

    // Space does the same, below the card before; the last row was "3", so
    // the one above it takes the keyboard; the last card empties the pool.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(board().items[1].position, QPointF(210, 117));
    QTRY_COMPARE(focusedAddress(), QStringLiteral("1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(poolDump(board()), QString());
    QCOMPARE(placed.last(), QVariantList({board().items[2].id, true}));
    // Saved at once, as a drop would be.
    QVERIFY(savedFile(session, pool.vault).contains("Origins"));
}

void BoardListTest::poolRowTakingTheKeyboardShowsItsRing()
{
    FocusRingOverlay::install();
    PoolWindow pool;
    WritingAssemblySession &session = pool.session;
    WritingAssemblyBoardListView &view = *pool.view;
    QVERIFY(pool.showActive());

    view.poolRows()[0]->setFocus(Qt::TabFocusReason);
    QCOMPARE(FocusRingOverlay::ringedWidget(), view.poolRows()[0]);
    // The row that takes the placed card's place has the keyboard, and
    // the ring shows where it went.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(poolDump(*session.state().activeBoard()), QStringLiteral("2 3"));
    QTRY_COMPARE(QApplication::focusWidget(), view.poolRows()[0]);
    QCOMPARE(FocusRingOverlay::ringedWidget(), view.poolRows()[0]);
}

void BoardListTest::keysTypedAheadOfTheRenderActOnThePoolAsTyped()
{
    PoolWindow pool;
    WritingAssemblySession &session = pool.session;
    WritingAssemblyBoardListView &view = *pool.view;
    QVERIFY(pool.showActive());
    view.poolRows()[0]->setFocus(Qt::TabFocusReason);
    const auto board = [&session] { return *session.state().activeBoard(); };
    const auto placedAddresses = [&board] {
        QStringList addresses;
        for (const WritingAssemblyItem &item : board().items)
            addresses.append(item.cardReference.zettelIDSnapshot);
        return addresses.join(u' ');
    };

    // Keys a busy window receives together: each goes through the window
    // to the control that has the keyboard when its turn comes, all in one
    // turn of the event loop, before anything the first of them asked for
    // later (such as showing the rows made anew).
    const auto typeTogether = [&view](const QList<Qt::Key> &keys) {
        for (Qt::Key key : keys) {
            QCoreApplication::postEvent(view.windowHandle(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
            QCoreApplication::postEvent(view.windowHandle(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
        }
        QCoreApplication::sendPostedEvents(view.windowHandle());
    };

    // Two Returns: the second places the card that took the first's place.
    typeTogether({Qt::Key_Return, Qt::Key_Return});
    QCOMPARE(placedAddresses(), QStringLiteral("1 2"));
    QCOMPARE(poolDump(board()), QStringLiteral("3"));

    // The same for a move right after a placement: Space on the last row
    // sends the keyboard to the row above, Down finds nothing below it, and
    // Return places the card of that row.
    session.updateState([](WritingAssemblyState &state) {
        state.boards[*state.activeBoardIndex()].returnItemToPool(state.activeBoard()->items[0].id);
    });
    QCOMPARE(poolDump(board()), QStringLiteral("1 3"));
    QTRY_VERIFY(view.poolRows()[1]->isVisible());
    view.poolRows()[1]->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(view.poolRows()[1]->hasFocus());
    typeTogether({Qt::Key_Space, Qt::Key_Down, Qt::Key_Return});
    QCOMPARE(placedAddresses(), QStringLiteral("2 3 1"));
    QCOMPARE(poolDump(board()), QString());
}

// A refresh of the vault renews the snapshots of the pool's cards (here a
// title changed in the main window), and the rows are made anew. The
// keyboard stays on its card: Return places that card.
void BoardListTest::aRefreshLeavesTheKeyboardOnItsPoolCard()
{
    PoolWindow pool;
    WritingAssemblySession &session = pool.session;
    WritingAssemblyBoardListView &view = *pool.view;
    QVERIFY(pool.showActive());
    view.poolRows()[1]->setFocus(Qt::TabFocusReason);
    QList<ZettelCard> cards = threeCards();
    cards[2].title = QStringLiteral("Endings");
    session.setVault(pool.vault.path(), assemblyIndexOf(cards));
    QCOMPARE(view.poolRows()[2]->reference().titleSnapshot, QStringLiteral("Endings"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(poolDump(*session.state().activeBoard()), QStringLiteral("1 3"));
    QVERIFY(!view.boardNameSheet());
}

QTEST_MAIN(BoardListTest)
#include "tst_board_list.moc"
