#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sarvinel {

// The texts of a panel. `identifier` names the dialog, so tests find it.
struct PanelTexts {
    QString identifier;
    QString title;
    QString message;
    QString prompt;
};

// An open panel for one folder; new folders may be made in it.
struct FolderPanelRequest {
    PanelTexts texts;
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
};

// The application's own dialogs, never the desktop's: the desktop's dialog
// would come up under some environments and not others, and it cannot
// carry the message line or the check box.
class DialogFilePanels final : public FilePanels {
public:
    std::optional<QString> chooseFolder(const FolderPanelRequest &request) override;
    QStringList chooseFiles(const FilePanelRequest &request) override;
    std::optional<SavePanelAnswer> chooseSaveLocation(const SavePanelRequest &request) override;
};

} // namespace sarvinel
