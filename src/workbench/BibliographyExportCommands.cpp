/*
 * Runs the two vault-level commands by asking for a path on the main thread and then handing a
 * CardCommand to the command frame, whose worker does the file work. A physical export also
 * creates a PhysicalExportRun, shared by the worker, which writes the counts and reads the cancel
 * flag, and by a timer, which copies them into the window's state. m_run is set for as long as an
 * export is under way and keeps a second one from starting.
 */
#include "workbench/BibliographyExportCommands.h"

#include "bibliography/BibliographyLocation.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "workbench/ExportFolder.h"
#include "workbench/FilePanels.h"
#include "workbench/SystemOpener.h"
#include "workbench/CommandFrame.h"
#include "workbench/Workbench.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace sarvinel {

// Other exceptions pass through unchanged; the export command relies on that to tell a cancelled
// run from a failed one.
PhysicalDuduradiduzaExportResult runPhysicalExport(const PhysicalExportRequest &request)
{
    try {
        return exportPhysicalDuduradiduza(request.vaultURL, request.index, request.destinationURL,
            PhysicalDuduradiduzaExportOptions{request.includeMetadata}, request.chunkSize, request.exportTime,
            request.progress, request.isCancelled);
    } catch (const PhysicalDuduradiduzaExportError &error) {
        // Its sentence, not its short internal text.
        throw std::runtime_error(error.description().toStdString());
    }
}

BibliographyExportCommands::BibliographyExportCommands(Workbench &workbench)
    : QObject()
    , m_workbench(workbench)
{
    m_progressTimer.setInterval(progressIntervalMilliseconds);
    connect(&m_progressTimer, &QTimer::timeout, this, &BibliographyExportCommands::showProgress);
}

// The request's closures share ownership of the run, so the flag can still be read by the export
// after this object is gone.
BibliographyExportCommands::~BibliographyExportCommands()
{
    // A window that closes takes its running export back.
    if (m_run)
        m_run->isCancelled = true;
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
    // Captures copies of both paths and not this object, so the save does not depend on the
    // window's state. It writes to the folder that coordinatedWrite() hands in, which need not be
    // spelled like vaultURL.
    command.worker = [file, vaultURL] {
        coordinatedWrite(vaultURL, FileWritingOption::forMerging,
            [&](const QString &folder) { saveBibliographyPath(folder, file, vaultURL); });
        return true;
    };
    command.failurePrefix = tr("Could not save bibliography location: ");
    command.changedFiles = [vaultURL](bool) {
        return QSet<QString>{appendingPathComponent(vaultURL, bibliographyPathFileName)};
    };
    // Read now, before the command runs, so that it is the selection the user had when choosing
    // the file.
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
    // Checked before the save panel opens, so nobody picks a folder for an export that is then
    // refused.
    if (m_run) {
        frame.failPrecondition(tr("A physical Duduradiduza export is running. Wait for it or cancel it first."));
        return;
    }
    const std::optional<SavePanelAnswer> answer = m_workbench.filePanels().chooseSaveLocation(
        {{QStringLiteral("panel.exportPhysical"), tr("Export Physical Duduradiduza"),
             tr("Choose the folder to create for the physical Duduradiduza export."), tr("Export")},
            QStringLiteral("physical-duduradiduza-export"), exportStartFolder(), tr("Include metadata")});
    if (!answer)
        return;
    auto run = std::make_shared<PhysicalExportRun>();
    m_run = run;
    // The closures hold the run itself and not this object, so the export's thread touches nothing
    // but the atomics. The export time stays null here and is filled in by the worker.
    PhysicalExportRequest request{*vault, m_workbench.state().vaultIndex(), answer->path, answer->isCheckBoxOn,
        physicalExportChunkSize, QDateTime(),
        [run](int written, int total) {
            run->written = written;
            run->total = total;
        },
        [run] { return run->isCancelled.load(); }};

    using Outcome = std::optional<PhysicalDuduradiduzaExportResult>;
    CardCommand<Outcome> command;
    // The exporter is copied, so a later setPhysicalExporter() does not affect this run; mutable
    // lets the worker change its own copy of the request.
    command.worker = [exporter = m_exporter, request]() mutable -> Outcome {
        request.exportTime = QDateTime::currentDateTimeUtc();
        try {
            return exporter(request);
        } catch (const PhysicalExportCancelled &) {
            // An empty outcome makes cancelling an ordinary end: it reaches finishPhysicalExport()
            // instead of being reported under "Export Failed".
            return std::nullopt;
        }
    };
    command.lane = CommandLane::independent;
    command.failurePrefix = tr("Could not export physical Duduradiduza: ");
    // A failed export is no failed card operation.
    command.failureTitle = tr("Export Failed");
    command.ended = [this, run] {
        // Clears m_run only if it is still this run, so the end of one export cannot drop the
        // record of another.
        if (m_run == run)
            m_run.reset();
        m_progressTimer.stop();
        m_workbench.state().setWorkProgress(std::nullopt);
    };
    command.succeeded = [this](const Outcome &outcome) { finishPhysicalExport(outcome); };
    // Shows the progress at once, as the timer's first tick comes only after its 100 ms interval.
    // It needs m_run, set above.
    showProgress();
    m_progressTimer.start();
    frame.run(std::move(command));
}

void BibliographyExportCommands::cancelPhysicalExport()
{
    if (!m_run)
        return;
    // Only raises the flag. m_run stays set until the command has ended, so
    // isExportingPhysically() remains true and a new export is refused until then.
    m_run->isCancelled = true;
    showProgress();
}

void BibliographyExportCommands::showProgress()
{
    if (!m_run)
        return;
    m_workbench.state().setWorkProgress(WorkProgress{
        tr("Exporting physical Duduradiduza"), m_run->written.load(), m_run->total.load(), m_run->isCancelled.load()});
}

void BibliographyExportCommands::finishPhysicalExport(const std::optional<PhysicalDuduradiduzaExportResult> &result)
{
    if (!result) {
        m_workbench.filePanels().announceWrittenFiles({tr("Export Cancelled"),
            tr("The physical Duduradiduza export was cancelled. The export folder was left as it was."),
            QString()}, {});
        return;
    }
    rememberExportDestination(result->directoryURL);
    // One file is taken off for the manifest, which the sentence names separately: 8 files read as
    // 7 documents. An empty list gives 0 and not -1.
    const qsizetype documents = std::max<qsizetype>(result->files.size() - 1, 0);
    // Both names go into one arg() call, so a "%3" inside the manifest's name is not mistaken for
    // the place of the folder.
    const QString text = tr("Wrote %1 documents and %2 to the folder \u201C%3\u201D.")
                             .arg(documents)
                             .arg(oneLineText(lastPathComponent(result->manifestURL)),
                                 oneLineText(result->directoryURL));
    // The message's action may be chosen after the window has closed; the guarded pointer is then
    // null and nothing happens.
    QPointer<Workbench> workbench(&m_workbench);
    m_workbench.filePanels().announceWrittenFiles({tr("Export Finished"), text, result->manifestURL},
        [workbench, manifest = result->manifestURL] {
            if (workbench)
                workbench->systemOpener().revealInFileManager(manifest);
        });
}

} // namespace sarvinel
