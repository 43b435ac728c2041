/*
 * Shows the map below a toolbar and keeps both in step with one workspace object, which holds the
 * focus, the link and pin switches and any running motion. Toolbar actions, clicks and keys only
 * call that object; its change signal then leads to a refresh that redoes the toolbar, the spoken
 * description, the visible page and the frame timer from its state. Each frame drawn is also
 * remembered, and clicks and key steps hand it back, so that picking and new glides work from what
 * is on screen. The toolbar and canvas must exist before the first refresh, which uses them
 * unchecked.
 */
#include "map/views/VaultMapWorkspaceView.h"

#include "map/VaultMapKeyboardSteps.h"
#include "map/views/VaultMapCanvasView.h"
#include "map/views/VaultMapPalette.h"
#include "map/views/VaultMapToolbarIcons.h"
#include "ui/ContentUnavailableView.h"
#include "ui/ViewPalette.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

// At most 60 frames a second while the focus glides.
constexpr int frameIntervalMilliseconds = 16;

// The tree step of an arrow key pressed alone on the map.
std::optional<VaultMapTreeStep> treeStepOfKey(const QKeyEvent &event)
{
    // The keypad flag is masked out because Qt also sets it for the ordinary arrow keys on some
    // platforms. Ctrl+Left or Shift+Left still gives no step and stays free for other uses.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Left: return VaultMapTreeStep::parent;
    case Qt::Key_Right: return VaultMapTreeStep::firstChild;
    case Qt::Key_Up: return VaultMapTreeStep::previousSibling;
    case Qt::Key_Down: return VaultMapTreeStep::nextSibling;
    default: return std::nullopt;
    }
}

// True for Return and the keypad's Enter pressed alone. Ctrl+Return fails the modifier test and is
// left to the Open Card shortcut.
bool isOpenKey(const QKeyEvent &event)
{
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter)
        && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A free function has no `tr` of its own; borrowing the class's keeps these words in the same
// translation context as the rest of the toolbar.
QString shownText(bool shown)
{
    return shown ? VaultMapWorkspaceView::tr("Shown") : VaultMapWorkspaceView::tr("Hidden");
}

} // namespace

// The workspace is created in the initializer list because the toolbar's connections and the first
// refresh both need it. As a child object it is deleted with this view.
VaultMapWorkspaceView::VaultMapWorkspaceView(VaultMapSession &session, QWidget *parent)
    : QWidget(parent)
    , m_workspace(new VaultMapWorkspace(session, this))
{
    setObjectName(QStringLiteral("vaultMap.workspace"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("vaultMap.toolbar"));
    // Starts with titles; `fitToolbar` drops them once the view's width is known to be too small.
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    buildToolbar();

    m_stack = new QStackedWidget(this);
    m_noPlacedCards = new ContentUnavailableView(
        ContentUnavailableView::Content{QStringLiteral("circle.dotted.circle"), tr("No Placed Zettels"),
            tr("Open a vault with placed Folgezettel cards."), QString(), QString(), QString()},
        {}, m_stack);
    m_noPlacedCards->setObjectName(QStringLiteral("vaultMap.noPlacedZettels"));
    m_canvas = new VaultMapCanvasView(m_stack);
    m_canvas->setObjectName(QStringLiteral("vaultMap.canvas"));
    m_canvas->setAccessibleName(tr("Vault Map"));
    // Tab reaches the map; its arrows walk the tree (see eventFilter).
    m_canvas->setFocusPolicy(Qt::StrongFocus);
    // The canvas's events pass through this view's `eventFilter` first, which handles its resizes,
    // clicks and keys without a subclass having to report them.
    m_canvas->installEventFilter(this);
    // A card an assistive tool presses is focused as a clicked one is.
    connect(m_canvas, &VaultMapCanvasView::nodePressed, this,
        [this](const VaultMapDisplayNodeID &nodeID) { m_workspace->focusNode(nodeID, m_displayedFrame); });
    m_stack->addWidget(m_noPlacedCards);
    m_stack->addWidget(m_canvas);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    // The stretch of 1 gives the map all the height the toolbar leaves.
    layout->addWidget(m_stack, 1);

    m_frameTicker = new QTimer(this);
    // Only the interval is set here; `refresh` starts and stops the timer.
    m_frameTicker->setInterval(frameIntervalMilliseconds);
    connect(m_frameTicker, &QTimer::timeout, this, &VaultMapWorkspaceView::presentFrame);
    connect(m_workspace, &VaultMapWorkspace::changed, this, &VaultMapWorkspaceView::refresh);
    // No change has been signalled yet, so the first icons, page and frame are asked for by hand.
    // The canvas may not have its final size; its later resize event draws the frame again.
    refresh();
}

void VaultMapWorkspaceView::buildToolbar()
{
    // Buttons stand in the order of these calls. The icons and tool tips follow in
    // `refreshToolbar`, since they depend on state and colours.
    const auto addAction = [this](const QString &identifier, const QString &title, bool checkable) {
        auto *action = m_toolbar->addAction(title);
        action->setObjectName(identifier);
        action->setCheckable(checkable);
        return action;
    };
    m_home = addAction(QStringLiteral("vaultMap.home"), tr("Home"), false);
    m_openCard = addAction(QStringLiteral("vaultMap.openCard"), tr("Open Card"), false);
    m_openCard->setShortcut(openCardKey());
    // The key works wherever the focus is in the window, but not while the action is disabled, as
    // it is on the origin.
    m_openCard->setShortcutContext(Qt::WindowShortcut);
    m_inboundLinks = addAction(QStringLiteral("vaultMap.inboundLinks"), tr("Inbound Links"), true);
    m_outboundLinks = addAction(QStringLiteral("vaultMap.outboundLinks"), tr("Outbound Links"), true);
    m_lockLinks = addAction(QStringLiteral("vaultMap.lockLinks"), tr("Lock Links"), true);
    m_pinnedCards = addAction(QStringLiteral("vaultMap.pinnedCards"), tr("Pinned Cards"), true);
    m_linksBetweenPins = addAction(QStringLiteral("vaultMap.linksBetweenPins"), tr("Links Between Pins"), true);
    m_reload = addAction(QStringLiteral("vaultMap.reload"), tr("Reload"), false);

    for (QAction *action : m_toolbar->actions()) {
        if (QWidget *button = m_toolbar->widgetForAction(action)) {
            button->setObjectName(action->objectName() + QStringLiteral(".button"));
            // A tool bar's buttons take no focus by default: Tab reaches
            // them here like any other control.
            button->setFocusPolicy(Qt::TabFocus);
        }
    }

    // `triggered` is used, not `toggled`: it fires when a person activates the action but not on
    // `setChecked`. Otherwise the refresh that sets the check marks would call back into the
    // workspace. For the checkable actions the new check state is the setter's argument.
    VaultMapWorkspace *workspace = m_workspace;
    connect(m_home, &QAction::triggered, workspace, &VaultMapWorkspace::goHome);
    connect(m_openCard, &QAction::triggered, workspace, &VaultMapWorkspace::openFocusedCard);
    connect(m_inboundLinks, &QAction::triggered, workspace, &VaultMapWorkspace::setShowsInboundLinks);
    connect(m_outboundLinks, &QAction::triggered, workspace, &VaultMapWorkspace::setShowsOutboundLinks);
    connect(m_lockLinks, &QAction::triggered, workspace, &VaultMapWorkspace::setLinksLocked);
    connect(m_pinnedCards, &QAction::triggered, workspace, &VaultMapWorkspace::setShowsPinnedCards);
    connect(m_linksBetweenPins, &QAction::triggered, workspace, &VaultMapWorkspace::setShowsPinnedCardLinks);
    connect(m_reload, &QAction::triggered, workspace, &VaultMapWorkspace::reload);
}

// Everything is read from the workspace, never from the actions, so a switch changed by another
// route shows correctly too. It also runs on a palette change, because the icons are drawn in
// palette colours.
void VaultMapWorkspaceView::refreshToolbar()
{
    const VaultMapWorkspace &w = *m_workspace;
    const QPalette &colors = palette();
    const QColor plain = ViewPalette::primaryText(colors);
    const auto describe = [this](QAction *action, const QString &help, const QString &label, const QString &hint,
                              const QString &value) {
        action->setToolTip(help);
        action->setProperty("accessibilityValue", value);
        if (QWidget *button = m_toolbar->widgetForAction(action)) {
            button->setAccessibleName(label);
            // A button without a hint is described by its value: Inbound Links gets "Shown" or
            // "Hidden", while Home, which has no value, gets its hint.
            button->setAccessibleDescription(hint.isEmpty() ? value : hint);
            button->setProperty("accessibilityValue", value);
        }
    };
    const auto toggle = [&](QAction *action, bool on, const QString &iconName, const QColor &tint) {
        action->setChecked(on);
        // The tint appears only while the switch is on. An invalid colour means no tint at all, as
        // for the lock, whose state shows in its shape.
        action->setIcon(VaultMapToolbarIcons::icon(iconName, on && tint.isValid() ? tint : plain));
    };

    m_home->setIcon(VaultMapToolbarIcons::icon(QStringLiteral("circle"), plain));
    describe(m_home, tr("Return to the Folgezettel origin"), tr("Home"), tr("Return to the Folgezettel origin"), {});

    m_openCard->setIcon(VaultMapToolbarIcons::icon(QStringLiteral("arrow.up.forward.square"), plain));
    m_openCard->setEnabled(!w.focusedNodeID().isOrigin());
    describe(m_openCard, tr("Open the focused map card in the Main Box"), tr("Open focused card"), {}, {});

    toggle(m_inboundLinks, w.showsInboundLinks(), QStringLiteral("arrow.right.and.line.vertical.and.arrow.left"),
        VaultMapPalette::color(VaultMapColor::inboundLink, colors));
    // The tool tip names what a press would do, the value what is true now: with inbound links
    // showing, they are "Hide links pointing to this card" and "Shown".
    describe(m_inboundLinks,
        w.showsInboundLinks() ? tr("Hide links pointing to this card") : tr("Show links pointing to this card"),
        tr("Inbound Links"), {}, shownText(w.showsInboundLinks()));

    toggle(m_outboundLinks, w.showsOutboundLinks(), QStringLiteral("arrow.left.and.line.vertical.and.arrow.right"),
        VaultMapPalette::color(VaultMapColor::outboundLink, colors));
    describe(m_outboundLinks,
        w.showsOutboundLinks() ? tr("Hide links from this card") : tr("Show links from this card"),
        tr("Outbound Links"), {}, shownText(w.showsOutboundLinks()));

    const bool locked = w.linksLocked();
    toggle(m_lockLinks, locked, locked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"), QColor());
    // With both link directions hidden there are no links to hold, so the lock cannot be pressed;
    // its icon and check mark still show the stored state.
    m_lockLinks->setEnabled(w.showsInboundLinks() || w.showsOutboundLinks());
    describe(m_lockLinks,
        locked ? tr("Return links to the focused card")
               : tr("Keep showing links for the current card while navigating"),
        tr("Lock Links"), {}, locked ? tr("Locked") : tr("Unlocked"));

    toggle(m_pinnedCards, w.showsPinnedCards(), QStringLiteral("pin.fill"),
        VaultMapPalette::color(VaultMapColor::pinnedCard, colors));
    describe(m_pinnedCards,
        w.showsPinnedCards() ? tr("Hide pinned cards on the map") : tr("Show pinned cards on the map"),
        tr("Pinned Cards"), {}, shownText(w.showsPinnedCards()));

    toggle(m_linksBetweenPins, w.showsPinnedCardLinks(), QStringLiteral("point.3.connected.trianglepath.dotted"),
        VaultMapPalette::color(VaultMapColor::reciprocalLink, colors));
    // Depends on the pins being shown. Disabling leaves the check mark alone, so the choice is
    // still visible when the pins come back.
    m_linksBetweenPins->setEnabled(w.showsPinnedCards());
    describe(m_linksBetweenPins,
        w.showsPinnedCardLinks() ? tr("Hide explicit links between pinned cards")
                                 : tr("Show explicit links between pinned cards"),
        tr("Links Between Pins"), {}, shownText(w.showsPinnedCardLinks()));

    m_reload->setIcon(VaultMapToolbarIcons::icon(QStringLiteral("arrow.clockwise"), plain));
    describe(m_reload, tr("Reload Vault Map"), tr("Reload Vault Map"), {}, {});
}

void VaultMapWorkspaceView::describeFocusedCard()
{
    // The map is one painted surface: a person who hears it is told which
    // card it is centred on.
    const VaultMapDisplayModel &model = m_workspace->session().displayModel();
    const auto node = model.nodesByID.constFind(m_workspace->focusedNodeID());
    // The test for a missing node comes first, because the iterator must not be read at the end. A
    // focus the model does not hold is announced as the origin; a card "1a" titled "Roots" is read
    // as "1a Roots".
    const QString focused = node == model.nodesByID.cend() || node->id.isOrigin()
        ? tr("Folgezettel origin")
        : node->displayID + QLatin1Char(' ') + node->title;
    m_canvas->setAccessibleDescription(tr("Focused card: %1").arg(focused));
}

void VaultMapWorkspaceView::refresh()
{
    refreshToolbar();
    describeFocusedCard();
    // The casts give both branches one type, as the two page classes are different pointers.
    m_stack->setCurrentWidget(m_workspace->showsNoPlacedCards() ? static_cast<QWidget *>(m_noPlacedCards)
                                                                : static_cast<QWidget *>(m_canvas));
    // This is the only place that stops the timer, so it ticks until a change arrives with no
    // motion left.
    if (m_workspace->focusMotion())
        m_frameTicker->start();
    else
        m_frameTicker->stop();
    // Drawn at once instead of a tick later; without a motion no tick would come at all.
    presentFrame();
}

void VaultMapWorkspaceView::presentFrame()
{
    const VaultMapPresentedFrame frame = m_workspace->presentedFrame();
    // The same frame is stored and drawn. Asking the workspace twice during a glide could give two
    // different ones, and a click would then be matched against a picture not on screen.
    m_displayedFrame = frame;
    m_canvas->setInput(m_workspace->canvasInput(m_canvas->size(), frame));
}

void VaultMapWorkspaceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again, for example after the window was minimised, but the workspace is
    // told of its appearance only once.
    if (!m_appeared) {
        m_appeared = true;
        m_workspace->appear();
    }
}

bool VaultMapWorkspaceView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_canvas) {
        if (event->type() == QEvent::Resize) {
            // The canvas input is computed for a given size, so a new size needs a new one. The
            // event still goes on to the canvas.
            presentFrame();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Only where the press ends counts: a drag neither pans nor
            // zooms.
            if (mouse->button() == Qt::LeftButton)
                m_workspace->pickNode(mouse->position(), m_canvas->size(), m_displayedFrame);
        } else if (event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // Qt asks this before it looks for shortcuts. Accepting makes the key arrive as a
            // plain key press below, even if a shortcut elsewhere uses it.
            if (treeStepOfKey(*key) || isOpenKey(*key))
                event->accept();
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (const std::optional<VaultMapTreeStep> step = treeStepOfKey(*key)) {
                // The glide starts from what is on screen, as a click's does.
                if (const auto next = vaultMapTreeStep(m_workspace->session().displayModel(),
                        m_workspace->focusedNodeID(), *step))
                    m_workspace->focusNode(*next, m_displayedFrame);
                // The key is used up even when the tree has no card in that direction, so it does
                // not travel on to the canvas or its parents.
                return true;
            }
            if (isOpenKey(*key)) {
                // As the toolbar's Open Card: nothing for the origin.
                m_workspace->openFocusedCard();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VaultMapWorkspaceView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The toolbar does not exist yet while the constructor sets the palette.
    if (event->type() == QEvent::PaletteChange && m_home)
        refreshToolbar();
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && m_toolbar) {
        // Title widths depend on font and style, so the stored width is dropped and `fitToolbar`
        // measures again.
        m_toolbarWideWidth = 0;
        fitToolbar();
    }
}

void VaultMapWorkspaceView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToolbar();
}

// Compares the view's width with the width all titles need. If they need 900, a view 980 wide
// shows them and one 760 wide shows icons alone.
void VaultMapWorkspaceView::fitToolbar()
{
    if (m_toolbarWideWidth == 0) {
        // The measurement has to be made with titles on: the icon-only toolbar is narrower, and
        // measuring that would bring the titles back where they do not fit. The style in use is
        // put back afterwards.
        const Qt::ToolButtonStyle shown = m_toolbar->toolButtonStyle();
        m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_toolbarWideWidth = m_toolbar->sizeHint().width();
        m_toolbar->setToolButtonStyle(shown);
    }
    const Qt::ToolButtonStyle fitting
        = m_toolbarWideWidth <= width() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    // While the window is being resized, the style changes only when the width crosses the limit.
    if (m_toolbar->toolButtonStyle() != fitting)
        m_toolbar->setToolButtonStyle(fitting);
}

} // namespace sarvinel
