#pragma once

#include <QString>
#include <QStringList>

namespace sarvinel {

// Where one run of the physical export writes: its files go to a hidden
// folder of the export folder first and take their places there only once
// every one of them is written. A run that is cancelled or fails therefore
// leaves an earlier export in the folder whole (its documents and the
// manifest that lists them), and a folder the run made for itself goes
// again. Nothing but the run's own hidden folder, and folders the run made
// that hold nothing, is ever removed.
class PhysicalExportRunFolder final {
public:
    // Makes the export folder (with missing parents) and the run's hidden
    // folder in it, after clearing such folders that runs killed before
    // their end left there. Throws FileError.
    explicit PhysicalExportRunFolder(QString exportFolder);
    // Without commit(), takes everything back: the hidden folder and the
    // folders this run made, when they are empty then.
    ~PhysicalExportRunFolder();

    PhysicalExportRunFolder(const PhysicalExportRunFolder &) = delete;
    PhysicalExportRunFolder &operator=(const PhysicalExportRunFolder &) = delete;

    // Where the run writes the file that is to end up at `finalPath`, a
    // path inside the export folder; its folder exists.
    QString stagedPath(const QString &finalPath) const;

    // Puts every staged file in its place, in the given order, replacing
    // files of the same names and leaving every other file in the folder.
    // Folders in the way are refused (FileError) before any file moves.
    void commit(const QStringList &finalPaths);

private:
    void takeBack() noexcept;

    QString m_exportFolder;
    QString m_runFolder;
    // The folders this run made, the export folder first, then its parents
    // upwards; each was missing before.
    QStringList m_madeFolders;
    bool m_committed = false;
};

} // namespace sarvinel
