#include "assembly/views/WritingAssemblyCanvasTileDetails.h"

#include "assembly/views/WritingAssemblyCanvasTile.h"
#include "ui/OneLineText.h"
#include "ui/PlainToolTip.h"
#include "ui/ToneLabel.h"
#include "ui/ViewPalette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int popoverWidth = 340;

class TileDetailsPopover final : public QFrame {
public:
    std::function<void()> onHide;

    explicit TileDetailsPopover(QWidget *parent)
        : QFrame(parent, Qt::Popup)
    {
        setObjectName(QStringLiteral("writingAssembly.canvasCard.details"));
        setFrameShape(QFrame::StyledPanel);
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void hideEvent(QHideEvent *event) override
    {
        QFrame::hideEvent(event);
        if (onHide)
            std::exchange(onHide, nullptr)();
    }
};

// At most `lines` lines of `text` at `width`, the last cut with "…". The
// text's own line ends are blanks: the lines are the popover's.
QString clippedLines(const QString &text, const QFontMetrics &metrics, int width, int lines)
{
    QString result;
    QString rest = oneLineText(text);
    for (int line = 0; line < lines && !rest.isEmpty(); ++line) {
        if (line == lines - 1 || metrics.horizontalAdvance(rest) <= width) {
            result += metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Break after the last blank that still fits, else inside the word.
        qsizetype fit = rest.size();
        while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > width)
            --fit;
        const qsizetype blank = rest.left(fit + 1).lastIndexOf(QLatin1Char(' '));
        const qsizetype end = blank > 0 ? blank : fit;
        result += rest.left(end) + QLatin1Char('\n');
        rest = rest.mid(end).trimmed();
    }
    return result;
}

// A text the popover cuts short is read whole by assistive tools; the
// title and the file name are also shown whole under the pointer. The body
// is not: its card is one click away.
void showCutText(QLabel *label, const QString &shown, const QString &whole, bool wholeOnToolTip)
{
    label->setText(shown);
    label->setAccessibleName(whole);
    if (wholeOnToolTip && shown != whole)
        setPlainToolTip(label, whole);
}

} // namespace

QWidget *openWritingAssemblyTileDetails(const WritingAssemblyCanvasTile &tile, const QFont &baseFont,
                                        QPoint globalTopLeft, QWidget *parent, std::function<void()> onHide)
{
    auto *popover = new TileDetailsPopover(parent);
    popover->setFont(baseFont);
    auto *column = new QVBoxLayout(popover);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    const int textWidth = popoverWidth - 28;

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *id = new ToneLabel(tile.idText(), [](const QPalette &palette) { return ViewPalette::secondaryText(palette); },
                             popover);
    id->setFont(ViewPalette::monospacedFont(baseFont, ViewPalette::TextStyle::caption, QFont::Medium));
    header->addWidget(id, 0, Qt::AlignBaseline);
    auto *title = new QLabel(popover);
    title->setObjectName(QStringLiteral("writingAssembly.canvasCard.details.title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(ViewPalette::font(baseFont, ViewPalette::TextStyle::headline));
    showCutText(title, clippedLines(tile.title(), title->fontMetrics(), textWidth - id->sizeHint().width() - 8, 2),
                tile.title(), true);
    header->addWidget(title, 1, Qt::AlignBaseline);
    column->addLayout(header);

    auto *body = new ToneLabel(QString(), [](const QPalette &palette) { return ViewPalette::secondaryText(palette); },
                               popover);
    body->setObjectName(QStringLiteral("writingAssembly.canvasCard.details.body"));
    body->setFont(ViewPalette::font(baseFont, ViewPalette::TextStyle::callout));
    const QString summary = WritingAssemblyCanvasTile::bodySummary(tile.card);
    showCutText(body, clippedLines(summary, body->fontMetrics(), textWidth, 8), summary, false);
    column->addWidget(body);

    auto *footer = new ToneLabel(QString(), [](const QPalette &palette) { return ViewPalette::tertiaryText(palette); },
                                 popover);
    footer->setObjectName(QStringLiteral("writingAssembly.canvasCard.details.footer"));
    footer->setFont(ViewPalette::font(baseFont, ViewPalette::TextStyle::caption));
    // The number of links is counted only now that the popover opens.
    const QString footerText = WritingAssemblyCanvasTile::footerText(tile.item, tile.card);
    showCutText(footer, elidedOneLine(footer->fontMetrics(), footerText, textWidth), footerText, true);
    column->addWidget(footer);

    popover->setFixedWidth(popoverWidth);
    popover->onHide = std::move(onHide);
    popover->adjustSize();
    popover->move(globalTopLeft);
    popover->show();
    return popover;
}

} // namespace sarvinel
