#include "workbench/BibliographyExportCommands.h"

#include "bibliography/BibliographyLocation.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/PathNames.h"
#include "workbench/FilePanels.h"
#include "workbench/SystemOpener.h"
#include "workbench/CommandFrame.h"
#include "workbench/Workbench.h"

#include <stdexcept>

namespace sarvinel {

PhysicalDuduradiduzaExportResult runPhysicalExport(const PhysicalExportRequest &request)
{
    try {
        return exportPhysicalDuduradiduza(request.vaultURL, request.index, request.destinationURL,
            PhysicalDuduradiduzaExportOptions{request.includeMetadata}, request.chunkSize, request.exportTime);
    } catch (const PhysicalDuduradiduzaExportError &error) {
        // Its sentence, not its short internal text.
        throw std::runtime_error(error.description().toStdString());
    }
}

BibliographyExportCommands::BibliographyExportCommands(Workbench &workbench)
    : QObject()
    , m_workbench(workbench)
{
}

void BibliographyExportCommands::chooseBibliography()
{
    CommandFrame &frame = m_workbench.commandFrame();
    const std::optional<QString> vault = frame.requireOpenVault(tr("Open a vault before choosing a bibliography."));
    if (!vault)
        return;
    const QStringList chosen = m_workbench.filePanels().chooseFiles({{QStringLiteral("panel.chooseBibliography"),
        tr("Choose Bibliography"), tr("Choose the BibTeX file to use for this vault."), tr("Choose")},
        {tr("BibTeX (*.bib)")}, false});
    if (chosen.isEmpty())
        return;
    const QString file = chosen.first();
    const QString vaultURL = *vault;
    WorkbenchState &state = m_workbench.state();

    CardCommand<bool> command;
    command.worker = [file, vaultURL] {
        coordinatedWrite(vaultURL, FileWritingOption::forMerging,
            [&](const QString &folder) { saveBibliographyPath(folder, file, vaultURL); });
        return true;
    };
    command.failurePrefix = tr("Could not save bibliography location: ");
    command.changedFiles = [vaultURL](bool) {
        return QSet<QString>{appendingPathComponent(vaultURL, bibliographyPathFileName)};
    };
    command.selectionToRestore = state.selectedCardFieldItemID();
    command.succeeded = [this](bool) {
        m_workbench.state().setSelectedContextRailTab(ContextRailTab::bib);
        m_workbench.state().setBibQuery(QString());
    };
    frame.run(std::move(command));
}

void BibliographyExportCommands::exportPhysicalDuduradiduza()
{
    CommandFrame &frame = m_workbench.commandFrame();
    const std::optional<QString> vault =
        frame.requireOpenVault(tr("Open a vault before exporting a physical Duduradiduza package."));
    if (!vault)
        return;
    const std::optional<SavePanelAnswer> answer = m_workbench.filePanels().chooseSaveLocation(
        {{QStringLiteral("panel.exportPhysical"), tr("Export Physical Duduradiduza"),
             tr("Choose the folder to create for the physical Duduradiduza export."), tr("Export")},
            QStringLiteral("physical-duduradiduza-export"), std::nullopt, tr("Include metadata")});
    if (!answer)
        return;
    PhysicalExportRequest request{*vault, m_workbench.state().vaultIndex(), answer->path, answer->isCheckBoxOn,
        physicalExportChunkSize, QDateTime()};

    CardCommand<PhysicalDuduradiduzaExportResult> command;
    command.worker = [exporter = m_exporter, request]() mutable {
        request.exportTime = QDateTime::currentDateTimeUtc();
        return exporter(request);
    };
    command.lane = CommandLane::independent;
    command.failurePrefix = tr("Could not export physical Duduradiduza: ");
    command.succeeded = [this](const PhysicalDuduradiduzaExportResult &outcome) {
        m_workbench.systemOpener().revealInFileManager(outcome.manifestURL);
    };
    frame.run(std::move(command));
}

} // namespace sarvinel
