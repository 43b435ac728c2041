#pragma once

#include "model/CardKinds.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

#include <optional>

namespace sarvinel {

// "Under This" continues a thought one level deeper; "Beside This" branches
// it on the same level.
enum class MethodActionKind { continueThought, branchThought };

struct MethodActionProposal {
    MethodActionKind kind = MethodActionKind::continueThought;
    // A Folgezettel address not yet taken in the vault.
    QString proposedID;
    QString summary;
    // "4a -> 4a1".
    QString relation;

    bool operator==(const MethodActionProposal &) const = default;
};

struct MethodActionProposals {
    std::optional<MethodActionProposal> continueThought;
    std::optional<MethodActionProposal> branchThought;

    bool operator==(const MethodActionProposals &) const = default;
};

// One run of an address exactly as written (case kept).
struct RawMethodSegment {
    enum class Kind { number, letter };

    Kind kind = Kind::number;
    QString rawValue;

    // Advances the run to its successor: a number by one (written as plain
    // digits), letters to the next run in a … z, aa … (lower case). False,
    // leaving the run unchanged, when a number is already the largest
    // 64-bit value.
    bool increment();

    bool operator==(const RawMethodSegment &) const = default;
};

// Both proposals for a card, each the first free address upwards from the
// first successor. `occupiedZettelIDs` holds the lower-cased addresses of
// the vault's placed cards. None without a card or for an address that is
// not valid (legacy included).
MethodActionProposals methodActionProposals(const std::optional<ZettelCard> &card,
                                            const QSet<QString> &occupiedZettelIDs);
MethodActionProposals methodActionProposals(const ZettelCard &card, const QSet<QString> &occupiedZettelIDs);

std::optional<MethodActionProposal> continueThoughtProposal(const ZettelCard &card,
                                                            const QSet<QString> &occupiedZettelIDs);
std::optional<MethodActionProposal> branchThoughtProposal(const ZettelCard &card,
                                                          const QSet<QString> &occupiedZettelIDs);

// The runs of an address as written; empty for the empty text or when a
// character is neither numeric nor alphabetic.
QList<RawMethodSegment> rawMethodSegments(QStringView text);

// The successor of a letter run: b → c, z → aa, az → ba, zz → aaa, Ab → ac.
QString nextLetterRun(QStringView run);

} // namespace sarvinel
