#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <optional>

namespace sarvinel {

// One local file named in an entry's "file" field, as written there.
struct BibTeXAttachment {
    QString rawPath;     // trimmed, never empty; neither resolved nor decoded
    int occurrence = 0;  // position among the entry's attachments, from 0

    // The same path listed twice gives two distinct attachments.
    QString id() const { return rawPath + QLatin1Char(':') + QString::number(occurrence); }
    // A short label: the last path component, percent escapes decoded for a
    // file URL; "Attachment" when there is nothing to show.
    QString displayName() const;

    bool operator==(const BibTeXAttachment &) const = default;
};

size_t qHash(const BibTeXAttachment &attachment, size_t seed = 0);

// One entry of a BibTeX file, with field values already cleaned of braces and
// of the common TeX letter and accent commands.
struct BibTeXEntry {
    QString type;                  // lower-cased, never empty
    QString key;                   // as written (case kept), trimmed, never empty
    QMap<QString, QString> fields; // lower-cased field name to cleaned value
    QString fileURL;               // the BibTeX file the entry was read from

    // Lists and selections know an entry by its key without regard to case.
    QString id() const { return key.toLower(); }

    std::optional<QString> field(const QString &name) const;

    // What is shown of the entry. Fallbacks go by the presence of a field,
    // not by its content: an empty "title" hides a "shorttitle".
    QString displayTitle() const;
    std::optional<QString> creator() const;
    std::optional<QString> referenceLine() const;
    std::optional<QString> volumeAndNumber() const;
    bool hasDOI() const;
    bool hasURL() const;
    QList<BibTeXAttachment> attachments() const;

    bool operator==(const BibTeXEntry &) const = default;
};

size_t qHash(const BibTeXEntry &entry, size_t seed = 0);

// The shown title of an entry without "title" and "shorttitle".
inline constexpr QStringView untitledSourceTitle = u"[Untitled source]";

// Cuts the value of a "file" field into its paths: a ";" separates two paths
// only when a new path starts after it, so a ";" inside a file name stays.
// The last piece is always taken, even when empty. Pieces are not trimmed.
QList<QString> splitBibTeXFileField(QStringView value);
// Whether a path starts at the beginning of `rest` (after blanks): "/", "~",
// "file:" in any case, or a drive letter and ":".
bool isAttachmentPathStart(QStringView rest);

} // namespace sarvinel
