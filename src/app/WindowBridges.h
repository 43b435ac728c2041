#pragma once

#include "workbench/WorkbenchCommandTarget.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace sarvinel {

// Publishes a workbench and its window to the shared command target, once,
// when the window is made: the workbench is registered at once, the window
// as soon as the content sits in one (at most one turn of the event loop
// later).
class WorkbenchCommandTargetInstaller final {
public:
    explicit WorkbenchCommandTargetInstaller(QWidget *content);

    void update(Workbench *workbench);

private:
    void registerWindow();

    QPointer<QWidget> m_content;
};

// Sets the title of the window that holds `content`, on the next turn of
// the event loop; when the content is in no window then, nothing happens
// until the next title.
class WindowTitleSetter final {
public:
    explicit WindowTitleSetter(QWidget *content);

    void setTitle(const QString &title);

private:
    QPointer<QWidget> m_content;
};

// Takes keyboard focus away from every control of the window that holds
// `content` whenever the token changes. The first token seen never clears
// focus; an unchanged token does nothing.
//
// The clear happens at once, not on a later turn: a command that resets the
// focus and then asks for the body editor's focus must not see its request
// undone by a clear that arrives after it.
class WindowFocusClearer final {
public:
    explicit WindowFocusClearer(QWidget *content);

    void update(int token);

private:
    QPointer<QWidget> m_content;
    std::optional<int> m_lastToken;
};

} // namespace sarvinel
