/*
 * Builds the same message twice for each table row, once with a line feed inside the quoted name
 * and once with a blank, and expects identical text. A row holds a function that makes one message
 * from a scratch folder and a name, so failures that need real files and messages made from plain
 * values run through one check. Rows that need a thrown error get its description through
 * fileErrorOf.
 */
#include "bibliography/BibTeXBibliography.h"
#include "model/CardKinds.h"
#include "platform/FileError.h"
#include "platform/FolderCreation.h"
#include "platform/NoReplaceRename.h"
#include "platform/Utf8File.h"
#include "store/CardStoreErrors.h"
#include "vault/VaultCreationError.h"
#include "workbench/FailedCardSaves.h"
#include "workbench/SystemOpener.h"
#include "workbench/WritingAssemblyExportCommands.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace sarvinel;

namespace {

// A message that quotes `name`, built in `folder` (an empty scratch folder).
using MessageOf = std::function<QString(const QString &folder, const QString &name)>;

// The description of the FileError that `run` throws, or nothing.
QString fileErrorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const FileError &error) {
        return error.description();
    }
    // A run that throws nothing gives a null string, which the test's search for the name then
    // rejects.
    return QString();
}

} // namespace

// The data table keeps the function in a QVariant, so its type has to be a declared metatype; the
// macro specialises a Qt template and therefore stands outside the namespaces.
Q_DECLARE_METATYPE(MessageOf)

class QuotedNamesInMessagesTest final : public QObject {
    Q_OBJECT

private slots:
    void quotedNameStaysOnOneLine_data();
    void quotedNameStaysOnOneLine();
};

void QuotedNamesInMessagesTest::quotedNameStaysOnOneLine_data()
{
    QTest::addColumn<MessageOf>("messageOf");
    QTest::newRow("failed card save") << MessageOf([](const QString &, const QString &name) {
        ZettelCard card;
        card.id = card.zettelID = QStringLiteral("4a");
        card.title = name;
        card.fileURL = QStringLiteral("/vault/cards/4a--knots.md");
        FailedCardSaves saves;
        saves.recordFailure(CardFieldItem(card), CardSaveField::body, QStringLiteral("The disk is full."), {});
        return saves.descriptions().join(u'\n');
    });
    QTest::newRow("written files") << MessageOf([](const QString &, const QString &name) {
        // The name stands in the path twice, as folder and as file, so whichever part the message
        // quotes carries the line feed.
        return writingAssemblyExportFinishedMessage(WritingAssemblyExportForm::docxOutline,
            QStringLiteral("/exports/") + name + QStringLiteral("/") + name + QStringLiteral(".docx"))
            .text;
    });
    QTest::newRow("file manager failure") << MessageOf([](const QString &, const QString &name) {
        return revealFailureMessage(QStringLiteral("/exports/") + name + QStringLiteral("/") + name);
    });
    QTest::newRow("missing file") << MessageOf([](const QString &folder, const QString &name) {
        return FileReadError(FileReadError::Kind::missing, folder + u'/' + name + QStringLiteral(".md")).description();
    });
    QTest::newRow("failed rename") << MessageOf([](const QString &folder, const QString &name) {
        // The scratch folder is empty, so the source of the rename does not exist and the call has
        // to fail.
        return fileErrorOf([&] { renameWithoutReplacing(folder + u'/' + name, folder + QStringLiteral("/4a.md")); });
    });
    QTest::newRow("folder in a file's place") << MessageOf([](const QString &folder, const QString &name) {
        // A plain file takes the place of the parent folder: creating images below it fails, and
        // the error names the blocker.
        QFile blocker(folder + u'/' + name);
        if (!blocker.open(QIODevice::WriteOnly))
            return QStringLiteral("could not make the blocking file");
        blocker.close();
        return fileErrorOf([&] { createFolder(blocker.fileName() + QStringLiteral("/images")); });
    });
    QTest::newRow("card file as a link") << MessageOf([](const QString &, const QString &name) {
        return CardFileWriteError::symbolicLink(name + QStringLiteral(".md")).description();
    });
    QTest::newRow("vault folder not empty") << MessageOf([](const QString &, const QString &name) {
        return VaultCreationError(VaultCreationError::Case::destinationIsNotEmpty, name).description();
    });
    QTest::newRow("unreadable BibTeX entries") << MessageOf([](const QString &, const QString &name) {
        BibTeXBibliography bibliography(QStringLiteral("/vault/") + name + QStringLiteral(".bib"), {});
        bibliography.unreadableEntryLines = {4};
        return unreadableBibTeXEntriesText(bibliography);
    });
}

// A message quotes a card title or a file name as written, and a line feed
// in it broke the message in the middle of the name, as if it were one of
// the message's own lines. The name is now quoted on one line: the message
// reads as it does with a blank in its place.
void QuotedNamesInMessagesTest::quotedNameStaysOnOneLine()
{
    QFETCH(MessageOf, messageOf);
    QTemporaryDir withLineFeed;
    QTemporaryDir withBlank;
    // The two scratch folders have different paths, so the comparison also holds a message to
    // leaving the folder's path out.
    const QString quoted = messageOf(withLineFeed.path(), QStringLiteral("Knots\nand ropes"));
    const QString expected = messageOf(withBlank.path(), QStringLiteral("Knots and ropes"));
    // Two empty texts would also compare equal, so the name must first be seen in the expected
    // one.
    QVERIFY2(expected.contains(QStringLiteral("Knots and ropes")), qPrintable(expected));
    QCOMPARE(quoted, expected);
}

QTEST_MAIN(QuotedNamesInMessagesTest)
#include "tst_quoted_names_in_messages.moc"
