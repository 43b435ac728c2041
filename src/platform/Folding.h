#pragma once

#include <QString>
#include <QStringView>

namespace sarvinel {

// Case- and diacritic-insensitive folding of typed text for matching:
// "Café Noir" folds to "cafe noir", "Straße" to "strasse". Does not trim.
// Search records and queries must both go through this one function.
QString fold(QStringView text);

} // namespace sarvinel
