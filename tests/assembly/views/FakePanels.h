#pragma once

#include "workbench/WritingAssemblyPanels.h"

#include <QList>

namespace sarvinel::testing {

// Answers the panels with prepared choices and records what was asked.
class FakePanels final : public WritingAssemblyPanels {
public:
    std::optional<QString> destination;
    std::optional<QString> vaultFolder;
    QList<WritingAssemblySavePanelRequest> saveRequests;
    int openRequests = 0;
    QList<WrittenFilesMessage> announced;
    std::function<void()> revealAnnounced;
    // Runs while the save panel is open, before it is confirmed.
    std::function<void()> whilePanelOpen;

    std::optional<QString> chooseExportDestination(const WritingAssemblySavePanelRequest &request, QWidget *) override
    {
        saveRequests.append(request);
        if (whilePanelOpen)
            whilePanelOpen();
        return destination;
    }
    std::optional<QString> chooseVaultFolder(QWidget *) override
    {
        ++openRequests;
        return vaultFolder;
    }
    void announceWrittenFiles(const WrittenFilesMessage &message, std::function<void()> reveal, QWidget *) override
    {
        announced.append(message);
        revealAnnounced = std::move(reveal);
    }
};

} // namespace sarvinel::testing
