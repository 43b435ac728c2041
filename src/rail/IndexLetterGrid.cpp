/*
 * Lays the index letters out as a grid of small self-painted buttons. A click only reports its
 * letter through the callback and marks nothing; the marking changes when the owner calls
 * IndexLetterGrid::setState, which passes every button its new state. Each button derives its
 * colours, font weight and spoken value from that state.
 */
#include "rail/IndexLetterGrid.h"

#include "rail/IndexTabRules.h"
#include "ui/RailPalette.h"
#include "ui/ViewPalette.h"
#include "ui/Identifiers.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace sarvinel {

namespace {

constexpr int minimumColumnWidth = 16;
constexpr int maximumColumnWidth = 28;

} // namespace

IndexLetterButton::IndexLetterButton(const QString &letter, QWidget *parent)
    : QAbstractButton(parent)
    , m_letter(letter)
{
    setText(letter);
    setIdentifier(this, QStringLiteral("index.letter.") + letter, letter);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(minimumColumnWidth);
    setMaximumWidth(maximumColumnWidth);
    // Gives the button a spoken value from the start, before the grid's first setState.
    setState(false, false);
}

// The value is published twice, as a property and as the accessible description. Both are copies,
// so they have to be renewed whenever a flag changes.
void IndexLetterButton::setState(bool isSelected, bool hasEntries)
{
    m_isSelected = isSelected;
    m_hasEntries = hasEntries;
    setProperty("accessibilityValue", accessibilityValue());
    setAccessibleDescription(accessibilityValue());
    update();
}

QString IndexLetterButton::accessibilityValue() const
{
    // Selection wins over content: a selected letter without entries reads "Selected", not "No
    // entries".
    if (m_isSelected)
        return tr("Selected");
    return m_hasEntries ? tr("Has entries") : tr("No entries");
}

QSize IndexLetterButton::sizeHint() const
{
    // The height follows the font but never falls below minimumHeight. minimumSizeHint reuses it,
    // so a tight layout narrows a button from 28 to 16 without cutting its height.
    return QSize(maximumColumnWidth, std::max(minimumHeight, QFontMetrics(RailPalette::caption2(font())).height()));
}

QSize IndexLetterButton::minimumSizeHint() const
{
    return QSize(minimumColumnWidth, sizeHint().height());
}

void IndexLetterButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    if (m_isSelected) {
        // The half-pixel inset centres the one-pixel pen on whole pixels, which keeps the
        // antialiased outline sharp.
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(RailPalette::selectionTint(colors));
        painter.setPen(QPen(RailPalette::withOpacity(RailPalette::accent(colors), 0.55), 1.0));
        painter.drawRoundedRect(bounds, 4.5, 4.5);
    }
    if (hasFocus()) {
        // On a selected letter the painter still holds the tint as its brush, and the ring would
        // fill the button with it a second time. The ring lies one pixel further in than the
        // selection outline, so both can be seen.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(RailPalette::withOpacity(RailPalette::accent(colors), 0.6), 1.0, Qt::DotLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
    painter.setFont(RailPalette::caption2(font(), m_isSelected ? QFont::DemiBold : QFont::Medium));
    painter.setPen(m_isSelected ? RailPalette::accentText(colors)
            : m_hasEntries      ? RailPalette::primaryText(colors)
                                : ViewPalette::smallSecondaryText(colors, RailPalette::railBackground(colors)));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, m_letter);
}

IndexLetterGrid::IndexLetterGrid(std::function<void(const QString &)> selectLetter, QWidget *parent)
    : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(3);
    const QStringList &letters = indexLetters();
    // Fills row by row: the letter at position columns starts the second row at column 0.
    for (int position = 0; position < letters.size(); ++position) {
        auto *button = new IndexLetterButton(letters.at(position), this);
        connect(button, &QAbstractButton::clicked, this, [selectLetter, letter = letters.at(position)] {
            if (selectLetter)
                selectLetter(letter);
        });
        grid->addWidget(button, position / columns, position % columns);
        m_buttons.append(button);
    }
    // Letter columns are numbered 0 to columns - 1. The stretch set after the loop, at index
    // columns, therefore belongs to an extra column that holds no button.
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);
    // The columns keep their greatest width; the rest of the rail is free.
    grid->setColumnStretch(columns, 100);
}

void IndexLetterGrid::setState(const std::optional<QString> &selectedLetter, const QSet<QString> &lettersWithEntries)
{
    // An empty optional equals no letter, so passing none clears the selection from the whole
    // grid.
    for (IndexLetterButton *button : std::as_const(m_buttons))
        button->setState(selectedLetter == button->letter(), lettersWithEntries.contains(button->letter()));
}

IndexLetterButton *IndexLetterGrid::button(const QString &letter) const
{
    // The match is exact, case included; a letter without a button gives nullptr, which callers
    // have to check.
    for (IndexLetterButton *button : m_buttons) {
        if (button->letter() == letter)
            return button;
    }
    return nullptr;
}

} // namespace sarvinel
