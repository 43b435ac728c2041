#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace sarvinel {

// The desktop's two hand-overs: open an address with its default handler,
// and show a file or folder selected in the file manager. Commands reach
// the desktop only through this, so tests put a recording opener in its
// place and never start a browser or file manager.
class SystemOpener {
public:
    virtual ~SystemOpener() = default;

    // The answer is not awaited: a refusal by the desktop is not reported.
    virtual void openURL(const QUrl &url) = 0;
    // Shows the item selected in the file manager.
    virtual void revealInFileManager(const QString &path) = 0;
};

// The folder that revealing the path opens when no file manager can select
// it: a folder itself, else the one holding the item. A file is never
// opened itself, since that would launch whatever its type runs.
QString folderToReveal(const QString &path);

// The sentence that says an item could not be shown.
QString revealFailureMessage(const QString &path);

// The real desktop: addresses go to the default handler; an item is shown
// selected through the file manager's D-Bus service
// (org.freedesktop.FileManager1), or, when no file manager answers, by
// opening its folder. When neither works the failure is reported, never
// dropped.
class DesktopSystemOpener final : public SystemOpener {
public:
    using FailureReport = std::function<void(const QString &message)>;

    // Without a report, a failure is shown in a warning of its own.
    explicit DesktopSystemOpener(FailureReport reportFailure = {});

    void openURL(const QUrl &url) override;
    void revealInFileManager(const QString &path) override;

private:
    void openFolderOf(const QString &path) const;

    FailureReport m_reportFailure;
};

} // namespace sarvinel
