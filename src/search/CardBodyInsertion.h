#pragma once

#include "platform/TextRange.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

namespace sarvinel {

// Text operations that put references, citations and links into a card body.
// A body may end in a trailing attachment block: lines that each hold exactly
// one Markdown link or image to a local file. The block stays at the end,
// one per line, separated from the text above by one blank line; text
// inserted "before the trailing attachments" goes above it.
//
// Bodies are cut into lines at line feeds only, and every position is in
// UTF-16 code units, as the editor's text view counts them.

// A body after an insertion and where the caret goes in it.
struct BodyWithCaret {
    QString body;
    qsizetype caret = 0;

    bool operator==(const BodyWithCaret &) const = default;
};

// Line classes. Each line is tested after trimming white space and line
// breaks from both ends.

// Exactly one Markdown link or image whose destination is a local file.
bool isAttachmentLine(QStringView line);
// One or more bracketed citations in a row ("[@key, p. 3] [@other]").
bool isCitationLine(QStringView line);
// A bare web or file address ("https://…", "www.…", "<file://…>").
bool isBareURLLine(QStringView line);
// A citation line, a bare URL line, or exactly one link or image of any kind.
bool isTrailingReferenceLine(QStringView line);
// An untrimmed line that starts with two blanks and is not blank.
bool isIndentedContinuationLine(QStringView line);
// A line that, trimmed of blanks, starts with "- [[".
bool isReferenceListLine(QStringView line);

using LineClass = std::function<bool(QStringView)>;

// Index of the first line of the block of `lineClass` lines (blank lines
// included) that ends the list, or absent when the last non-blank line is not
// of the class. The block may start on a blank line above its first member.
std::optional<qsizetype> trailingBlockStart(const QList<QString> &lines, const LineClass &lineClass);

// Replaces the last selection by the trimmed text; the caret goes after it.
// Absent when the text is blank, or the selection is missing or not inside
// the body.
std::optional<BodyWithCaret> insertAtLastSelection(const QString &text, const QString &body,
                                                   std::optional<TextRange> lastSelection);

// Like insertAtLastSelection, but the trimmed text becomes its own block:
// a line feed goes before it unless it starts a line, one always goes after it.
std::optional<BodyWithCaret> insertBlockAtLastSelection(const QString &text, const QString &body,
                                                        std::optional<TextRange> lastSelection);

// Inserts the trimmed text above the trailing attachment block; a citation
// joins a citation line that ends the text.
BodyWithCaret insertBeforeTrailingAttachments(const QString &text, const QString &body);

// Inserts a hub reference above the trailing attachment block; it continues a
// list of card references that ends the text without a blank line between.
BodyWithCaret insertHubReferenceBeforeTrailingAttachments(const QString &text, const QString &body);

// The body in canonical form: its trailing attachment lines trimmed, one per
// line without blank lines among them, one blank line above them and no
// line breaks after them. A blank body, or one without such a block, is
// returned unchanged.
QString normalizeTrailingAttachmentBlock(const QString &body);

// Where the text of a body ends before its trailing reference lines
// (citations, bare addresses, links, images): the place for the caret when
// the editor takes focus.
qsizetype textLengthBeforeTrailingAttachments(const QString &body);

// The two append rules of the insertions above the attachment block.
BodyWithCaret appendJoiningCitationLine(const QString &text, const QString &body);
BodyWithCaret appendJoiningReferenceList(const QString &text, const QString &body);

// The shared step of the two insertions before the trailing attachments.
using AppendRule = BodyWithCaret (*)(const QString &text, const QString &body);
BodyWithCaret insertAboveAttachmentBlock(const QString &text, const QString &body, AppendRule appendRule);

} // namespace sarvinel
