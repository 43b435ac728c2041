#pragma once

#include "model/CardKinds.h"
#include "model/CardReferences.h"
#include "search/CardImagePreviews.h"
#include "workbench/WorkbenchState.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace sarvinel {

class Workbench;

// Files that cards point to: Insert Image copies chosen images into the
// vault's "images" folder and queues their Markdown lines for the selected
// card's body; Open and Reveal act on a link or image written in a placed
// card's body. None of them writes a card file or refreshes the vault: the
// body editor saves the inserted lines, and the change monitor sees the
// new images.
class ImageCommands final : public QObject {
    Q_OBJECT

public:
    // Larger files are refused rather than copied into the vault.
    static constexpr qint64 maximumImageBytes = 256LL * 1024 * 1024;

    explicit ImageCommands(Workbench &workbench);

    void insertImage();
    // Files dropped on an item's body: the images among them are copied
    // like chosen ones and their lines queued for that item; an image that
    // cannot be copied is reported, and the others still go in.
    void importDroppedImages(const QStringList &filePaths, const WorkbenchState::ItemFile &target);
    void openArtifactReference(const ArtifactReference &artifact, const ZettelCard &card);
    // The same for a link in the body of any item, by the item's file.
    void openArtifact(const ArtifactReference &artifact, const QString &itemFileURL);
    void revealArtifactReference(const ArtifactReference &artifact, const ZettelCard &card);

private:
    void insertImages(const QStringList &imagePaths, const WorkbenchState::ItemFile &target);
    // The artifact's target, or none after reporting that it cannot be opened.
    std::optional<QUrl> artifactTargetURL(const ArtifactReference &artifact, const QString &itemFileURL);

    Workbench &m_workbench;
};

// The chosen files whose extension, in any case, is a supported image
// extension, in their order.
QStringList supportedImagePaths(const QStringList &paths);

// Copies the images, in order, into the images folder of the vault the
// target card lies in, and returns their Markdown lines. A file that is
// not an image by its content, or too large, is refused; the first failure
// is thrown and images copied before it stay.
QStringList copyImagesIntoVault(const QStringList &imagePaths, const QString &targetFileURL);

// Reads the previews of the images `body` embeds away from the main thread
// and hands them to `done` on it, unless `receiver` is gone by then; a body
// whose previews cannot be read shows none.
void readCardImagePreviewsInBackground(const QString &body, const QString &cardFileURL, QObject *receiver,
    std::function<void(const QList<CardImagePreview> &)> done);

} // namespace sarvinel
