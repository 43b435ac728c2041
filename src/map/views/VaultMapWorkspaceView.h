#pragma once

#include "map/VaultMapWorkspace.h"

#include <QKeySequence>
#include <QWidget>

class QAction;
class QStackedWidget;
class QTimer;
class QToolBar;

namespace sarvinel {

class ContentUnavailableView;
class VaultMapCanvasView;

// The content of the Vault Map window while the session holds a vault: the
// toolbar over the map, or the "No Placed Zettels" placeholder while the
// vault has no card to show. Draws the disk in a square fitted to the map
// area, ticks the frames of a focus motion, and turns a click or drag on
// the map into a focus change where it ends. The map takes the keyboard:
// Left goes to the focused card's parent, Right to its first child, Up and
// Down to its siblings, Return opens it as Open Card does.
class VaultMapWorkspaceView final : public QWidget {
    Q_OBJECT

public:
    explicit VaultMapWorkspaceView(VaultMapSession &session, QWidget *parent = nullptr);

    // The key of "Open Card", the window's own wherever it is pressed.
    static QKeySequence openCardKey() { return QKeySequence(Qt::CTRL | Qt::Key_Return); }

    VaultMapWorkspace &workspace() { return *m_workspace; }
    VaultMapCanvasView *canvas() const { return m_canvas; }

    // The toolbar's actions, for the window's menus and the tests.
    QAction *homeAction() const { return m_home; }
    QAction *openCardAction() const { return m_openCard; }
    QAction *inboundLinksAction() const { return m_inboundLinks; }
    QAction *outboundLinksAction() const { return m_outboundLinks; }
    QAction *lockLinksAction() const { return m_lockLinks; }
    QAction *pinnedCardsAction() const { return m_pinnedCards; }
    QAction *linksBetweenPinsAction() const { return m_linksBetweenPins; }
    QAction *reloadAction() const { return m_reload; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildToolbar();
    // Titles beside the icons where the window is wide enough for all of
    // them, else icons alone (the titles stay as tool tips), so that no
    // button is pushed into the toolbar's overflow menu.
    void fitToolbar();
    void refresh();
    void refreshToolbar();
    void describeFocusedCard();
    void presentFrame();

    VaultMapWorkspace *m_workspace = nullptr;
    QToolBar *m_toolbar = nullptr;
    // The toolbar's width with every title shown; 0 until measured.
    int m_toolbarWideWidth = 0;
    QStackedWidget *m_stack = nullptr;
    ContentUnavailableView *m_noPlacedCards = nullptr;
    VaultMapCanvasView *m_canvas = nullptr;
    // Repaints while a focus motion runs; idle otherwise.
    QTimer *m_frameTicker = nullptr;
    // The transform of the frame on screen, where a click glides on from.
    VaultMapPresentedFrame m_displayedFrame;
    bool m_appeared = false;

    QAction *m_home = nullptr;
    QAction *m_openCard = nullptr;
    QAction *m_inboundLinks = nullptr;
    QAction *m_outboundLinks = nullptr;
    QAction *m_lockLinks = nullptr;
    QAction *m_pinnedCards = nullptr;
    QAction *m_linksBetweenPins = nullptr;
    QAction *m_reload = nullptr;
};

} // namespace sarvinel
