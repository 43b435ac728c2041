#pragma once

#include <QString>

namespace sarvinel {

// A vault text on one line: every line end (U+000A to U+000D, U+0085,
// U+2028, U+2029) and every tab becomes one blank. A card title, Index
// term, board name or file name may hold any of them; where a row draws
// the name, or a message quotes it between its own lines, a blank in their
// place keeps every word of the name together on its line. A text with
// none of them is returned itself.
QString oneLineText(const QString &text);

} // namespace sarvinel
