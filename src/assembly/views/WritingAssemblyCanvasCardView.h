#pragma once

#include "assembly/WritingAssemblyBoard.h"
#include "assembly/views/WritingAssemblyDragGesture.h"
#include "model/CardKinds.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPainter;
class QToolButton;

namespace sarvinel {

// What a canvas tile asks of the canvas.
struct WritingAssemblyCanvasCardActions {
    std::function<void()> select;
    std::function<void()> openSource;
    std::function<void()> remove;
    // Points are global, as the drag gesture reports them.
    WritingAssemblyDragCallbacks drag;
};

// One card on the canvas as a one-line tile: a details button with its
// popover, the card's address and title, the number of nested cards, a mark
// for a card the vault no longer holds, and, while selected, buttons to open
// the source card and to take the card off the board. The tile's size
// follows the zoom; its fonts do not. Below zoom 0.48 it shows the address
// only. In the drag-tile style (the picture under the pointer while a
// subtree is dragged) it has no buttons, marks, gestures or identifier.
class WritingAssemblyCanvasCardView final : public QWidget {
    Q_OBJECT

public:
    enum class Style { canvas, dragTile };

    struct Content {
        WritingAssemblyItem item;
        std::optional<ZettelCard> card;
        double zoomScale = 1.0;
        int childCount = 0;
        bool isSelected = false;
        bool isAttachPreviewTarget = false;
        bool isHiddenForDrag = false;

        bool operator==(const Content &) const = default;
    };

    static constexpr double compactZoomBelow = 0.48;
    static constexpr double wideInsetFrom = 0.82;

    // The tile's size at a zoom: 340 x 42 points times the zoom.
    static QSizeF tileSize(double zoomScale);
    // 10 points from zoom 0.82, 8 from 0.48, 6 below.
    static double inset(double zoomScale);
    static bool isFullSize(double zoomScale) { return zoomScale >= compactZoomBelow; }
    // The popover's body text: the body on one line, trimmed; "No body
    // text" when nothing is left, "Missing source card" without a card.
    static QString bodySummary(const std::optional<ZettelCard> &card);
    // Card links, citations and artifacts of the body; none without a card.
    static std::optional<qsizetype> linkCount(const std::optional<ZettelCard> &card);
    // The popover's footer: the file name, then "links N" when N ≥ 1.
    static QString footerText(const WritingAssemblyItem &item, const std::optional<ZettelCard> &card);

    // A soft shadow of a tile's rounded rectangle, black at `opacity`,
    // spread over about `blurRadius` points and moved `offsetY` down.
    static void paintShadow(QPainter &painter, const QRectF &tile, double opacity, double blurRadius, double offsetY);

    explicit WritingAssemblyCanvasCardView(Style style, WritingAssemblyCanvasCardActions actions = {},
                                           QWidget *parent = nullptr);

    void setContent(const Content &content);
    const Content &content() const { return m_content; }
    QString idText() const { return m_content.item.cardReference.zettelIDSnapshot; }
    QString title() const;
    bool isNested() const { return m_content.item.parentItemID.has_value(); }

    bool isShowingDetails() const { return m_isShowingDetails; }
    void setShowingDetails(bool showing);
    // The open details popover, or nullptr.
    QWidget *detailsPopover() const { return m_popover; }

    // The fill and border of the tile as they are drawn now.
    QColor fillColor() const;
    QColor borderColor() const;
    double borderWidth() const;
    // The shadow's opacity, drawn by the canvas under the tile.
    double shadowOpacity() const { return isNested() ? 0.16 : 0.12; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QToolButton *addIconButton(const QString &symbol);
    void refresh();
    void refreshColors();
    void openPopover();

    Style m_style;
    WritingAssemblyCanvasCardActions m_actions;
    Content m_content;
    WritingAssemblyDragGesture m_gesture;
    bool m_isShowingDetails = false;
    QPointer<QWidget> m_popover;
    bool m_hasContent = false;

    QHBoxLayout *m_row = nullptr;
    QToolButton *m_details = nullptr;
    QLabel *m_chevron = nullptr;
    QLabel *m_linkMark = nullptr;
    QLabel *m_id = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_missingMark = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_remove = nullptr;
};

} // namespace sarvinel
