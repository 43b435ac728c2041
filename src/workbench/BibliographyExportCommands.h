#pragma once

#include "export/PhysicalExport.h"
#include "index/VaultIndex.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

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
};

// The physical export, run away from the main thread; it throws what
// failed (its own errors as their sentences).
using PhysicalExporter = std::function<PhysicalDuduradiduzaExportResult(const PhysicalExportRequest &)>;

// The box's physical export as the export subsystem writes it.
PhysicalDuduradiduzaExportResult runPhysicalExport(const PhysicalExportRequest &request);

// Two vault-level commands: Choose Bibliography stores the chosen BibTeX
// file's location inside the vault and refreshes, then shows the Bib tab;
// Export Physical Duduradiduza writes the whole box as printable documents
// and shows the manifest in the file manager, changing nothing in the
// window.
class BibliographyExportCommands final : public QObject {
    Q_OBJECT

public:
    // Cards per document of the physical export.
    static constexpr int physicalExportChunkSize = 350;

    explicit BibliographyExportCommands(Workbench &workbench);

    void chooseBibliography();
    void exportPhysicalDuduradiduza();

    void setPhysicalExporter(PhysicalExporter exporter) { m_exporter = std::move(exporter); }

private:
    Workbench &m_workbench;
    PhysicalExporter m_exporter = runPhysicalExport;
};

} // namespace sarvinel
