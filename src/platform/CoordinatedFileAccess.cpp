/*
 * Compares two paths after standardizing both, so different spellings can still match.
 */
#include "platform/CoordinatedFileAccess.h"

#include "platform/PathNames.h"

namespace sarvinel {

bool isSameStandardizedPath(const QString &a, const QString &b)
{
    return standardizedPath(a) == standardizedPath(b);
}

} // namespace sarvinel
