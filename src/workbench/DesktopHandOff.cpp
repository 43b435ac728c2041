/*
 * Passes addresses and files to the desktop through the workbench's system opener, or reports a
 * card error instead. An address is judged by maySafelyOpen and handed over within the call. A
 * file path is first examined in the background by whenChecked, whose answer then decides between
 * opening, revealing and an error, so the file functions return before anything has opened.
 */
#include "workbench/DesktopHandOff.h"

#include "platform/LaunchableFiles.h"
#include "workbench/SystemOpener.h"
#include "platform/BackgroundWork.h"
#include "workbench/Workbench.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace sarvinel {

namespace {

QString refusalMessage(const QString &asWritten)
{
    return QCoreApplication::translate("DesktopHandOff", "Will not open a program, script or desktop entry: ")
        + asWritten;
}

// What the background check found of a file.
enum class FileCheck { missing, launchable, present };

void whenChecked(Workbench &workbench, const QString &path, std::function<void(FileCheck)> then)
{
    // The work captures only its own copy of the path, so it touches no workbench state away from
    // the main thread.
    runInBackground<FileCheck>(
        &workbench,
        [path] {
            // Existence is tested first, so that a missing file gets the caller's not-found
            // message and not the refusal.
            if (!attachmentFileExists(path))
                return FileCheck::missing;
            return isLaunchableFile(path) ? FileCheck::launchable : FileCheck::present;
        },
        std::move(then), [&workbench](const QString &description) { workbench.state().reportCardError(description); });
}

enum class HandOver { open, reveal };

void handOverFileIfPresent(Workbench &workbench, const QString &path, const QString &notFoundMessage,
    HandOver handOver)
{
    // The workbench may be destroyed while the check runs; the QPointer then turns null and the
    // answer is dropped.
    QPointer<Workbench> guard(&workbench);
    whenChecked(workbench, path, [guard, path, notFoundMessage, handOver](FileCheck check) {
        if (!guard)
            return;
        // The order decides the outcome: an existing script is shown when the request is to reveal
        // it, but refused when it is to open it.
        if (check == FileCheck::missing)
            guard->state().reportCardError(notFoundMessage);
        else if (handOver == HandOver::reveal)
            // Showing a file selected runs nothing, so any file may be shown.
            guard->systemOpener().revealInFileManager(path);
        else if (check == FileCheck::launchable)
            guard->state().reportCardError(refusalMessage(path));
        else
            guard->systemOpener().openURL(QUrl::fromLocalFile(path));
    });
}

} // namespace

bool attachmentFileExists(const QString &path)
{
    // QFileInfo follows symbolic links, so a link whose target is gone counts as missing.
    return QFileInfo::exists(path);
}

void handToDesktop(Workbench &workbench, const QUrl &url, const QString &asWritten)
{
    if (!maySafelyOpen(url)) {
        workbench.state().reportCardError(refusalMessage(asWritten));
        return;
    }
    workbench.systemOpener().openURL(url);
}

void openFileIfPresent(Workbench &workbench, const QString &path, const QString &notFoundMessage)
{
    handOverFileIfPresent(workbench, path, notFoundMessage, HandOver::open);
}

void revealFileIfPresent(Workbench &workbench, const QString &path, const QString &notFoundMessage)
{
    handOverFileIfPresent(workbench, path, notFoundMessage, HandOver::reveal);
}

} // namespace sarvinel
