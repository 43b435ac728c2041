#pragma once

#include "ui/CutText.h"

#include <QLabel>

namespace sarvinel {

// A selectable label that shows a cut of its text (CutText): assistive
// tools read the whole text, a cut one shows whole, as written, on a tool
// tip, and copying what is selected gives the whole text it stands for.
// A label's own copy gives the text as shown, with the "…" of the cut and
// any line break the cut put in. Subclasses decide how the text is cut.
class CutTextLabel : public QLabel {
public:
    explicit CutTextLabel(const QString &text, QWidget *parent = nullptr);

    const QString &wholeText() const { return m_wholeText; }

protected:
    // Shows `text` whole, until the next cut of it.
    void setWholeText(const QString &text);
    void showCut(const CutText &shown);

    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_wholeText;
    CutText m_shown;
};

} // namespace sarvinel
