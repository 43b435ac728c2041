#include "store/CardFileGuard.h"

#include "model/CardFileReading.h"
#include "model/FileNameSlug.h"
#include "model/VaultStateFolder.h"
#include "platform/FileBytes.h"
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"
#include "platform/Utf8File.h"
#include "store/CardDocumentRendering.h"
#include "store/CardStoreErrors.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringList>

#include <optional>

namespace sarvinel {

namespace {

QByteArray fingerprint(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// What this program last wrote to each card file, by standardized path:
// a file that still holds it was not changed by anyone else since.
class OwnVersions {
public:
    static OwnVersions &shared()
    {
        static OwnVersions versions;
        return versions;
    }

    void remember(const QString &path, const QByteArray &bytes)
    {
        const QByteArray print = fingerprint(bytes);
        const QMutexLocker lock(&m_mutex);
        m_fingerprints.insert(standardizedPath(path), print);
    }

    bool holds(const QString &path, const QByteArray &bytes) const
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_fingerprints.constFind(standardizedPath(path));
        return found != m_fingerprints.constEnd() && *found == fingerprint(bytes);
    }

private:
    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_fingerprints;
};

// The file's bytes; absent when there is no file to lose. A file that is
// there but cannot be read cannot be compared, so nothing is written.
std::optional<QByteArray> currentBytes(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    std::optional<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        throw FileReadError(FileReadError::Kind::unreadable, path);
    return bytes;
}

} // namespace

QString KeptCardVersion::description() const
{
    return QCoreApplication::translate(
        "CardFileGuard", "Another program had changed \u201C%1\u201D. Its version was kept as \u201C%2\u201D.")
        .arg(oneLineText(lastPathComponent(cardFileURL)), oneLineText(keptCopyURL));
}

namespace {

QString withKeptVersions(const std::exception &failure, const QList<KeptCardVersion> &kept)
{
    QStringList sentences{QString::fromUtf8(failure.what())};
    for (const KeptCardVersion &version : kept)
        sentences.append(version.description());
    return sentences.join(u' ');
}

} // namespace

FailureWithKeptVersions::FailureWithKeptVersions(const std::exception &failure, const QList<KeptCardVersion> &kept)
    : std::runtime_error(withKeptVersions(failure, kept).toStdString())
    , m_kept(kept)
{
}

CardFileGuard::CardFileGuard(ReadCardTest holdsReadCard, const QString &cardFileURL, const QString &vaultURL,
                             const QDateTime &now)
    : m_holdsReadCard(std::move(holdsReadCard))
    , m_cardFileURL(cardFileURL)
    , m_vaultURL(vaultURL)
    , m_now(now)
{
}

namespace {

// The card without its references, as a guard compares it: they follow from
// the body, so a file whose card has the same body has the same ones.
template <typename Card>
Card withoutReferences(Card card)
{
    card.references = {};
    return card;
}

} // namespace

// A file is compared with the card as it would be built from the file now,
// recorded under the card's own URL (a same card found under another name
// is compared by its text alone): any change to its drawer or body shows.
CardFileGuard::CardFileGuard(const ZettelCard &card, const QString &vaultURL, const QDateTime &now)
    : CardFileGuard(
          [card = withoutReferences(card)](ParsedCardFile &&file) {
              return placedCardTakingBody(std::move(file.document), file.rawBodyUTF8, BodyReferences::left) == card;
          },
          card.fileURL, vaultURL, now)
{
}

CardFileGuard::CardFileGuard(const UnplacedCard &card, const QString &vaultURL, const QDateTime &now)
    : CardFileGuard(
          [card = withoutReferences(card)](ParsedCardFile &&file) {
              return inboxCardTakingBody(std::move(file.document), file.rawBodyUTF8, BodyReferences::left) == card;
          },
          card.fileURL, vaultURL, now)
{
}

CardFileGuard::CardFileGuard(const LiteratureNote &note, const QString &vaultURL, const QDateTime &now)
    : CardFileGuard(
          [note = withoutReferences(note)](ParsedCardFile &&file) {
              return literatureNoteTakingBody(std::move(file.document), file.rawBodyUTF8, BodyReferences::left)
                  == note;
          },
          note.fileURL, vaultURL, now)
{
}

CardFileGuard::CardFileGuard(const PendingLiteratureNote &note, const QString &vaultURL, const QDateTime &now)
    : CardFileGuard(
          [note = withoutReferences(note)](ParsedCardFile &&file) {
              return pendingLiteratureNoteTakingBody(
                         std::move(file.document), note.temporaryBibKey, file.rawBodyUTF8, BodyReferences::left)
                  == note;
          },
          note.fileURL, vaultURL, now)
{
}

void CardFileGuard::beforeReplacing(const QString &path)
{
    check(path, true);
}

void CardFileGuard::beforeMoving(const QString &path)
{
    if (!QFileInfo(path).isSymLink())
        check(path, false);
}

void CardFileGuard::check(const QString &path, bool replacing)
{
    if (replacing && QFileInfo(path).isSymLink())
        throw CardFileWriteError::symbolicLink(lastPathComponent(path));
    const std::optional<QByteArray> bytes = currentBytes(path);
    if (!bytes || OwnVersions::shared().holds(path, *bytes))
        return;
    // Bytes that are no UTF-8 were not read by this program: another
    // program's version.
    std::optional<QString> text = decodeStrictUTF8(*bytes);
    if (text) {
        if (replacing && hasUnclosedDrawer(*text, u"ZETTEL"))
            throw CardFileWriteError::unclosedDrawer(lastPathComponent(path));
        // Parsed as a vault load parses a card: the copying forms held a
        // card of megabytes several times over before each first save.
        if (m_holdsReadCard(parseCardFileTakingText(std::move(*text), *bytes, m_cardFileURL)))
            return;
    }

    const QString folder = appendingPathComponent(
        appendingPathComponent(m_vaultURL, vaultStateFolderName), u"conflicts");
    if (!QDir().mkpath(folder)) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("CardFileGuard", "The folder \u201C%1\u201D couldn\u2019t be created.")
                .arg(oneLineText(folder)),
            folder);
    }
    const QString name = lastPathComponent(path);
    const QString extension = pathExtension(name);
    QString copyName = deletingPathExtension(name) + u' ' + compactTimestamp(m_now);
    if (!extension.isEmpty())
        copyName += u'.' + extension;
    const QString copy = uniqueTrashDestination(copyName, folder);
    replaceFileWith(copy, *bytes, LinkAtDestination::refuse);
    m_kept.append(KeptCardVersion{path, copy});
}

void writeCardText(const QString &path, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    replaceFileWith(path, bytes, LinkAtDestination::refuse);
    OwnVersions::shared().remember(path, bytes);
}

void rememberOwnCardText(const QString &path, const QString &text)
{
    OwnVersions::shared().remember(path, text.toUtf8());
}

bool isOwnCardText(const QString &path, const QByteArray &bytes)
{
    return OwnVersions::shared().holds(path, bytes);
}

QString vaultFolderOfCardFile(const QString &cardFileURL)
{
    const QString cardFolder = deletingLastPathComponent(standardizedPath(cardFileURL));
    for (QString folder = cardFolder;; folder = deletingLastPathComponent(folder)) {
        if (QFileInfo(appendingPathComponent(folder, vaultStateFolderName)).isDir())
            return folder;
        if (folder == u"/" || folder.isEmpty())
            break;
    }
    if (lastPathComponent(cardFolder) == u"cards")
        return deletingLastPathComponent(cardFolder);
    return cardFolder;
}

} // namespace sarvinel
