#pragma once

#include <QString>

#include <stdexcept>

namespace sarvinel {

// The common shape of the card store's errors: a case, the file name,
// address or key it concerns (empty when none) and a fixed English
// description that the workbench shows after "Could not <action>: ".
class CardStoreError : public std::runtime_error {
public:
    const QString &detail() const { return m_detail; }
    const QString &description() const { return m_description; }

protected:
    CardStoreError(const QString &detail, const QString &description);

private:
    QString m_detail;
    QString m_description;
};

class CardFileWriteError final : public CardStoreError {
public:
    // unclosedDrawer and symbolicLink guard the user's text: a file whose
    // drawer has no end line reads with an empty body, so re-rendering it
    // would drop its text, and a link would be written through to wherever
    // it points.
    enum class Case { fileExists, emptyTitle, unclosedDrawer, symbolicLink };

    static CardFileWriteError fileExists(const QString &fileName);
    static CardFileWriteError emptyTitle();
    static CardFileWriteError unclosedDrawer(const QString &fileName);
    static CardFileWriteError symbolicLink(const QString &fileName);

    Case errorCase() const { return m_case; }

private:
    CardFileWriteError(Case errorCase, const QString &detail, const QString &description);
    Case m_case;
};

class CardFileReadError final : public CardStoreError {
public:
    enum class Case { unplacedCard };

    static CardFileReadError unplacedCard(const QString &fileName);

    Case errorCase() const { return m_case; }

private:
    CardFileReadError(Case errorCase, const QString &detail, const QString &description);
    Case m_case;
};

class PlacementError final : public CardStoreError {
public:
    // invalidAddress guards the file name: an address is a file-name
    // component, so one with "/" or ".." or a blank one is refused before
    // anything is written.
    enum class Case { addressOccupied, fileExists, invalidAddress };

    static PlacementError addressOccupied(const QString &address);
    static PlacementError fileExists(const QString &fileName);
    static PlacementError invalidAddress(const QString &address);

    Case errorCase() const { return m_case; }

private:
    PlacementError(Case errorCase, const QString &detail, const QString &description);
    Case m_case;
};

class LiteratureNoteError final : public CardStoreError {
public:
    enum class Case { fileExists, noteAlreadyExists, notLiteratureNote, notPendingLiteratureNote, emptyCitekey };

    static LiteratureNoteError fileExists(const QString &fileName);
    static LiteratureNoteError noteAlreadyExists(const QString &citekey);
    static LiteratureNoteError notLiteratureNote(const QString &fileName);
    static LiteratureNoteError notPendingLiteratureNote(const QString &fileName);
    static LiteratureNoteError emptyCitekey();

    Case errorCase() const { return m_case; }

private:
    LiteratureNoteError(Case errorCase, const QString &detail, const QString &description);
    Case m_case;
};

class MainBoxCreationError final : public CardStoreError {
public:
    enum class Case { addressOccupied, fileExists, invalidAddress };

    static MainBoxCreationError addressOccupied(const QString &address);
    static MainBoxCreationError fileExists(const QString &fileName);
    static MainBoxCreationError invalidAddress(const QString &address);

    Case errorCase() const { return m_case; }

private:
    MainBoxCreationError(Case errorCase, const QString &detail, const QString &description);
    Case m_case;
};

} // namespace sarvinel
