#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace sarvinel {

// Identifiers of the two single windows, opened by name.
inline constexpr auto writingAssemblyWindowID = "writing-assembly";
inline constexpr auto vaultMapWindowID = "vault-map";
// The object name of the help window, which is made by its own class.
inline constexpr auto helpWindowID = "help.viewer";

// Opens the application's single windows by identifier. A window is built
// the first time it is asked for; asking again brings the same window to
// the front instead of making a second one.
class WindowRegistry final {
public:
    using Factory = std::function<QWidget *()>;

    static WindowRegistry &shared();

    void registerWindow(const QString &identifier, Factory factory);
    // Runs on every window the registry makes, right after its factory
    // (the application gives each window the menus' shortcuts).
    void setWindowPreparer(std::function<void(QWidget *)> preparer) { m_preparer = std::move(preparer); }
    // Runs the preparer on a window made elsewhere (the help window).
    void prepareWindow(QWidget *window) const;
    // Returns the shown window, or nullptr for an unknown identifier.
    QWidget *openWindow(const QString &identifier);
    // The window when it exists and has not been destroyed.
    QWidget *existingWindow(const QString &identifier) const;

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
    std::function<void(QWidget *)> m_preparer;
};

} // namespace sarvinel
