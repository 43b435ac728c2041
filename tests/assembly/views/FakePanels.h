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

    std::optional<QString> chooseExportDestination(const WritingAssemblySavePanelRequest &request, QWidget *) override
    {
        saveRequests.append(request);
        return destination;
    }
    std::optional<QString> chooseVaultFolder(QWidget *) override
    {
        ++openRequests;
        return vaultFolder;
    }
};

} // namespace sarvinel::testing
