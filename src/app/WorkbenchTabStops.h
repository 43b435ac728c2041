#pragma once

#include <QList>

class QWidget;

namespace sarvinel {

// The workbench window's controls in the order Tab visits them: the Main
// Box (filter field, result list), the card's pane, what lies below them
// (the export's progress), then the context rail (its tab strip, then the
// shown tab). In the card's pane the title and the text come first: Tab in
// the title goes on to the text, and Ctrl+Tab leaves the text for the
// pane's other controls (the Under This / Beside This buttons, the
// drawers) before the rail.
QList<QWidget *> workbenchTabStops(QWidget *content, QWidget *cardPane);

} // namespace sarvinel
