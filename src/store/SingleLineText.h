#pragma once

#include <QString>
#include <QStringView>

namespace sarvinel {

// The text with every run of white space that holds a line end replaced by
// one blank. Everything written into a drawer line, a heading line or an
// Index link line goes through this: a pasted title with a line break must
// not spill into the body or inject a drawer key such as ":type:".
QString singleLineText(QStringView text);

} // namespace sarvinel
