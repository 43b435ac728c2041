#pragma once

class QMessageBox;
class QString;

namespace sarvinel {

// A message box's texts shown as plain text. They carry card titles, Index
// terms, error details and file paths, and Qt reads a text that looks like
// HTML as HTML: "Delete "<div> layouts"?" lost its tag, and the lines of a
// list ran into one. A line feed ends a line of the message; every other
// line end is shown as a blank.
void setPlainText(QMessageBox &box, const QString &text);
void setPlainInformativeText(QMessageBox &box, const QString &text);

} // namespace sarvinel
