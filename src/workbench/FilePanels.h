#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace sarvinel {

// The texts of a panel. `identifier` names the dialog, so tests find it.
struct PanelTexts {
    QString identifier;
    QString title;
    QString message;
    QString prompt;
};

// An open panel for one folder, in `startFolder` (none: the panel's own
// default); new folders may be made in it.
struct FolderPanelRequest {
    PanelTexts texts;
    std::optional<QString> startFolder;
};

// An open panel for existing files, filtered by `nameFilters` ("Images
// (*.png *.jpg)").
struct FilePanelRequest {
    PanelTexts texts;
    QStringList nameFilters;
    bool allowsMultipleSelection = false;
};

// A save panel proposing a name in `startFolder` (none: the panel's own
// default), with an optional check box below it.
struct SavePanelRequest {
    PanelTexts texts;
    QString proposedName;
    std::optional<QString> startFolder;
    std::optional<QString> checkBoxTitle;
};

// The message that ends a piece of work that wrote files: what was written
// and where, with a button that shows `revealPath` in the file manager.
struct WrittenFilesMessage {
    QString title;
    QString text;
    // Empty: no file to show (nothing was written).
    QString revealPath;

    bool operator==(const WrittenFilesMessage &) const = default;
};

struct SavePanelAnswer {
    QString path;
    bool isCheckBoxOn = false;
};

// The modal file panels of the commands. Each returns what the user chose,
// or nothing (an empty list) when the panel was cancelled or chose nothing.
// Tests put fake panels in place of the real dialogs.
class FilePanels {
public:
    virtual ~FilePanels() = default;

    virtual std::optional<QString> chooseFolder(const FolderPanelRequest &request) = 0;
    virtual QStringList chooseFiles(const FilePanelRequest &request) = 0;
    virtual std::optional<SavePanelAnswer> chooseSaveLocation(const SavePanelRequest &request) = 0;
    // Shows the message without waiting for it; `reveal` runs when the user
    // asks to see the file.
    virtual void announceWrittenFiles(const WrittenFilesMessage &message, std::function<void()> reveal) = 0;
};

// The message as a window of its own ("alert.writtenFiles"), with "Show in
// File Manager" while there is a file to show, and "OK", which Return and
// Escape press. It does not block the window it belongs to.
void showWrittenFilesMessage(QWidget *parent, const WrittenFilesMessage &message, std::function<void()> reveal);

// The application's own dialogs, never the desktop's: the desktop's dialog
// would come up under some environments and not others, and it cannot
// carry the message line or the check box. A panel without a folder of its
// own opens in the open vault, else in the home folder, never in the
// process's working folder.
class DialogFilePanels final : public FilePanels {
public:
    using VaultFolder = std::function<std::optional<QString>()>;

    explicit DialogFilePanels(VaultFolder vaultFolder = {});

    std::optional<QString> chooseFolder(const FolderPanelRequest &request) override;
    QStringList chooseFiles(const FilePanelRequest &request) override;
    std::optional<SavePanelAnswer> chooseSaveLocation(const SavePanelRequest &request) override;
    void announceWrittenFiles(const WrittenFilesMessage &message, std::function<void()> reveal) override;

private:
    // The folder a panel opens in: `requested`, else the vault, else home.
    QString startFolder(const std::optional<QString> &requested) const;

    VaultFolder m_vaultFolder;
};

} // namespace sarvinel
