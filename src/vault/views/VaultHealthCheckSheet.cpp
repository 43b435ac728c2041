#include "vault/views/VaultHealthCheckSheet.h"

#include "platform/PathNames.h"
#include "ui/BusyIndicator.h"
#include "ui/ContentUnavailableView.h"
#include "workbench/SystemOpener.h"
#include "ui/RoundedPanel.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace sarvinel {

using Status = VaultHealthCheckItem::Status;
using Kind = VaultHealthSection::Kind;
using ViewPalette::TextStyle;

// A label that wraps anywhere and cuts its text after a number of lines,
// ending the last shown line with an ellipsis.
class LineLimitedLabel final : public QLabel {
public:
    LineLimitedLabel(int maximumLines, QWidget *parent)
        : QLabel(parent)
        , m_maximumLines(maximumLines)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    void setFullText(const QString &text)
    {
        m_fullText = text;
        relayout();
    }
    const QString &fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        relayout();
    }

private:
    void relayout()
    {
        const int width = qMax(contentsRect().width(), 40);
        QTextLayout layout(m_fullText, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == m_maximumLines) {
                // More text follows: the last shown line ends in an ellipsis.
                const QString rest = m_fullText.mid(layout.lineAt(m_maximumLines - 1).textStart());
                lines.last() = fontMetrics().elidedText(rest, Qt::ElideRight, width);
                break;
            }
            lines.append(m_fullText.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        const QString shown = lines.join(QLatin1Char('\n'));
        if (shown != text())
            setText(shown);
        setToolTip(shown == m_fullText ? QString() : m_fullText);
    }

    int m_maximumLines;
    QString m_fullText;
};

// A wrapping label that remembers its height for the last two widths it was
// asked about. The layouts of a long report ask every row's detail for its
// height at the same width many times over (minimum, preferred and maximum
// size, each pass), and a selectable label lays its text out in a document
// anew for each answer. The text and the font are set before the first
// question and not after.
class WrappedTextLabel final : public QLabel {
public:
    WrappedTextLabel(const QString &text, QWidget *parent)
        : QLabel(text, parent)
    {
        setWordWrap(true);
    }

    int heightForWidth(int width) const override
    {
        for (const Measure &measure : m_measures) {
            if (measure.width == width)
                return measure.height;
        }
        m_measures[1] = m_measures[0];
        m_measures[0] = Measure{width, QLabel::heightForWidth(width)};
        return m_measures[0].height;
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_measures = {};
        QLabel::changeEvent(event);
    }

private:
    struct Measure {
        int width = -1;
        int height = 0;
    };
    mutable std::array<Measure, 2> m_measures{};
};

namespace {

struct StatusStyle {
    QString symbol;
    QColor color;
    QString summary;
    QString accessibilityValue;
};

StatusStyle statusStyle(Status status, const QPalette &palette)
{
    switch (status) {
    case Status::passed:
        return {QStringLiteral("checkmark.circle.fill"), ViewPalette::green(palette), QCoreApplication::translate("VaultHealthCheckSheet", "No problems found"),
                QStringLiteral("healthy")};
    case Status::warning:
        return {QStringLiteral("exclamationmark.triangle.fill"), ViewPalette::orange(palette),
                QCoreApplication::translate("VaultHealthCheckSheet", "Warnings found"), QStringLiteral("warnings")};
    case Status::error:
        break;
    }
    return {QStringLiteral("exclamationmark.octagon.fill"), ViewPalette::red(palette), QCoreApplication::translate("VaultHealthCheckSheet", "Needs attention"),
            QStringLiteral("needsAttention")};
}

struct SectionStyle {
    QString title;
    QString symbol;
};

SectionStyle sectionStyle(Kind kind)
{
    switch (kind) {
    case Kind::structure: return {QCoreApplication::translate("VaultHealthCheckSheet", "Vault Structure"), QStringLiteral("folder")};
    case Kind::synchronization: return {QCoreApplication::translate("VaultHealthCheckSheet", "Sync And Versions"), QStringLiteral("icloud")};
    case Kind::identity: return {QCoreApplication::translate("VaultHealthCheckSheet", "Card Identity"), QStringLiteral("number")};
    case Kind::references: return {QCoreApplication::translate("VaultHealthCheckSheet", "References"), QStringLiteral("link")};
    case Kind::bibliography: return {QCoreApplication::translate("VaultHealthCheckSheet", "Bibliography"), QStringLiteral("books.vertical")};
    case Kind::derivedState: return {QCoreApplication::translate("VaultHealthCheckSheet", "Derived State"), QStringLiteral("arrow.triangle.2.circlepath")};
    }
    return {};
}

// Sets a label up to show plain text in a font and a colour.
QLabel *styledText(QLabel *label, const QFont &font, const QColor &color)
{
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    ViewPalette::setForeground(label, color);
    return label;
}

QLabel *textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    return styledText(new QLabel(text, parent), font, color);
}

// A section's rows sit in bands of at most this many: Qt walks all the
// siblings of a widget it paints, so the thousands of findings of a large
// vault side by side in one panel made showing the sheet quadratic, half a
// minute of a frozen window.
constexpr qsizetype rowsPerBand = 64;

// A row's text never asks for more width than the row has: a long title or
// file name, or a word of a detail too long for a line, is cut at the row's
// edge instead of widening every row past the sheet's edge, which cut off
// their reveal buttons and the panels' right sides.
void keepInsideItsRow(QLabel *label)
{
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
}

QLabel *symbolLabel(const QString &symbol, const QColor &color, int symbolSize, int box, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(box, box);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(SymbolIcon::pixmap(symbol, color, symbolSize, parent->devicePixelRatioF()));
    return label;
}

QString checkedAtText(const QDateTime &checkedAt)
{
    const QLocale locale;
    const QDateTime local = checkedAt.toLocalTime();
    return QCoreApplication::translate("VaultHealthCheckSheet", "Checked %1, %2")
        .arg(locale.toString(local.date(), QStringLiteral("MMM d, yyyy")), locale.toString(local.time(), QLocale::ShortFormat));
}

} // namespace

VaultHealthCheckSheet::VaultHealthCheckSheet(QWidget *parent)
    : QDialog(parent)
    , m_reveal([](const QString &path) { DesktopSystemOpener().revealInFileManager(path); })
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
    m_body->addWidget(m_results);
    layout->addWidget(m_body, 1);

    layout->addWidget(divider());
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(14, 14, 14, 14);
    m_checkAgainButton = new QPushButton(tr("Check Again"), this);
    m_checkAgainButton->setObjectName(QStringLiteral("vaultHealth.checkAgain"));
    m_checkAgainButton->setAutoDefault(false);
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

void VaultHealthCheckSheet::setSnapshot(const std::optional<VaultHealthReport> &report, bool isChecking,
    const std::optional<QString> &failure)
{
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
    return m_header->property("accessibilityValue").toString();
}

void VaultHealthCheckSheet::done(int result)
{
    QDialog::done(result);
    if (m_dismiss)
        m_dismiss();
}

void VaultHealthCheckSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_body)
        rebuild();
}

void VaultHealthCheckSheet::rebuild()
{
    // Colours come from the palette, so a palette change rebuilds the parts.
    auto *progress = makeProgressView();
    if (m_progress) {
        m_body->removeWidget(m_progress);
        delete m_progress;
    }
    m_progress = progress;
    m_body->addWidget(m_progress);
    rebuildResults();
    setSnapshot(m_report, m_isChecking, m_failure);
}

void VaultHealthCheckSheet::rebuildHeader()
{
    const QPalette &colors = palette();
    const bool withResult = m_report && !m_isChecking;
    if (withResult) {
        const auto style = statusStyle(summarizeHealthReport(*m_report), colors);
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
    m_checkingLine->setVisible(!withResult && !(m_failure && !m_isChecking));
    ViewPalette::setForeground(m_path, ViewPalette::secondaryText(colors));
    ViewPalette::setForeground(m_checkingLine, ViewPalette::secondaryText(colors));
    ViewPalette::setForeground(m_checkedAt, ViewPalette::tertiaryText(colors));
    m_checkAgainButton->setIcon(
        SymbolIcon::icon(QStringLiteral("arrow.clockwise"), colors.color(QPalette::ButtonText), 14));
    for (auto *divider : std::as_const(m_dividers))
        ViewPalette::setForeground(divider, ViewPalette::separator(colors));

    // The value follows the report alone, even while a new check runs.
    const QString value = m_report ? statusStyle(summarizeHealthReport(*m_report), colors).accessibilityValue
                                   : QStringLiteral("checking");
    m_header->setProperty("accessibilityValue", value);
    m_header->setAccessibleDescription(value);
}

void VaultHealthCheckSheet::rebuildResults()
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 14, 20, 20);
    layout->setSpacing(6);
    if (m_report) {
        const QPalette &colors = palette();
        for (const auto &section : m_report->sections) {
            const auto style = sectionStyle(section.kind);
            auto *sectionHeader = new QWidget(content);
            sectionHeader->setObjectName(QStringLiteral("vaultHealth.section.") + rawValue(section.kind));
            sectionHeader->setAccessibleName(style.title);
            auto *headerRow = new QHBoxLayout(sectionHeader);
            headerRow->setContentsMargins(4, 10, 4, 2);
            headerRow->setSpacing(6);
            headerRow->addWidget(symbolLabel(style.symbol, ViewPalette::secondaryText(colors), 14, 16, sectionHeader));
            headerRow->addWidget(textLabel(style.title, ViewPalette::font(font(), TextStyle::callout, QFont::DemiBold),
                                           ViewPalette::secondaryText(colors), sectionHeader));
            headerRow->addStretch(1);
            layout->addWidget(sectionHeader);
            if (section.items.isEmpty())
                continue;

            auto *panel = new RoundedPanel(content);
            auto *bands = new QVBoxLayout(panel);
            bands->setContentsMargins(12, 4, 8, 4);
            bands->setSpacing(0);
            QWidget *band = nullptr;
            QVBoxLayout *rows = nullptr;
            for (qsizetype i = 0; i < section.items.size(); ++i) {
                if (i % rowsPerBand == 0) {
                    band = new QWidget(panel);
                    rows = new QVBoxLayout(band);
                    rows->setContentsMargins(0, 0, 0, 0);
                    rows->setSpacing(0);
                    bands->addWidget(band);
                }
                if (i > 0) {
                    auto *line = new QFrame(band);
                    line->setFixedHeight(1);
                    line->setAutoFillBackground(true);
                    QPalette linePalette = line->palette();
                    linePalette.setColor(QPalette::Window, ViewPalette::separator(colors));
                    line->setPalette(linePalette);
                    rows->addWidget(line);
                }
                rows->addWidget(makeRow(section.items[i]));
            }
            layout->addWidget(panel);
        }
    }
    layout->addStretch(1);
    m_results->setWidget(content);
}

QWidget *VaultHealthCheckSheet::makeRow(const VaultHealthCheckItem &item)
{
    const QPalette &colors = palette();
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignTop);

    const auto style = statusStyle(item.status, colors);
    layout->addWidget(symbolLabel(style.symbol, style.color, 16, 18, row), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    auto *title = textLabel(item.title, ViewPalette::font(font(), TextStyle::body, QFont::Medium),
                            ViewPalette::primaryText(colors), row);
    keepInsideItsRow(title);
    column->addWidget(title);
    // Never cut where it can break: the detail wraps onto as many lines as
    // it needs.
    QLabel *detail = styledText(new WrappedTextLabel(item.detail, row), ViewPalette::font(font(), TextStyle::callout),
                                ViewPalette::secondaryText(colors));
    keepInsideItsRow(detail);
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(detail);
    // Rows of one kind read alike ("Citation key is missing" three times):
    // the file a row is about is named under it unless its detail does.
    const QString fileName = item.fileURL ? lastPathComponent(*item.fileURL) : QString();
    if (!fileName.isEmpty() && !item.detail.contains(fileName)) {
        auto *file = textLabel(fileName, ViewPalette::font(font(), TextStyle::caption),
            ViewPalette::tertiaryText(colors), row);
        file->setObjectName(QStringLiteral("vaultHealth.row.file"));
        keepInsideItsRow(file);
        file->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(file);
    }
    column->addStretch(1);
    layout->addLayout(column, 1);
    layout->addSpacing(12);

    if (item.fileURL) {
        const QString path = *item.fileURL;
        auto *reveal = new QToolButton(row);
        reveal->setAutoRaise(true);
        reveal->setIcon(SymbolIcon::icon(QStringLiteral("folder"), ViewPalette::secondaryText(colors), 16));
        reveal->setToolTip(tr("Reveal in File Manager"));
        reveal->setAccessibleName(tr("Reveal %1 in File Manager").arg(lastPathComponent(path)));
        connect(reveal, &QToolButton::clicked, this, [this, path] {
            if (m_reveal)
                m_reveal(path);
        });
        layout->addWidget(reveal, 0, Qt::AlignTop);
    }
    return row;
}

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
    texts->addWidget(textLabel(tr("Checking canonical vault files"),
                               ViewPalette::font(font(), TextStyle::headline), ViewPalette::primaryText(colors), view));
    texts->addWidget(textLabel(tr("The open workspace remains available and unchanged."),
                               ViewPalette::font(font(), TextStyle::callout), ViewPalette::secondaryText(colors), view));
    top->addLayout(texts);
    top->addStretch(1);
    layout->addLayout(top);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    const auto kinds = VaultHealthSection::allKinds();
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const auto style = sectionStyle(kinds[i]);
        auto *tile = new RoundedPanel(view);
        tile->setMinimumSize(10, 58);
        auto *tileLayout = new QHBoxLayout(tile);
        tileLayout->setContentsMargins(12, 12, 12, 12);
        tileLayout->setSpacing(10);
        tileLayout->addWidget(symbolLabel(style.symbol, ViewPalette::secondaryText(colors), 20, 22, tile));
        auto *tileTexts = new QVBoxLayout;
        tileTexts->setSpacing(2);
        tileTexts->addWidget(textLabel(style.title, ViewPalette::font(font(), TextStyle::callout, QFont::Medium),
                                       ViewPalette::primaryText(colors), tile));
        tileTexts->addWidget(textLabel(tr("Checking\u2026"), ViewPalette::font(font(), TextStyle::caption),
                                       ViewPalette::tertiaryText(colors), tile));
        tileLayout->addLayout(tileTexts);
        tileLayout->addStretch(1);
        grid->addWidget(tile, int(i / 2), int(i % 2));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
    return view;
}

} // namespace sarvinel
