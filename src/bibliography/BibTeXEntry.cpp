/*
 * Derives what is shown of an entry from its map of cleaned fields: title, creator, a one-line
 * reference and the attachments in its file field. Nothing is cached, so each call reads the
 * fields anew. The display methods fetch values through field(), which tells an absent field from
 * an empty one. Attachments are cut apart by splitBibTeXFileField and numbered after blank pieces
 * are dropped.
 */
#include "bibliography/BibTeXEntry.h"

#include "bibliography/BibTeXText.h"
#include "platform/PathNames.h"

#include <QHashFunctions>
#include <QStringList>
#include <QUrl>

namespace sarvinel {

namespace {

// Whether a path starts at `from` of the text, after blanks.
bool pathStartsAt(const BibTeXText &text, QStringView value, qsizetype from)
{
    const qsizetype start = text.skipWhitespace(from, text.size());
    if (start >= text.size())
        return false;
    if (text.is(start, u'/') || text.is(start, u'~'))
        return true;
    // start was found in text but is used as an offset into value, so both must cover the same
    // characters.
    if (value.mid(start).startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return true;
    const qsizetype second = text.next(start);
    return text.isLetter(start) && second < text.size() && text.is(second, u':');
}

} // namespace

size_t qHash(const BibTeXAttachment &attachment, size_t seed)
{
    return qHashMulti(seed, attachment.rawPath, attachment.occurrence);
}

size_t qHash(const BibTeXEntry &entry, size_t seed)
{
    size_t fieldsHash = seed;
    // QMap iterates in key order, so two equal entries feed their fields in the same sequence and
    // get the same hash, as hashed containers need.
    for (auto it = entry.fields.cbegin(); it != entry.fields.cend(); ++it)
        fieldsHash = qHashMulti(fieldsHash, it.key(), it.value());
    return qHashMulti(seed, entry.type, entry.key, fieldsHash, entry.fileURL);
}

QString BibTeXAttachment::displayName() const
{
    const QString path = rawPath.trimmed();
    if (path.isEmpty())
        return QStringLiteral("Attachment");
    const QUrl url(path, QUrl::StrictMode);
    if (url.isValid() && url.scheme() == QLatin1String("file"))
        return lastPathComponent(url.path(QUrl::FullyDecoded));
    const QString name = lastPathComponent(path);
    return name.isEmpty() ? QStringLiteral("Attachment") : name;
}

std::optional<QString> BibTeXEntry::field(const QString &name) const
{
    const auto it = fields.constFind(name);
    if (it == fields.cend())
        return std::nullopt;
    return *it;
}

QString BibTeXEntry::displayTitle() const
{
    std::optional<QString> title = field(QStringLiteral("title"));
    if (!title)
        title = field(QStringLiteral("shorttitle"));
    const QString trimmed = title ? title->trimmed() : QString();
    // The result is never empty. Sorting uses it too, so entries without a title are ordered under
    // the placeholder text.
    return trimmed.isEmpty() ? untitledSourceTitle.toString() : trimmed;
}

std::optional<QString> BibTeXEntry::creator() const
{
    // The order is a priority: an editor counts only when there is no author field. The value
    // comes back untrimmed.
    for (const char *name : {"author", "editor", "translator"}) {
        if (std::optional<QString> value = field(QString::fromLatin1(name)))
            return value;
    }
    return std::nullopt;
}

std::optional<QString> BibTeXEntry::volumeAndNumber() const
{
    const QString volume = field(QStringLiteral("volume")).value_or(QString()).trimmed();
    const QString number = field(QStringLiteral("number")).value_or(QString()).trimmed();
    // Volume 12 and number 3 give "12(3)"; either one alone stands without parentheses.
    if (!volume.isEmpty() && !number.isEmpty())
        return volume + QLatin1Char('(') + number + QLatin1Char(')');
    if (!volume.isEmpty())
        return volume;
    if (!number.isEmpty())
        return number;
    return std::nullopt;
}

std::optional<QString> BibTeXEntry::referenceLine() const
{
    QList<std::optional<QString>> parts;
    const auto pages = [this]() -> std::optional<QString> {
        if (std::optional<QString> value = field(QStringLiteral("pages")))
            return QStringLiteral("pp. ") + *value;
        return std::nullopt;
    };
    // An article with journal "Mind", volume 59, number 236 and pages 433-460 ends up as "Mind ·
    // 59(236) · pp. 433-460".
    if (type == QLatin1String("article")) {
        std::optional<QString> journal = field(QStringLiteral("journal"));
        if (!journal)
            journal = field(QStringLiteral("journaltitle"));
        parts = {journal, volumeAndNumber(), pages()};
    } else if (type == QLatin1String("incollection") || type == QLatin1String("inproceedings")) {
        parts = {field(QStringLiteral("booktitle")), field(QStringLiteral("publisher")), pages()};
    } else {
        parts = {field(QStringLiteral("publisher")), field(QStringLiteral("edition")),
                 field(QStringLiteral("series"))};
    }
    QStringList shown;
    // Absent and blank parts are dropped before joining, so they leave no doubled separator.
    for (const std::optional<QString> &part : parts) {
        if (!part)
            continue;
        const QString trimmed = part->trimmed();
        if (!trimmed.isEmpty())
            shown.append(trimmed);
    }
    if (shown.isEmpty())
        return std::nullopt;
    return shown.join(QStringLiteral(" \u00B7 "));
}

bool BibTeXEntry::hasDOI() const
{
    return !field(QStringLiteral("doi")).value_or(QString()).trimmed().isEmpty();
}

bool BibTeXEntry::hasURL() const
{
    return !field(QStringLiteral("url")).value_or(QString()).trimmed().isEmpty();
}

QList<BibTeXAttachment> BibTeXEntry::attachments() const
{
    QList<BibTeXAttachment> result;
    const std::optional<QString> value = field(QStringLiteral("file"));
    if (!value)
        return result;
    for (const QString &piece : splitBibTeXFileField(*value)) {
        const QString path = piece.trimmed();
        // Numbering by the size of the result passes over blank pieces: ";/a.pdf" splits into ""
        // and "/a.pdf", and the path gets occurrence 0.
        if (!path.isEmpty())
            result.append(BibTeXAttachment{path, int(result.size())});
    }
    return result;
}

bool isAttachmentPathStart(QStringView rest)
{
    return pathStartsAt(BibTeXText(rest), rest, 0);
}

QList<QString> splitBibTeXFileField(QStringView value)
{
    const BibTeXText text(value);
    QList<QString> pieces;
    qsizetype pieceStart = 0;
    // In "a; b.pdf;/x/c.pdf" the first ";" is followed by " b.pdf", which is no path start, so it
    // stays; the second is followed by "/" and cuts. The pieces are "a; b.pdf" and "/x/c.pdf".
    for (qsizetype p = 0; p < text.size(); p = text.next(p)) {
        if (!text.is(p, u';'))
            continue;
        const qsizetype after = text.next(p);
        if (pathStartsAt(text, value, after)) {
            pieces.append(text.slice(pieceStart, p).toString());
            pieceStart = after;
        }
    }
    pieces.append(text.slice(pieceStart, text.size()).toString());
    return pieces;
}

} // namespace sarvinel
