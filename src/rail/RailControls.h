#pragma once

#include "ui/RailSurfaces.h"

#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace sarvinel {

// One symbol drawn in a rail colour resolved when it paints, so that it
// follows a change between light and dark palettes. The symbol's name is
// kept as the widget's "symbol" property, which tests read.
class RailSymbolView final : public QWidget {
    Q_OBJECT

public:
    RailSymbolView(const QString &symbol, int size, RailTextLabel::ColorRole color, QWidget *parent = nullptr);

    QString symbol() const { return property("symbol").toString(); }
    QColor color() const { return m_color(palette()); }

    QSize sizeHint() const override { return QSize(m_size, m_size); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    RailTextLabel::ColorRole m_color;
};

// A borderless button that shows only a symbol, tinted with a rail colour
// resolved again on every palette change; its title is its tool tip and
// the name a screen reader reads.
class RailIconButton final : public QToolButton {
    Q_OBJECT

public:
    static constexpr int iconSide = 16;

    RailIconButton(const QString &title, const QString &symbol, const QString &identifier,
        RailTextLabel::ColorRole tint, QWidget *parent = nullptr);

    QString symbol() const { return property("symbol").toString(); }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyIcon();

    RailTextLabel::ColorRole m_tint;
};

// An area of a row that reacts to a single click anywhere in it (a row's
// identity or text column), while the buttons beside it keep their own.
// Tab reaches it like a button, and Space or Return act as the click.
class RailClickArea final : public QWidget {
    Q_OBJECT

public:
    explicit RailClickArea(std::function<void()> clicked, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_clicked;
};

// A line one point high across its width in the rail's separator colour.
class RailSeparatorLine final : public QWidget {
    Q_OBJECT

public:
    explicit RailSeparatorLine(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sarvinel
