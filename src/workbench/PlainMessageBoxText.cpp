#include "workbench/PlainMessageBoxText.h"

#include <QLabel>
#include <QMessageBox>

namespace sarvinel {

void setPlainText(QMessageBox &box, const QString &text)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
}

void setPlainInformativeText(QMessageBox &box, const QString &text)
{
    box.setInformativeText(text);
    // The box's text format covers its main text only; the informative
    // label, made by the line above, keeps reading HTML unless told.
    if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

} // namespace sarvinel
