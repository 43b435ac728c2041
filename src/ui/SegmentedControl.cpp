/*
 * Builds a row of buttons on a painted track and reports the one the user picks. The control
 * stores no index: the buttons' checked state is the only record, and currentIndex() reads it
 * back. A click leaves as segmentChosen, while setCurrentIndex() only checks a button; either way
 * the toggled signal repaints the track.
 */
#include "ui/SegmentedControl.h"

#include "ui/ViewPalette.h"

#include <QHBoxLayout>
#include <QPainter>

namespace sarvinel {

namespace {

constexpr qreal trackRadius = 6;
constexpr int trackInset = 2;
constexpr int segmentHeight = 22;
constexpr int segmentPadding = 10;

} // namespace

SegmentButton::SegmentButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title);
    setAccessibleName(title);
    setCheckable(true);
    // Qt applies this among buttons with the same parent, so the segments must stay direct
    // children of one control.
    setAutoExclusive(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SegmentButton::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text()) + 2 * segmentPadding, segmentHeight);
}

QSize SegmentButton::minimumSizeHint() const
{
    // Keeps just the 4 pixels that paintEvent takes off the width before eliding. A title 50
    // pixels wide asks for 70 in sizeHint and can shrink to 54.
    return QSize(fontMetrics().horizontalAdvance(text()) + 4, segmentHeight);
}

void SegmentButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    // The half-pixel inset keeps a one-pixel outline inside the widget, where it is not clipped.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) {
        painter.setPen(QPen(ViewPalette::separator(colors), 1.0));
        painter.setBrush(ViewPalette::isDark(colors) ? colors.color(QPalette::Button).lighter(130)
                                                     : colors.color(QPalette::Base));
        // 6 less the inset of 2 gives a radius of 4, so the corners run parallel to the track's.
        painter.drawRoundedRect(area, trackRadius - trackInset, trackRadius - trackInset);
    }
    if (hasFocus()) {
        painter.setPen(QPen(colors.color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), trackRadius - trackInset, trackRadius - trackInset);
    }
    QFont label = font();
    label.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
    painter.setFont(label);
    painter.setPen(isChecked() ? ViewPalette::primaryText(colors) : ViewPalette::secondaryText(colors));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
        QFontMetrics(label).elidedText(text(), Qt::ElideRight, width() - 4));
}

SegmentedControl::SegmentedControl(const QStringList &titles, const QStringList &identifiers, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(trackInset, trackInset, trackInset, trackInset);
    row->setSpacing(0);
    for (const QString &title : titles) {
        auto *segment = new SegmentButton(title, this);
        // Read before the append below, so it is the index this segment is about to get. Where
        // there are fewer identifiers than titles, value() gives an empty name.
        const int position = int(m_segments.size());
        segment->setObjectName(identifiers.value(position));
        // `clicked` comes from the user (mouse or keyboard) only.
        connect(segment, &QAbstractButton::clicked, this, [this, position] { emit segmentChosen(position); });
        // The dividers beside the chosen segment are left out.
        connect(segment, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
        row->addWidget(segment, 1);
        m_segments.append(segment);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int SegmentedControl::currentIndex() const
{
    for (int position = 0; position < m_segments.size(); ++position) {
        if (m_segments.at(position)->isChecked())
            return position;
    }
    // No segment starts out checked, so this is the answer until the first choice.
    return -1;
}

void SegmentedControl::setCurrentIndex(int index)
{
    // An index out of range leaves the current choice as it is.
    if (index >= 0 && index < m_segments.size())
        m_segments.at(index)->setChecked(true);
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    painter.setPen(Qt::NoPen);
    QColor track = ViewPalette::primaryText(colors);
    track.setAlphaF(0.08f);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(rect()), trackRadius, trackRadius);
    // Thin dividers between unchosen neighbours.
    const int chosen = currentIndex();
    painter.setPen(QPen(ViewPalette::separator(colors), 1.0));
    // Each divider sits on the left edge of its segment, so the first has none. With four segments
    // and 1 chosen, 1 and 2 are skipped and only 3 gets a line; with none chosen (-1) all three
    // are drawn.
    for (int position = 1; position < m_segments.size(); ++position) {
        if (position == chosen || position - 1 == chosen)
            continue;
        const int x = m_segments.at(position)->geometry().left();
        painter.drawLine(QPointF(x, 6), QPointF(x, height() - 6));
    }
}

} // namespace sarvinel
