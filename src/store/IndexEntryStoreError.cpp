/*
 * Supplies the error for a blank index term or card ID, with its translated message, and the
 * trimming check that throws it.
 */
#include "store/IndexEntryStoreError.h"

#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QHashFunctions>

namespace sarvinel {

namespace {

QString describe(IndexEntryStoreError::Case errorCase)
{
    switch (errorCase) {
    case IndexEntryStoreError::Case::emptyTerm:
        return QCoreApplication::translate(
            "IndexEntryStoreError", "Choose an index term before adding a Zettel to the Index.");
    case IndexEntryStoreError::Case::emptyCardID:
        return QCoreApplication::translate(
            "IndexEntryStoreError", "The selected Zettel does not have a valid Zettel ID.");
    }
    // Reached only by a value outside the enumeration. With no default label in the switch, a
    // compiler can warn when a new case has no message.
    return QString();
}

} // namespace

// The text behind what() is translated once, here, and stored as UTF-8, while description()
// translates again on each call.
IndexEntryStoreError::IndexEntryStoreError(Case errorCase)
    : std::runtime_error(describe(errorCase).toStdString())
    , m_case(errorCase)
{
}

QString IndexEntryStoreError::description() const
{
    return describe(m_case);
}

size_t qHash(const IndexEntryStoreError &error, size_t seed)
{
    return ::qHash(static_cast<int>(error.errorCase()), seed);
}

QString trimmedNonEmptyIndexValue(QStringView text, IndexEntryStoreError::Case errorCase)
{
    QString trimmed = trimBlanksAndLineEnds(text);
    if (trimmed.isEmpty())
        throw IndexEntryStoreError(errorCase);
    return trimmed;
}

} // namespace sarvinel
