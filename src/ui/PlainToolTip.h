#pragma once

#include <QString>

class QWidget;

namespace sarvinel {

// Tool tips that carry the vault's own text: titles, drawer values, Index
// terms, references as written, paths. Qt shows a tool tip that looks like
// HTML as HTML and has no plain mode for tool tips, so "<b>x</b>" showed a
// bold x and "<div> layouts" lost its tag. Such a text goes to the tool tip
// escaped, its line breaks kept; any other text is handed over unchanged.
QString plainToolTip(const QString &text);

// Sets `text` as the widget's tool tip through `plainToolTip`. Assistive
// tools read a widget's tool tip as its description when it has none of its
// own, so an escaped tool tip leaves the plain text as the description.
void setPlainToolTip(QWidget *widget, const QString &text);

} // namespace sarvinel
