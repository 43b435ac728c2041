#pragma once

#include "search/CardFieldItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace sarvinel {

// The texts a result row derives from its item.

// "Placed", "Inbox", "Literature" or "Pending Literature".
QString resultKindLabel(CardFieldItem::Kind kind);
// The first non-blank line of the body, trimmed; the file name when the
// body has none.
QString resultSnippet(const CardFieldItem &item);
// The display identifier, the title and the kind label, joined by ", ".
QString resultAccessibilityLabel(const CardFieldItem &item);
// The row's stable identifier, by kind: "mainBox.globalCard.<address>",
// "mainBox.globalUnplaced.<file path>", "mainBox.globalLiterature.<citekey>",
// "mainBox.globalPendingLiterature.<key>" (the last two made identifier-safe).
QString resultAccessibilityIdentifier(const CardFieldItem &item);
// What the Index mark says: the membership equal to the active term (folded
// for case and diacritics), else up to four memberships and how many more;
// none without memberships.
std::optional<QString> indexStatusTooltip(const QList<QString> &memberships,
                                          const std::optional<QString> &activeIndexTerm);

} // namespace sarvinel
