#include "store/CardStoreErrors.h"

namespace sarvinel {

CardStoreError::CardStoreError(const QString &detail, const QString &description)
    : std::runtime_error(description.toStdString())
    , m_detail(detail)
    , m_description(description)
{
}

// --- CardFileWriteError

CardFileWriteError::CardFileWriteError(Case errorCase, const QString &detail, const QString &description)
    : CardStoreError(detail, description)
    , m_case(errorCase)
{
}

CardFileWriteError CardFileWriteError::fileExists(const QString &fileName)
{
    return {Case::fileExists, fileName,
            QStringLiteral("A card file already exists with this name: ") + fileName + QLatin1Char('.')};
}

CardFileWriteError CardFileWriteError::emptyTitle()
{
    return {Case::emptyTitle, QString(), QStringLiteral("A card title cannot be empty.")};
}

CardFileWriteError CardFileWriteError::unclosedDrawer(const QString &fileName)
{
    return {Case::unclosedDrawer, fileName,
            QStringLiteral("This card file was not saved because its metadata drawer has no closing :END: line, "
                           "so its text would be lost: ")
                + fileName + QStringLiteral(". Add the :END: line in another editor, then save again.")};
}

CardFileWriteError CardFileWriteError::symbolicLink(const QString &fileName)
{
    return {Case::symbolicLink, fileName,
            QStringLiteral("This card file is a symbolic link and was not written through: ") + fileName
                + QLatin1Char('.')};
}

// --- CardFileReadError

CardFileReadError::CardFileReadError(Case errorCase, const QString &detail, const QString &description)
    : CardStoreError(detail, description)
    , m_case(errorCase)
{
}

CardFileReadError CardFileReadError::unplacedCard(const QString &fileName)
{
    // This case has no message of its own; a generic sentence stands in.
    return {Case::unplacedCard, fileName, QStringLiteral("The operation couldn\u2019t be completed.")};
}

// --- PlacementError

PlacementError::PlacementError(Case errorCase, const QString &detail, const QString &description)
    : CardStoreError(detail, description)
    , m_case(errorCase)
{
}

PlacementError PlacementError::addressOccupied(const QString &address)
{
    return {Case::addressOccupied, address,
            QStringLiteral("That address is already occupied: ") + address
                + QStringLiteral(". Choose another anchor or relation.")};
}

PlacementError PlacementError::fileExists(const QString &fileName)
{
    return {Case::fileExists, fileName,
            QStringLiteral("A Main Box file already exists with this name: ") + fileName + QLatin1Char('.')};
}

PlacementError PlacementError::invalidAddress(const QString &address)
{
    return {Case::invalidAddress, address,
            QStringLiteral("That address is not a valid Folgezettel address: ") + address + QLatin1Char('.')};
}

// --- LiteratureNoteError

LiteratureNoteError::LiteratureNoteError(Case errorCase, const QString &detail, const QString &description)
    : CardStoreError(detail, description)
    , m_case(errorCase)
{
}

LiteratureNoteError LiteratureNoteError::fileExists(const QString &fileName)
{
    return {Case::fileExists, fileName,
            QStringLiteral("A literature note file already exists with this name: ") + fileName + QLatin1Char('.')};
}

LiteratureNoteError LiteratureNoteError::noteAlreadyExists(const QString &citekey)
{
    return {Case::noteAlreadyExists, citekey,
            QStringLiteral("A literature note already exists for this citekey: ") + citekey + QLatin1Char('.')};
}

LiteratureNoteError LiteratureNoteError::notLiteratureNote(const QString &fileName)
{
    return {Case::notLiteratureNote, fileName,
            QStringLiteral("This file is not a literature note: ") + fileName + QLatin1Char('.')};
}

LiteratureNoteError LiteratureNoteError::notPendingLiteratureNote(const QString &fileName)
{
    return {Case::notPendingLiteratureNote, fileName,
            QStringLiteral("This file is not a pending literature note: ") + fileName + QLatin1Char('.')};
}

LiteratureNoteError LiteratureNoteError::emptyCitekey()
{
    return {Case::emptyCitekey, QString(), QStringLiteral("A literature note must have a citekey.")};
}

// --- MainBoxCreationError

MainBoxCreationError::MainBoxCreationError(Case errorCase, const QString &detail, const QString &description)
    : CardStoreError(detail, description)
    , m_case(errorCase)
{
}

MainBoxCreationError MainBoxCreationError::addressOccupied(const QString &address)
{
    return {Case::addressOccupied, address,
            QStringLiteral("That address is already occupied: ") + address
                + QStringLiteral(". Choose Under This or Beside This from another Main Box card.")};
}

MainBoxCreationError MainBoxCreationError::fileExists(const QString &fileName)
{
    return {Case::fileExists, fileName,
            QStringLiteral("A Main Box file already exists with this name: ") + fileName + QLatin1Char('.')};
}

MainBoxCreationError MainBoxCreationError::invalidAddress(const QString &address)
{
    return {Case::invalidAddress, address,
            QStringLiteral("That address is not a valid Folgezettel address: ") + address + QLatin1Char('.')};
}

} // namespace sarvinel
