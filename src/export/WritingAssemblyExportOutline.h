#pragma once

#include "assembly/WritingAssemblyBoard.h"
#include "export/BodyTextReplacements.h"
#include "model/CardKinds.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

namespace sarvinel {

class VaultIndex;

// One row of a board's outline, with the card it refers to when the vault
// still holds that card.
struct WritingAssemblyExportNode {
    // 1-based positions from the top level down: {2, 1, 3} is "2.1.3".
    QList<int> outlineNumber;
    int depth = 0;
    WritingAssemblyItem item;
    std::optional<ZettelCard> card;
    // The card's body with card links spelled out; absent exactly when the
    // card is.
    std::optional<QString> readableBody;

    // The outline number joined by "." ("" for an empty number).
    QString outlineNumberText() const;
    // The found card's title, else the item's title snapshot.
    QString title() const;

    bool operator==(const WritingAssemblyExportNode &) const = default;
};

// What every board export writes: the board's items in outline order.
struct WritingAssemblyExportOutline {
    QString boardID;
    QString boardTitle;
    QList<WritingAssemblyExportNode> nodes;

    bool operator==(const WritingAssemblyExportOutline &) const = default;
};

// The outline of the board against the index; cards are found by UUID,
// else by address, both lower-cased. Items whose card is gone stay.
WritingAssemblyExportOutline buildWritingAssemblyExportOutline(const WritingAssemblyBoard &board,
                                                               const VaultIndex &index);

// The body with every card link replaced by "Name [target]" (the label, else
// the linked card's title) or the bare target. A body without card links,
// or beyond the card body parse limit, comes back unchanged.
QString readableExportBody(const QString &body, const VaultIndex &index);
// Those replacements of the card links, at the links' ranges in the body.
QList<BodyTextReplacement> readableCardLinkReplacements(const QString &body, const VaultIndex &index);

// Line breaks become blanks, the result is trimmed; "Untitled" when empty.
QString singleLineExportTitle(const QString &text);

// The export's one time stamp: ISO 8601 in UTC to the second.
QString exportTimestamp(const QDateTime &date);

class WritingAssemblyExportError final : public std::runtime_error {
public:
    enum class Case { emptyBoard, missingVault };

    explicit WritingAssemblyExportError(Case errorCase);

    Case errorCase() const { return m_case; }
    QString description() const;

    bool operator==(const WritingAssemblyExportError &other) const { return m_case == other.m_case; }

private:
    Case m_case;
};

struct WritingAssemblyExportResult {
    QString directoryURL;
    QString markdownURL;
    QString manifestURL;

    bool operator==(const WritingAssemblyExportResult &) const = default;
};

struct WritingAssemblyDocxExportResult {
    QString fileURL;
    bool operator==(const WritingAssemblyDocxExportResult &) const = default;
};

struct WritingAssemblyOrgExportResult {
    QString fileURL;
    bool operator==(const WritingAssemblyOrgExportResult &) const = default;
};

struct WritingAssemblyOPMLExportResult {
    QString fileURL;
    bool operator==(const WritingAssemblyOPMLExportResult &) const = default;
};

} // namespace sarvinel
