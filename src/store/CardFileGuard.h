#pragma once

#include "model/CardKinds.h"
#include "platform/FileStamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <stdexcept>

namespace sarvinel {

struct ParsedCardFile;

// A card file that another program (a sync tool, another editor) had changed
// after this program read or wrote it, found by a writer that was about to
// replace, remove or trash it. Its changed text was copied aside first.
struct KeptCardVersion {
    // The card file as the writer found it.
    QString cardFileURL;
    // The copy of that text, in the vault's ".duduradiduza/conflicts" folder.
    // Nothing in this program ever removes it.
    QString keptCopyURL;

    // The sentence that tells the user which file was kept and where.
    QString description() const;

    bool operator==(const KeptCardVersion &) const = default;
};

// A card writer's card as read back (as written, when another program wrote
// the file meanwhile: CardReadBack.h), with the versions of other programs
// it kept aside on the way. A caller shows each kept version to the user.
template <typename Card>
struct CardWriteResult {
    Card card;
    QList<KeptCardVersion> keptVersions;
    // The file the card was read back from as it stood during the read,
    // when it did not change meanwhile: while the file keeps this stamp, it
    // holds the card read back. None when the writer does not know.
    std::optional<FileStamp> readBackStamp = std::nullopt;
};

// A card writer's failure after it had kept another program's versions
// aside: the failure's own sentence, then one that says where each version
// went, so a user who reads the failure also learns of the copies.
class FailureWithKeptVersions final : public std::runtime_error {
public:
    FailureWithKeptVersions(const std::exception &failure, const QList<KeptCardVersion> &kept);

    const QList<KeptCardVersion> &keptVersions() const { return m_kept; }

private:
    QList<KeptCardVersion> m_kept;
};

// Runs a writer's step that comes after the writer kept `kept` aside: when
// the step fails and anything was kept, its failure goes on as
// FailureWithKeptVersions, else unchanged.
template <typename Step>
void runTellingKeptVersions(const QList<KeptCardVersion> &kept, Step &&step)
{
    try {
        step();
    } catch (const std::exception &failure) {
        if (kept.isEmpty())
            throw;
        throw FailureWithKeptVersions(failure, kept);
    }
}

// Stands between a card writer and the card files it replaces or removes.
// Before one goes, the guard checks that it still holds what this program
// read (the card the writer was handed) or last wrote there; when another
// program changed it, its text is copied aside and reported, and the write
// goes on, so nothing is lost either way. The guard also refuses to replace
// a file whose drawer never closes or that is a symbolic link.
class CardFileGuard {
public:
    // `vaultURL` holds the conflicts folder; `now` stamps the copies' names.
    CardFileGuard(const ZettelCard &card, const QString &vaultURL, const QDateTime &now);
    CardFileGuard(const UnplacedCard &card, const QString &vaultURL, const QDateTime &now);
    CardFileGuard(const LiteratureNote &note, const QString &vaultURL, const QDateTime &now);
    CardFileGuard(const PendingLiteratureNote &note, const QString &vaultURL, const QDateTime &now);

    // Before the text of `path` is replaced or re-rendered under another
    // name: CardFileWriteError::symbolicLink for a link,
    // CardFileWriteError::unclosedDrawer for a drawer without its end line,
    // and another program's version copied aside. A missing file passes.
    void beforeReplacing(const QString &path);
    // Before `path` is moved away whole: another program's version is
    // copied aside. A link is moved as a link; nothing is read through it.
    void beforeMoving(const QString &path);

    const QList<KeptCardVersion> &keptVersions() const { return m_kept; }

private:
    // Whether the file, parsed, holds the card the writer was handed.
    using ReadCardTest = std::function<bool(ParsedCardFile &&)>;
    CardFileGuard(ReadCardTest holdsReadCard, const QString &cardFileURL, const QString &vaultURL,
                  const QDateTime &now);
    void check(const QString &path, bool replacing);

    ReadCardTest m_holdsReadCard;
    QString m_cardFileURL;
    QString m_vaultURL;
    QDateTime m_now;
    QList<KeptCardVersion> m_kept;
};

// Writes a card file's text atomically and remembers it as this program's
// own version of the file, which a later guard accepts without a copy.
void writeCardText(const QString &path, const QString &text);
// Remembers `text` as this program's own version of `path`, for a file
// that took that name after writeCardText wrote it under another.
void rememberOwnCardText(const QString &path, const QString &text);
// Whether `bytes` are this program's own last version of `path`: a file
// that holds them was not written by another program since.
bool isOwnCardText(const QString &path, const QByteArray &bytes);

// The vault a card file belongs to, for the writers that are not handed
// one: the nearest folder at or above the card's folder that holds the
// vault's state folder; else the card's folder, or the folder above it when
// that is named "cards".
QString vaultFolderOfCardFile(const QString &cardFileURL);

} // namespace sarvinel
