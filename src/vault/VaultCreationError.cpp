/*
 * Turns each reason a new vault cannot be made into a translated sentence. The constructor hands
 * that sentence to the base class as the what() text in UTF-8, and keeps the reason and the name
 * so that the sentence can be built again.
 */
#include "vault/VaultCreationError.h"

#include "platform/OneLineText.h"

#include <QCoreApplication>

namespace sarvinel {

namespace {

QString describe(VaultCreationError::Case errorCase, const QString &name)
{
    switch (errorCase) {
    case VaultCreationError::Case::destinationIsNotDirectory:
        return QCoreApplication::translate("VaultCreationError", "\"%1\" is not a folder.").arg(oneLineText(name));
    case VaultCreationError::Case::destinationIsNotEmpty:
        return QCoreApplication::translate(
            "VaultCreationError", "\"%1\" is not empty. Choose or create an empty folder for a new vault.")
            .arg(oneLineText(name));
    case VaultCreationError::Case::tutorialTemplateMissing:
        return QCoreApplication::translate("VaultCreationError", "The bundled tutorial vault template is missing.");
    }
    return QString();
}

} // namespace

VaultCreationError::VaultCreationError(Case errorCase, const QString &name)
    : std::runtime_error(describe(errorCase, name).toStdString())
    , m_case(errorCase)
    , m_name(name)
{
}

QString VaultCreationError::description() const
{
    // Translated on each call, so it follows the translator installed now, while what() keeps the
    // wording from construction.
    return describe(m_case, m_name);
}

} // namespace sarvinel
