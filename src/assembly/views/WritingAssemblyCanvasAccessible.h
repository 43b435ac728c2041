#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QString>

namespace sarvinel {

class WritingAssemblyCanvasContent;

// What assistive tools see of the painted canvas: the canvas, one child per
// tile in the board's reading order (named by its address and title, its
// identifier "writingAssembly.canvasCard." + address as its description),
// and under each tile its three buttons with the labels, value and press
// action of the buttons drawn on it. The open and remove buttons are
// offered on every tile, not only on the selected one where they are
// drawn, so that a card needs no selecting before it can be removed.
//
// Qt 6.4's AT-SPI bridge publishes no accessible id, only the name and the
// description; the description carries the identifier, as the canvas's
// tiles have no other text to give there.
class WritingAssemblyCanvasAccessible final : public QAccessibleWidget {
public:
    explicit WritingAssemblyCanvasAccessible(WritingAssemblyCanvasContent *canvas);
    ~WritingAssemblyCanvasAccessible() override;

    // Makes every canvas made from now on answer with this interface; once
    // per process.
    static void install();
    // The canvas's cards came or went: tools that listen are told.
    static void tilesChanged(WritingAssemblyCanvasContent *canvas);
    // The keyboard went to the item's tile.
    static void tileFocused(WritingAssemblyCanvasContent *canvas, const QString &itemID);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // The interface of the item's tile, made once for as long as the tile
    // is shown; nullptr for an item the canvas does not show.
    QAccessibleInterface *tileInterface(const QString &itemID) const;

private:
    WritingAssemblyCanvasContent *canvas() const;
    // Forgets the interfaces of tiles that left the board.
    void dropGoneTiles();

    mutable QHash<QString, QAccessible::Id> m_tiles;
};

} // namespace sarvinel
