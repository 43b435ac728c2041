/*
 * Makes the card store's exceptions through static functions that tie a case to its detail and its
 * translated sentence. The constructors are not public, so code outside these classes cannot pair
 * a case with another case's text. File names pass through oneLineText on their way into a
 * sentence, while the detail keeps them as given; addresses and citekeys go into both unchanged.
 * The sentence is translated when the error is made, so a later change of language does not alter
 * it.
 */
#include "store/CardStoreErrors.h"

#include "platform/OneLineText.h"

#include <QCoreApplication>

namespace sarvinel {

// The description is held twice: what() gives it in UTF-8 to code that knows only std::exception,
// and description() gives the QString without a conversion.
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

// The braced return reaches the private constructor because this is a member and the constructor
// is not explicit; making it explicit would break these functions.
CardFileWriteError CardFileWriteError::fileExists(const QString &fileName)
{
    return {Case::fileExists, fileName,
        QCoreApplication::translate("CardFileWriteError", "A card file already exists with this name: %1.")
            .arg(oneLineText(fileName))};
}

// The detail is empty, since a blank title leaves nothing to name.
CardFileWriteError CardFileWriteError::emptyTitle()
{
    return {Case::emptyTitle, QString(),
        QCoreApplication::translate("CardFileWriteError", "A card title cannot be empty.")};
}

// The sentence carries the repair as well, because saving again meets the same refusal until the
// end line is there.
CardFileWriteError CardFileWriteError::unclosedDrawer(const QString &fileName)
{
    return {Case::unclosedDrawer, fileName,
        QCoreApplication::translate("CardFileWriteError",
            "This card file was not saved because its metadata drawer has no closing :END: line, so its text would be "
            "lost: %1. Add the :END: line in another editor, then save again.")
            .arg(oneLineText(fileName))};
}

CardFileWriteError CardFileWriteError::symbolicLink(const QString &fileName)
{
    return {Case::symbolicLink, fileName,
        QCoreApplication::translate(
            "CardFileWriteError", "This card file is a symbolic link and was not written through: %1.")
            .arg(oneLineText(fileName))};
}

// --- CardFileReadError

CardFileReadError::CardFileReadError(Case errorCase, const QString &detail, const QString &description)
    : CardStoreError(detail, description)
    , m_case(errorCase)
{
}

// The sentence does not hold the file name, so a caller that wants to show it must take it from
// detail().
CardFileReadError CardFileReadError::unplacedCard(const QString &fileName)
{
    // This case has no message of its own; a generic sentence stands in.
    return {Case::unplacedCard, fileName,
        QCoreApplication::translate("CardFileReadError", "The operation couldn\u2019t be completed.")};
}

// --- PlacementError

PlacementError::PlacementError(Case errorCase, const QString &detail, const QString &description)
    : CardStoreError(detail, description)
    , m_case(errorCase)
{
}

// placeInboxCardAsZettel throws this only after its address check, so an address from there has no
// blanks or line ends around it.
PlacementError PlacementError::addressOccupied(const QString &address)
{
    return {Case::addressOccupied, address,
        QCoreApplication::translate(
            "PlacementError", "That address is already occupied: %1. Choose another anchor or relation.")
            .arg(address)};
}

PlacementError PlacementError::fileExists(const QString &fileName)
{
    return {Case::fileExists, fileName,
        QCoreApplication::translate("PlacementError", "A Main Box file already exists with this name: %1.")
            .arg(oneLineText(fileName))};
}

// The address is shown as typed, including blanks that caused the refusal: " 4a" stays " 4a" in
// the detail.
PlacementError PlacementError::invalidAddress(const QString &address)
{
    return {Case::invalidAddress, address,
        QCoreApplication::translate("PlacementError", "That address is not a valid Folgezettel address: %1.")
            .arg(address)};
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
        QCoreApplication::translate("LiteratureNoteError", "A literature note file already exists with this name: %1.")
            .arg(oneLineText(fileName))};
}

// The detail is the citekey here, not a file name as in fileExists, so a handler must look at the
// case before using it.
LiteratureNoteError LiteratureNoteError::noteAlreadyExists(const QString &citekey)
{
    return {Case::noteAlreadyExists, citekey,
        QCoreApplication::translate("LiteratureNoteError", "A literature note already exists for this citekey: %1.")
            .arg(citekey)};
}

// Means that the file was read but its text makes no literature note; a failed read gives a
// different error.
LiteratureNoteError LiteratureNoteError::notLiteratureNote(const QString &fileName)
{
    return {Case::notLiteratureNote, fileName,
        QCoreApplication::translate("LiteratureNoteError", "This file is not a literature note: %1.")
            .arg(oneLineText(fileName))};
}

LiteratureNoteError LiteratureNoteError::notPendingLiteratureNote(const QString &fileName)
{
    return {Case::notPendingLiteratureNote, fileName,
        QCoreApplication::translate("LiteratureNoteError", "This file is not a pending literature note: %1.")
            .arg(oneLineText(fileName))};
}

LiteratureNoteError LiteratureNoteError::emptyCitekey()
{
    return {Case::emptyCitekey, QString(),
        QCoreApplication::translate("LiteratureNoteError", "A literature note must have a citekey.")};
}

// --- MainBoxCreationError

MainBoxCreationError::MainBoxCreationError(Case errorCase, const QString &detail, const QString &description)
    : CardStoreError(detail, description)
    , m_case(errorCase)
{
}

// The advice differs from PlacementError's, which speaks of an anchor or relation, so the two
// texts are not interchangeable.
MainBoxCreationError MainBoxCreationError::addressOccupied(const QString &address)
{
    return {Case::addressOccupied, address,
        QCoreApplication::translate("MainBoxCreationError",
            "That address is already occupied: %1. Choose Under This or Beside This from another Main Box card.")
            .arg(address)};
}

// The English sentence equals PlacementError's, but the translation context is the class name, so
// each needs its own translation.
MainBoxCreationError MainBoxCreationError::fileExists(const QString &fileName)
{
    return {Case::fileExists, fileName,
        QCoreApplication::translate("MainBoxCreationError", "A Main Box file already exists with this name: %1.")
            .arg(oneLineText(fileName))};
}

MainBoxCreationError MainBoxCreationError::invalidAddress(const QString &address)
{
    return {Case::invalidAddress, address,
        QCoreApplication::translate("MainBoxCreationError", "That address is not a valid Folgezettel address: %1.")
            .arg(address)};
}

} // namespace sarvinel
