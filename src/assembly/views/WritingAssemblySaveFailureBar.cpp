/*
 * Keeps a bar in step with the session's save failure. The constructor builds the symbol and the
 * label and connects saveFailureChanged to showFailure, which reads the failure from the session
 * each time and keeps no copy beyond the label's text. Colours take a separate path through
 * applyColors, run at construction and again when the palette changes.
 */
#include "assembly/views/WritingAssemblySaveFailureBar.h"

#include "assembly/WritingAssemblySession.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace sarvinel {

namespace {

constexpr int symbolSize = 16;

} // namespace

WritingAssemblySaveFailureBar::WritingAssemblySaveFailureBar(WritingAssemblySession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("writingAssembly.saveFailure"));
    setAccessibleName(tr("Boards not saved"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    m_symbol = new QLabel(this);
    m_symbol->setFixedSize(symbolSize, symbolSize);
    // Aligned to the top so that the symbol stays by the first line when the text wraps.
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_text, 1);
    connect(&m_session, &WritingAssemblySession::saveFailureChanged, this, &WritingAssemblySaveFailureBar::showFailure);
    applyColors();
    // The signal tells of changes only; this call shows a failure that already stands when the bar
    // is built.
    showFailure();
}

QString WritingAssemblySaveFailureBar::text() const
{
    return m_text->text();
}

void WritingAssemblySaveFailureBar::showFailure()
{
    const std::optional<QString> &failure = m_session.saveFailure();
    m_text->setText(failure ? tr("%1 Your changes are kept and saved again with your next change.").arg(*failure)
                            : QString());
    setAccessibleDescription(m_text->text());
    setVisible(failure.has_value());
}

void WritingAssemblySaveFailureBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The symbol's pixmap has its colour painted in, so a new palette needs a new pixmap, while
    // paintEvent reads its colours afresh.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

void WritingAssemblySaveFailureBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ViewPalette::barBackground(palette()));
    // Painted after the fill, on the bottom pixel row: at a height of 40 that is y = 39.
    painter.fillRect(QRect(0, height() - 1, width(), 1), ViewPalette::separator(palette()));
}

void WritingAssemblySaveFailureBar::applyColors()
{
    // The deepened orange: a small symbol's thin strokes are drawn lighter
    // than its colour, and the plain orange reads under 3:1 on a light bar.
    m_symbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("exclamationmark.triangle"),
        ViewPalette::orangeText(palette()), symbolSize, devicePixelRatioF()));
    ViewPalette::setForeground(m_text, ViewPalette::primaryText(palette()));
}

} // namespace sarvinel
