#pragma once

#include <QString>

namespace sarvinel {

// `text` as a window title shows it: Qt takes "[*]" in a title for the mark
// of unsaved changes and leaves it out, so a vault folder, card title or
// Index term holding it would lose it; doubled, it shows as written.
QString literalWindowTitle(const QString &text);

} // namespace sarvinel
