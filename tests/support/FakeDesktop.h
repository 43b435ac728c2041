#pragma once

// Fake file panels and a recording desktop opener for tests of the
// workbench commands: no real dialog, browser or file manager ever starts.

#include "workbench/FilePanels.h"
#include "workbench/SystemOpener.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace sarvinel::testing {

// Answers each kind of panel with the next queued answer (cancel when none
// is left) and remembers what it was asked.
class FakePanels final : public FilePanels {
public:
    QList<std::optional<QString>> folderAnswers;
    QList<QStringList> fileAnswers;
    QList<std::optional<SavePanelAnswer>> saveAnswers;

    QList<WrittenFilesMessage> announced;
    // The reveal of the last message, as its button would run it.
    std::function<void()> revealAnnounced;

    QList<PanelTexts> shown;
    QList<FilePanelRequest> fileRequests;
    QList<SavePanelRequest> saveRequests;
    // Runs while a file panel is open, as a refresh may land then.
    std::function<void()> whileChoosingFiles;

    std::optional<QString> chooseFolder(const FolderPanelRequest &request) override
    {
        shown.append(request.texts);
        return folderAnswers.isEmpty() ? std::nullopt : folderAnswers.takeFirst();
    }
    QStringList chooseFiles(const FilePanelRequest &request) override
    {
        shown.append(request.texts);
        fileRequests.append(request);
        if (whileChoosingFiles)
            whileChoosingFiles();
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
    }
    std::optional<SavePanelAnswer> chooseSaveLocation(const SavePanelRequest &request) override
    {
        shown.append(request.texts);
        saveRequests.append(request);
        return saveAnswers.isEmpty() ? std::nullopt : saveAnswers.takeFirst();
    }
    void announceWrittenFiles(const WrittenFilesMessage &message, std::function<void()> reveal) override
    {
        announced.append(message);
        revealAnnounced = std::move(reveal);
    }
};

class RecordingOpener final : public SystemOpener {
public:
    QList<QUrl> opened;
    QStringList revealed;

    void openURL(const QUrl &url) override { opened.append(url); }
    void revealInFileManager(const QString &path) override { revealed.append(path); }
};

} // namespace sarvinel::testing
