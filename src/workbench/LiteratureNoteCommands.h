#pragma once

#include "bibliography/BibTeXEntry.h"
#include "model/CardKinds.h"
#include "search/CardFieldItem.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

namespace sarvinel {

class Workbench;

// The workbench's actions on the sources of the vault's bibliography, as the
// Bib tab and the "Discard Pending Source?" dialog call them: queue a
// citation for the selected card's body; open or create, bind, reconcile or
// discard a literature note in the command frame (the last three, and an
// opening that reconciles a pending note, once what the card's editors hold
// is saved); hand an entry's web
// address, DOI or local attachment to the desktop.
class LiteratureNoteCommands final : public QObject {
    Q_OBJECT

public:
    explicit LiteratureNoteCommands(Workbench &workbench);

    void insertBibTeXCitation(const BibTeXEntry &entry, bool withLocator);
    void openOrCreateLiteratureNote(const BibTeXEntry &entry);
    void bindInboxToLiteratureNote(const BibTeXEntry &entry);
    void reconcilePendingLiteratureNote(const BibTeXEntry &entry);
    // Discards the confirmed note as the index holds it now; nothing when
    // the index no longer holds it.
    void discardPendingLiteratureNote(const PendingLiteratureNote &confirmed);
    void openBibTeXURL(const BibTeXEntry &entry);
    void openBibTeXDOI(const BibTeXEntry &entry);
    void openBibTeXAttachment(const BibTeXEntry &entry, const BibTeXAttachment &attachment);
    void revealBibTeXAttachment(const BibTeXEntry &entry, const BibTeXAttachment &attachment);

private:
    // The attachment's file, or none after reporting that it has no path.
    std::optional<QString> attachmentFilePath(const BibTeXEntry &entry, const BibTeXAttachment &attachment);
    // The commands that move a card's file, from the card as its editors'
    // last save left it. Opening reads the pending note it reconciles, if
    // any, from its file.
    void openOrCreateSavedLiteratureNote(const BibTeXEntry &entry, const QString &vaultURL);
    void bindSavedInboxCard(const UnplacedCard &inbox, const BibTeXEntry &entry, const QString &vaultURL);
    void reconcileSavedPendingNote(const PendingLiteratureNote &pending, const BibTeXEntry &entry,
        const QString &vaultURL, const QSet<QString> &takenCitekeys);
    void trashSavedPendingNote(const PendingLiteratureNote &note, const QString &vaultURL,
        const std::optional<CardFieldItem::ID> &next);
    // The rail and query settings every successful note command makes.
    void showEntryInBibTab(const BibTeXEntry &entry);

    Workbench &m_workbench;
};

// "[@key]", or "[@key, p. ]" with the page locator.
QString bibTeXCitationText(const QString &key, bool withLocator);

// The address of the entry's DOI at the resolver, or none without a DOI.
// The DOI is used as written, percent-encoded for a URL path (";" and
// blanks included).
std::optional<QUrl> bibTeXDOIURL(const BibTeXEntry &entry);

// The file an attachment path names: a file URL as given, an absolute path,
// or a path relative to the folder of the BibTeX file, standardized. None
// for a blank path.
std::optional<QString> bibTeXAttachmentPath(const BibTeXEntry &entry, const QString &rawPath);

} // namespace sarvinel
