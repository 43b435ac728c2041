/*
 * Compares two paths as text after tidying separators and dots, without resolving symbolic links.
 */
#include "store/CoordinatedFileAccess.h"

#include <QDir>

namespace sarvinel {

bool isSameStandardizedPath(const QString &a, const QString &b)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}

} // namespace sarvinel
