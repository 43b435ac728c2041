/*
 * Hands addresses and files over to the desktop through Qt. A reveal first goes over the session
 * bus as an asynchronous call; a missing bus falls back at once and an error reply falls back
 * later, both through `openFolderOf`. That opens a folder in place of the selected item, and the
 * failure report is called only when this is refused too.
 */
#include "workbench/SystemOpener.h"

#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "workbench/PlainMessageBoxText.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace sarvinel {

namespace {

// `open()` returns at once, so the box lives on the heap and deletes itself when closed.
void showFailure(const QString &message)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QApplication::translate("SystemOpener", "Could Not Show File"),
        QString(), QMessageBox::Ok, QApplication::activeWindow());
    setPlainText(*box, message);
    box->setObjectName(QStringLiteral("alert.revealFailed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

QString folderToReveal(const QString &path)
{
    const QFileInfo info(path);
    // A link to a folder counts as an item: for `/v/link` the folder holding the link is opened,
    // not the link's target, while a real folder `/v/notes` is returned as it is.
    if (info.isDir() && !info.isSymLink())
        return path;
    return deletingLastPathComponent(path);
}

QString revealFailureMessage(const QString &path)
{
    // Both names go into one `arg` call. With two chained calls, a file name containing `%2` would
    // be taken for the second placeholder.
    return QApplication::translate("SystemOpener",
        "No file manager could show \u201C%1\u201D, and its folder could not be opened. It is in \u201C%2\u201D.")
        .arg(oneLineText(lastPathComponent(path)), oneLineText(deletingLastPathComponent(path)));
}

// An empty function is replaced here, so `openFolderOf` can call `m_reportFailure` without testing
// it.
DesktopSystemOpener::DesktopSystemOpener(FailureReport reportFailure)
    : m_reportFailure(reportFailure ? std::move(reportFailure) : FailureReport(showFailure))
{
}

void DesktopSystemOpener::openURL(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void DesktopSystemOpener::revealInFileManager(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup ID, so the second argument is sent although
    // there is none to give; without it the signature would not match.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // Not awaited on the spot: a file manager that starts slowly must not
    // stall the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The lambda holds a copy of the opener and of the path, since the reply can arrive after this
    // object is gone.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [opener = *this, path](QDBusPendingCallWatcher *finished) {
            // The watcher is still emitting its own signal here, so it is deleted on a later turn
            // of the event loop.
            finished->deleteLater();
            if (QDBusPendingReply<>(*finished).isError())
                opener.openFolderOf(path);
        });
}

void DesktopSystemOpener::openFolderOf(const QString &path) const
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folderToReveal(path))))
        m_reportFailure(revealFailureMessage(path));
}

} // namespace sarvinel
