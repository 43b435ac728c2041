#pragma once

#include <QWidget>

namespace sarvinel {

// Holds one widget whose rows keep their full width however narrow the
// place is: the widget is laid out at least as wide as its layout needs
// and cut at this frame's right edge. The frame itself asks for no width,
// so a row far wider than its column (one line of hundreds of links) does
// not widen the column and its neighbours with it. Heights follow the
// widget at the width it gets.
class OverflowClip final : public QWidget {
public:
    // Takes `content` as its child.
    explicit OverflowClip(QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The width the content is laid out at when this frame is `width` wide.
    int contentWidth(int width) const;
    void placeContent();

    QWidget *m_content;
};

} // namespace sarvinel
