#include "export/DocxPackage.h"

#include "export/XmlText.h"
#include "export/ZipArchive.h"
#include "platform/FileError.h"
#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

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

QString exportStagingFolderPath(const QString &prefix)
{
    return QDir(QDir::tempPath()).filePath(prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void removeExportStagingFolder(const QString &folder)
{
    // Only ever a folder this export made under a fresh name.
    QDir(folder).removeRecursively();
}

void makeStagedFolder(const QString &stagingFolder, const QString &relativePath)
{
    const QString path = QDir(stagingFolder).filePath(relativePath);
    if (!QDir().mkpath(path)) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("DocxPackage", "The folder \u201C%1\u201D couldn\u2019t be created.")
                .arg(relativePath),
            path);
    }
}

void writeStagedPart(const QString &stagingFolder, const QString &relativePath, const QString &text)
{
    // The staging folder is this export's own and goes after any failure,
    // so a part needs neither a replace-by-rename nor a flush to the disk
    // (flushing every part made up most of a large export's time). A new
    // file only: nothing there is written through.
    const QString path = QDir(stagingFolder).filePath(relativePath);
    const QByteArray bytes = text.toUtf8();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        throw FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("DocxPackage", "The file \u201C%1\u201D couldn\u2019t be saved. (%2)")
                .arg(relativePath, file.errorString()),
            path);
    }
}

void removeExistingExportDestination(const QString &destination)
{
    const QFileInfo info(destination);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        QFile file(destination);
        if (!file.remove()) {
            throw FileError(FileError::Code::fileWriteUnknown,
                QCoreApplication::translate("DocxPackage", "\u201C%1\u201D couldn\u2019t be removed. (%2)")
                    .arg(info.fileName(), file.errorString()),
                destination);
        }
    } else if (info.isDir()) {
        throw FileError(FileError::Code::fileWriteFileExists,
            QCoreApplication::translate("DocxPackage", "\u201C%1\u201D is a folder. Choose a file name for the export.")
                .arg(info.fileName()),
            destination);
    }
}

void copyReplacingItem(const QString &source, const QString &destination)
{
    const auto failure = [&](const QFile &file) {
        return FileError(FileError::Code::fileWriteUnknown,
            QCoreApplication::translate("DocxPackage", "\u201C%1\u201D couldn\u2019t be copied. (%2)")
                .arg(QFileInfo(source).fileName(), file.errorString()),
            destination);
    };
    if (!QFileInfo(source).isFile()) {
        throw FileError(FileError::Code::fileReadUnknown,
            QCoreApplication::translate("DocxPackage", "\u201C%1\u201D is not a file.")
                .arg(QFileInfo(source).fileName()),
            source);
    }
    // The link or file there goes first, and the copy is a new file, so it
    // never writes through a link into a file outside the export.
    removeExistingExportDestination(destination);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw failure(in);
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw failure(out);
    // Chunk by chunk, never the whole picture in memory, and without a
    // flush to the disk: the copies are pictures staged for a package or
    // put into an export folder, which flushing made several times slower.
    constexpr qint64 chunkSize = 1 << 16;
    while (true) {
        const QByteArray chunk = in.read(chunkSize);
        if (in.error() != QFileDevice::NoError || out.write(chunk) != chunk.size()) {
            const FileError error = failure(in.error() != QFileDevice::NoError ? in : out);
            out.remove();
            throw error;
        }
        if (chunk.isEmpty())
            break;
    }
    if (!out.flush()) {
        const FileError error = failure(out);
        out.remove();
        throw error;
    }
}

void packStagedDocx(const QString &stagingFolder, const QStringList &entryNames, const QString &destination)
{
    removeExistingExportDestination(destination);
    // The writer discards itself on any failure, leaving nothing at the
    // destination; a file that appeared there meanwhile is never touched.
    ZipStoreWriter archive(destination);
    const QDir staging(stagingFolder);
    for (const QString &name : entryNames)
        archive.addStoredFile(name, staging.filePath(name));
    archive.commit();
}

} // namespace sarvinel
