#pragma once

#include "export/PhysicalExport.h"
#include "index/VaultIndex.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace sarvinel {

class Workbench;

// What the physical export is handed: the vault, the index as it stood
// when the panel closed, the folder to create, whether card metadata is
// printed, how many cards go to one document, and when the export ran.
struct PhysicalExportRequest {
    QString vaultURL;
    VaultIndex index;
    QString destinationURL;
    bool includeMetadata = false;
    int chunkSize = 0;
    QDateTime exportTime;
    // Called on the export's thread.
    PhysicalExportProgress progress;
    PhysicalExportCancellation isCancelled;
};

// The physical export, run away from the main thread; it throws what
// failed (its own errors as their sentences).
using PhysicalExporter = std::function<PhysicalDuduradiduzaExportResult(const PhysicalExportRequest &)>;

// The box's physical export as the export subsystem writes it.
PhysicalDuduradiduzaExportResult runPhysicalExport(const PhysicalExportRequest &request);

// Two vault-level commands: Choose Bibliography stores the chosen BibTeX
// file's location inside the vault and refreshes, then shows the Bib tab;
// Export Physical Duduradiduza writes the whole box as printable documents,
// shows its progress in the window (which stays usable) and can be
// cancelled between documents; it ends with a message that names what was
// written and where and offers to show the manifest in the file manager.
class BibliographyExportCommands final : public QObject {
    Q_OBJECT

public:
    // Cards per document of the physical export.
    static constexpr int physicalExportChunkSize = 350;

    explicit BibliographyExportCommands(Workbench &workbench);

    // How often the window's progress is brought up to date.
    static constexpr int progressIntervalMilliseconds = 100;

    ~BibliographyExportCommands() override;

    void chooseBibliography();
    void exportPhysicalDuduradiduza();
    // Stops the running export at its next document; the export folder
    // stays as it was before the run.
    void cancelPhysicalExport();
    bool isExportingPhysically() const { return m_run != nullptr; }

    void setPhysicalExporter(PhysicalExporter exporter) { m_exporter = std::move(exporter); }

private:
    // What the export's thread and the main thread share while it runs.
    struct PhysicalExportRun {
        std::atomic_int written = 0;
        std::atomic_int total = 0;
        std::atomic_bool isCancelled = false;
    };

    void showProgress();
    void finishPhysicalExport(const std::optional<PhysicalDuduradiduzaExportResult> &result);

    Workbench &m_workbench;
    PhysicalExporter m_exporter = runPhysicalExport;
    std::shared_ptr<PhysicalExportRun> m_run;
    QTimer m_progressTimer;
};

} // namespace sarvinel
