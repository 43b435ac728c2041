#pragma once

#include "model/DrawerMetadata.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

namespace sarvinel {

// The note type that a card's drawer key "type" declares.
enum class ZettelNoteType { zettel, inbox, lit, litPending, invalid };

// "zettel", "inbox", "lit", "litPending" or "invalid". Files carry the
// drawer value "lit-pending" instead of "litPending".
QString rawValue(ZettelNoteType type);

// One file's text split into its drawer, its body and its incipit.
struct DrawerDocument {
    DrawerMetadata metadata;
    QString rawBody;
    QString incipit;

    bool operator==(const DrawerDocument &) const = default;
};

// Splits a card or Index entry file. `drawerName` is "ZETTEL" or "INDEX";
// `fileURL` only gives the incipit when the body has no line of text.
// Nothing in the drawer is ever an error: malformed lines are ignored.
DrawerDocument parseDrawerDocument(QStringView text, const QString &fileURL, QStringView drawerName);

// True when the text's first line opens a drawer that no ":END:" line
// closes. Such a file reads with every later line in the drawer and an empty
// body, so a writer that re-renders it from what was read would drop the
// text below the intended end.
bool hasUnclosedDrawer(QStringView text, QStringView drawerName);

// A drawer line (already trimmed of blanks) ":key: value" as key and value,
// each trimmed; absent for every line the drawer ignores.
std::optional<std::pair<QString, QString>> parseDrawerLine(QStringView line);

// The drawer's "type", trimmed and lower-cased; `invalid` when missing or
// unknown.
ZettelNoteType noteTypeFromDrawer(const DrawerMetadata &metadata);

// The text of the first line that starts with "# ", trimmed; absent when
// no line starts so.
std::optional<QString> titleFromHeading(QStringView text);

// One card file as read.
struct ParsedCardDocument {
    QString fileURL;
    DrawerMetadata metadata;
    QString rawBody;
    QString incipit;
    ZettelNoteType noteType = ZettelNoteType::invalid;

    // Builds the document of a file's text read from `fileURL`.
    static ParsedCardDocument fromText(QStringView text, const QString &fileURL);
    // Reads `readURL` as strict UTF-8 and records `recordURL` (the URL read
    // when absent). Throws FileReadError when the file cannot be read.
    static ParsedCardDocument fromContentsOf(const QString &readURL,
                                             const std::optional<QString> &recordURL = std::nullopt);

    // The drawer's "type" trimmed but not folded, as quoted in diagnostics.
    std::optional<QString> declaredType() const;
    // The card's title: the drawer's "title" whenever present (even empty),
    // else the first "# " heading anywhere in the body, else the incipit.
    QString resolvedTitle() const;

    bool operator==(const ParsedCardDocument &) const = default;
};

// Reads one card file inside a coordinated read: `readURL` is the URL the
// coordinator hands over, `recordURL` the card's own. Throws FileReadError.
ParsedCardDocument loadParsedCardDocument(const QString &readURL, const QString &recordURL);

// Independent of the order in which the entries happen to be stored.
size_t qHashDrawerMetadata(const DrawerMetadata &metadata, size_t seed = 0);
size_t qHash(const ParsedCardDocument &document, size_t seed = 0);

} // namespace sarvinel
