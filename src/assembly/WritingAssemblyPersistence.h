#pragma once

#include "assembly/WritingAssemblyState.h"
#include "platform/SerialLane.h"

#include <QByteArray>
#include <QFuture>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace sarvinel {

// A board file as read: the boards to use, and the file's bytes when the
// boards were taken from it (none for a missing or refused file).
struct WritingAssemblyLoadedBoards {
    WritingAssemblyState state;
    std::optional<QByteArray> bytes;
};

// What became of one queued state save.
struct WritingAssemblySaveResult {
    // The digest of the encoded state; none when the state cannot be
    // encoded (nothing is written then).
    std::optional<QByteArray> digest;
    // Why the board file could not be written, as a sentence that names the
    // file and the cause; none when it was written or nothing was to be.
    std::optional<QString> failure;
};

// Which board file a save keeps aside before replacing it.
enum class KeptBoardFile {
    // Only a file whose content the caller never read in or wrote.
    foreignOnly,
    // Whatever the file holds: for a state that overrides a change the
    // file brought in without the user seeing it.
    always,
};

// The store of a vault's Writing Assembly boards, the file
// ".duduradiduza/writing-assemblies.json". Loads and saves of one store run
// one at a time on its own thread, in the order they were asked for, so a
// load never reads a file older than a save asked for before it.
class WritingAssemblyPersistence {
public:
    WritingAssemblyPersistence();
    // Waits for the queued work.
    ~WritingAssemblyPersistence();

    WritingAssemblyPersistence(const WritingAssemblyPersistence &) = delete;
    WritingAssemblyPersistence &operator=(const WritingAssemblyPersistence &) = delete;

    // The board file of a vault folder.
    static QString boardFileURL(const QString &vaultURL);

    // Writes `bytes` (an encoded state) as the vault's board file, under a
    // coordinated write of the vault folder: makes the state folder when
    // missing, and replaces the file atomically, never writing through a
    // symbolic link. A file there whose content digest is not among
    // `ownContents` (the contents the caller read in or wrote before) is
    // first copied aside, as "writing-assemblies.json.unreadable-" (or
    // ".replaced-" when it holds usable boards) plus the UTC time
    // "yyyyMMddHHmmss": no board file the caller never took in is lost.
    // Throws FileError, also when that file cannot be read; the file is
    // then as it was. Blocks.
    static void save(const QByteArray &bytes, const QString &vaultURL, const QSet<QByteArray> &ownContents);

    // The digest by which save recognises a content.
    static QByteArray contentDigest(const QByteArray &bytes);

    // Reads the vault's board file under a coordinated read. A missing,
    // unreadable or undecodable file, and one whose active board id names
    // none of its boards (exactly, case included), gives the default state.
    // Never throws; never writes. Blocks.
    static WritingAssemblyLoadedBoards loadBoards(const QString &vaultURL);
    static WritingAssemblyState load(const QString &vaultURL) { return loadBoards(vaultURL).state; }

    // Encodes the state and saves it, queued behind everything asked for
    // before; encoded in the queue too, so that the caller never waits for
    // a large board to be encoded. Every state encoded this
    // way before counts as own content too, written or not, unless `kept`
    // asks for the file to be kept aside whatever it holds. Gives the
    // digest and, for a save that failed, why.
    QFuture<WritingAssemblySaveResult> enqueueStateSave(WritingAssemblyState state, QString vaultURL,
                                                        QSet<QByteArray> ownContents,
                                                        KeptBoardFile kept = KeptBoardFile::foreignOnly);
    QFuture<WritingAssemblyLoadedBoards> enqueueLoad(QString vaultURL);

    // Blocks until everything queued so far has run.
    void waitForIdle();

private:
    SerialLane m_executor;
    // The digests of the states this queue encoded; touched only by the
    // queue's thread.
    std::shared_ptr<QSet<QByteArray>> m_encodedContents = std::make_shared<QSet<QByteArray>>();
};

} // namespace sarvinel
