#pragma once

#include <QString>

#include <optional>

namespace sarvinel {

struct ZettelCard;
class VaultIndex;

// A reference to a placed card through snapshots of what the card was when
// the reference was last made or refreshed. The card itself is looked up
// again in the current vault index whenever it is needed.
struct WritingAssemblyCardReference {
    std::optional<QString> cardUUID;
    QString zettelIDSnapshot;
    QString titleSnapshot;
    QString fileNameSnapshot;

    // The snapshots of a card: its UUID, address, title and file name.
    static WritingAssemblyCardReference make(const ZettelCard &card);

    // The identity key: "uuid:" plus the lower-cased UUID when there is one
    // (even an empty one), else "zettel:" plus the lower-cased address.
    // Equal keys stand for the same card; equality compares all snapshots.
    QString id() const;

    bool operator==(const WritingAssemblyCardReference &) const = default;
};

// The placed card a reference stands for: by its lower-cased UUID first,
// else (also when the UUID finds nothing) by its lower-cased address. Inbox
// cards and notes are never found.
std::optional<ZettelCard> cardForAssemblyReference(const WritingAssemblyCardReference &reference,
                                                   const VaultIndex &index);
// The same card where the index holds it, or nullptr: for a caller that
// keeps the index while it uses the card.
const ZettelCard *placedCardForAssemblyReference(const WritingAssemblyCardReference &reference,
                                                 const VaultIndex &index);

} // namespace sarvinel
