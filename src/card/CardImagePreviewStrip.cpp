/*
 * Draws a row of clickable image tiles from in-memory bytes and opens one image at a time in a
 * larger popup. Setting previews rebuilds the tiles, and each tile reads its image's size,
 * computes a fitted layout and decodes at about the device pixels it will cover. A click hands the
 * tile's own copy of the preview on to the zoom code, which decodes the bytes again at a larger
 * bound. The zoomed preview and the popup pointer are kept in step by closing the old popup before
 * a new one is recorded, and by clearing the preview when the popup is destroyed.
 */
#include "card/CardImagePreviewStrip.h"

#include "ui/ContentUnavailableView.h"
#include "ui/Identifiers.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"
#include "vault/CardOperationError.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace sarvinel {

namespace {

constexpr QSizeF placeholderSize(180, 120);
constexpr QSize zoomMaximumSize(760, 560);
constexpr QSize zoomPlaceholderSize(360, 240);

QString destinationComponent(const CardImagePreview &preview)
{
    return accessibilityIdentifierComponent(preview.artifact.destination, QStringLiteral("artifact"));
}

// The image the bytes make, decoded at no more than `bound` device pixels
// (a reader that can scale while decoding does less work); null when the
// bytes make no image.
QImage decodedImage(const QByteArray &bytes, const QSizeF &bound)
{
    // The reader opens the buffer itself and reads from it later, so the buffer has to outlive it.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Only ever scales down: 4000 by 3000 within 360 by 240 decodes at 320 by 240, while a smaller
    // image keeps its own size. An empty bound, or a size the reader can't tell beforehand, leads
    // to a full decode. The scaled size has to be set before read().
    if (size.isValid() && !bound.isEmpty() && (size.width() > bound.width() || size.height() > bound.height()))
        reader.setScaledSize(size.scaled(bound.toSize(), Qt::KeepAspectRatio));
    return reader.read();
}

// The size of the image the bytes make, without decoding it.
QSizeF imageSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return QSizeF(reader.size());
}

// One preview: the image at its fitted size with the scale in the top
// trailing corner, or the photo symbol when the bytes make no image.
class CardImagePreviewTile final : public QAbstractButton {
public:
    CardImagePreviewTile(const CardImagePreview &preview, const QSizeF &maximumDisplaySize, QWidget *parent)
        : QAbstractButton(parent)
    {
        const QSizeF size = imageSize(preview.imageData);
        m_layout = fittedDisplayLayout(size, maximumDisplaySize);
        // Taken once, at construction; painting stretches whatever was decoded over the tile's
        // rectangle, so a later change of ratio affects sharpness but not layout.
        const qreal ratio = devicePixelRatioF();
        if (size.width() > 0 && size.height() > 0)
            m_image = decodedImage(preview.imageData, QSizeF(m_layout.width, m_layout.height) * ratio);
        if (!m_image.isNull())
            m_image.setDevicePixelRatio(ratio);
        // The header may give a size although the pixels then fail to decode, so the choice rests
        // on the decoded image and not on the layout. A very flat image could round to zero, hence
        // the minimum of one pixel per side below.
        const QSizeF shown = m_image.isNull() ? placeholderSize : QSizeF(m_layout.width, m_layout.height);
        setFixedSize(std::max(1, int(std::round(shown.width()))), std::max(1, int(std::round(shown.height()))));
        setCursor(Qt::PointingHandCursor);
        // Reachable with Tab, but a click doesn't take the focus from the widget that has it.
        setFocusPolicy(Qt::TabFocus);
        setToolTip(tr("Zoom ") + preview.title());
        setIdentifier(this, QStringLiteral("mainBox.imagePreview.") + destinationComponent(preview),
            tr("Zoom image ") + preview.title());
    }

    const FittedDisplayLayout &fittedLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (m_image.isNull()) {
            // The colour is looked up at each paint, so the symbol follows a changed palette.
            const QColor color = ViewPalette::secondaryText(palette());
            const int side = 28;
            painter.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side),
                SymbolIcon::pixmap(QStringLiteral("photo"), color, side, devicePixelRatioF()));
            return;
        }
        painter.drawImage(rect(), m_image);
        paintBadge(painter);
    }

private:
    void paintBadge(QPainter &painter)
    {
        QFont font = ViewPalette::font(this->font(), ViewPalette::TextStyle::caption, QFont::DemiBold);
        // A font sized in pixels reports a point size of -1; the floor of 6 covers that as well as
        // very small captions.
        font.setPointSizeF(std::max<qreal>(font.pointSizeF() - 1, 6));
        font.setStyleHint(QFont::Monospace);
        const QString text = QString::number(m_layout.percentage) + u'%';
        const QFontMetricsF metrics(font);
        // Leaves 6 units on the left and right of the text and 3 above and below.
        const QSizeF badge(metrics.horizontalAdvance(text) + 12, metrics.height() + 6);
        const QRectF box(width() - 6 - badge.width(), 6, badge.width(), badge.height());
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.82);
        painter.fillPath(capsule, fill);
        painter.setFont(font);
        painter.setPen(ViewPalette::primaryText(palette()));
        painter.drawText(box, Qt::AlignCenter, text);
    }

    FittedDisplayLayout m_layout;
    QImage m_image;
};

// The larger view of one image, with its title below.
QFrame *makeZoomView(const CardImagePreview &preview, QWidget *parent)
{
    auto *frame = new QFrame(parent, Qt::Popup);
    frame->setFrameShape(QFrame::StyledPanel);
    // Closing schedules the frame's deletion rather than just hiding it, so holders need a guarded
    // pointer.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    setIdentifier(frame, QStringLiteral("mainBox.imageZoom.") + destinationComponent(preview));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    const qreal ratio = frame->devicePixelRatioF();
    QImage image = decodedImage(preview.imageData, QSizeF(zoomMaximumSize) * ratio);
    if (!image.isNull()) {
        // Fits the maximum without enlarging: a 300 by 200 image at ratio 2 would scale to 760
        // wide, but is bounded to 150 by 100 logical units, which are its own 300 by 200 pixels.
        const QSize shown = image.size().scaled(zoomMaximumSize, Qt::KeepAspectRatio).boundedTo(image.size() / ratio);
        auto *label = new QLabel(frame);
        QPixmap pixmap = QPixmap::fromImage(image.scaled(shown * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pixmap.setDevicePixelRatio(ratio);
        label->setPixmap(pixmap);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label, 0, Qt::AlignCenter);
    } else {
        auto *unavailable = new ContentUnavailableView(
            {QStringLiteral("photo"), QObject::tr("Image unavailable"), QString(), QString(), QString(), QString()},
            {}, frame);
        unavailable->setFixedSize(zoomPlaceholderSize);
        column->addWidget(unavailable);
    }
    auto *title = new QLabel(preview.title(), frame);
    title->setFont(ViewPalette::font(title->font(), ViewPalette::TextStyle::caption));
    ViewPalette::setForeground(title, ViewPalette::secondaryText(title->palette()));
    // Keeps a title that contains markup from being rendered as rich text.
    title->setTextFormat(Qt::PlainText);
    column->addWidget(title);
    return frame;
}

} // namespace

FittedDisplayLayout fittedDisplayLayout(const QSizeF &imageSize, const QSizeF &maximumDisplaySize)
{
    // Written as a negation so that NaN is caught along with zero and the negative size of an
    // unreadable image.
    if (!(imageSize.width() > 0) || !(imageSize.height() > 0))
        return {placeholderSize.width(), placeholderSize.height(), 100};
    // The tighter side decides: 1200 by 800 within 600 by 600 gives min(0.5, 0.75, 1), so 600 by
    // 400 at 50 percent.
    const qreal scale = std::min({maximumDisplaySize.width() / imageSize.width(),
        maximumDisplaySize.height() / imageSize.height(), qreal(1)});
    return {imageSize.width() * scale, imageSize.height() * scale, int(std::round(scale * 100))};
}

CardImagePreviewStrip::CardImagePreviewStrip(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("mainBox.imagePreviews"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
    // The stretch stays the last item and takes the spare width, which keeps the tiles together at
    // the leading side.
    m_row->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

CardImagePreviewStrip::~CardImagePreviewStrip()
{
    // Must happen while the members still exist: left to the base class as a child, the popup
    // would announce its destruction to the handler that resets m_zoomedPreview after that member
    // is gone.
    delete m_zoomPopup.data();
}

void CardImagePreviewStrip::setPreviews(const QList<CardImagePreview> &previews, const QSizeF &maximumDisplaySize)
{
    // A rebuild decodes every image again, so an unchanged call stops here.
    if (previews == m_previews && maximumDisplaySize == m_maximumDisplaySize && m_tiles.size() == previews.size())
        return;
    m_previews = previews;
    m_maximumDisplaySize = maximumDisplaySize;
    rebuildTiles();
}

void CardImagePreviewStrip::rebuildTiles()
{
    // A deleted widget leaves its layout by itself, so only the stretch remains in the row.
    for (QWidget *tile : std::as_const(m_tiles))
        delete tile;
    m_tiles.clear();
    for (const CardImagePreview &preview : std::as_const(m_previews)) {
        auto *tile = new CardImagePreviewTile(preview, m_maximumDisplaySize, this);
        // The preview is captured by value, since m_previews may be replaced later.
        connect(tile, &QAbstractButton::clicked, this, [this, preview] { openZoom(preview); });
        // The count before appending is the next free index, which lies just ahead of the stretch.
        m_row->insertWidget(int(m_tiles.size()), tile, 0, Qt::AlignTop | Qt::AlignLeft);
        m_tiles.append(tile);
    }
}

void CardImagePreviewStrip::openZoom(const CardImagePreview &preview)
{
    // Comes first because it also clears m_zoomedPreview, which is set next.
    closeZoom();
    m_zoomedPreview = preview;
    QFrame *popup = makeZoomView(preview, this);
    m_zoomPopup = popup;
    // A replaced popup is disconnected in closeZoom(), so only the current one
    // reaches here. It must not be looked at through m_zoomPopup: by the time
    // a widget announces its destruction it is no longer a QFrame.
    connect(popup, &QObject::destroyed, this, [this] { m_zoomedPreview.reset(); });
    popup->adjustSize();
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
}

void CardImagePreviewStrip::closeZoom()
{
    if (m_zoomPopup) {
        // The deletion follows later, after a new preview may have been recorded; still connected,
        // the old popup would then clear it.
        disconnect(m_zoomPopup, &QObject::destroyed, this, nullptr);
        m_zoomPopup->close();
    }
    // With the handler disconnected, nothing else would clear the preview.
    m_zoomedPreview.reset();
}

} // namespace sarvinel
