/*
 * Keeps the first copy of each text and returns it for later equal ones, so QString's implicit
 * sharing leaves duplicates no buffer.
 */
#include "model/RepeatedTexts.h"

#include "model/LongCardBody.h"

namespace sarvinel {

RepeatedTexts::RepeatedTexts(qsizetype sourceLength)
    : m_sharing(sourceLength >= LongCardBody::repeatedTextsSharedLength)
{
}

QString RepeatedTexts::shared(QString text)
{
    if (!m_sharing)
        return text;
    const auto seen = m_seen.constFind(text);
    if (seen != m_seen.cend())
        return *seen;
    m_seen.insert(text);
    return text;
}

} // namespace sarvinel
