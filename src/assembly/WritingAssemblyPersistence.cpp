#include "assembly/WritingAssemblyPersistence.h"

#include "assembly/WritingAssemblyBoardFile.h"
#include "model/VaultStateFolder.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/FileBytes.h"
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "platform/FolderCreation.h"
#include "platform/OneLineText.h"
#include "platform/PathNames.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

#include <memory>
#include <optional>
#include <type_traits>

namespace sarvinel {

namespace {

const QString boardFileName = QStringLiteral("writing-assemblies.json");

// The file's bytes; nothing when there is no file at all. Throws FileError
// when a file is there but cannot be read.
std::optional<QByteArray> readExisting(const QString &path)
{
    const QFileInfo info(path);
    // A link that leads nowhere holds nothing either.
    if (!info.exists())
        return std::nullopt;
    std::optional<QByteArray> bytes = info.isDir() ? std::nullopt : readFileBytes(path);
    if (!bytes)
        throw FileError(FileError::Code::fileReadUnknown,
            QCoreApplication::translate("WritingAssemblyPersistence", "The file \u201C%1\u201D couldn\u2019t be read.")
                .arg(oneLineText(info.fileName())),
            path);
    return bytes;
}

// The boards in a file's bytes when the session may use them: a file that
// decodes and whose active board id names one of its boards.
std::optional<WritingAssemblyState> acceptedState(const QByteArray &bytes)
{
    try {
        WritingAssemblyState state = decodeWritingAssemblyState(bytes);
        for (const WritingAssemblyBoard &board : std::as_const(state.boards)) {
            if (board.id == state.activeBoardID)
                return state;
        }
    } catch (const WritingAssemblyCodingError &) {
    }
    return std::nullopt;
}

// Keeps `bytes` beside the board file under a name no file has yet; a copy
// is never written over anything. When the copy cannot be written, nothing
// is left of it and the error names the board file, which then is not
// replaced either, and the system's cause.
void setAside(const QString &folder, const QByteArray &bytes, bool readable)
{
    const QString stem = boardFileName + (readable ? QStringLiteral(".replaced-") : QStringLiteral(".unreadable-"))
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    for (int attempt = 1;; ++attempt) {
        const QString path = appendingPathComponent(
            folder, attempt == 1 ? stem : stem + QLatin1Char('-') + QString::number(attempt));
        QFile file(path);
        // Unbuffered, the close after a failed write has nothing left to
        // write that could fail again and keep the copy from being removed.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)
            && (QFileInfo(path).exists() || QFileInfo(path).isSymLink()))
            continue;
        // A write the disk cuts short reports no error; the next one tells
        // the system's cause.
        qint64 written = 0;
        while (file.isOpen() && written < bytes.size()) {
            const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
            if (step <= 0)
                break;
            written += step;
        }
        if (file.isOpen() && written == bytes.size())
            return;
        const QString cause = file.errorString();
        if (file.isOpen()) {
            file.close();
            QFile::remove(path);
        }
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("WritingAssemblyPersistence",
                "The file \u201C%1\u201D couldn\u2019t be saved. (%2)")
                .arg(oneLineText(boardFileName), cause),
            appendingPathComponent(folder, boardFileName));
    }
}

// Runs `work` on the executor after everything started there before. The
// future comes from a promise rather than from QtConcurrent, whose futures
// let a waiting thread take a task that has not started and run it at
// once, ahead of the queue.
template <typename Work>
auto runInOrder(SerialLane &executor, Work work) -> QFuture<std::invoke_result_t<Work &>>
{
    using Result = std::invoke_result_t<Work &>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    executor.start([promise, work = std::move(work)]() mutable {
        // The task ends here: what it throws goes to the future, whose
        // continuations then do not run.
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

} // namespace

WritingAssemblyPersistence::WritingAssemblyPersistence()
{
}

WritingAssemblyPersistence::~WritingAssemblyPersistence()
{
    m_executor.waitForDone();
}

QString WritingAssemblyPersistence::boardFileURL(const QString &vaultURL)
{
    return appendingPathComponent(vaultURL, vaultStateFilePath(boardFileName));
}

QByteArray WritingAssemblyPersistence::contentDigest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

void WritingAssemblyPersistence::save(const QByteArray &bytes, const QString &vaultURL,
                                      const QSet<QByteArray> &ownContents)
{
    coordinatedWrite(vaultURL, FileWritingOption::forMerging, [&](const QString &granted) {
        const QString folder = appendingPathComponent(granted, vaultStateFolderName);
        createFolder(folder);
        const QString path = appendingPathComponent(folder, boardFileName);
        const std::optional<QByteArray> existing = readExisting(path);
        if (existing && !ownContents.contains(contentDigest(*existing)))
            setAside(folder, *existing, acceptedState(*existing).has_value());
        replaceFileWith(path, bytes);
    });
}

WritingAssemblyLoadedBoards WritingAssemblyPersistence::loadBoards(const QString &vaultURL)
{
    try {
        const std::optional<QByteArray> bytes = coordinatedRead(boardFileURL(vaultURL), readExisting);
        if (bytes) {
            if (std::optional<WritingAssemblyState> state = acceptedState(*bytes))
                return {std::move(*state), *bytes};
        }
    } catch (const FileError &) {
        // An unreadable file is treated like an undecodable one.
    }
    return {WritingAssemblyState::makeDefault(), std::nullopt};
}

QFuture<WritingAssemblySaveResult> WritingAssemblyPersistence::enqueueStateSave(WritingAssemblyState state,
                                                                                QString vaultURL,
                                                                                QSet<QByteArray> ownContents,
                                                                                KeptBoardFile kept)
{
    return runInOrder(m_executor,
        [state = std::move(state), vaultURL = std::move(vaultURL), ownContents = std::move(ownContents), kept,
            encoded = m_encodedContents]() -> WritingAssemblySaveResult {
            QByteArray bytes;
            try {
                bytes = encodeWritingAssemblyState(state);
            } catch (const WritingAssemblyCodingError &) {
                return {};
            }
            const QByteArray digest = contentDigest(bytes);
            encoded->insert(digest);
            try {
                // With no content counted as own, any file there is kept.
                save(bytes, vaultURL, kept == KeptBoardFile::always ? QSet<QByteArray>() : ownContents | *encoded);
            } catch (const FileError &error) {
                // The caller keeps the state and saves it whole again.
                return {digest,
                    QCoreApplication::translate("WritingAssemblyPersistence",
                        "The boards couldn\u2019t be saved to \u201C%1\u201D. %2")
                        .arg(oneLineText(vaultStateFilePath(boardFileName)), error.description())};
            }
            return {digest, std::nullopt};
        });
}

QFuture<WritingAssemblyLoadedBoards> WritingAssemblyPersistence::enqueueLoad(QString vaultURL)
{
    return runInOrder(m_executor, [vaultURL = std::move(vaultURL)] { return loadBoards(vaultURL); });
}

void WritingAssemblyPersistence::waitForIdle()
{
    m_executor.waitForDone();
}

} // namespace sarvinel
