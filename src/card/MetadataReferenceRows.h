#pragma once

#include "card/MetadataReferenceItems.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace sarvinel {

// The grid of a card's reference rows, laid out by hand: the title of each
// row in the first column (callout monospaced, secondary, at least 74
// points wide), drawn here, and the row's items in the second, 20 points
// to the right, on the baseline they share with the title; 8 points between
// rows. Every row is one line at its full width; a row whose last item
// fills it ends at this grid's edge.
//
// A card can refer to thousands of things: a layout with an item per cell
// would cost more than the items themselves, so each item is placed once,
// while still hidden, as its row is added. And the items sit in bands of
// a few dozen: when widgets are shown, Qt walks the siblings of each one
// that asks to be painted, so thousands of siblings would cost each other
// quadratically.
class MetadataReferenceRows final : public QWidget {
    Q_OBJECT

public:
    // `titles` are the titles the rows will have: they make the first
    // column as wide as the widest of them.
    MetadataReferenceRows(const MetadataReferenceLook &look, const QStringList &titles, QWidget *parent);

    // Makes the `index`th item of a row as a child of `parent`.
    using MakeItem = std::function<MetadataReferenceItem *(qsizetype index, QWidget *parent)>;

    // Adds a row below the others: `count` items made by `makeItem`, left
    // to right, `spacing` apart.
    void addRow(const QString &title, qsizetype count, const MakeItem &makeItem, int spacing);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The titles of the rows, top to bottom.
    QStringList titles() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Row {
        QString title;
        int top = 0;
        int baseline = 0;
        int height = 0;
    };
    // A widget holding the items of one stretch of a row of many items, or
    // those of a run of rows of one item each.
    struct Band {
        QWidget *widget = nullptr;
        qsizetype itemCount = 0;
        // The width its items need; a band with an item that fills its row
        // reaches this grid's edge.
        int contentWidth = 0;
        bool fills = false;
    };
    // The band the next item goes into: a new one at (left, top) unless
    // the item is a row's only one and the last band takes such items.
    Band &bandFor(bool sharedWithRows, int left, int top);
    // Widens the bands and items that fill their rows to this grid's edge,
    // from the given ones on.
    void fillRows(qsizetype firstBand, qsizetype firstFilling);

    const MetadataReferenceLook &m_look;
    int m_itemsLeft = 0;
    QList<Row> m_rows;
    QList<Band> m_bands;
    QList<MetadataReferenceItem *> m_filling;
    // Whether the last band takes the items of further rows of one item.
    bool m_lastBandTakesRows = false;
    int m_width = 0;
    int m_height = 0;
};

} // namespace sarvinel
