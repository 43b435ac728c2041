/*
 * Builds a centred column of symbol, title, description and optional button from one Content
 * value. The constructor creates the widgets once; applyColors then supplies what depends on the
 * palette, and runs again whenever the palette or the style changes. The content is kept because
 * its symbols are needed each time the icons are drawn anew.
 */
#include "ui/ContentUnavailableView.h"

#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sarvinel {

namespace {
constexpr int symbolSize = 52;
}

ContentUnavailableView::ContentUnavailableView(const Content &content, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_action(std::move(action))
{
    setWindowTitle(content.navigationTitle);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // centred.
    layout->addStretch(1);

    m_symbol = new QLabel(this);
    m_symbol->setAlignment(Qt::AlignCenter);
    // The pixmap is set later by applyColors; the row is fixed at 52 + 8 = 60 high.
    m_symbol->setFixedHeight(symbolSize + 8);
    layout->addWidget(m_symbol);

    // The texts may carry what the user typed or a path: never HTML.
    m_title = new QLabel(content.title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::title2, QFont::Bold));
    m_title->setAccessibleName(content.title);
    layout->addWidget(m_title);

    m_description = new QLabel(content.description, this);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    // Wraps at up to 420 wide, centred; narrower windows narrow it.
    m_description->setMinimumWidth(240);
    m_description->setMaximumWidth(420);
    m_description->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->addStretch(1);
    descriptionRow->addWidget(m_description);
    descriptionRow->addStretch(1);
    layout->addLayout(descriptionRow);

    // Without a label the button pointer stays null, which applyColors checks before styling it.
    if (!content.actionLabel.isEmpty()) {
        layout->addSpacing(8);
        m_button = new QPushButton(content.actionLabel, this);
        // In a dialog, Return pressed elsewhere must not trigger this button.
        m_button->setAutoDefault(false);
        m_button->setIconSize(QSize(16, 16));
        m_button->setMinimumHeight(30);
        connect(m_button, &QPushButton::clicked, this, [this] {
            // Calling an empty std::function would throw, so a button without an action does
            // nothing when clicked.
            if (m_action)
                m_action();
        });
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    // Comes last because it uses the labels and the button made above.
    applyColors();
}

QString ContentUnavailableView::title() const
{
    return m_content.title;
}

QString ContentUnavailableView::description() const
{
    return m_content.description;
}

void ContentUnavailableView::setDescription(const QString &description)
{
    // The stored copy and the label change together, so description() keeps giving the text on
    // show.
    m_content.description = description;
    m_description->setText(description);
}

void ContentUnavailableView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        applyColors();
}

void ContentUnavailableView::applyColors()
{
    const QPalette &colors = palette();
    // The colour and the screen's pixel ratio are fixed in the pixmap when it is made, so a new
    // palette needs a new pixmap.
    m_symbol->setPixmap(SymbolIcon::pixmap(m_content.symbol, ViewPalette::secondaryText(colors), symbolSize,
                                           devicePixelRatioF()));
    ViewPalette::setForeground(m_description, ViewPalette::secondaryText(colors));
    if (m_button) {
        // The prominent style: the accent colour fills the button.
        const QColor accent = colors.color(QPalette::Highlight);
        const QColor onAccent = colors.color(QPalette::HighlightedText);
        m_button->setIcon(SymbolIcon::icon(m_content.actionSymbol, onAccent, 16));
        // The style sheet holds the colours as literal text and would not follow a palette change
        // by itself, so it is rebuilt here.
        m_button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                                               " border-radius: 6px; padding: 5px 14px; font-weight: 600; }"
                                               "QPushButton:pressed { background-color: %3; }")
                                    .arg(accent.name(), onAccent.name(), accent.darker(115).name()));
    }
}

} // namespace sarvinel
