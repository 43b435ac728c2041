#pragma once

#include <QFont>
#include <QPoint>
#include <QStyledItemDelegate>

namespace sarvinel {

// Paints a term of the Index tab's list as its collapsed entry row: the
// title, the number of Zettels and the actions symbol, a separator line
// below. Every collapsed row has one height; a selected row takes the
// height of the expanded widget that covers it, and is not painted. A
// click on the title opens the term, a click on the symbol asks for the
// term's actions menu.
class IndexEntryRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int horizontalInset = 10;
    static constexpr int verticalInset = 8;
    static constexpr int headerSpacing = 8;
    // Between two rows.
    static constexpr int rowSpacing = 2;
    static constexpr int symbolSide = 16;
    // The height of the actions button the expanded row shows.
    static constexpr int actionsSide = 22;

    explicit IndexEntryRowDelegate(QObject *parent = nullptr);

    // The height of a collapsed row, spacing included.
    static int rowHeight(const QFont &font);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where a row's parts lie within its rectangle.
    struct Geometry {
        QRect title;
        QRect count;
        QRect actions;
    };
    static Geometry geometry(const QRect &row, const QFont &font, const QString &countText);

signals:
    void openRequested(const QModelIndex &index);
    void actionsRequested(const QModelIndex &index, const QPoint &globalPosition);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    // sizeHint runs for every row of a long list: the height is measured
    // once per font.
    mutable QFont m_measuredFont;
    mutable int m_measuredHeight = -1;
};

} // namespace sarvinel
