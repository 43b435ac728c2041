#include "export/DocxPackage.h"

#include "export/XmlText.h"
#include "export/ZipArchive.h"
#include "platform/FileError.h"
#include "platform/FileReplacement.h"
#include "platform/OneLineText.h"
#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>

namespace sarvinel {

QString docxEscapedText(QStringView text)
{
    QString escaped = xmlAllowedText(text);
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return escaped;
}

QString docxParagraphXML(const std::optional<QString> &style, QStringView text)
{
    QString xml = QStringLiteral("<w:p>");
    if (style)
        xml += QStringLiteral("<w:pPr><w:pStyle w:val=\"") + *style + QStringLiteral("\"/></w:pPr>");
    xml += QStringLiteral("<w:r><w:t xml:space=\"preserve\">") + docxEscapedText(text)
        + QStringLiteral("</w:t></w:r></w:p>");
    return xml;
}

QStringList printedParagraphs(QString body)
{
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList paragraphs;
    QStringList open;
    const auto close = [&] {
        if (!open.isEmpty())
            paragraphs.append(open.join(QLatin1Char(' ')));
        open.clear();
    };
    for (const QStringView line : QStringView(body).split(QLatin1Char('\n'))) {
        const QString trimmed = trimBlanksAndLineEnds(line);
        if (trimmed.isEmpty())
            close();
        else
            open.append(trimmed);
    }
    close();
    if (paragraphs.isEmpty())
        return {QStringLiteral("No body text.")};
    return paragraphs;
}

namespace {

// The staging folders' names: a known prefix, the id of the process that
// made it (missing in an older naming) and an upper-case UUID.
const QRegularExpression &stagingFolderNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "^Duduradiduza(?:Docx|Physical)Export-(?:([0-9]+)-)?"
        "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return pattern;
}

void removeAbandonedStagingFolders()
{
    const QFileInfoList folders = QDir(QDir::tempPath())
                                      .entryInfoList({QStringLiteral("Duduradiduza*Export-*")},
                                                     QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        if (isAbandonedExportStagingFolder(folder))
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

} // namespace

bool isAbandonedExportStagingFolder(const QFileInfo &folder)
{
    if (!folder.isDir() || folder.isSymLink())
        return false;
    const QRegularExpressionMatch match = stagingFolderNamePattern().match(folder.fileName());
    if (!match.hasMatch())
        return false;
    if (match.hasCaptured(1))
        return isProcessGone(match.captured(1).toLongLong());
    // Of an older naming, without the process: only when no export could
    // still be running in it.
    return folder.lastModified() < QDateTime::currentDateTime().addDays(-1);
}

QString exportStagingFolderPath(const QString &prefix)
{
    removeAbandonedStagingFolders();
    return QDir(QDir::tempPath())
        .filePath(prefix + QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-')
                  + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void removeExportStagingFolder(const QString &folder)
{
    // Only ever a folder this export made under a fresh name.
    QDir(folder).removeRecursively();
}

void makeStagedFolder(const QString &stagingFolder, const QString &relativePath)
{
    const QString path = QDir(stagingFolder).filePath(relativePath);
    errno = 0;
    if (!QDir().mkpath(path)) {
        const QString cause = errno == 0 ? QString() : qt_error_string(errno);
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("DocxPackage", "The folder \u201C%1\u201D couldn\u2019t be created.")
                .arg(oneLineText(relativePath)),
            path, cause);
    }
}

void writeStagedPart(const QString &stagingFolder, const QString &relativePath, const QString &text)
{
    // The staging folder is this export's own and goes after any failure,
    // so a part needs no flush to the disk (flushing every part made up
    // most of a large export's time). A failure names the system's cause.
    FileReplacement part(QDir(stagingFolder).filePath(relativePath));
    part.write(text.toUtf8());
    part.commit(FileReplacement::Durability::unflushed);
}

void prepareExportDestination(const QString &destination)
{
    const QFileInfo info(destination);
    if (info.isDir() && !info.isSymLink()) {
        throw FileError(FileError::Code::fileWriteFileExists,
            QCoreApplication::translate("DocxPackage", "\u201C%1\u201D is a folder. Choose a file name for the export.")
                .arg(oneLineText(info.fileName())),
            destination);
    }
    removeAbandonedReplacementFiles(info.absolutePath());
}

void copyReplacingItem(const QString &source, const QString &destination)
{
    // Reading the source is what fails here; writing the copy fails in
    // FileReplacement, which names the copy.
    const auto failure = [&](const QFile &file) {
        return FileError(FileError::Code::fileReadUnknown,
            QCoreApplication::translate("DocxPackage", "\u201C%1\u201D couldn\u2019t be copied. (%2)")
                .arg(oneLineText(QFileInfo(source).fileName()), file.errorString()),
            source, file.errorString());
    };
    if (!QFileInfo(source).isFile()) {
        throw FileError(FileError::Code::fileReadUnknown,
            QCoreApplication::translate("DocxPackage", "\u201C%1\u201D is not a file.")
                .arg(oneLineText(QFileInfo(source).fileName())),
            source);
    }
    prepareExportDestination(destination);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw failure(in);
    // Chunk by chunk, never the whole picture in memory, and without a
    // flush to the disk: the copies are pictures staged for a package or
    // put into an export folder, which flushing made several times slower.
    FileReplacement copy(destination);
    constexpr qint64 chunkSize = 1 << 16;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(chunkSize);
        if (in.error() != QFileDevice::NoError)
            throw failure(in);
        copy.write(chunk);
    }
    copy.commit(FileReplacement::Durability::unflushed);
}

void writeStagedDocx(const QString &prefix, const QString &destination,
                     const std::function<QStringList(const QString &stagingFolder)> &stage,
                     FileReplacement::Durability durability)
{
    const ExportStagingFolder staging(prefix);
    try {
        const QStringList entryNames = stage(staging.path());
        packStagedDocx(staging.path(), entryNames, destination, durability);
    } catch (const FileError &error) {
        if (!error.path().startsWith(staging.path() + u'/'))
            throw;
        const QString name = QFileInfo(destination).fileName();
        const QString temporary = QDir::toNativeSeparators(QDir::tempPath());
        throw FileError(error.code(),
            error.cause().isEmpty()
                ? QCoreApplication::translate("DocxPackage",
                      "The file \u201C%1\u201D couldn\u2019t be saved: its parts couldn\u2019t be written to the "
                      "temporary folder \u201C%2\u201D.")
                      .arg(oneLineText(name), oneLineText(temporary))
                : QCoreApplication::translate("DocxPackage",
                      "The file \u201C%1\u201D couldn\u2019t be saved: its parts couldn\u2019t be written to the "
                      "temporary folder \u201C%2\u201D. (%3)")
                      .arg(oneLineText(name), oneLineText(temporary), error.cause()),
            destination, error.cause());
    }
}

void packStagedDocx(const QString &stagingFolder, const QStringList &entryNames, const QString &destination,
                    FileReplacement::Durability durability)
{
    prepareExportDestination(destination);
    // The archive is made in the staging folder, which goes after a failure
    // or is cleared after a crash, and only the finished one is moved to
    // the destination: nothing of ours is ever left beside the user's file.
    // It bears the destination's name, which its failures name too, in a
    // folder that no entry of a package is in.
    makeStagedFolder(stagingFolder, QStringLiteral("package"));
    const QString archivePath
        = QDir(stagingFolder).filePath(QStringLiteral("package/") + QFileInfo(destination).fileName());
    {
        ZipStoreWriter archive(archivePath);
        const QDir staging(stagingFolder);
        for (const QString &name : entryNames)
            archive.addStoredFile(name, staging.filePath(name));
        archive.commit();
    }
    moveFileReplacing(archivePath, destination, durability);
}

} // namespace sarvinel
