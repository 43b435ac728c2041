#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

#include <functional>

namespace sarvinel {

// Paints one result row: the display identifier (monospaced, 112 wide)
// beside the title, the snippet below, and at the trailing edge the Index
// mark and the pin button. Takes clicks on the pin button and shows the
// tooltips of the mark and the button.
class MainBoxResultDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 54;

    explicit MainBoxResultDelegate(QObject *parent = nullptr);

    // Called with the row of a pin button the user clicked.
    std::function<void(int row)> onTogglePin;

    // Where the pin button and the Index mark sit in a row's rectangle.
    static QRect pinButtonRect(const QRect &row);
    static QRect indexStatusRect(const QRect &row);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // The row whose shown pin button the mouse went down on, until it comes up.
    QPersistentModelIndex m_pressedPin;
};

} // namespace sarvinel
