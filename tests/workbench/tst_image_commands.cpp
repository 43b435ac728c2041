/*
 * Drives the image commands in a workbench over a test vault: inserting chosen images, taking
 * dropped ones, and opening or revealing what a card's reference points to. File panels answer
 * from lists filled beforehand, and the opener records what it was asked for, so both can be
 * compared afterwards. An import is followed from the outside path to the copy in the vault's
 * images folder and on to the pending body insertion in the state. Results may arrive later, so
 * the tests poll for one they expect and drain the work pool where none should come. The last test
 * needs no workbench and checks how preview parses queue.
 */
#include "model/LongCardBody.h"
#include "platform/BackgroundWorkPool.h"
#include "support/HeldLane.h"
#include "support/TestWorkbench.h"

#include "workbench/ImageCommands.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>

using namespace sarvinel;
using namespace sarvinel::testing;

namespace {

using ID = CardFieldItem::ID;

// QVERIFY returns from this helper alone: a failed save marks the test as failed, but the calling
// test runs on.
void writeImage(const QString &path, const char *format)
{
    // QImage::save creates no folders, so the parent must exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(4, 4, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels; the fill gives the file a definite content.
    image.fill(Qt::red);
    QVERIFY(image.save(path, format));
}

// The label is fixed because the tests tell references apart by destination; the kind is a plain
// link unless the caller says otherwise.
ArtifactReference artifact(const QString &destination, ArtifactReference::Kind kind = ArtifactReference::Kind::link)
{
    ArtifactReference reference;
    reference.kind = kind;
    reference.label = QStringLiteral("label");
    reference.destination = destination;
    return reference;
}

} // namespace

// QtTest runs init before every test and again before every row of a data-driven one, so each row
// starts with empty settings and builds its own workbench.
class ImageCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at separate locations, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { QSettings().clear(); }

    void insertImageNeedsASelection();
    void onlySupportedImagesAreCopied();
    void noSupportedImageIsReported();
    void aCardGoneWhileChoosingTakesNoImages();
    void imagesThatAreNotImagesAreRefused_data();
    void imagesThatAreNotImagesAreRefused();
    void sameImageTwiceReusesTheCopy();
    void droppedImagesGoInAndFailuresAreReported();

    void longBodysPreviewsWaitForTheOtherLargeParses();
    void openAndRevealArtifacts_data();
    void openAndRevealArtifacts();
};

// The selection is checked before the panel opens: with nothing selected the user gets the message
// and is not asked for files first.
void ImageCommandsTest::insertImageNeedsASelection()
{
    TestWorkbench window;
    window.workbench->imageCommands().insertImage();
    QCOMPARE(window.errorMessage(),
        QStringLiteral("Select a card, inbox note, or literature note before inserting an image."));
    QVERIFY(window.panels->shown.isEmpty());
}

// Of the three files chosen, the SVG is left out without an error and the other two go in, in the
// order chosen. The upper-case suffix of Photo.PNG counts as an image and is kept in the copy's
// name.
void ImageCommandsTest::onlySupportedImagesAreCopied()
{
    TestWorkbench window;
    QTemporaryDir outside;
    const QString png = outside.path() + QStringLiteral("/Photo.PNG");
    const QString jpeg = outside.path() + QStringLiteral("/b.jpeg");
    const QString svg = outside.path() + QStringLiteral("/drawing.svg");
    writeImage(png, "PNG");
    writeImage(jpeg, "JPEG");
    write(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    const ID target = ID::unplaced(window.path(QStringLiteral("cards/20260101000000--inbox.md")));
    window.state().setSelectedCardFieldItemID(target);
    // Each inner list answers one opening of the panel, so this is a single answer of three files.
    window.panels->fileAnswers = {{svg, png, jpeg}};

    window.workbench->imageCommands().insertImage();
    const FilePanelRequest &request = window.panels->fileRequests.first();
    QCOMPARE(request.texts.title, QStringLiteral("Insert Image"));
    QVERIFY(request.allowsMultipleSelection);
    // The insertion may be delivered after insertImage returns, so the test polls. It must be
    // there before the optional is dereferenced below.
    QTRY_VERIFY(window.state().pendingCardBodyInsertion().has_value());

    const PendingCardBodyInsertion insertion = *window.state().pendingCardBodyInsertion();
    QCOMPARE(insertion.targetID, target);
    QCOMPARE(insertion.placement, PendingCardBodyInsertion::Placement::trailingAttachmentBlock);
    // Labels are the file names without suffix, and the paths are relative to the cards folder,
    // hence the step up to images. The two links stand on lines of their own.
    QCOMPARE(insertion.text, QStringLiteral("![Photo](../images/Photo.PNG)\n![b](../images/b.jpeg)"));
    // Sorting by name is case-sensitive here, so the capital P comes before the small b.
    QCOMPARE(QDir(window.path(QStringLiteral("images"))).entryList(QDir::Files, QDir::Name),
        (QStringList{QStringLiteral("Photo.PNG"), QStringLiteral("b.jpeg")}));
    QCOMPARE(window.errorMessage(), QString());
    QCOMPARE(window.state().selectedCardFieldItemID(), std::optional(target));
}

// The panel stays open while another program may rename or delete the
// card; the refresh then drops the selection. The images chosen then have
// no card to go into: none is copied, and the user is told to select one.
void ImageCommandsTest::aCardGoneWhileChoosingTakesNoImages()
{
    TestWorkbench window;
    QTemporaryDir outside;
    const QString png = outside.path() + QStringLiteral("/Photo.png");
    writeImage(png, "PNG");
    window.state().setSelectedCardFieldItemID(ID::unplaced(window.path(QStringLiteral("cards/20260101000000--inbox.md"))));
    window.panels->fileAnswers = {{png}};
    // Runs while the panel is up, so the selection present when insertImage began is gone by the
    // time the files are returned.
    window.panels->whileChoosingFiles = [&window] { window.state().setSelectedCardFieldItemID(std::nullopt); };

    window.workbench->imageCommands().insertImage();
    // No insertion is expected, so there is nothing to poll for. Draining the pool and then
    // delivering posted events gives a wrong insertion the chance to show up before the checks.
    backgroundWorkPool()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.state().pendingCardBodyInsertion(), std::nullopt);
    QVERIFY(QDir(window.path(QStringLiteral("images"))).entryList(QDir::Files).isEmpty());
    QCOMPARE(window.errorMessage(),
        QStringLiteral("Select a card, inbox note, or literature note before inserting an image."));
}

// The file is judged by its name, and the message is compared without waiting, so the refusal has
// to come before insertImage returns.
void ImageCommandsTest::noSupportedImageIsReported()
{
    TestWorkbench window;
    window.state().setSelectedCardFieldItemID(window.placed(QStringLiteral("cards/1--one.md")));
    window.panels->fileAnswers = {{window.path(QStringLiteral("a.svg"))}};
    window.workbench->imageCommands().insertImage();
    QCOMPARE(window.errorMessage(), QStringLiteral("Choose a supported image file before inserting an image."));
}

// Every row uses the path picture.png, which passes the check by name; the refusal has to come
// from what is found at that path.
void ImageCommandsTest::imagesThatAreNotImagesAreRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a script under an image name") << "script";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a pipe") << "pipe";
    QTest::newRow("a huge file") << "huge";
    // No branch of the test creates anything for this kind, so the path stays empty.
    QTest::newRow("missing") << "missing";
}

void ImageCommandsTest::imagesThatAreNotImagesAreRefused()
{
    QFETCH(QString, kind);
    TestWorkbench window;
    QTemporaryDir outside;
    const QString path = outside.path() + QStringLiteral("/picture.png");
    if (kind == QLatin1String("script")) {
        write(path, "#!/bin/sh\necho hi\n");
    } else if (kind == QLatin1String("folder")) {
        QDir().mkpath(path);
    } else if (kind == QLatin1String("pipe")) {
        // Opening a pipe for reading normally blocks until a writer comes, and none does here, so
        // an import that simply opened the path would hang.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("huge")) {
        writeImage(path, "PNG");
        QFile file(path);
        // The file begins as a real PNG, so what sets this row apart is its size, one byte over
        // the limit.
        QVERIFY(file.resize(ImageCommands::maximumImageBytes + 1)); // sparse: no disk used
    }
    window.state().setSelectedCardFieldItemID(window.placed(QStringLiteral("cards/1--one.md")));
    window.panels->fileAnswers = {{path}};
    window.workbench->imageCommands().insertImage();
    QTRY_VERIFY_WITH_TIMEOUT(!window.errorMessage().isEmpty(), 10000);
    // Only the start is compared, which leaves the reason free to differ from row to row; the full
    // message is printed on failure.
    QVERIFY2(window.errorMessage().startsWith(QStringLiteral("Could not insert image: ")),
        qPrintable(window.errorMessage()));
    QCOMPARE(window.state().pendingCardBodyInsertion(), std::nullopt);
    // A refused image must leave no partial copy behind in the vault.
    QVERIFY(QDir(window.path(QStringLiteral("images"))).entryList(QDir::Files).isEmpty());
}

// The second import finds the same image already in the vault and links to it, so both rounds
// yield the same text and one file remains.
void ImageCommandsTest::sameImageTwiceReusesTheCopy()
{
    TestWorkbench window;
    QTemporaryDir outside;
    const QString png = outside.path() + QStringLiteral("/a.png");
    writeImage(png, "PNG");
    window.state().setSelectedCardFieldItemID(window.placed(QStringLiteral("cards/1--one.md")));
    window.panels->fileAnswers = {{png}, {png}};
    QList<QString> texts;
    for (int round = 0; round < 2; ++round) {
        // Without this reset the poll in the second round would succeed at once on the insertion
        // left from the first.
        window.state().setPendingCardBodyInsertion(std::nullopt);
        window.workbench->imageCommands().insertImage();
        QTRY_VERIFY(window.state().pendingCardBodyInsertion().has_value());
        texts.append(window.state().pendingCardBodyInsertion()->text);
    }
    QCOMPARE(texts, (QList<QString>(2, QStringLiteral("![a](../images/a.png)"))));
    QCOMPARE(QDir(window.path(QStringLiteral("images"))).entryList(QDir::Files), QStringList{QStringLiteral("a.png")});
}

// The target is handed over with the drop, and this test selects nothing, so the images follow the
// given file and not the selection.
void ImageCommandsTest::droppedImagesGoInAndFailuresAreReported()
{
    TestWorkbench window;
    QTemporaryDir outside;
    const QString photo = outside.path() + QStringLiteral("/Photo.PNG");
    // Passes as an image by its name but not by its content, so it gets as far as the copy and
    // fails there; the PDF is already passed over by name.
    const QString script = outside.path() + QStringLiteral("/fake.png");
    const QString pdf = outside.path() + QStringLiteral("/paper.pdf");
    writeImage(photo, "PNG");
    write(script, "#!/bin/sh\necho hi\n");
    write(pdf, "%PDF-1.4");
    const QString inbox = window.path(QStringLiteral("cards/20260101000000--inbox.md"));
    const ID target = ID::unplaced(inbox);
    const WorkbenchState::ItemFile file{target, inbox};

    // Nothing that is an image by its name: nothing happens.
    window.workbench->imageCommands().importDroppedImages({pdf}, file);
    // Whatever work the drop started has ended and its result is delivered.
    backgroundWorkPool()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(window.state().pendingCardBodyInsertion(), std::nullopt);
    QCOMPARE(window.errorMessage(), QString());

    // A copy that fails is reported; the other image still goes in.
    window.workbench->imageCommands().importDroppedImages({script, pdf, photo}, file);
    QTRY_VERIFY(window.state().pendingCardBodyInsertion().has_value());
    const PendingCardBodyInsertion insertion = *window.state().pendingCardBodyInsertion();
    QCOMPARE(insertion.targetID, target);
    QCOMPARE(insertion.placement, PendingCardBodyInsertion::Placement::trailingAttachmentBlock);
    QCOMPARE(insertion.text, QStringLiteral("![Photo](../images/Photo.PNG)"));
    // The PDF is not mentioned. The message is compared as soon as the insertion is seen, so it
    // must be set no later than that.
    QCOMPARE(window.errorMessage(), QStringLiteral("Could not insert image: The file \u201Cfake.png\u201D is not an image."));
    QCOMPARE(QDir(window.path(QStringLiteral("images"))).entryList(QDir::Files), QStringList{QStringLiteral("Photo.PNG")});
}

// An empty "opened" or "revealed" means that the opener must not be asked at all. The vault's path
// is known only once the workbench exists, so the rows carry a placeholder for it.
void ImageCommandsTest::openAndRevealArtifacts_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("reveal");
    QTest::addColumn<QString>("opened");   // "<vault>" for the vault folder
    QTest::addColumn<QString>("revealed");
    QTest::addColumn<QString>("message");
    QTest::newRow("web link opened without a check") << "https://example.org/x" << false << "https://example.org/x"
                                                     << "" << "";
    QTest::newRow("web link cannot be revealed") << "https://example.org/x" << true << "" << ""
                                                 << "Only local artifact files can be revealed in File Manager.";
    QTest::newRow("fragment is not local") << "#part" << true << "" << ""
                                           << "Only local artifact files can be revealed in File Manager.";
    // The destination is percent-decoded and resolved from the card's folder: ../images/a%20b.png
    // seen from cards becomes images/a b.png in the vault.
    QTest::newRow("local file opened") << "../images/a%20b.png" << false << "file://<vault>/images/a b.png" << ""
                                       << "";
    QTest::newRow("local file revealed") << "../images/a%20b.png" << true << "" << "<vault>/images/a b.png" << "";
    QTest::newRow("missing file") << "../images/gone.png" << false << "" << ""
                                  << "Artifact target not found: ../images/gone.png";
    QTest::newRow("missing file revealed") << "../images/gone.png" << true << "" << ""
                                           << "Artifact target not found: ../images/gone.png";
    QTest::newRow("a program is not run") << "../tools/run.desktop" << false << "" << ""
                                          << "Will not open a program, script or desktop entry: <vault>/tools/run.desktop";
    // Revealing shows the file in its folder without running it, so the refusal to open does not
    // apply.
    QTest::newRow("a program may be shown") << "../tools/run.desktop" << true << "" << "<vault>/tools/run.desktop"
                                            << "";
}

void ImageCommandsTest::openAndRevealArtifacts()
{
    QFETCH(QString, destination);
    QFETCH(bool, reveal);
    QFETCH(QString, opened);
    QFETCH(QString, revealed);
    QFETCH(QString, message);
    TestWorkbench window;
    writeImage(window.path(QStringLiteral("images/a b.png")), "PNG");
    write(window.path(QStringLiteral("tools/run.desktop")), "[Desktop Entry]\nType=Application\nExec=true\n");
    for (QString *text : {&opened, &revealed, &message})
        text->replace(QStringLiteral("<vault>"), window.vault());
    const ZettelCard card = *window.state().vaultIndex().card(window.path(QStringLiteral("cards/1--one.md")));

    if (reveal)
        window.workbench->imageCommands().revealArtifactReference(artifact(destination), card);
    else
        window.workbench->imageCommands().openArtifactReference(artifact(destination), card);
    // Some rows expect no call, so the test cannot poll for one. It lets the pool finish and then
    // runs the event loop briefly to deliver results.
    backgroundWorkPool()->waitForDone();
    QTest::qWait(50);
    // Whole lists are compared, so a second or unexpected request fails the row as well.
    QCOMPARE(window.opener->opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    QCOMPARE(window.opener->revealed, revealed.isEmpty() ? QStringList() : QStringList{revealed});
    QCOMPARE(window.errorMessage(), message);
}

void ImageCommandsTest::longBodysPreviewsWaitForTheOtherLargeParses()
{
    // While another large parse holds the lane, a long body's previews wait
    // for it; a short body's are read at once, on the pool.
    HeldLane otherParse(largeTextParseLane());

    // The long body begins with this same image line and adds only plain words, so both bodies
    // must give equal previews in the end.
    const QString shortBody = QStringLiteral("![plot](../images/plot.png)");
    QString longBody = shortBody;
    while (longBody.size() < LongCardBody::heapHandBackLength)
        longBody += QStringLiteral("\nplain words on a line");
    QObject receiver;
    QList<QList<CardImagePreview>> shortRead;
    QList<QList<CardImagePreview>> longRead;
    // The card file is only named and not written here; the text to parse is the body passed in.
    const QString cardFile = QDir::temp().filePath(QStringLiteral("cards/1--one.md"));
    // The long body is asked for first, so a short one sharing its queue would be stuck behind it.
    readCardImagePreviewsInBackground(longBody, cardFile, &receiver,
        [&longRead](const QList<CardImagePreview> &previews) { longRead.append(previews); });
    readCardImagePreviewsInBackground(shortBody, cardFile, &receiver,
        [&shortRead](const QList<CardImagePreview> &previews) { shortRead.append(previews); });
    QTRY_COMPARE(shortRead.size(), 1);
    // The short read has been delivered while the lane is still held; the long one must not have
    // run yet.
    QCOMPARE(longRead.size(), 0);

    otherParse.release();
    QTRY_COMPARE(longRead.size(), 1);
    QCOMPARE(longRead.constFirst(), shortRead.constFirst());
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(ImageCommandsTest)
#include "tst_image_commands.moc"
