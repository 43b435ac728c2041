#pragma once

#include <QSizeF>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QSlider;
class QSpacerItem;
class QToolButton;

namespace sarvinel {

class WritingAssemblySession;

// The top row of the canvas: the active board's title and item count, Fit
// Board Items, Organize Board and the zoom controls. Shown in one row when
// it fits the width, else in two.
class WritingAssemblyCanvasToolbar final : public QWidget {
    Q_OBJECT

public:
    // `viewportSize` gives the visible canvas area that Fit and Organize fill.
    WritingAssemblyCanvasToolbar(WritingAssemblySession &session, std::function<QSizeF()> viewportSize,
                                 QWidget *parent = nullptr);

    bool isCompact() const { return m_isCompact; }

    void zoomOut();
    void zoomIn();
    void fitBoardItems();
    void organizeBoard();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QToolButton *addButton(QWidget *parent, const QString &symbol, const QString &help, const QString &identifier);
    void zoomBy(double step);
    void refresh();
    void updateSymbols();
    void setCompact(bool compact);
    int wideWidth() const;
    void chooseArrangement();

    WritingAssemblySession &m_session;
    std::function<QSizeF()> m_viewportSize;
    QBoxLayout *m_layout = nullptr;
    QWidget *m_titleGroup = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_controls = nullptr;
    QBoxLayout *m_controlsLayout = nullptr;
    QSpacerItem *m_controlsGap = nullptr;
    QWidget *m_divider = nullptr;
    QToolButton *m_fit = nullptr;
    QToolButton *m_organize = nullptr;
    QSlider *m_slider = nullptr;
    QList<QToolButton *> m_buttons;
    bool m_isCompact = false;
};

} // namespace sarvinel
