#pragma once

#include "workbench/ContextRailTab.h"
#include "ui/Binding.h"

#include <QAbstractButton>
#include <QPainterPath>
#include <QWidget>

#include <array>
#include <optional>

namespace sarvinel {

class ContextRailTabStrip;

// The corner radius a connected tab is drawn with in `rect`: `radius`,
// but no more than half the width nor more than the height.
qreal connectedTabCornerRadius(const QRectF &rect, qreal radius);
// The outline of a tab that opens into the rail body below it: up the
// leading edge, a rounded corner, across the top, a rounded corner and down
// the trailing edge. Closed along the bottom edge for the fill; left open
// for the stroke, so the selected tab has no line towards the rail.
QPainterPath railConnectedTabPath(const QRectF &rect, qreal radius, bool closed);

// One tab of the strip: a plain button drawing its title, and when it is
// the selected tab, a surface in the rail's colour that joins the rail body.
// Left and Right step to the neighbouring tab while the tab has keyboard
// focus; a click selects the tab without taking the focus.
class ContextRailTabButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int minimumHeight = 28;
    static constexpr qreal cornerRadius = 7;
    static constexpr int dividerInset = 7;

    ContextRailTabButton(ContextRailTab tab, ContextRailTabStrip *strip);

    ContextRailTab tab() const { return m_tab; }
    bool isSelectedTab() const { return m_isSelected; }
    void setSelectedTab(bool selected);
    // The title's font at the current width: caption, semibold when
    // selected, shrunk down to 85 % when the title does not fit.
    QFont titleFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    ContextRailTab m_tab;
    ContextRailTabStrip *m_strip;
    bool m_isSelected = false;
    // Whether the keyboard brought the focus here, which the ring shows; a
    // window that gives its first control the focus when it is activated
    // does not.
    bool m_showsFocusRing = false;
};

// The row of five connected tabs on top of the context rail. The selected
// tab is the workbench's: the strip shows the value of its binding and
// writes clicks and arrow steps through it.
class ContextRailTabStrip final : public QWidget {
    Q_OBJECT

public:
    static constexpr int sidePadding = 12;
    static constexpr int topPadding = 8;

    explicit ContextRailTabStrip(QWidget *parent = nullptr);

    // Shows the binding's tab as selected; later clicks and steps write it.
    void setSelectedTab(const Binding<ContextRailTab> &selectedTab);
    ContextRailTab selectedTab() const { return m_selectedTab.value(); }
    // The tab whose button has keyboard focus, if any.
    std::optional<ContextRailTab> focusedTab() const;
    ContextRailTabButton *tabButton(ContextRailTab tab) const;

    // A click or an arrow step chose this tab.
    void selectTab(ContextRailTab tab);
    // An arrow key on a focused tab; false when there is no tab that way.
    bool stepFrom(ContextRailTab tab, bool forward);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Binding<ContextRailTab> m_selectedTab;
    std::array<ContextRailTabButton *, 5> m_buttons{};
};

} // namespace sarvinel
