#pragma once

#include <QString>

#include <stdexcept>

namespace sarvinel {

// Why a new vault could not be made in the chosen folder. Failures of the
// file system itself (making or listing a folder, copying, writing the
// starter card) are passed on as their own errors instead.
class VaultCreationError : public std::runtime_error {
public:
    enum class Case { destinationIsNotDirectory, destinationIsNotEmpty, tutorialTemplateMissing };

    // `name` is the destination's last path component (unused for the
    // missing template).
    explicit VaultCreationError(Case errorCase, const QString &name = QString());

    Case errorCase() const { return m_case; }
    const QString &name() const { return m_name; }
    QString description() const;

    bool operator==(const VaultCreationError &other) const
    {
        return m_case == other.m_case && m_name == other.m_name;
    }

private:
    Case m_case;
    QString m_name;
};

} // namespace sarvinel
