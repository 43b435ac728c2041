#include "vault/views/VaultHealthCheckRow.h"

#include "platform/PathNames.h"
#include "ui/CutText.h"
#include "ui/CutTextLabel.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"
#include "ui/WordsCutToWidth.h"
#include "vault/views/VaultHealthStyles.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace sarvinel {

using ViewPalette::TextStyle;

namespace {

// The row's layout, shared by the widgets and the estimate of their height.
constexpr int verticalPadding = 8;
constexpr int symbolBox = 18;
constexpr int symbolSpacing = 10;
constexpr int columnSpacing = 3;
constexpr int spaceBeforeButton = 12;
constexpr int revealButtonWidth = 28;

// A label that wraps its text at words and cuts a word too wide for a line
// (cutWordsToWidth).
//
// It remembers its height for the last two widths it was asked about. The
// layouts ask a row's detail for its height at the same width many times
// over (minimum, preferred and maximum size, each pass), and a selectable
// label lays its text out in a document anew for each answer. The font is
// set before the first question and not after.
class WrappedTextLabel final : public CutTextLabel {
public:
    WrappedTextLabel(const QString &text, QWidget *parent)
        : CutTextLabel(text, parent)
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

    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const int width = contentsRect().width();
        const CutText shown = width > 0 ? cutWordsToWidth(wholeText(), font(), width) : CutText::kept(wholeText());
        if (shown.shown() != text())
            m_measures = {};
        showCut(shown);
    }

private:
    struct Measure {
        int width = -1;
        int height = 0;
    };
    mutable std::array<Measure, 2> m_measures{};
};

// A label of one line that cuts a text too wide for it in its middle with
// "…", so that a file name keeps its address and its extension.
class OneLineLabel final : public CutTextLabel {
public:
    using CutTextLabel::CutTextLabel;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        const int width = contentsRect().width();
        CutText shown;
        shown.appendCut(width > 0 ? fontMetrics().elidedText(wholeText(), Qt::ElideMiddle, width) : wholeText(),
            wholeText());
        showCut(shown);
    }
};

// Rows of one kind read alike ("Citation key is missing" three times): the
// file a row is about is named under it unless its detail does.
QString fileLine(const VaultHealthCheckItem &item)
{
    const QString fileName = item.fileURL ? lastPathComponent(*item.fileURL) : QString();
    return !fileName.isEmpty() && !item.detail.contains(fileName) ? fileName : QString();
}

} // namespace

VaultHealthRowFonts VaultHealthRowFonts::from(const QFont &base)
{
    return {ViewPalette::font(base, TextStyle::body, QFont::Medium), ViewPalette::font(base, TextStyle::callout),
        ViewPalette::font(base, TextStyle::caption)};
}

VaultHealthCheckRow::VaultHealthCheckRow(const VaultHealthCheckItem &item, const VaultHealthRowFonts &fonts,
    std::function<void(const QString &)> reveal, QWidget *parent)
    : QWidget(parent)
{
    namespace labels = healthSheetLabels;
    const QPalette &colors = palette();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    layout->setSpacing(symbolSpacing);
    layout->setAlignment(Qt::AlignTop);

    const auto style = vaultHealthStatusStyle(item.status, colors);
    layout->addWidget(labels::symbol(style.symbol, style.color, 16, symbolBox, this), 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(columnSpacing);
    auto *title = labels::text(item.title, fonts.title, ViewPalette::primaryText(colors), this);
    labels::keepInsideItsRow(title);
    column->addWidget(title);
    // Never cut where it can break: the detail wraps onto as many lines as
    // it needs, and only a word too wide for a line is cut.
    QLabel *detail = labels::styled(new WrappedTextLabel(item.detail, this), fonts.detail,
        ViewPalette::secondaryText(colors));
    labels::keepInsideItsRow(detail);
    detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(detail);
    if (const QString fileName = fileLine(item); !fileName.isEmpty()) {
        QLabel *file = labels::styled(new OneLineLabel(fileName, this), fonts.file, ViewPalette::tertiaryText(colors));
        file->setObjectName(QStringLiteral("vaultHealth.row.file"));
        labels::keepInsideItsRow(file);
        file->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(file);
    }
    column->addStretch(1);
    layout->addLayout(column, 1);
    layout->addSpacing(spaceBeforeButton);

    if (item.fileURL) {
        const QString path = *item.fileURL;
        m_reveal = new QToolButton(this);
        m_reveal->setAutoRaise(true);
        m_reveal->setIcon(SymbolIcon::icon(QStringLiteral("folder"), ViewPalette::secondaryText(colors), 16));
        m_reveal->setToolTip(tr("Reveal in File Manager"));
        m_reveal->setAccessibleName(tr("Reveal %1 in File Manager").arg(lastPathComponent(path)));
        connect(m_reveal, &QToolButton::clicked, this, [reveal = std::move(reveal), path] {
            if (reveal)
                reveal(path);
        });
        layout->addWidget(m_reveal, 0, Qt::AlignTop);
    }
}

VaultHealthCheckRow::HeightEstimate::HeightEstimate(const VaultHealthRowFonts &fonts)
    : m_titleHeight(QFontMetrics(fonts.title).height())
    , m_detailLineSpacing(QFontMetrics(fonts.detail).lineSpacing())
    , m_detailCharacterWidth(qMax(1, QFontMetrics(fonts.detail).averageCharWidth()))
    , m_fileHeight(QFontMetrics(fonts.file).height())
{
}

int VaultHealthCheckRow::HeightEstimate::operator()(const VaultHealthCheckItem &item, int width) const
{
    int textWidth = width - symbolBox - symbolSpacing - spaceBeforeButton;
    if (item.fileURL)
        textWidth -= symbolSpacing + revealButtonWidth;
    const int charactersPerLine = qMax(1, textWidth / m_detailCharacterWidth);
    const int detailLines = qMax(1, int((item.detail.size() + charactersPerLine - 1) / charactersPerLine));
    int column = m_titleHeight + columnSpacing + detailLines * m_detailLineSpacing;
    if (!fileLine(item).isEmpty())
        column += columnSpacing + m_fileHeight;
    const int button = item.fileURL ? revealButtonWidth : symbolBox;
    return 2 * verticalPadding + qMax(column, button);
}

} // namespace sarvinel
