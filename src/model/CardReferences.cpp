/*
 * Gives card references their identity strings, display labels and hashes, and turns an artifact's
 * destination into a file path. Ids and hashes read the stored fields as they are, while labels
 * and the local-file test trim first. Resolving a destination takes two steps: strict
 * percent-decoding, which falls back to the text as written, then a branch on whether the result
 * is absolute.
 */
#include "model/CardReferences.h"

#include "platform/TextTrimming.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringDecoder>

namespace sarvinel {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Strict percent-decoding: every "%" must start a two-digit hex escape and
// the decoded bytes must be valid UTF-8; otherwise there is no result.
// (QUrl::fromPercentEncoding never fails and turns bad input into U+FFFD.)
std::optional<QString> removingPercentEncoding(const QString &text)
{
    // Text without an escape skips the trip through UTF-8, which would replace an unpaired
    // surrogate.
    if (!text.contains(u'%'))
        return text;
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8.at(i) != '%') {
            bytes.append(utf8.at(i));
            continue;
        }
        // Both digits must exist: in "a%4" the sign is at 1 and 1 + 2 reaches the size 3, so there
        // is no result.
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexValue(utf8.at(i + 1));
        const int low = hexValue(utf8.at(i + 2));
        if (high < 0 || low < 0)
            return std::nullopt;
        // Bytes are collected first and decoded together, as one character may span several
        // escapes: "%C3%A9" gives 195 and 169, which make "é".
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end an error. The conversion runs when the result
    // becomes a QString, so hasError() must come after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

// The folder part of an absolute path ("/a/b/c.md" → "/a/b", "/c.md" → "/").
QString parentFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

// The flag keeps an absent value apart from a present empty one, as == does.
template <typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

QString CardLinkReference::id() const
{
    return targetZettelID + u':' + label.value_or(QString()) + u':' + rawText + u':'
        + QString::number(occurrence);
}

QString CardLinkReference::displayLabel() const
{
    const QString trimmed = trimBlanksAndLineEnds(label.value_or(QString()));
    return trimmed.isEmpty() ? targetZettelID : trimmed;
}

QString CitationReference::id() const
{
    return key + u':' + locator.value_or(QString()) + u':' + rawText + u':'
        + QString::number(occurrence);
}

QString rawValue(ArtifactReference::Kind kind)
{
    switch (kind) {
    case ArtifactReference::Kind::link:
        return QStringLiteral("link");
    case ArtifactReference::Kind::image:
        return QStringLiteral("image");
    }
    return QString();
}

QString ArtifactReference::id() const
{
    return rawValue(kind) + u':' + destination + u':' + label + u':' + rawText + u':'
        + QString::number(occurrence);
}

QString ArtifactReference::displayLabel() const
{
    const QString trimmed = trimBlanksAndLineEnds(label);
    return trimmed.isEmpty() ? destination : trimmed;
}

bool ArtifactReference::isLocalFile() const
{
    // A scheme is a letter followed by letters, digits, "+", "." or "-" and a
    // colon; this also takes a Windows drive letter for a scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    const QString trimmed = trimBlanksAndLineEnds(destination);
    if (trimmed.startsWith(u'#') || trimmed.startsWith(QLatin1String("//")))
        return false;
    // A slash before the colon prevents a match, so "notes/a:b.md" is local while "mailto:x" is
    // not; an empty destination counts as local.
    return !scheme.match(trimmed).hasMatch();
}

QString resolveArtifactURL(const QString &destination, const QString &cardFileURL)
{
    const QString path = removingPercentEncoding(destination).value_or(destination);
    if (path.startsWith(u'/')) {
        // Kept as written, ".." included; only trailing slashes go, because
        // file URLs here never end with one.
        qsizetype end = path.size();
        // Stopping at 1 keeps the root as "/"; for "/a//" the end goes from 4 to 2, giving "/a".
        while (end > 1 && path.at(end - 1) == u'/')
            --end;
        return path.left(end);
    }
    // For the card "/a/b/c.md", "../x%20y.png" becomes "/a/b/../x y.png" and then "/a/x y.png".
    return QDir::cleanPath(parentFolder(cardFileURL) + u'/' + path);
}

// Each hash here covers the fields that the defaulted == compares, so equal values hash alike
// under one seed.
size_t qHash(const CardLinkReference &reference, size_t seed)
{
    seed = qHashMulti(seed, reference.targetZettelID);
    seed = hashOptional(reference.label, seed);
    return qHashMulti(seed, reference.rawText, reference.occurrence);
}

size_t qHash(const CitationReference &reference, size_t seed)
{
    seed = qHashMulti(seed, reference.key);
    seed = hashOptional(reference.locator, seed);
    return qHashMulti(seed, reference.rawText, reference.occurrence);
}

size_t qHash(const ArtifactReference &reference, size_t seed)
{
    return qHashMulti(seed, int(reference.kind), reference.label, reference.destination,
                      reference.rawText, reference.occurrence);
}

size_t qHash(const CardReferences &references, size_t seed)
{
    return qHashMulti(seed, references.cardLinks, references.artifactReferences,
                      references.citationReferences);
}

} // namespace sarvinel
