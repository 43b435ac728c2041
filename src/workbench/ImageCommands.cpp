/*
 * Brings image files into a card's vault and opens or reveals what a card's body points to. Chosen
 * and dropped files take the same route: they are filtered by name, copied in the background,
 * where size and content are checked, and their Markdown lines are then queued in the workbench
 * state as an insertion for the item they were meant for. Workers get copies of paths and leave
 * the state alone; the callbacks passed with them update it. The two routes differ on failure:
 * chosen images give their lines together or not at all, dropped ones are tried one by one.
 */
#include "workbench/ImageCommands.h"

#include "model/CardBodyParseLimit.h"
#include "model/LongCardBody.h"
#include "platform/BackgroundWork.h"
#include "platform/BackgroundWorkPool.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileError.h"
#include "platform/HeapTuning.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "search/ImageImport.h"
#include "workbench/DesktopHandOff.h"
#include "workbench/FilePanels.h"
#include "workbench/Workbench.h"

#include <QFileInfo>
#include <QMimeDatabase>

namespace sarvinel {

namespace {

// Refuses a regular file that is too large or whose content is no image.
// Folders, pipes and missing files are left to the import, which refuses
// them without reading.
void checkImageContent(const QString &path)
{
    // The size is tested before the content, so an oversized file is refused without being probed
    // for its type. The limit itself still passes: 268435456 bytes are accepted, one byte more is
    // refused.
    const QFileInfo info(path);
    if (!info.isFile())
        return;
    const QString name = lastPathComponent(path);
    if (info.size() > ImageCommands::maximumImageBytes) {
        throw FileError(FileError::Code::fileReadUnknown,
            ImageCommands::tr("The file \u201C%1\u201D is too large to insert as an image.")
                .arg(oneLineText(name)),
            path);
    }
    // Matching by content ignores the name, so a plain text file renamed to photo.png, which
    // passes the extension filter, is refused here.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchContent);
    if (!type.name().startsWith(QLatin1String("image/"))) {
        throw FileError(FileError::Code::fileReadUnknown,
            ImageCommands::tr("The file \u201C%1\u201D is not an image.").arg(oneLineText(name)), path);
    }
}

// The patterns are spelled in lower and upper case because a file dialog may match them by case. A
// mixed spelling such as .Png is in neither set.
QStringList imagePanelFilters()
{
    // Wider than the supported extensions; the chosen files are filtered
    // again afterwards.
    return {ImageCommands::tr("Images (*.jpg *.jpeg *.png *.gif *.tif *.tiff *.heic *.heif *.webp *.bmp *.svg "
                              "*.JPG *.JPEG *.PNG *.GIF *.TIF *.TIFF *.HEIC *.HEIF *.WEBP *.BMP *.SVG)")};
}

} // namespace

QStringList supportedImagePaths(const QStringList &paths)
{
    // Goes by the path alone and keeps duplicates, so a path given twice is copied twice. No match
    // gives an empty list, which the callers must handle before starting any work.
    QStringList kept;
    for (const QString &path : paths) {
        if (isImageFile(path))
            kept.append(path);
    }
    return kept;
}

// Copies one image into the vault of the target card; its Markdown line.
QString copyImageIntoVault(const QString &imagePath, const QString &vaultRoot, const QString &targetFileURL)
{
    // The callback uses the paths it is handed rather than the outer ones. The check comes before
    // the import, so a refused file never reaches the copying step; its exception leaves through
    // this call to the caller.
    return coordinatedReadWrite(imagePath, vaultRoot, FileWritingOption::forMerging,
        [&](const QString &image, const QString &root) {
            checkImageContent(image);
            return importImageIntoVault(image, root, targetFileURL);
        });
}

// What a drop of images gave: the lines of those copied, and the first
// failure.
struct DroppedImages {
    QStringList lines;
    // Empty means that no copy failed; later failures are not kept.
    QString failure;
};

QStringList copyImagesIntoVault(const QStringList &imagePaths, const QString &targetFileURL)
{
    // The root is looked up once, from the target card, and serves the whole list. An exception
    // ends the loop below and the lines gathered so far go with it, so the caller gets either a
    // line for every image or none.
    const QString vaultRoot = vaultRootForCard(targetFileURL);
    QStringList lines;
    for (const QString &image : imagePaths)
        lines.append(copyImageIntoVault(image, vaultRoot, targetFileURL));
    return lines;
}

void readCardImagePreviewsInBackground(const QString &body, const QString &cardFileURL, QObject *receiver,
    std::function<void(const QList<CardImagePreview> &)> done)
{
    // As the highlighter's parse of a long body does: it waits on the lane
    // of large parses for any other one to end, the pages the heaps hold
    // freed go back before the parse builds beside them, and what the parse
    // freed after it.
    const bool isLong = body.size() >= LongCardBody::heapHandBackLength;
    // Captures copies, since the read runs after this function has returned. A body beyond the
    // parse limit does not count as a long parse, so the heap is not handed back around it, though
    // it still takes the lane for large texts.
    auto read = [body, cardFileURL, isLong] {
        const bool isLongParse = isLong && !isBeyondCardBodyParseLimit(body);
        if (isLongParse)
            returnFreedHeapToSystem();
        QList<CardImagePreview> previews = cardImagePreviews(body, cardFileURL);
        if (isLongParse)
            returnFreedHeapToSystem();
        return previews;
    };
    // A failed read is dropped without a message, and `done` is not called from here.
    const auto failed = [](const QString &) {};
    if (isLong) {
        runInBackground<QList<CardImagePreview>>(
            receiver, std::move(read), std::move(done), failed, largeTextParseLane());
    } else {
        // Short bodies stay off the lane for large parses, so their previews do not wait behind a
        // long one.
        runInBackground<QList<CardImagePreview>>(receiver, std::move(read), std::move(done), failed);
    }
}

ImageCommands::ImageCommands(Workbench &workbench)
    : QObject()
    , m_workbench(workbench)
{
}

void ImageCommands::insertImage()
{
    WorkbenchState &state = m_workbench.state();
    const QString noTarget = tr("Select a card, inbox note, or literature note before inserting an image.");
    // The selection is taken before the panel opens, so that it can be compared with the one found
    // after it closes.
    const std::optional<WorkbenchState::ItemFile> asked = state.selectedItemFile();
    if (!asked) {
        state.reportCardError(noTarget);
        return;
    }
    const QStringList chosen = m_workbench.filePanels().chooseFiles({{QStringLiteral("panel.insertImage"),
        tr("Insert Image"), tr("Choose one or more image files to copy into the vault."), tr("Insert Image")},
        imagePanelFilters(), true});
    // No files means the panel was dismissed, which is not an error. Choosing files of which none
    // is supported is reported further down.
    if (chosen.isEmpty())
        return;
    // A refresh may land while the panel is open: another program renamed
    // or deleted the card. Its images would be copied for a card no editor
    // shows any more, and their links never inserted.
    const std::optional<WorkbenchState::ItemFile> target = state.selectedItemFile();
    // Selecting another item while the panel was open also ends here. When the ids match, the
    // newly read target is used from here on, so its file path is the current one.
    if (!target || target->id != asked->id) {
        state.reportCardError(noTarget);
        return;
    }
    // Unsupported files are left out silently as long as one image remains: choosing notes.txt and
    // a.png inserts a.png.
    const QStringList images = supportedImagePaths(chosen);
    if (images.isEmpty()) {
        state.reportCardError(tr("Choose a supported image file before inserting an image."));
        return;
    }
    insertImages(images, *target);
}

void ImageCommands::insertImages(const QStringList &imagePaths, const WorkbenchState::ItemFile &target)
{
    // The worker gets the file path and the list by value. The item's id is kept for the callback,
    // so the lines go to the item chosen at the start even when the selection has moved on during
    // the copying.
    runInBackground<QStringList>(
        this, [imagePaths, file = target.fileURL] { return copyImagesIntoVault(imagePaths, file); },
        [this, targetID = target.id](const QStringList &lines) {
            // All lines go into one insertion, joined by line ends, so two images make one block
            // of two lines.
            m_workbench.state().setPendingCardBodyInsertion(PendingCardBodyInsertion::make(targetID,
                lines.join(u'\n'), PendingCardBodyInsertion::Placement::trailingAttachmentBlock));
        },
        [this](const QString &description) {
            m_workbench.state().reportCardError(tr("Could not insert image: ") + description);
        });
}

void ImageCommands::importDroppedImages(const QStringList &filePaths, const WorkbenchState::ItemFile &target)
{
    const QStringList images = supportedImagePaths(filePaths);
    // A drop without images ends quietly, unlike the menu command, which reports it.
    if (images.isEmpty())
        return;
    runInBackground<DroppedImages>(
        this,
        [images, file = target.fileURL] {
            const QString vaultRoot = vaultRootForCard(file);
            DroppedImages dropped;
            for (const QString &image : images) {
                // Catching inside the loop lets the rest go on. With three images of which the
                // second fails, the lines of the first and third are inserted and the second's
                // failure is reported. Other exception types are not caught here and end the whole
                // loop.
                try {
                    dropped.lines.append(copyImageIntoVault(image, vaultRoot, file));
                } catch (const FileError &error) {
                    if (dropped.failure.isEmpty())
                        dropped.failure = error.description();
                }
            }
            return dropped;
        },
        [this, targetID = target.id](const DroppedImages &dropped) {
            // Both branches may run for one drop. Without any copied image no insertion is queued,
            // so an empty block is never added to the body.
            if (!dropped.lines.isEmpty()) {
                m_workbench.state().setPendingCardBodyInsertion(PendingCardBodyInsertion::make(targetID,
                    dropped.lines.join(u'\n'), PendingCardBodyInsertion::Placement::trailingAttachmentBlock));
            }
            if (!dropped.failure.isEmpty())
                m_workbench.state().reportCardError(tr("Could not insert image: ") + dropped.failure);
        },
        [this](const QString &description) {
            m_workbench.state().reportCardError(tr("Could not insert image: ") + description);
        });
}

std::optional<QUrl> ImageCommands::artifactTargetURL(const ArtifactReference &artifact, const QString &itemFileURL)
{
    // A local destination is resolved against the item's own file. Whether the file exists is not
    // tested here; the callers leave that to the helpers they pass the path to.
    if (artifact.isLocalFile())
        return QUrl::fromLocalFile(resolveArtifactURL(artifact.destination, itemFileURL));
    // Strict parsing refuses a malformed address instead of repairing it. The error is reported
    // here, so a caller that gets nothing back just returns.
    const QUrl url(artifact.destination, QUrl::StrictMode);
    if (!url.isValid() || artifact.destination.isEmpty()) {
        m_workbench.state().reportCardError(tr("Artifact target cannot be opened: ") + artifact.destination);
        return std::nullopt;
    }
    return url;
}

void ImageCommands::openArtifactReference(const ArtifactReference &artifact, const ZettelCard &card)
{
    openArtifact(artifact, card.fileURL);
}

void ImageCommands::openArtifact(const ArtifactReference &artifact, const QString &itemFileURL)
{
    const std::optional<QUrl> url = artifactTargetURL(artifact, itemFileURL);
    if (!url)
        return;
    // A local path goes through the helper that reports a missing file, while any other address is
    // handed to the desktop.
    if (artifact.isLocalFile()) {
        openFileIfPresent(m_workbench, url->toLocalFile(), tr("Artifact target not found: ") + artifact.destination);
        return;
    }
    handToDesktop(m_workbench, *url, artifact.destination);
}

void ImageCommands::revealArtifactReference(const ArtifactReference &artifact, const ZettelCard &card)
{
    // Tested before the target is worked out, so a web link gets this message and not one about an
    // address that cannot be opened.
    if (!artifact.isLocalFile()) {
        m_workbench.state().reportCardError(tr("Only local artifact files can be revealed in File Manager."));
        return;
    }
    if (const std::optional<QUrl> url = artifactTargetURL(artifact, card.fileURL))
        revealFileIfPresent(m_workbench, url->toLocalFile(), tr("Artifact target not found: ") + artifact.destination);
}

} // namespace sarvinel
