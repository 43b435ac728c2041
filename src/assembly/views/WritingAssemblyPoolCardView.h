#pragma once

#include "assembly/WritingAssemblyCardReference.h"
#include "assembly/views/WritingAssemblyDragGesture.h"

#include <QWidget>

class QGraphicsOpacityEffect;

namespace sarvinel {

// One card of the pool as it was when it was taken: its address (wrapped,
// never cut), its title (at most two lines) and its file name (one line),
// on a rounded card. Not looked up in the vault.
class WritingAssemblyPoolCardView : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 8;
    static constexpr int spacing = 4;
    static constexpr int maxTitleLines = 2;

    explicit WritingAssemblyPoolCardView(const WritingAssemblyCardReference &reference, QWidget *parent = nullptr);

    const WritingAssemblyCardReference &reference() const { return m_reference; }
    // The lines drawn for the width, block by block: address, title, file name.
    QList<QStringList> shownLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont idFont() const;
    QFont titleFont() const;
    QFont fileFont() const;

    WritingAssemblyCardReference m_reference;
};

// A pool card in the pool list: reports its rectangle to the workspace,
// starts the drag that puts the card on the canvas, and turns invisible,
// keeping its slot, while it is the card being dragged. It takes the
// keyboard: Up and Down ask for the row before or after it, Return, Enter
// and Space for its card to go onto the board.
class WritingAssemblyPoolRow final : public WritingAssemblyPoolCardView {
    Q_OBJECT

public:
    WritingAssemblyPoolRow(const WritingAssemblyCardReference &reference, WritingAssemblyDragCallbacks callbacks,
                           QWidget *parent = nullptr);

    const QString &key() const { return m_key; }
    // Shows the card unless the drag in progress is its own.
    void setDragSession(const std::optional<WritingAssemblyWorkspaceDragSession> &drag);
    bool isHiddenForDrag() const;
    // Whether the pointer is dragging the card from this row.
    bool isDragging() const { return m_gesture.isDragging(); }
    // Asks for the card to go onto the board (Return, or a tool's press).
    void requestAdd();

signals:
    // -1 for the row above, +1 for the row below.
    void stepRequested(int direction);
    void addRequested(const QString &key);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_key;
    WritingAssemblyDragCallbacks m_callbacks;
    WritingAssemblyDragGesture m_gesture;
    QGraphicsOpacityEffect *m_opacity = nullptr;
};

} // namespace sarvinel
