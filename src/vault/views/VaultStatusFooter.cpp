/*
 * Draws the footer bar and keeps its status, card count and folder name in step with the last
 * snapshot. setSnapshot() stores the status and fills in the texts, then applyColors() derives the
 * symbol and tints from the stored status, so a palette change can recolour the bar without new
 * data. Both ask vaultFooterStatusLabel(), which keeps text and tint on the same verdict. The
 * folder's name goes through FooterValueLabel, which holds it whole and shows as much as fits.
 */
#include "vault/views/VaultStatusFooter.h"

#include "platform/PathNames.h"
#include "ui/OneLineText.h"
#include "ui/PlainToolTip.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace sarvinel {

namespace {

constexpr int symbolSize = 13;

QLabel *captionLabel(QWidget *parent, const QFont &font)
{
    auto *label = new QLabel(parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// The vault folder's name on the footer's one line. A folder may be named
// anything: a line end drew the name on two lines, clipped to the middle
// of both, and a long name set the footer's least width, and so the
// window's, to its own. Line ends and tabs are drawn as blanks, and the
// name is cut with "…" where the footer ends, whole on a tool tip then.
// Assistive tools read the whole name.
class FooterValueLabel final : public QLabel {
public:
    using QLabel::QLabel;

    void setValue(const QString &value)
    {
        // Kept whole because the label's own text may be cut: every fit starts again from this
        // value, so the name grows back when the footer widens.
        m_value = value;
        setAccessibleName(value);
        // The size hint is computed from m_value, so the layout must ask for it again when the
        // value changes.
        updateGeometry();
        fit();
    }

    // The width comes from the whole name and not from the text shown. A label that was cut still
    // asks for its full width and gets it back once there is room.
    QSize sizeHint() const override
    {
        // The whole width of the glyphs: a width rounded down to the pixel
        // is too narrow for the name, which the fit then cuts.
        const qreal advance = QFontMetricsF(font()).horizontalAdvance(oneLineText(m_value));
        // Rounded up: an advance of 80.2 pixels asks for 81, where 80 would cut the name.
        return {int(std::ceil(advance)), QLabel::sizeHint().height()};
    }

    QSize minimumSizeHint() const override
    {
        // The width of a single "…" (U+2026) whatever the name is, so the layout may shrink the
        // label that far.
        return {fontMetrics().horizontalAdvance(QChar(0x2026)), QLabel::minimumSizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        fit();
    }

private:
    // Runs after a new value and after each resize, since the cut depends on both the name and the
    // width.
    void fit()
    {
        const QString shown = elidedOneLine(fontMetrics(), m_value, width());
        setText(shown);
        // Compared with the one-line form and not with m_value: a name whose tab is merely drawn
        // as a blank is still shown whole and needs no tool tip.
        setPlainToolTip(this, shown == oneLineText(m_value) ? QString() : m_value);
    }

    QString m_value;
};

VaultFooterStatusLabel vaultFooterStatusLabel(const VaultStatus &status)
{
    using Tint = VaultFooterStatusLabel::Tint;
    if (!status.hasVault())
        return {QCoreApplication::translate("VaultStatusFooter", "No vault"), QStringLiteral("folder"), Tint::secondary};
    if (!status.isReadable)
        return {QCoreApplication::translate("VaultStatusFooter", "Unreadable"), QStringLiteral("exclamationmark.triangle"),
                Tint::orange};
    if (!status.hasCardsDirectory)
        return {QCoreApplication::translate("VaultStatusFooter", "Needs cards folder"), QStringLiteral("exclamationmark.triangle"),
                Tint::orange};
    // Reached only by a readable vault with a cards folder. One that is read-only and also lacks
    // the folder has already returned "Needs cards folder".
    if (status.isReadOnly)
        return {QCoreApplication::translate("VaultStatusFooter", "Read-only vault: changes cannot be saved"),
                QStringLiteral("lock"), Tint::orange};
    return {QCoreApplication::translate("VaultStatusFooter", "Ready"), QStringLiteral("checkmark.circle"), Tint::green};
}

qsizetype vaultFooterCardCount(const VaultIndex &index)
{
    // With 12 placed cards, 3 inbox cards, 4 literature notes and 1 pending note the footer shows
    // 20.
    return index.cards().size() + index.unplacedCards().size() + index.literatureNotes().size()
        + index.pendingLiteratureNotes().size();
}

VaultStatusFooter::VaultStatusFooter(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("mainBox.vaultStatusFooter"));
    setAccessibleName(tr("Vault status"));
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const QFont caption = ViewPalette::font(font(), ViewPalette::TextStyle::caption);
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed-width font comes with a size of its own; it takes the caption's so the
    // digits match the text beside them.
    digits.setPointSizeF(caption.pointSizeF());

    auto *layout = new QHBoxLayout(this);
    // The top margin of 1 keeps the contents clear of the separator line that paintEvent() draws
    // along the upper edge.
    layout->setContentsMargins(20, 1, 20, 0);
    layout->setSpacing(14);

    auto *status = new QHBoxLayout;
    status->setSpacing(4);
    m_statusSymbol = new QLabel(this);
    m_statusSymbol->setFixedSize(symbolSize, symbolSize);
    m_statusText = captionLabel(this, caption);
    status->addWidget(m_statusSymbol);
    status->addWidget(m_statusText);
    layout->addLayout(status);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(14);
    layout->addWidget(divider);
    m_divider = divider;

    // Builds one pair of name and value and stores both labels through the reference parameters.
    // Value is deduced from the member passed in, so m_cardsValue becomes a plain QLabel and
    // m_vaultValue a FooterValueLabel.
    const auto metric = [&]<typename Value>(const QString &name, QLabel *&label, Value *&value, const QFont &valueFont) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        label = captionLabel(this, caption);
        label->setText(name);
        value = new Value(this);
        value->setFont(valueFont);
        value->setTextFormat(Qt::PlainText);
        row->addWidget(label);
        row->addWidget(value);
        layout->addLayout(row);
    };
    metric(tr("Cards"), m_cardsLabel, m_cardsValue, digits);
    metric(tr("Vault"), m_vaultLabel, m_vaultValue, caption);
    m_vaultValue->setObjectName(QStringLiteral("mainBox.vaultStatusFooter.vault"));
    layout->addStretch(1);

    // Has to come last: it writes to the divider and to labels created above.
    setSnapshot(VaultStatus::empty(), 0);
}

void VaultStatusFooter::setSnapshot(const VaultStatus &status, qsizetype cardCount, bool isFirstLoadRunning)
{
    m_statusSymbol->setVisible(!isFirstLoadRunning);
    m_statusText->setVisible(!isFirstLoadRunning);
    m_divider->setVisible(!isFirstLoadRunning);
    // Stored before applyColors() runs, which reads m_status; otherwise symbol and tint would lag
    // one snapshot behind the text.
    m_status = status;
    m_cardCount = cardCount;
    // Emptied as well as hidden, so statusText() gives no verdict during the first load either.
    m_statusText->setText(isFirstLoadRunning ? QString() : vaultFooterStatusLabel(status).text);
    // Formatted for the locale, so cardCountText() may hold group separators: 1234 reads "1,234"
    // in US English.
    m_cardsValue->setText(QLocale().toString(qlonglong(cardCount)));
    m_vaultValue->setValue(status.url ? lastPathComponent(*status.url) : tr("None"));
    applyColors();
}

QString VaultStatusFooter::statusText() const
{
    return m_statusText->text();
}

QString VaultStatusFooter::cardCountText() const
{
    return m_cardsValue->text();
}

QString VaultStatusFooter::vaultText() const
{
    return m_vaultValue->text();
}

void VaultStatusFooter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The symbol is a pixmap already painted in the old colours, so it must be drawn again and not
    // just repainted.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void VaultStatusFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ViewPalette::barBackground(palette()));
    // Drawn second, over the top pixel row of the background.
    painter.fillRect(QRect(0, 0, width(), 1), ViewPalette::separator(palette()));
}

// Needs the labels and the divider to exist, and takes the verdict from m_status, not from the
// text shown, which is empty during the first load.
void VaultStatusFooter::applyColors()
{
    using Tint = VaultFooterStatusLabel::Tint;
    const QPalette &colors = palette();
    const auto label = vaultFooterStatusLabel(m_status);
    const QColor tint = label.tint == Tint::green    ? ViewPalette::green(colors)
                        : label.tint == Tint::orange ? ViewPalette::orange(colors)
                                                     : ViewPalette::secondaryText(colors);
    // The words use the palette's own text variants of green and orange, while the symbol keeps
    // the plain ones; the secondary tint is the same for both.
    const QColor textTint = label.tint == Tint::green    ? ViewPalette::greenText(colors)
                            : label.tint == Tint::orange ? ViewPalette::orangeText(colors)
                                                         : tint;
    m_statusSymbol->setPixmap(SymbolIcon::pixmap(label.symbol, tint, symbolSize, devicePixelRatioF()));
    ViewPalette::setForeground(m_statusText, textTint);
    ViewPalette::setForeground(m_divider, ViewPalette::separator(colors));
    ViewPalette::setForeground(m_cardsLabel, ViewPalette::secondaryText(colors));
    ViewPalette::setForeground(m_vaultLabel, ViewPalette::secondaryText(colors));
    ViewPalette::setForeground(m_cardsValue, ViewPalette::primaryText(colors));
    ViewPalette::setForeground(m_vaultValue, ViewPalette::primaryText(colors));
}

} // namespace sarvinel
