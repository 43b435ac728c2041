#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace sarvinel {

// The folder named after the first "--vault" argument, as an absolute path
// (a relative path is taken against the working directory), or none when
// the option is missing or is the last argument. Trailing slashes are
// dropped; otherwise the path is not checked, expanded or cleaned: a bad
// folder surfaces when the workbench loads it.
// `arguments` is the process's argument list, element 0 being the program.
std::optional<QString> launchVaultURL(const QStringList &arguments, const QString &workingDirectory);

// The same for the running process.
std::optional<QString> launchVaultURL();

} // namespace sarvinel
