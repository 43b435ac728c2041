/*
 * Makes a splitter's handles one pixel wide and paints them in the separator colour. QSplitter
 * calls createHandle() itself when it needs a handle, so overriding it is enough.
 */
#include "ui/SeparatorSplitter.h"

#include "ui/ViewPalette.h"

#include <QPainter>
#include <QSplitterHandle>

namespace sarvinel {

namespace {

class SeparatorHandle final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ViewPalette::separator(palette()));
    }
};

} // namespace

SeparatorSplitter::SeparatorSplitter(Qt::Orientation orientation, QWidget *parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(1);
}

QSplitterHandle *SeparatorSplitter::createHandle()
{
    // The splitter becomes the handle's parent and deletes it.
    return new SeparatorHandle(orientation(), this);
}

} // namespace sarvinel
