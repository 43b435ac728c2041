#pragma once

#include <QAbstractButton>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace sarvinel {

// One segment of a segmented control: a checkable button drawn as a part of
// the control's track.
class SegmentButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit SegmentButton(const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A row of mutually exclusive choices on one rounded track, each segment
// taking an equal share of the width. Only a user's choice is reported;
// setting the current segment from outside reports nothing, so a host that
// writes its state back on every render does not loop.
class SegmentedControl final : public QWidget {
    Q_OBJECT

public:
    // Segment i shows titles[i] and is named identifiers[i]: the names stay
    // the same whatever language the titles are in.
    SegmentedControl(const QStringList &titles, const QStringList &identifiers, QWidget *parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int index);
    SegmentButton *segment(int index) const { return m_segments.at(index); }
    qsizetype count() const { return m_segments.size(); }

signals:
    void segmentChosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<SegmentButton *> m_segments;
};

} // namespace sarvinel
