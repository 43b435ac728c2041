#include "workbench/SystemOpener.h"

#include "workbench/FileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QStringList>

namespace sarvinel {

void DesktopSystemOpener::openURL(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void DesktopSystemOpener::revealInFileManager(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        sarvinel::revealInFileManager(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Not awaited on the spot: a file manager that starts slowly must not
    // stall the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [path](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        if (QDBusPendingReply<>(*finished).isError())
            sarvinel::revealInFileManager(path);
    });
}

} // namespace sarvinel
