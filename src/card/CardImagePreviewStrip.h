#pragma once

#include "search/CardImagePreviews.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <optional>

class QFrame;
class QHBoxLayout;

namespace sarvinel {

// How an image is shown in a tile: scaled down to fit the largest size a
// tile may take, never enlarged, with its scale in percent. An image
// without a positive size shows as a 180 by 120 placeholder at 100 percent.
struct FittedDisplayLayout {
    qreal width = 0;
    qreal height = 0;
    int percentage = 100;

    bool operator==(const FittedDisplayLayout &) const = default;
};
FittedDisplayLayout fittedDisplayLayout(const QSizeF &imageSize, const QSizeF &maximumDisplaySize);

// The row of local images under a card's body: one tile per preview, each
// scaled to fit `maximumDisplaySize` and marked with its scale; clicking a
// tile opens a larger view of the image in a popup below the row. The
// images are decoded from the previews' bytes; nothing here reads a file.
class CardImagePreviewStrip final : public QWidget {
    Q_OBJECT

public:
    explicit CardImagePreviewStrip(QWidget *parent = nullptr);
    ~CardImagePreviewStrip() override;

    // Rebuilds the tiles when the list or the size differs from the shown one.
    void setPreviews(const QList<CardImagePreview> &previews, const QSizeF &maximumDisplaySize);
    const QList<CardImagePreview> &previews() const { return m_previews; }

    // The preview shown in the zoom popup; none while it is closed.
    const std::optional<CardImagePreview> &zoomedPreview() const { return m_zoomedPreview; }
    void openZoom(const CardImagePreview &preview);
    void closeZoom();
    QFrame *zoomPopup() const { return m_zoomPopup; }

private:
    void rebuildTiles();

    QList<CardImagePreview> m_previews;
    QSizeF m_maximumDisplaySize;
    QHBoxLayout *m_row = nullptr;
    QList<QWidget *> m_tiles;
    std::optional<CardImagePreview> m_zoomedPreview;
    QPointer<QFrame> m_zoomPopup;
};

} // namespace sarvinel
