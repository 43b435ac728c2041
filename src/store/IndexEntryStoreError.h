#pragma once

#include <QString>
#include <QStringView>

#include <stdexcept>

namespace sarvinel {

// Why adding a Zettel to an Index term, or refreshing its entry points,
// was refused before any file was touched.
class IndexEntryStoreError : public std::runtime_error {
public:
    enum class Case { emptyTerm, emptyCardID };

    explicit IndexEntryStoreError(Case errorCase);

    Case errorCase() const { return m_case; }
    QString description() const;

    bool operator==(const IndexEntryStoreError &other) const { return m_case == other.m_case; }

private:
    Case m_case;
};

size_t qHash(const IndexEntryStoreError &error, size_t seed = 0);

// The text trimmed of white space and line breaks; throws errorCase when
// nothing is left.
QString trimmedNonEmptyIndexValue(QStringView text, IndexEntryStoreError::Case errorCase);

} // namespace sarvinel
