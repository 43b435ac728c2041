#include "ui/PlainToolTip.h"

#include <QTextDocument>
#include <QWidget>

namespace sarvinel {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Pre-wrapped, so that runs of blanks and tabs stay as written.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped()
        + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget *widget, const QString &text)
{
    const QString tip = plainToolTip(text);
    widget->setToolTip(tip);
    if (tip != text && widget->accessibleDescription().isEmpty())
        widget->setAccessibleDescription(text);
}

} // namespace sarvinel
