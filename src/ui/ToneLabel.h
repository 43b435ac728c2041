#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QString>

#include <functional>

namespace sarvinel {

// A label drawn in one tone of the palette it is shown in (secondary text,
// the link colour, orange, …), or showing a symbol in that tone. The tone
// is worked out again whenever the palette changes, so the label reads the
// same in a light and a dark palette, also after a switch at run time.
class ToneLabel final : public QLabel {
    Q_OBJECT

public:
    using Tone = std::function<QColor(const QPalette &)>;

    ToneLabel(const QString &text, Tone tone, QWidget *parent = nullptr);
    // A symbol of `size` points in the tone instead of text.
    static ToneLabel *symbol(const QString &name, int size, Tone tone, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyTone();

    Tone m_tone;
    QString m_symbol;
    int m_symbolSize = 0;
    bool m_isApplying = false;
};

} // namespace sarvinel
