#pragma once

#include <QString>
#include <QStringView>

namespace sarvinel {

// The text with every run of white space that holds a line end replaced by
// one blank. Everything written into a drawer line, a heading line or an
// Index link line goes through this: a pasted title with a line break must
// not spill into the body or inject a drawer key such as ":type:".
QString singleLineText(QStringView text);

// One drawer line ":key: value", key and value on one line each. A key "END"
// with a blank value would read back as the drawer's end line and turn the
// keys after it into body text: that line is written ": END: " instead,
// which reads back as the same key and value.
QString drawerEntryLine(QStringView key, QStringView value);

} // namespace sarvinel
