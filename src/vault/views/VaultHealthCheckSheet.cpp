/*
 * Shows the result of a vault check in a modal sheet and moves between four pages: empty,
 * progress, results and failure. setSnapshot is where data enters: it stores the report, the
 * checking flag and the failure, rebuilds the result rows if the report changed, then refreshes
 * the header and picks the page. Results are panels that build their row widgets near the
 * viewport, so scrolling and resizing have to be passed on to them. Tab order is worked out by
 * hand for the same reason. Actions such as reveal or dismiss are callbacks kept by the sheet and
 * looked up when they run.
 */
#include "vault/views/VaultHealthCheckSheet.h"

#include "ui/BusyIndicator.h"
#include "ui/ContentUnavailableView.h"
#include "ui/CutText.h"
#include "ui/CutTextLabel.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"
#include "vault/views/VaultHealthRowsPanel.h"
#include "vault/views/VaultHealthStyles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace sarvinel {

using ViewPalette::TextStyle;

namespace {

// `text` as laid out at `width`, wrapping anywhere, on at most
// `maximumLines` lines: the last shown line ends in an ellipsis when more
// text follows. The line feeds that break the lines stand for nothing of
// the text.
CutText linesCutAfter(const QString &text, const QFont &font, int width, int maximumLines)
{
    // Lays out one line more than may be shown: that extra line proves that text was left over.
    // With a maximum of 2, a valid third line makes cutRest run from the start of the second line
    // to the end of the text, so that the second line can be elided from its own beginning.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    QString cutRest;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line has no text length until it has a width, so this precedes both the reading of
        // textLength and the creation of the next line.
        line.setLineWidth(width);
        if (lines.size() == maximumLines) {
            cutRest = text.mid(layout.lineAt(maximumLines - 1).textStart());
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();

    CutText cut;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The second argument is the text a shown piece stands for: nothing for a line feed added
        // here, the whole remainder for the elided last line. This keeps the full text recoverable
        // from the cut one.
        if (i > 0)
            cut.appendCut(QStringLiteral("\n"), QString());
        if (i == lines.size() - 1 && !cutRest.isEmpty())
            cut.appendCut(QFontMetrics(font).elidedText(cutRest, Qt::ElideRight, width), cutRest);
        else
            cut.appendKept(lines[i]);
    }
    return cut;
}

} // namespace

// A label that wraps anywhere and cuts its text after a number of lines
// (linesCutAfter). Assistive tools, the tool tip and a copy of a selection
// have the whole text (CutTextLabel).
class LineLimitedLabel final : public CutTextLabel {
public:
    LineLimitedLabel(int maximumLines, QWidget *parent)
        : CutTextLabel(QString(), parent)
        , m_maximumLines(maximumLines)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The width hint is ignored so that a long text cannot widen the layout. The label takes
        // the width it is given and cuts its text to that.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    void setFullText(const QString &text)
    {
        // The whole text is stored first because relayout reads it back through wholeText. Each
        // cut therefore starts from the full text, not from an earlier cut, and a wider label can
        // show more again.
        setWholeText(text);
        relayout();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        relayout();
    }

private:
    // The floor of 40 pixels keeps the line breaking meaningful while the label has no real width
    // yet. The next resize cuts the text again at the width it then has.
    void relayout() { showCut(linesCutAfter(wholeText(), font(), qMax(contentsRect().width(), 40), m_maximumLines)); }

    int m_maximumLines;
};

namespace {

// The date has a fixed order of parts with the locale's month names, while the time follows the
// locale's short format. A free function has no tr(), so the translation context is named
// explicitly.
QString checkedAtText(const QDateTime &checkedAt)
{
    const QLocale locale;
    const QDateTime local = checkedAt.toLocalTime();
    return QCoreApplication::translate("VaultHealthCheckSheet", "Checked %1, %2")
        .arg(locale.toString(local.date(), QStringLiteral("MMM d, yyyy")), locale.toString(local.time(), QLocale::ShortFormat));
}

} // namespace

// Builds the parts that stay for the sheet's lifetime; what depends on the palette or the report
// is filled in by rebuild at the end. That call has to remain last, since it uses the header
// labels, the dividers, the page stack, the results area and the "Check Again" button.
VaultHealthCheckSheet::VaultHealthCheckSheet(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("vaultHealth.sheet"));
    setWindowTitle(tr("Vault Health Check"));
    setAccessibleName(tr("Vault Health Check"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(760, 640);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header: the status symbol, then the title and the lines under it.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("vaultHealth.header"));
    auto *header = new QHBoxLayout(m_header);
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(14);
    header->setAlignment(Qt::AlignTop);
    m_headerSymbol = new QLabel(m_header);
    m_headerSymbol->setFixedSize(42, 42);
    m_headerSymbol->setAlignment(Qt::AlignCenter);
    header->addWidget(m_headerSymbol, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(5);
    auto *title = new QLabel(tr("Vault Health Check"), m_header);
    title->setFont(ViewPalette::font(font(), TextStyle::title2, QFont::DemiBold));
    column->addWidget(title);
    m_summary = new QLabel(m_header);
    m_summary->setFont(ViewPalette::font(font(), TextStyle::headline));
    column->addWidget(m_summary);
    m_path = new LineLimitedLabel(2, m_header);
    m_path->setFont(ViewPalette::font(font(), TextStyle::callout));
    column->addWidget(m_path);
    m_checkedAt = new QLabel(m_header);
    m_checkedAt->setFont(ViewPalette::font(font(), TextStyle::caption));
    column->addWidget(m_checkedAt);
    m_checkingLine = new QLabel(tr("Reading the canonical files on disk without changing the workspace."),
                                m_header);
    m_checkingLine->setFont(ViewPalette::font(font(), TextStyle::callout));
    column->addWidget(m_checkingLine);
    header->addLayout(column, 1);
    layout->addWidget(m_header);

    // Dividers are collected as they are made so that rebuildHeader can colour them again after a
    // palette change.
    const auto divider = [this] {
        auto *line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Plain);
        m_dividers.append(line);
        return line;
    };
    layout->addWidget(divider());

    m_body = new QStackedWidget(this);
    m_empty = new QWidget(m_body);
    m_body->addWidget(m_empty);
    m_failurePage = new ContentUnavailableView(
        {QStringLiteral("exclamationmark.triangle"), tr("Vault Not Checked"), QString(), QString(), QString(), QString()},
        {}, m_body);
    m_failurePage->setObjectName(QStringLiteral("vaultHealth.failure"));
    m_body->addWidget(m_failurePage);
    m_results = new QScrollArea(m_body);
    m_results->setObjectName(QStringLiteral("vaultHealth.results"));
    m_results->setAccessibleName(tr("Health check results"));
    m_results->setWidgetResizable(true);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolling moves the content widget as a whole, so the panels inside it get no move event of
    // their own. This connection is how they learn that other rows have come into view.
    connect(m_results->verticalScrollBar(), &QScrollBar::valueChanged, this, &VaultHealthCheckSheet::showRowsInView);
    m_results->viewport()->installEventFilter(this);
    m_body->addWidget(m_results);
    layout->addWidget(m_body, 1);

    layout->addWidget(divider());
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(14, 14, 14, 14);
    m_checkAgainButton = new QPushButton(tr("Check Again"), this);
    m_checkAgainButton->setObjectName(QStringLiteral("vaultHealth.checkAgain"));
    // Push buttons in a dialog are auto-default unless told otherwise. Without this, Enter would
    // start a new check while this button has the focus; now it goes to the default button,
    // "Close".
    m_checkAgainButton->setAutoDefault(false);
    // The stored action is looked up at the click, so one that is set or replaced after
    // construction takes effect, and an empty one does nothing.
    connect(m_checkAgainButton, &QPushButton::clicked, this, [this] {
        if (m_checkAgain)
            m_checkAgain();
    });
    m_closeButton = new QPushButton(tr("Close"), this);
    m_closeButton->setObjectName(QStringLiteral("vaultHealth.close"));
    m_closeButton->setDefault(true);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
    footer->addWidget(m_checkAgainButton);
    footer->addStretch(1);
    footer->addWidget(m_closeButton);
    layout->addLayout(footer);

    rebuild();
}

// Pages are chosen by priority: a running check comes first, then a report, then a failure, and
// the empty page when there is none of these. A failure passed together with a report therefore
// leaves the results on show.
void VaultHealthCheckSheet::setSnapshot(const std::optional<VaultHealthReport> &report, bool isChecking,
    const std::optional<QString> &failure)
{
    // Compared before m_report is overwritten. An equal report keeps the existing rows and the
    // scroll position, which a rebuild of the results would throw away.
    const bool reportChanged = report != m_report;
    m_report = report;
    m_isChecking = isChecking;
    m_failure = failure;
    if (reportChanged)
        rebuildResults();
    rebuildHeader();
    QWidget *page = m_empty;
    if (m_isChecking)
        page = m_progress;
    else if (m_report)
        page = m_results;
    else if (m_failure) {
        m_failurePage->setDescription(*m_failure);
        page = m_failurePage;
    }
    m_body->setCurrentWidget(page);
    m_checkAgainButton->setEnabled(!m_isChecking);
}

void VaultHealthCheckSheet::setCheckAgainAction(std::function<void()> action)
{
    m_checkAgain = std::move(action);
}

void VaultHealthCheckSheet::setDismissAction(std::function<void()> action)
{
    m_dismiss = std::move(action);
}

void VaultHealthCheckSheet::setRevealAction(std::function<void(const QString &)> action)
{
    m_reveal = std::move(action);
}

QString VaultHealthCheckSheet::headerAccessibilityValue() const
{
    // Reads back what rebuildHeader stored on the header widget, so the value is as fresh as the
    // last header rebuild.
    return m_header->property("accessibilityValue").toString();
}

// Accepting and rejecting both end here, which makes this the one place to report the dismissal.
// The callback comes last, after the dialog has closed, and nothing of the sheet is used after it.
void VaultHealthCheckSheet::done(int result)
{
    QDialog::done(result);
    if (m_dismiss)
        m_dismiss();
}

void VaultHealthCheckSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The test for m_body skips a palette change that arrives before the constructor has made the
    // pages; the constructor's own rebuild then picks up the colours.
    if (event->type() == QEvent::PaletteChange && m_body)
        rebuild();
}

void VaultHealthCheckSheet::rebuild()
{
    // Colours come from the palette, so a palette change rebuilds the parts.
    auto *progress = makeProgressView();
    // The stack does not delete a page it removes, so the old progress view is deleted here. If it
    // was the current page, setSnapshot below selects its replacement.
    if (m_progress) {
        m_body->removeWidget(m_progress);
        delete m_progress;
    }
    m_progress = progress;
    m_body->addWidget(m_progress);
    rebuildResults();
    // Handing the members back compares the report with itself and finds no change, so this call
    // does not rebuild the results. That is why rebuildResults runs separately just before; this
    // one refreshes the header and selects the page.
    setSnapshot(m_report, m_isChecking, m_failure);
}

void VaultHealthCheckSheet::rebuildHeader()
{
    const QPalette &colors = palette();
    // While a new check runs, an older report stays in m_report but the header does not show its
    // result.
    const bool withResult = m_report && !m_isChecking;
    if (withResult) {
        const auto style = vaultHealthStatusStyle(summarizeHealthReport(*m_report), colors);
        m_headerSymbol->setPixmap(SymbolIcon::pixmap(style.symbol, style.color, 34, devicePixelRatioF()));
        m_summary->setText(style.summary);
        m_path->setFullText(m_report->vaultURL.value_or(tr("No vault open")));
        m_checkedAt->setText(checkedAtText(m_report->checkedAt));
    } else {
        m_headerSymbol->setPixmap(
            SymbolIcon::pixmap(QStringLiteral("stethoscope"), ViewPalette::secondaryText(colors), 32, devicePixelRatioF()));
    }
    m_summary->setVisible(withResult);
    m_path->setVisible(withResult);
    m_checkedAt->setVisible(withResult);
    // Shown during a check and also before anything is known, but not once a failure stands. With
    // no report and a failure set, the line is hidden when idle and comes back when "Check Again"
    // sets the checking flag.
    m_checkingLine->setVisible(!withResult && !(m_failure && !m_isChecking));
    ViewPalette::setForeground(m_path, ViewPalette::secondaryText(colors));
    ViewPalette::setForeground(m_checkingLine, ViewPalette::secondaryText(colors));
    ViewPalette::setForeground(m_checkedAt, ViewPalette::tertiaryText(colors));
    m_checkAgainButton->setIcon(
        SymbolIcon::icon(QStringLiteral("arrow.clockwise"), colors.color(QPalette::ButtonText), 14));
    for (auto *divider : std::as_const(m_dividers))
        ViewPalette::setForeground(divider, ViewPalette::separator(colors));

    // The value follows the report alone, even while a new check runs.
    const QString value = m_report ? vaultHealthStatusStyle(summarizeHealthReport(*m_report), colors).accessibilityValue
                                   : QStringLiteral("checking");
    m_header->setProperty("accessibilityValue", value);
    m_header->setAccessibleDescription(value);
}

void VaultHealthCheckSheet::rebuildResults()
{
    // The listed panels belong to the content widget that setWidget deletes below, so their
    // pointers are dropped first. The list then fills up with the new panels.
    m_panels.clear();
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    constexpr int sideMargin = 20;
    layout->setContentsMargins(sideMargin, 14, sideMargin, 20);
    layout->setSpacing(6);
    if (m_report) {
        const QPalette &colors = palette();
        const VaultHealthRowFonts rowFonts = VaultHealthRowFonts::from(font());
        // The new content has no width of its own yet, so the panels get the one they will
        // probably have. With a scroll bar of 14 pixels that is 760 - 40 - 14 = 706. If it turns
        // out otherwise, the panel estimates its heights again when it is resized.
        const int expectedWidth = width() - 2 * sideMargin - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (const auto &section : m_report->sections) {
            const auto style = vaultHealthSectionStyle(section.kind);
            auto *sectionHeader = new QWidget(content);
            sectionHeader->setObjectName(QStringLiteral("vaultHealth.section.") + rawValue(section.kind));
            sectionHeader->setAccessibleName(style.title);
            auto *headerRow = new QHBoxLayout(sectionHeader);
            headerRow->setContentsMargins(4, 10, 4, 2);
            headerRow->setSpacing(6);
            headerRow->addWidget(healthSheetLabels::symbol(style.symbol, ViewPalette::secondaryText(colors), 14, 16, sectionHeader));
            headerRow->addWidget(healthSheetLabels::text(style.title, ViewPalette::font(font(), TextStyle::callout, QFont::DemiBold),
                                           ViewPalette::secondaryText(colors), sectionHeader));
            headerRow->addStretch(1);
            layout->addWidget(sectionHeader);
            // A section without findings keeps its heading but gets no panel, so m_panels can be
            // shorter than the report's list of sections.
            if (section.items.isEmpty())
                continue;
            // Rows call through the sheet instead of holding a copy of m_reveal, so
            // setRevealAction also reaches rows and panels that exist already.
            auto *panel = new VaultHealthRowsPanel(section.items, rowFonts, [this](const QString &path) {
                if (m_reveal)
                    m_reveal(path);
            }, m_results->viewport(), expectedWidth, content);
            m_panels.append(panel);
            layout->addWidget(panel);
        }
    }
    // Takes up the spare height when the findings do not fill the viewport, which keeps the
    // sections at the top.
    layout->addStretch(1);
    m_results->setWidget(content);
}

void VaultHealthCheckSheet::showRowsInView()
{
    for (VaultHealthRowsPanel *panel : std::as_const(m_panels))
        panel->showRowsInViewport();
}

bool VaultHealthCheckSheet::eventFilter(QObject *watched, QEvent *event)
{
    // A taller viewport can expose more rows without any scrolling. The event is only observed: it
    // goes on to the base class and is not swallowed.
    if (watched == m_results->viewport() && event->type() == QEvent::Resize)
        showRowsInView();
    return QDialog::eventFilter(watched, event);
}

// Tab goes from row to row of the results, through the rows that are not
// built yet, then to "Check Again" and "Close", and from there back to the
// first row: the rows' own buttons come and go as the results scroll, so
// the window's focus chain cannot order them.
bool VaultHealthCheckSheet::focusNextPrevChild(bool next)
{
    // The other pages have no rows to walk through, so Qt's own focus chain serves them.
    if (m_body->currentWidget() != m_results || m_panels.isEmpty())
        return QDialog::focusNextPrevChild(next);
    QWidget *focus = focusWidget();
    qsizetype panelIndex = -1;
    std::optional<qsizetype> row;
    // The loop ends at the first panel that owns the focus, so panelIndex is valid exactly when
    // row has a value.
    for (qsizetype i = 0; i < m_panels.size() && !row; ++i) {
        if ((row = m_panels[i]->rowContaining(focus)))
            panelIndex = i;
    }
    QList<QWidget *> buttons;
    for (QWidget *button : {static_cast<QWidget *>(m_checkAgainButton), static_cast<QWidget *>(m_closeButton)}) {
        if (button->isEnabled())
            buttons.append(button);
    }
    const qsizetype buttonIndex = buttons.indexOf(focus);
    // Focus on something else, such as the selectable path, is left to the ordinary focus chain.
    if (!row && buttonIndex < 0)
        return QDialog::focusNextPrevChild(next);

    // Within the rows: the next row with a reveal button, in this panel or the next ones.
    if (row) {
        for (qsizetype p = panelIndex; p >= 0 && p < m_panels.size(); p += next ? 1 : -1) {
            // The panel with the focus is searched from its current row, the others from just
            // outside their near end. Going forward from the last row of panel 0, panel 1 starts
            // at -1 and so tries row 0 first; going backward, a panel of 5 rows starts at 5 and
            // tries row 4 first.
            const qsizetype from = p == panelIndex ? *row : (next ? -1 : m_panels[p]->rowCount());
            if (const auto target = m_panels[p]->nextRowWithReveal(from, next)) {
                focusRevealButton(m_panels[p], *target);
                return true;
            }
        }
        // Past the last row Tab enters the buttons at the first one, and before the first row
        // Backtab enters them at the last. QList::value gives null for an empty list, and the
        // focus is then reported as not moved.
        QWidget *edge = next ? buttons.value(0) : buttons.value(buttons.size() - 1);
        if (edge)
            edge->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return edge != nullptr;
    }
    // Between the buttons, and from them into the rows at either end.
    const qsizetype nextButton = buttonIndex + (next ? 1 : -1);
    if (nextButton >= 0 && nextButton < buttons.size()) {
        buttons[nextButton]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    for (qsizetype p = next ? 0 : m_panels.size() - 1; p >= 0 && p < m_panels.size(); p += next ? 1 : -1) {
        if (const auto target = m_panels[p]->nextRowWithReveal(next ? -1 : m_panels[p]->rowCount(), next)) {
            focusRevealButton(m_panels[p], *target);
            return true;
        }
    }
    // No row has a button: the buttons take turns.
    buttons[next ? 0 : buttons.size() - 1]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void VaultHealthCheckSheet::focusRevealButton(VaultHealthRowsPanel *panel, qsizetype row)
{
    // The row must be one with a file, as nextRowWithReveal returns, because its reveal button is
    // used below without a test. buildRow also holds the row, so that scrolling towards it does
    // not delete the widget in between.
    VaultHealthCheckRow *widget = panel->buildRow(row);
    // The rows built on the way are measured and may move this one, and the
    // panel's new height reaches the scroll range through a layout request:
    // a few passes bring it into view where it ends up.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_results->ensureWidgetVisible(widget, 0, 8);
    }
    // Focus moves after the scrolling has settled. From then on the panel also keeps the row
    // because it contains the focus.
    widget->revealButton()->setFocus(Qt::TabFocusReason);
}

// Returns a view without a parent; rebuild adds it to the page stack, which takes ownership.
// Colours are fixed when the labels are made, hence a new view for each palette change.
QWidget *VaultHealthCheckSheet::makeProgressView()
{
    const QPalette &colors = palette();
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("vaultHealth.progress"));
    view->setAccessibleName(tr("Checking canonical vault files"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new BusyIndicator(view), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(healthSheetLabels::text(tr("Checking canonical vault files"),
                               ViewPalette::font(font(), TextStyle::headline), ViewPalette::primaryText(colors), view));
    texts->addWidget(healthSheetLabels::text(tr("The open workspace remains available and unchanged."),
                               ViewPalette::font(font(), TextStyle::callout), ViewPalette::secondaryText(colors), view));
    top->addLayout(texts);
    top->addStretch(1);
    layout->addLayout(top);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    const auto kinds = VaultHealthSection::allKinds();
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const auto style = vaultHealthSectionStyle(kinds[i]);
        auto *tile = new RoundedPanel(view);
        tile->setMinimumSize(10, 58);
        auto *tileLayout = new QHBoxLayout(tile);
        tileLayout->setContentsMargins(12, 12, 12, 12);
        tileLayout->setSpacing(10);
        tileLayout->addWidget(healthSheetLabels::symbol(style.symbol, ViewPalette::secondaryText(colors), 20, 22, tile));
        auto *tileTexts = new QVBoxLayout;
        tileTexts->setSpacing(2);
        tileTexts->addWidget(healthSheetLabels::text(style.title, ViewPalette::font(font(), TextStyle::callout, QFont::Medium),
                                       ViewPalette::primaryText(colors), tile));
        tileTexts->addWidget(healthSheetLabels::text(tr("Checking\u2026"), ViewPalette::font(font(), TextStyle::caption),
                                       ViewPalette::tertiaryText(colors), tile));
        tileLayout->addLayout(tileTexts);
        tileLayout->addStretch(1);
        // Tiles fill two columns row by row: the kind at index 3 lands in row 1, column 1. The
        // equal stretches below keep the columns balanced.
        grid->addWidget(tile, int(i / 2), int(i % 2));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    return view;
}

} // namespace sarvinel
