#pragma once

#include <QString>
#include <QStringView>

namespace sarvinel {

// Path-name rules for the absolute local paths that stand for file URLs.
// They follow the card files' own conventions rather than QFileInfo:
// ".bashrc" has no extension, "photo." has none either, and only the text
// after the last "." of the last component counts as the extension.

// The last component; a trailing "/" is ignored; "/" stays "/".
QString lastPathComponent(QStringView path);
// The extension of the last component without its ".", or "" when it has none.
QString pathExtension(QStringView path);
// The path without "." and the extension of its last component.
QString deletingPathExtension(QStringView path);
// The folder that holds the path ("/" for "/a" and for "/").
QString deletingLastPathComponent(QStringView path);
// folder + "/" + name, without doubling a "/".
QString appendingPathComponent(QStringView folder, QStringView name);
// "." and ".." resolved lexically, doubled and trailing "/" removed; links
// are not resolved.
QString standardizedPath(QStringView path);

} // namespace sarvinel
