/*
 * Upper-cases the text of a random QUuid, which Qt writes in lower case.
 */
#include "assembly/WritingAssemblyIDs.h"

#include <QUuid>

namespace sarvinel {

QString newWritingAssemblyID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace sarvinel
