/*
 * Shows a popup of fixed width with a card's address, title, body and footer, each long text cut
 * to the room it has. The opening function builds the popover, fills it, places it and then shows
 * it, so its size is settled before it appears. Filling it again is cheap when nothing changed,
 * because it keeps a copy of what it last showed. Hiding it runs the caller's callback at most
 * once, and closing it deletes it, so the returned pointer is good only until then.
 */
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

#include <utility>

namespace sarvinel {

namespace {

constexpr int popoverWidth = 340;

// At most `lines` lines of `text` at `width`, the last cut with "…". The
// text's own line ends are blanks: the lines are the popover's.
QString clippedLines(const QString &text, const QFontMetrics &metrics, int width, int lines)
{
    QString result;
    QString rest = oneLineText(text);
    for (int line = 0; line < lines && !rest.isEmpty(); ++line) {
        // The last allowed line takes all that is left and is elided; an earlier line ends the
        // loop as soon as the rest fits, and eliding then changes nothing.
        if (line == lines - 1 || metrics.horizontalAdvance(rest) <= width) {
            result += metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // Break after the last blank that still fits, else inside the word.
        qsizetype fit = rest.size();
        // Stopping at 1 puts at least one character on each line, so the loop moves on even when
        // the width is too small for any.
        while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > width)
            --fit;
        // One character more than fits is searched, so a blank right after the last fitting word
        // counts. For "alpha beta" with 5 characters fitting, the blank at 5 is found, the line is
        // "alpha" and the rest is trimmed to "beta".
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
    // The labels are filled again for later content, so the other branch removes a tooltip left
    // from a text that was cut.
    if (wholeOnToolTip && shown != whole)
        setPlainToolTip(label, whole);
    else
        label->setToolTip(QString());
}

} // namespace

// Builds the labels empty; showTile() fills them. The labels are children of the popover and are
// deleted with it.
WritingAssemblyTileDetailsPopover::WritingAssemblyTileDetailsPopover(const QFont &baseFont, QWidget *parent,
                                                                     std::function<void()> onHide)
    : QFrame(parent, Qt::Popup)
    , m_onHide(std::move(onHide))
{
    setObjectName(QStringLiteral("writingAssembly.canvasCard.details"));
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(baseFont);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_id = new ToneLabel(QString(), [](const QPalette &palette) { return ViewPalette::secondaryText(palette); }, this);
    m_id->setObjectName(QStringLiteral("writingAssembly.canvasCard.details.id"));
    m_id->setFont(ViewPalette::monospacedFont(baseFont, ViewPalette::TextStyle::caption, QFont::Medium));
    header->addWidget(m_id, 0, Qt::AlignBaseline);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("writingAssembly.canvasCard.details.title"));
    // Keeps markup in a title visible as typed instead of having the label interpret it.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ViewPalette::font(baseFont, ViewPalette::TextStyle::headline));
    header->addWidget(m_title, 1, Qt::AlignBaseline);
    column->addLayout(header);

    m_body = new ToneLabel(QString(), [](const QPalette &palette) { return ViewPalette::secondaryText(palette); }, this);
    m_body->setObjectName(QStringLiteral("writingAssembly.canvasCard.details.body"));
    m_body->setFont(ViewPalette::font(baseFont, ViewPalette::TextStyle::callout));
    column->addWidget(m_body);

    m_footer = new ToneLabel(QString(), [](const QPalette &palette) { return ViewPalette::tertiaryText(palette); },
                             this);
    m_footer->setObjectName(QStringLiteral("writingAssembly.canvasCard.details.footer"));
    m_footer->setFont(ViewPalette::font(baseFont, ViewPalette::TextStyle::caption));
    column->addWidget(m_footer);

    setFixedWidth(popoverWidth);
}

// Compares the item's card reference, title and body with what was last shown, so a tile that
// differs only in zoom, selection or place changes nothing here.
void WritingAssemblyTileDetailsPopover::showTile(const WritingAssemblyCanvasTile &tile)
{
    Source source{tile.item.cardReference, std::nullopt};
    // The texts are copied rather than the pointer, since equal pointers would not reveal a text
    // edited in place. No value stands for a missing card, which differs from a card with empty
    // texts.
    if (tile.card)
        source.card = std::pair(tile.card->title, tile.card->body);
    if (m_shown == source)
        return;
    m_shown = std::move(source);

    // The width less the 14 point margins on both sides: 340 - 28 = 312.
    const int textWidth = popoverWidth - 28;
    // Set before the title, whose room depends on the address's size hint: a hint of 70 leaves 312
    // - 70 - 8 = 234.
    m_id->setText(tile.idText());
    showCutText(m_title,
                clippedLines(tile.title(), m_title->fontMetrics(), textWidth - m_id->sizeHint().width() - 8, 2),
                tile.title(), true);
    const QString summary = WritingAssemblyCanvasTile::bodySummary(tile.card);
    showCutText(m_body, clippedLines(summary, m_body->fontMetrics(), textWidth, 8), summary, false);
    // The number of links is counted only now that the popover shows them.
    const QString footerText = WritingAssemblyCanvasTile::footerText(tile.item, tile.card);
    showCutText(m_footer, elidedOneLine(m_footer->fontMetrics(), footerText, textWidth), footerText, true);
    // The body may take more or fewer lines than before.
    adjustSize();
}

void WritingAssemblyTileDetailsPopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    // The member is emptied before the callback runs, so a second hide, even one caused by the
    // callback itself, finds nothing to call.
    if (m_onHide)
        std::exchange(m_onHide, nullptr)();
}

WritingAssemblyTileDetailsPopover *openWritingAssemblyTileDetails(const WritingAssemblyCanvasTile &tile,
                                                                  const QFont &baseFont, QPoint globalTopLeft,
                                                                  QWidget *parent, std::function<void()> onHide)
{
    auto *popover = new WritingAssemblyTileDetailsPopover(baseFont, parent, std::move(onHide));
    // Filled before it is moved and shown, because showTile() ends by adjusting the size to the
    // texts.
    popover->showTile(tile);
    popover->move(globalTopLeft);
    popover->show();
    return popover;
}

} // namespace sarvinel
