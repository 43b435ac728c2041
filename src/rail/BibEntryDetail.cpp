/*
 * Builds the widgets that present one bibliography source: a painted row of small marks, labelled
 * text lines, and the detail pane that puts a header above either the literature note or a
 * summary. The marks are computed once as data, and measuring, hit testing and painting all go
 * through the same rectangles, so a tool tip belongs to the mark drawn under the pointer. The pane
 * copies its content before it builds anything, because the summary is made from that copy.
 * Whether there is a literature note decides the body once, in the constructor, so the pane holds
 * either a note view or a summary and not both.
 */
#include "rail/BibEntryDetail.h"

#include "rail/BibTabRules.h"
#include "rail/RailControls.h"
#include "ui/RailPalette.h"
#include "ui/CutTextLabel.h"
#include "ui/Identifiers.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"
#include "ui/WordsCutToWidth.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int badgeSide = 13;
// Margin on all four sides of the detail pane, in device-independent pixels.
constexpr int detailInset = 12;

// Wrapped text the user can select. Its least size is one line: a wrapped
// label otherwise claims the height of its narrowest layout, which a
// scroll area then spreads as gaps between the lines of a summary.
//
// A word too wide for the rail, such as a long attachment file name, is cut
// in its middle with "…" (cutWordsToWidth) rather than at the rail's edge
// with no sign. Assistive tools, the tool tip and a copy of a selection
// have the whole text (CutTextLabel).
class SelectableWrappedLabel final : public CutTextLabel {
public:
    SelectableWrappedLabel(const QString &text, QWidget *parent)
        : CutTextLabel(text, parent)
    {
        // Values come from bibliography fields. Without this, QLabel guesses the format and would
        // render a value that looks like markup instead of showing its characters.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    // The zero width lets a layout make the label narrower than its longest word, which is the
    // case the cutting in resizeEvent handles.
    QSize minimumSizeHint() const override { return QSize(0, fontMetrics().lineSpacing()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const int width = contentsRect().width();
        // Each cut starts from the whole text, not from what is shown, so widening the label
        // brings back characters an earlier, narrower width removed. With no usable width yet, the
        // text is kept uncut.
        showCut(width > 0 ? cutWordsToWidth(wholeText(), font(), width) : CutText::kept(wholeText()));
    }
};

// Has the shape of a badge's colour role: it takes the palette at painting time, so the 55 %
// opacity applies to whatever secondary colour is current then.
QColor fadedSecondaryText(const QPalette &palette)
{
    return RailPalette::withOpacity(RailPalette::secondaryText(palette), 0.55);
}

} // namespace

// The literature note mark is appended in both cases, so the result holds one to four marks and is
// not empty. The colours are stored as functions of a palette, not as colours, so the list stays
// valid when the palette changes.
QList<BibSourceBadge> bibSourceBadges(const BibTeXEntry &entry, bool hasLiteratureNote)
{
    QList<BibSourceBadge> badges;
    if (hasLiteratureNote)
        badges.append({QStringLiteral("note.text"), QString(),
            QCoreApplication::translate("BibSourceBadges", "Literature note"), RailPalette::link});
    else
        badges.append({QStringLiteral("note.text"), QString(),
            QCoreApplication::translate("BibSourceBadges", "No literature note"), fadedSecondaryText});
    // The number of files is not shown: one file gives "File", and two or twenty give the same
    // "Multiple files".
    const qsizetype files = entry.attachments().size();
    if (files > 0)
        badges.append({QStringLiteral("doc"), QString(),
            files == 1 ? QCoreApplication::translate("BibSourceBadges", "File")
                       : QCoreApplication::translate("BibSourceBadges", "Multiple files"),
            RailPalette::secondaryText});
    if (entry.hasDOI()) {
        const QString doi = QCoreApplication::translate("BibSourceBadges", "DOI");
        // The empty symbol makes this a text mark: badgeRects measures the text and paintEvent
        // draws it instead of a pixmap. The same word serves as its help.
        badges.append({QString(), doi, doi, RailPalette::secondaryText});
    }
    if (entry.hasURL())
        badges.append({QStringLiteral("link"), QString(), QCoreApplication::translate("BibSourceBadges", "URL"),
            RailPalette::secondaryText});
    return badges;
}

BibSourceBadges::BibSourceBadges(const BibTeXEntry &entry, bool hasLiteratureNote, QWidget *parent)
    : QWidget(parent)
    , m_badges(bibSourceBadges(entry, hasLiteratureNote))
{
    // The row is exactly as large as sizeHint says, so a layout does not stretch it into empty
    // space beside the last mark.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QStringList helps;
    for (const BibSourceBadge &badge : m_badges)
        helps.append(badge.help);
    // The marks are painted and have no child widgets, so assistive tools learn of them from this
    // name, for example "Literature note, File, DOI".
    setAccessibleName(helps.join(QStringLiteral(", ")));
}

// Used for both measuring and painting. A different font in either place would make a text mark
// overflow its rectangle or sit loosely in it.
QFont BibSourceBadges::textFont() const
{
    return RailPalette::caption2(font(), QFont::DemiBold);
}

// Lays the marks out from the left, in the order of m_badges, one rectangle for each at the same
// index. A symbol is 13 wide and a text as wide as its advance. With two symbols the rectangles
// start at 0 and 18, since 5 is left between them.
QList<QRect> BibSourceBadges::badgeRects() const
{
    QList<QRect> rects;
    const QFontMetrics metrics(textFont());
    // All marks share the taller of symbol and text line, so a row with and without a text mark
    // has the same height.
    const int height = std::max(badgeSide, metrics.height());
    int x = 0;
    for (const BibSourceBadge &badge : m_badges) {
        const int width = badge.symbol.isEmpty() ? metrics.horizontalAdvance(badge.text) : badgeSide;
        rects.append(QRect(x, 0, width, height));
        x += width + spacing;
    }
    return rects;
}

// The gaps between marks belong to none of them: after a first symbol covering x 0 to 12, x 13 to
// 17 gives -1.
int BibSourceBadges::badgeAt(const QPoint &point) const
{
    const QList<QRect> rects = badgeRects();
    for (qsizetype position = 0; position < rects.size(); ++position) {
        if (rects.at(position).contains(point))
            return int(position);
    }
    return -1;
}

QSize BibSourceBadges::sizeHint() const
{
    const QList<QRect> rects = badgeRects();
    // QRect::right() is the last pixel inside the rectangle, hence the 1. Two symbols end at pixel
    // 30 and give a width of 31, with no spacing after the last.
    return rects.isEmpty() ? QSize(0, badgeSide) : QSize(rects.last().right() + 1, rects.last().height());
}

bool BibSourceBadges::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int badge = badgeAt(help->pos());
        if (badge >= 0)
            QToolTip::showText(help->globalPos(), m_badges.at(badge).help, this);
        else
            QToolTip::hideText();
        // Handled over a gap as well: the tip of the mark just left is hidden there, and the event
        // does not go on to a parent that might show its own.
        return true;
    }
    return QWidget::event(event);
}

void BibSourceBadges::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(textFont());
    const QList<QRect> rects = badgeRects();
    for (qsizetype position = 0; position < m_badges.size(); ++position) {
        const BibSourceBadge &badge = m_badges.at(position);
        const QColor color = badge.color(palette());
        QRect rect = rects.at(position);
        if (badge.symbol.isEmpty()) {
            painter.setPen(color);
            painter.drawText(rect, Qt::AlignCenter, badge.text);
        } else {
            // Centres the symbol in the shared height: with a row 17 high its top is at 2. Moving
            // the top also shrinks this copy of the rectangle, which does no harm because only its
            // top left corner is used afterwards.
            rect.setTop((rect.height() - badgeSide) / 2);
            painter.drawPixmap(rect.topLeft(), SymbolIcon::pixmap(badge.symbol, color, badgeSide, devicePixelRatioF()));
        }
    }
}

// The value is kept apart from its label because the label may show it cut, and value() has to
// return it whole.
BibDetailLine::BibDetailLine(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_valueText(value)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(3);
    m_label = new ContextSectionLabel(label, this);
    stack->addWidget(m_label);
    m_value = new SelectableWrappedLabel(value, this);
    m_value->setFont(RailPalette::caption(font()));
    m_value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ViewPalette::setForeground(m_value, RailPalette::secondaryText(palette()));
    stack->addWidget(m_value);
    setAccessibleName(label + QStringLiteral(": ") + value);
}

QString BibDetailLine::label() const
{
    return m_label->text();
}

QString BibDetailLine::value() const
{
    return m_valueText;
}

void BibDetailLine::changeEvent(QEvent *event)
{
    // The value is null until the constructor has made it, and this event can arrive for the
    // widget before then. Setting the child's palette sends the event to the child and not back to
    // this line, so it does not loop.
    QWidget::changeEvent(event);
    // The value's own palette fixes its text colour: set it again from the
    // line's new palette.
    if (event->type() == QEvent::PaletteChange && m_value)
        ViewPalette::setForeground(m_value, RailPalette::secondaryText(palette()));
}

BibSourcePreviewSummary::BibSourcePreviewSummary(const BibTeXEntry &entry, QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    if (entry.hasDOI())
        stack->addWidget(new BibDetailLine(tr("DOI"), entry.field(QStringLiteral("doi")).value_or(QString()), this));
    if (entry.hasURL())
        stack->addWidget(new BibDetailLine(tr("URL"), entry.field(QStringLiteral("url")).value_or(QString()), this));
    const QList<BibTeXAttachment> attachments = entry.attachments();
    if (!attachments.isEmpty())
        stack->addWidget(new BibDetailLine(bibAttachmentsLabel(attachments.size()), bibAttachmentNamesText(attachments), this));
    // A layout leaves out a hidden widget together with its spacing, so a source without DOI, URL
    // and files leaves no gap. Because the widget is hidden explicitly, showing its parent does
    // not bring it back.
    if (stack->isEmpty())
        hide();
}

QList<BibDetailLine *> BibSourcePreviewSummary::lines() const
{
    return layoutWidgets<BibDetailLine>(layout());
}

BibEntryDetail::BibEntryDetail(const Content &content, const PinnedBodyViewFactory &makeBodyView,
    std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
{
    const BibTeXEntry &entry = content.entry;
    setIdentifier(this, QStringLiteral("mainBox.bib.detail.") + entry.key);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(detailInset, detailInset, detailInset, detailInset);
    stack->setSpacing(10);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    m_header = new QWidget(this);
    auto *titles = new QVBoxLayout(m_header);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(5);
    titles->addWidget(new RailTextLabel(entry.key, RailPalette::monospacedCaption(font(), QFont::DemiBold),
        RailPalette::accentText, m_header));
    titles->addWidget(new RailWrappedTextLabel(entry.displayTitle(),
        ViewPalette::font(font(), ViewPalette::TextStyle::headline, QFont::DemiBold), RailPalette::primaryText, 0,
        m_header));
    // An absent and an empty creator are treated alike: no label is added, since an empty one
    // would still take a line and its spacing.
    const std::optional<QString> creator = entry.creator();
    if (creator && !creator->isEmpty())
        titles->addWidget(new RailWrappedTextLabel(*creator, RailPalette::caption(font()), RailPalette::secondaryText, 0,
            m_header));
    titles->addWidget(new RailTextLabel(bibEntryYearText(entry), RailPalette::caption(font()), RailPalette::secondaryText,
        m_header));
    header->addWidget(m_header, 1, Qt::AlignTop);

    const QString closeTitle = tr("Close Source");
    m_close = new RailIconButton(closeTitle, QStringLiteral("xmark"), QStringLiteral("mainBox.bib.detail.close.") + entry.key,
        RailPalette::secondaryText, this);
    // The callback moves into the connection and lives as long as that does. The test is needed
    // because calling an empty std::function throws.
    connect(m_close, &QToolButton::clicked, this, [close = std::move(close)] {
        if (close)
            close();
    });
    header->addWidget(m_close, 0, Qt::AlignTop);
    stack->addLayout(header);

    stack->addWidget(new RailSeparatorLine(this));

    if (content.literatureNote) {
        if (makeBodyView) {
            // The factory is optional; without one the note's body is shown as plain, read-only
            // text.
            m_noteView = makeBodyView(content.literatureNote->body, content.cardKeys, this);
        } else {
            auto *plain = new QPlainTextEdit(content.literatureNote->body, this);
            plain->setReadOnly(true);
            m_noteView = plain;
        }
        // Removes the border where the view is a frame, as the plain editor is. For another kind
        // of widget the cast gives null and nothing is changed.
        if (auto *frame = qobject_cast<QFrame *>(m_noteView))
            frame->setFrameShape(QFrame::NoFrame);
        stack->addWidget(m_noteView, 1);
    } else {
        m_summary = makeSummary();
        stack->addWidget(railScrollArea(m_summary, this, tr("Source details")), 1);
    }
}

// Returns a widget without a parent, which the constructor passes on to the scroll area. It reads
// m_content, so that has to be set before the call.
QWidget *BibEntryDetail::makeSummary()
{
    const BibTeXEntry &entry = m_content.entry;
    auto *summary = new QWidget;
    auto *stack = new QVBoxLayout(summary);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    auto *noNote = new QHBoxLayout;
    noNote->setSpacing(5);
    noNote->addWidget(new RailSymbolView(QStringLiteral("note.text"), 13, RailPalette::secondaryText, summary));
    noNote->addWidget(new RailTextLabel(tr("No literature note for this source"),
                          RailPalette::caption(font(), QFont::Medium), RailPalette::secondaryText, summary),
        1);
    stack->addLayout(noNote);

    // With a reference line, the entry's type becomes the heading above it. Without one, the type
    // is the value under a fixed heading, so the type is shown either way.
    const std::optional<QString> referenceLine = entry.referenceLine();
    if (referenceLine)
        stack->addWidget(new BibDetailLine(capitalizedBibTeXType(entry.type), *referenceLine, summary));
    else
        stack->addWidget(new BibDetailLine(tr("BibTeX type"), capitalizedBibTeXType(entry.type), summary));
    stack->addWidget(new BibSourcePreviewSummary(entry, summary));
    // Takes up the spare height, so the lines stay together at the top instead of spreading over a
    // tall pane.
    stack->addStretch(1);
    return summary;
}

// Follows the layout's order: key, title, creator, year. A source without a creator gives three
// texts, so a position after the title does not tell which text it is.
QStringList BibEntryDetail::headerTexts() const
{
    QStringList texts;
    for (QWidget *child : layoutWidgets<QWidget>(m_header->layout())) {
        if (auto *line = qobject_cast<RailTextLabel *>(child))
            texts.append(line->text());
        else if (auto *wrapped = qobject_cast<RailWrappedTextLabel *>(child))
            texts.append(wrapped->text());
    }
    return texts;
}

QList<BibDetailLine *> BibEntryDetail::summaryLines() const
{
    if (!m_summary)
        return {};
    // Searches at every depth, because the DOI, URL and file lines are children of the nested
    // BibSourcePreviewSummary; the summary's own layout holds only the type line directly.
    return m_summary->findChildren<BibDetailLine *>();
}

} // namespace sarvinel
