#pragma once

#include <QString>
#include <QStringView>

namespace sarvinel {

// The text without the characters XML 1.0 does not allow: C0 controls other
// than tab, line feed and carriage return, U+FFFE, U+FFFF and unpaired
// surrogates. A title pasted from a terminal would otherwise make a
// document that no reader opens.
QString xmlAllowedText(QStringView text);

} // namespace sarvinel
