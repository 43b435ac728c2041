#pragma once

#include "ui/CutText.h"

#include <QFont>

namespace sarvinel {

// The text as a label wrapping at words shows it at `width`, with each
// word too wide for a line cut in its middle with "…". Such a word, a long
// file name or a path written with backslashes, has no place to wrap and
// would run past the label's edge, cut there with no sign. The middle goes,
// so that a file name keeps its extension and a path the file it ends
// with. Each line feed of the text still starts a line of its own. The cut
// tells which word each "…" stands for, so that a copy gives it whole.
CutText cutWordsToWidth(const QString &text, const QFont &font, int width);

} // namespace sarvinel
