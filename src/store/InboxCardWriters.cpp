/*
 * Writes new inbox cards and turns an inbox card into a placed one. A new card is a drawer head
 * plus a body, written under a free name and read back. Placing checks the address, the occupied
 * addresses and the file name before a coordinated move writes the card under its new name. The
 * text is made by a lambda that may run a second time for the read-back, so values such as the id
 * are fixed before it.
 */
#include "store/InboxCardWriters.h"

#include "model/CardDocumentScan.h"
#include "model/FileNameSlug.h"
#include "model/FolgezettelID.h"
#include "platform/CoordinatedFileAccess.h"
#include "platform/PathNames.h"
#include "platform/TextTrimming.h"
#include "store/CardDocumentRendering.h"
#include "store/CardFileOperations.h"
#include "store/CardReadBack.h"
#include "store/CardReaders.h"
#include "store/CardStoreErrors.h"
#include "store/SingleLineText.h"

namespace sarvinel {

namespace {

const QString &welcomeTitle()
{
    static const QString title = QStringLiteral("Start here: creating your first root card");
    return title;
}

QString welcomeBody()
{
    // The bracketed pair of literals is one line of the card; a comma between them would split it
    // in two.
    static const char *const lines[] = {
        "",
        "This is an inbox card. It is here so an empty vault is not a dead end.",
        "",
        "To create your first real card:",
        "- Type a title in the search field and press Return.",
        "- Write the card.",
        "- Open Nearby.",
        "- Choose Root.",
        "- Enter a numeric root ID such as 4, 7, or 12.",
        "- Place the card.",
        "",
        ("Root IDs are user-chosen numeric starting points. Use them for major areas that matter to you. Letters and "
         "deeper IDs come after a root, not before it."),
        "",
        "Useful shortcuts:",
        "- Shift-Command-V creates an inbox card from clipboard text.",
        "- Command-2 shows the Index tab.",
        "- Command-8 toggles the right context rail.",
        "- The Keyboard shortcuts card in the sample vault lists the full current command set.",
        "",
        "You can delete this card when you no longer need it.",
    };
    QString body;
    // The line end goes before each line, so the body opens with two: the first ends the heading
    // line of newInboxHead, the second closes the blank line below it. No line end follows the
    // last line.
    for (const char *line : lines)
        body += QLatin1Char('\n') + QString::fromUtf8(line);
    return body;
}

// The drawer of a new inbox card, up to and including the "# " heading line.
QString newInboxHead(const QString &id, const QString &title, const QString &stamp)
{
    // The title fills one drawer line and the heading line; a line end inside it would cut the key
    // short and put the rest into the drawer as a line of its own.
    const QString line = singleLineText(title);
    return QStringLiteral(":ZETTEL:\n:id: ") + id + QStringLiteral("\n:title: ") + line
        + QStringLiteral("\n:type: inbox\n:created: ") + stamp + QStringLiteral("\n:updated: ") + stamp
        + QStringLiteral("\n:END:\n\n# ") + line;
}

UnplacedCard writeNewInboxFile(const QString &target, const WrittenCardText &text)
{
    coordinatedWrite(target, FileWritingOption::forReplacing, [&](const QString &path) {
        // The callback throws when the name is taken, so a file already there is reported instead
        // of written over.
        writeNewCardFile(path, text(), [](const QString &name) { throw CardFileWriteError::fileExists(name); });
    });
    return readBackInboxCard(target, text);
}

} // namespace

UnplacedCard createInboxCard(const QString &vaultURL, const QString &title, const QString &body,
                             const QDateTime &now)
{
    const QString folder = cardsRootURL(vaultURL);
    makeFolder(folder);
    QString cardTitle = capitalizingFirstLetter(trimBlanksAndLineEnds(title));
    if (cardTitle.isEmpty())
        cardTitle = QStringLiteral("Untitled card");
    const QString stamp = cardStamp(now);
    // Made outside the lambda: a new identifier on each run would give the card read back another
    // id than the file written.
    const QString id = newCardIdentifier();
    const auto text = [&] {
        return newInboxHead(id, cardTitle, stamp) + QStringLiteral("\n\n") + trimBlanksAndLineEnds(body);
    };
    const QString target = appendingPathComponent(folder, uniqueInboxTimestamp(folder, cardTitle, now)
                                                      + QStringLiteral("--") + fileNameSlug(cardTitle)
                                                      + QStringLiteral(".md"));
    return writeNewInboxFile(target, text);
}

UnplacedCard createWelcomeCard(const QString &vaultURL, const QDateTime &now)
{
    const QString folder = cardsRootURL(vaultURL);
    makeFolder(folder);
    const QString head = newInboxHead(newCardIdentifier(), welcomeTitle(), cardStamp(now));
    return writeNewInboxFile(welcomeCardFileURL(folder, welcomeTitle()), [&] { return head + welcomeBody(); });
}

CardWriteResult<ZettelCard> placeInboxCardAsZettel(const UnplacedCard &card, const QString &vaultURL,
                                                   const QString &address,
                                                   const std::optional<QSet<QString>> &occupiedAddresses,
                                                   const QDateTime &now)
{
    // The address becomes part of a file name: one that is not an address
    // at all (blank, "/", "..") must not reach the file system. Blanks or
    // line ends around it would pass the address check, reach the file name
    // and the drawer as typed, and slip past the occupied test ("4a" taken,
    // " 4a" placed). A root typed in numbers of another script ("١٢", "½")
    // is written as typed: it holds nothing that could leave the folder.
    const bool invalid = FolgezettelID::parse(address).conformance.isInvalid() && !isNumericRootText(address);
    if (address != trimBlanksAndLineEnds(address) || invalid)
        throw PlacementError::invalidAddress(address);

    const QString folder = cardsRootURL(vaultURL);
    makeFolder(folder);

    QSet<QString> occupied;
    // A given set is used as it stands, and only the requested address is lowered, so its entries
    // must be in lower case: "4A" is found as "4a", but an entry "4A" would never match. An empty
    // set means nothing is occupied; only nullopt makes the vault be read.
    if (occupiedAddresses) {
        occupied = *occupiedAddresses;
    } else {
        for (const ZettelCard &placed : readPlacedCards(vaultURL))
            occupied.insert(placed.zettelID.toLower());
    }
    if (occupied.contains(address.toLower()))
        throw PlacementError::addressOccupied(address);

    QString title = trimBlanksAndLineEnds(card.title);
    if (title.isEmpty())
        title = QStringLiteral("Untitled Zettel");
    const QString target = appendingPathComponent(
        folder, address + QStringLiteral("--") + fileNameSlug(title) + QStringLiteral(".md"));
    if (isNameTaken(target))
        throw PlacementError::fileExists(lastPathComponent(target));

    // The inbox card's creation stamp is carried over; without one, created and updated both get
    // the time of placing.
    const QString created = card.created.isEmpty() ? cardStamp(now) : card.created;
    const QString titleLine = singleLineText(title);
    // The drawer is built afresh with these six keys, so other keys of the inbox card's drawer do
    // not reach the placed card. The body goes in as it is, without the trimming createInboxCard
    // does.
    const auto text = [&] {
        return QStringLiteral(":ZETTEL:\n:id: ") + singleLineText(card.uuid)
            + QStringLiteral("\n:type: zettel\n:zettel-id: ") + address + QStringLiteral("\n:title: ") + titleLine
            + QStringLiteral("\n:created: ") + singleLineText(created) + QStringLiteral("\n:updated: ")
            + cardStamp(now) + QStringLiteral("\n:END:\n\n# ") + titleLine + QStringLiteral("\n\n") + card.body;
    };

    CardFileGuard guard(card, vaultURL, now);
    coordinatedMove(card.fileURL, target, [&](const QString &source, const QString &destination) {
        // The name was free before the move began, but another program may have taken it since, so
        // it is tested again under coordination.
        if (isNameTaken(destination))
            throw PlacementError::fileExists(lastPathComponent(destination));
        // Must come before the write: afterwards the source no longer holds the version another
        // program may have made, and nothing could be kept aside.
        guard.beforeReplacing(source);
        writeCardTextUnderNewName(source, destination, text());
    });
    return {readBackPlacedCard(target, text).card, guard.keptVersions()};
}

} // namespace sarvinel
