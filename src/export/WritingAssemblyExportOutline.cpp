/*
 * Builds the outline that the board exports share and the readable form of card bodies. The board
 * supplies the rows and their numbers, the vault index the cards; each row becomes a node in the
 * same order, whether its card was found or not. For a found card, the links to other cards in its
 * body are replaced by names that make sense outside the vault. The title, time stamp and error
 * texts that exports need are here as well.
 */
#include "export/WritingAssemblyExportOutline.h"

#include "index/VaultIndex.h"
#include "model/CardBodyParseLimit.h"
#include "model/FileNameSlug.h"
#include "model/ZettelMarkdownProfile.h"
#include "platform/TextTrimming.h"

#include <QCoreApplication>
#include <QStringList>

namespace sarvinel {

QString WritingAssemblyExportNode::outlineNumberText() const
{
    QStringList parts;
    parts.reserve(outlineNumber.size());
    for (const int number : outlineNumber)
        parts.append(QString::number(number));
    return parts.join(QLatin1Char('.'));
}

// The live title wins, so a card renamed since it was put on the board exports under its new name.
QString WritingAssemblyExportNode::title() const
{
    return card ? card->title : item.cardReference.titleSnapshot;
}

WritingAssemblyExportOutline buildWritingAssemblyExportOutline(const WritingAssemblyBoard &board,
                                                               const VaultIndex &index)
{
    WritingAssemblyExportOutline outline{board.id, board.title, {}};
    const QList<WritingAssemblyOutlineRow> rows = board.outlineRows();
    const QHash<QString, QList<int>> numbers = board.outlineNumbers();
    outline.nodes.reserve(rows.size());
    for (const WritingAssemblyOutlineRow &row : rows) {
        WritingAssemblyExportNode node;
        // Numbers are matched to rows by item id; an id without an entry gives an empty number,
        // which prints as "".
        node.outlineNumber = numbers.value(row.item.id);
        node.depth = row.depth;
        node.item = row.item;
        node.card = cardForAssemblyReference(row.item.cardReference, index);
        if (node.card)
            node.readableBody = readableExportBody(node.card->body, index);
        outline.nodes.append(std::move(node));
    }
    return outline;
}

QString readableExportBody(const QString &body, const VaultIndex &index)
{
    const QList<BodyTextReplacement> replacements = readableCardLinkReplacements(body, index);
    return replacements.isEmpty() ? body : replacedBodyText(body, replacements);
}

QList<BodyTextReplacement> readableCardLinkReplacements(const QString &body, const VaultIndex &index)
{
    // A body beyond the parse limit has no card links for the rest of the
    // program, and its parse would take many times its size.
    if (isBeyondCardBodyParseLimit(body))
        return {};
    QList<BodyTextReplacement> replacements;
    for (const ZettelMarkdownProfile::Element &element : ZettelMarkdownProfile::parse(body).elements) {
        const ZettelMarkdownProfile::CardLink *link = element.cardLink();
        if (!link)
            continue;
        // The lookup uses the lower-cased target, while the replacement shows the target as typed.
        const QString target = trimBlanksAndLineEnds(link->target);
        QString shownName = link->label ? trimBlanksAndLineEnds(*link->label) : QString();
        if (shownName.isEmpty()) {
            if (const ZettelCard *linked = index.placedCardAtZettelID(target.toLower()))
                shownName = trimBlanksAndLineEnds(linked->title);
        }
        // A link to "a1" labelled "Draft" becomes "Draft [a1]". Without a label, a linked card
        // titled "Plan" gives "Plan [a1]"; with no card or a blank title, just "a1" remains.
        replacements.append({link->range, shownName.isEmpty()
                                              ? target
                                              : shownName + QStringLiteral(" [") + target + QLatin1Char(']')});
    }
    return replacements;
}

QString singleLineExportTitle(const QString &text)
{
    QString line = text;
    // The pair has to go first: "A\r\nB" becomes "A B", whereas replacing the single characters
    // first would leave two blanks.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line = trimBlanksAndLineEnds(line);
    return line.isEmpty() ? QStringLiteral("Untitled") : line;
}

QString exportTimestamp(const QDateTime &date)
{
    return internetDateTime(date);
}

WritingAssemblyExportError::WritingAssemblyExportError(Case errorCase)
    : std::runtime_error(errorCase == Case::emptyBoard ? "empty board" : "missing vault")
    , m_case(errorCase)
{
}

QString WritingAssemblyExportError::description() const
{
    switch (m_case) {
    case Case::emptyBoard:
        return QCoreApplication::translate("WritingAssemblyExportOutline", "The active board has no cards to export.");
    case Case::missingVault:
        return QCoreApplication::translate(
            "WritingAssemblyExportOutline", "Open a vault before exporting a Writing Assembly board.");
    }
    // Both cases return above; this line gives the function a result for a value outside the
    // enumeration.
    return {};
}

} // namespace sarvinel
