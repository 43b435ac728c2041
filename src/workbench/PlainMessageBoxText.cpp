#include "workbench/PlainMessageBoxText.h"

#include "platform/TextTrimming.h"

#include <QLabel>
#include <QMessageBox>

#include <algorithm>

namespace sarvinel {

namespace {

// A message's own lines end in line feeds. Any other line end comes from
// a name it quotes (a card title, an Index term, a file name) and is shown
// as a blank: the label draws a vertical tab, form feed or next line as a
// box and breaks the line at a carriage return or a line or paragraph
// separator, cutting the name in two. All of them lie in the Basic
// Multilingual Plane: no surrogate pair is split.
QString shownMessage(const QString &text)
{
    const auto quotedLineEnd = [](QChar c) { return c != QLatin1Char('\n') && isLineEnd(c.unicode()); };
    if (std::none_of(text.cbegin(), text.cend(), quotedLineEnd))
        return text;
    QString shown = text;
    std::replace_if(shown.begin(), shown.end(), quotedLineEnd, QLatin1Char(' '));
    return shown;
}

} // namespace

void setPlainText(QMessageBox &box, const QString &text)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(shownMessage(text));
}

void setPlainInformativeText(QMessageBox &box, const QString &text)
{
    box.setInformativeText(shownMessage(text));
    // The box's text format covers its main text only; the informative
    // label, made by the line above, keeps reading HTML unless told.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

} // namespace sarvinel
