#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class QWidget;

namespace sarvinel {

// The settings name of the workbench window's size and place.
inline constexpr auto workbenchWindowGeometryName = "Sarvinel.WorkbenchWindowGeometry";

// Where a top-level window sits: on its first appearance it is fitted into
// the screen's available area (`fitWindowToScreen`), and with an autosave
// name its size and place are kept in the user settings, put back when it
// is made and written a moment after each move or resize and on close.
class WindowPlacement final : public QObject {
    Q_OBJECT

public:
    static constexpr int saveDelayMilliseconds = 300;

    // `minimumHolder` is the widget that carries the window's minimum size
    // (the window itself when null).
    WindowPlacement(QWidget *window, QWidget *minimumHolder = nullptr,
        std::optional<QString> autosaveName = std::nullopt);

    // Writes the window's size and place now.
    void saveNow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_minimumHolder;
    std::optional<QString> m_autosaveName;
    QTimer m_saveTimer;
    bool m_isFitted = false;
};

} // namespace sarvinel
