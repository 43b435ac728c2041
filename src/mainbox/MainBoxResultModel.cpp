/*
 * Compares each new snapshot of results, highlight, pins and Index terms with the last one and
 * turns the difference into a model reset or into change signals for the rows concerned. m_render
 * holds the latest snapshot, m_shown the items data() answers from, and m_keptSnippets the older
 * excerpt of a highlighted row whose card changed. The order in render matters: compare while the
 * old snapshot is in place, swap it, update m_shown and the kept excerpts, and signal last, since
 * a view may read data() during the signal.
 */
#include "mainbox/MainBoxResultModel.h"

#include "mainbox/MainBoxResultTexts.h"

namespace sarvinel {

namespace {

// Sent when a row's highlight changed but its content did not, so a view need not take title and
// excerpt as changed.
const QList<int> rowStateRoles{MainBoxResultModel::HighlightedRole, MainBoxResultModel::PinnedRole,
                               MainBoxResultModel::PinVisibleRole, MainBoxResultModel::PinButtonIdentifierRole,
                               MainBoxResultModel::PinToolTipRole};

} // namespace

MainBoxResultModel::MainBoxResultModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

MainBoxResultRenderUpdate MainBoxResultModel::render(Render next)
{
    MainBoxResultRenderUpdate update;
    // With other ids the rows cannot be matched by number, so everything starts over and the kept
    // excerpts go. The steps after this branch use one row number for both the old and the new
    // list.
    if (!haveSameIDs(m_render.items, next.items)) {
        update.reloadsAllRows = true;
        beginResetModel();
        // Has to come before the move below, which empties next.
        m_shown = next.items;
        m_keptSnippets.clear();
        m_render = std::move(next);
        endResetModel();
        return update;
    }
    update.rowsToReload = contentChangedRows(m_render.items, next.items, next.highlightedItemID)
                          | pinChangedRows(m_render.pinnedItemIDs, next.pinnedItemIDs, next.highlightedItemID,
                                           next.items);
    update.selectionRowsToRefresh =
        highlightChangedRows(m_render.highlightedItemID, next.highlightedItemID, next.items);
    // Worked out here because the move below overwrites the old term and memberships.
    const bool indexMarksChanged = m_render.activeIndexTerm != next.activeIndexTerm
                                   || m_render.indexMembershipsByItemID != next.indexMembershipsByItemID;
    m_render = std::move(next);
    for (int row : std::as_const(update.rowsToReload)) {
        m_shown[row] = m_render.items[row];
        // Once its kept excerpt is gone, data() builds the row's excerpt from the new item.
        m_keptSnippets.remove(m_shown[row].id());
    }
    // Has to follow the loop: a highlighted row that was reloaded already equals the latest item
    // by now, so no old excerpt is kept for it.
    takeHighlightedItemKeepingSnippet();
    // An empty role list means that any role may have changed. Rows in both sets are signalled
    // once: with 2 and 5 to reload and 5 and 7 to refresh, only 7 gets the shorter list of roles.
    refreshRows(update.rowsToReload, {});
    refreshRows(update.selectionRowsToRefresh - update.rowsToReload, rowStateRoles);
    // The Index marks follow the Index tab's term as it is typed.
    if (indexMarksChanged && !m_shown.isEmpty())
        emit dataChanged(index(0), index(rowCount() - 1), {IndexStatusToolTipRole, IndexStatusIdentifierRole, Qt::AccessibleDescriptionRole});
    return update;
}

void MainBoxResultModel::takeHighlightedItemKeepingSnippet()
{
    // The only row whose change may go unshown (contentChangedRows).
    const std::optional<int> row = resultRowIndex(m_render.items, m_render.highlightedItemID);
    if (!row)
        return;
    const CardFieldItem &shown = m_shown.at(*row);
    const CardFieldItem &latest = m_render.items.at(*row);
    if (shown == latest)
        return;
    // The first excerpt kept is the one to go on showing. If a card goes from A to B to C while
    // highlighted, m_shown holds B at the second change, and storing that excerpt would replace
    // A's.
    if (!m_keptSnippets.contains(shown.id()))
        m_keptSnippets.insert(shown.id(), resultSnippet(shown));
    m_shown[*row] = latest;
}

void MainBoxResultModel::setHighlightedItemID(const std::optional<CardFieldItem::ID> &id)
{
    // Found before the id is stored, since the old highlight is needed; the id is stored before
    // the signals, since data() compares against it. The next render then starts from this
    // highlight.
    const QSet<int> rows = highlightChangedRows(m_render.highlightedItemID, id, m_render.items);
    m_render.highlightedItemID = id;
    refreshRows(rows, rowStateRoles);
}

void MainBoxResultModel::refreshRows(const QSet<int> &rows, const QList<int> &roles)
{
    for (int row : rows) {
        const QModelIndex at = index(row);
        emit dataChanged(at, at, roles);
    }
}

int MainBoxResultModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown.size());
}

QVariant MainBoxResultModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const CardFieldItem &item = m_shown[index.row()];
    const CardFieldItem::ID id = item.id();
    // An unset highlight equals no id, so no row is highlighted then.
    const bool highlighted = m_render.highlightedItemID == id;
    const bool pinned = m_render.pinnedItemIDs.contains(id);
    const bool pinnable = item.kind() == CardFieldItem::Kind::placed || item.kind() == CardFieldItem::Kind::literature;
    // A pinned card of another kind still answers true for PinnedRole but has no button, button
    // identifier or tip.
    const bool pinVisible = pinnable && (highlighted || pinned);
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return item.title();
    case IdentifierRole: return resultAccessibilityIdentifier(item);
    case Qt::AccessibleTextRole: return resultAccessibilityLabel(item);
    case Qt::AccessibleDescriptionRole: {
        // The painted Index mark has no widget of its own to carry its
        // label, so the row carries it.
        QStringList description;
        if (highlighted)
            description.append(tr("selected"));
        // The mark's own description, then the terms its tool tip names,
        // which a screen reader cannot reach otherwise.
        const auto tooltip = indexStatusTooltip(m_render.indexMembershipsByItemID.value(id), m_render.activeIndexTerm);
        if (tooltip) {
            description.append(tr("Indexed under active index term"));
            description.append(*tooltip);
        }
        // Empty for a row neither highlighted nor indexed; a row that is both reads "selected,
        // Indexed under active index term, " and then the tip.
        return description.join(QStringLiteral(", "));
    }
    case ItemIDRole: return QVariant::fromValue(id);
    case DisplayIDRole: return item.displayID();
    case SnippetRole: {
        // The kept excerpt goes before the item's own, because the item may already be newer than
        // what the row is meant to show.
        const auto kept = m_keptSnippets.constFind(id);
        return kept != m_keptSnippets.cend() ? *kept : resultSnippet(item);
    }
    case KindLabelRole: return resultKindLabel(item.kind());
    case PlacedRole: return item.kind() == CardFieldItem::Kind::placed;
    case HighlightedRole: return highlighted;
    case PinnedRole: return pinned;
    case PinVisibleRole: return pinVisible;
    case PinButtonIdentifierRole:
        return pinVisible ? QStringLiteral("mainBox.pinButton.") + item.displayID() : QString();
    case PinToolTipRole: return pinVisible ? (pinned ? tr("Unpin") : tr("Pin")) : QString();
    case IndexStatusToolTipRole:
    case IndexStatusIdentifierRole: {
        const auto tooltip = indexStatusTooltip(m_render.indexMembershipsByItemID.value(id), m_render.activeIndexTerm);
        // Both roles turn empty together, and the delegate takes the empty tip as no mark.
        if (!tooltip)
            return QString();
        return role == IndexStatusToolTipRole ? *tooltip : QStringLiteral("mainBox.indexStatus.") + item.displayID();
    }
    default: return {};
    }
}

QHash<int, QByteArray> MainBoxResultModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    // Added to the base class's names, so the standard ones stay. Roles left out here, such as
    // HighlightedRole and PlacedRole, are reached by number.
    names.insert(QHash<int, QByteArray>{{IdentifierRole, "accessibilityIdentifier"},
                  {Qt::AccessibleTextRole, "accessibilityLabel"},
                  {DisplayIDRole, "displayID"},
                  {TitleRole, "title"},
                  {SnippetRole, "snippet"},
                  {KindLabelRole, "kindLabel"},
                  {PinnedRole, "pinned"},
                  {PinButtonIdentifierRole, "pinButtonIdentifier"},
                  {IndexStatusIdentifierRole, "indexStatusIdentifier"},
                  {IndexStatusToolTipRole, "indexStatusToolTip"}});
    return names;
}

} // namespace sarvinel
