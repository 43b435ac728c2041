#pragma once

#include <QString>
#include <QUrl>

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

// The real desktop: addresses go to the default handler; an item is shown
// through the file manager's D-Bus service, or, when no file manager
// answers, by opening the folder (a folder itself, else the one holding the
// item).
class DesktopSystemOpener final : public SystemOpener {
public:
    void openURL(const QUrl &url) override;
    void revealInFileManager(const QString &path) override;
};

} // namespace sarvinel
