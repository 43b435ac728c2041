#pragma once

#include <QStyledItemDelegate>

namespace sarvinel {

// Paints one Anchor Finder row from the model's roles: the address in a
// column of its own (indented by depth in browse mode), then the title, the
// reason and up to two lines of the body, on a row surface that shows the
// chosen anchor as selected. Every row has one height, so a list of the
// whole box lays out without measuring each card.
class AnchorCandidateRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int padding = 10;
    // Between two rows.
    static constexpr int rowSpacing = 8;
    // Keeps the rows off the scroll bar.
    static constexpr int trailingPadding = 4;
    static constexpr int addressColumnWidth = 74;
    static constexpr int columnSpacing = 10;
    static constexpr int lineSpacing = 3;
    static constexpr int maxBodyLines = 2;

    explicit AnchorCandidateRowDelegate(QObject *parent = nullptr);

    // The height of every row, gap included, for the font of the list.
    static int rowHeight(const QFont &font);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QFont addressFont(const QFont &base);
    static QFont titleFont(const QFont &base);
    static QFont captionFont(const QFont &base);
};

} // namespace sarvinel
