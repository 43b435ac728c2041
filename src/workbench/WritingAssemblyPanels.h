#pragma once

#include "workbench/FilePanels.h"

#include <QString>

#include <functional>

#include <optional>

class QWidget;

namespace sarvinel {

// What an export save panel asks.
struct WritingAssemblySavePanelRequest {
    QString title;
    QString message;
    QString prompt;
    // The proposed name, after the folder the panel opens in.
    QString defaultName;
    // The one extension the panel offers ("org"), or empty: a folder name
    // for the Markdown bundle, with no filter.
    QString allowedExtension;
    // What the filter calls the files ("Word document"); empty without one.
    QString fileKind;
    // The folder the panel opens in.
    QString startFolder;

    bool operator==(const WritingAssemblySavePanelRequest &) const = default;
};

// The modal panels of the Writing Assembly window, behind one small
// interface so that tests answer them without a dialog.
class WritingAssemblyPanels {
public:
    virtual ~WritingAssemblyPanels() = default;

    // The chosen destination path, or none when cancelled.
    virtual std::optional<QString> chooseExportDestination(const WritingAssemblySavePanelRequest &request,
                                                           QWidget *parent) = 0;
    // The chosen vault folder, or none when cancelled.
    virtual std::optional<QString> chooseVaultFolder(QWidget *parent) = 0;
    // The message that ends an export; `reveal` runs when the user asks to
    // see what was written.
    virtual void announceWrittenFiles(const WrittenFilesMessage &message, std::function<void()> reveal,
        QWidget *parent) = 0;
};

// The panels as the application's own (non-native) file dialogs.
class FileDialogWritingAssemblyPanels final : public WritingAssemblyPanels {
public:
    std::optional<QString> chooseExportDestination(const WritingAssemblySavePanelRequest &request,
                                                   QWidget *parent) override;
    std::optional<QString> chooseVaultFolder(QWidget *parent) override;
    void announceWrittenFiles(const WrittenFilesMessage &message, std::function<void()> reveal,
        QWidget *parent) override;
};

} // namespace sarvinel
