/*
 * Serves the candidate rows to a view and keeps the chosen anchor beside them. setCandidates
 * either swaps the list in place or resets the model, while setSelectedAnchorID repaints just the
 * rows whose selection changes. The selection is held by card id and not by row, so it outlives a
 * new list and may name a card that is not listed.
 */
#include "rail/AnchorCandidateListModel.h"

#include "ui/PlainToolTip.h"

#include <algorithm>

namespace sarvinel {

namespace {

// Compares ids and order only; a changed title, body or reason still counts as the same cards.
bool sameCards(const QList<AnchorCandidate> &a, const QList<AnchorCandidate> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
        [](const AnchorCandidate &x, const AnchorCandidate &y) { return x.cardID() == y.cardID(); });
}

} // namespace

AnchorCandidateListModel::AnchorCandidateListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

// A change of browse mode resets even for equal cards. In the in-place case the list is still
// replaced, because candidates hold pointers into a card table and the old ones may not outlive
// it.
void AnchorCandidateListModel::setCandidates(const QList<AnchorCandidate> &candidates, bool isBrowseMode)
{
    if (isBrowseMode == m_isBrowseMode && sameCards(candidates, m_candidates)) {
        // The cards may be new values (an edited card): repaint, keep the
        // scroll position.
        m_candidates = candidates;
        // An empty list has no last row, and index(-1) would be an invalid index in the signal.
        if (!m_candidates.isEmpty())
            emit dataChanged(index(0), index(int(m_candidates.size()) - 1));
        return;
    }
    beginResetModel();
    m_candidates = candidates;
    m_isBrowseMode = isBrowseMode;
    endResetModel();
}

void AnchorCandidateListModel::setSelectedAnchorID(const std::optional<QString> &id)
{
    if (id == m_selectedAnchorID)
        return;
    // The new id is stored before either signal goes out, since a view may call data() from within
    // it and must find both rows in their new state.
    const std::optional<QString> previous = std::exchange(m_selectedAnchorID, id);
    if (previous)
        refreshRow(rowOf(*previous), {SelectedRole});
    if (id)
        refreshRow(rowOf(*id), {SelectedRole});
}

// A linear scan giving the first match; refreshRow accepts the -1 of an absent card and does
// nothing.
int AnchorCandidateListModel::rowOf(const QString &cardID) const
{
    const auto found = std::find_if(m_candidates.cbegin(), m_candidates.cend(),
        [&](const AnchorCandidate &candidate) { return candidate.cardID() == cardID; });
    return found == m_candidates.cend() ? -1 : int(found - m_candidates.cbegin());
}

int AnchorCandidateListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows have no children, so a valid parent gets 0.
    return parent.isValid() ? 0 : int(m_candidates.size());
}

QVariant AnchorCandidateListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_candidates.size())
        return {};
    const AnchorCandidate &candidate = m_candidates.at(index.row());
    const ZettelCard &card = *candidate.card;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return card.zettelID + QStringLiteral(", ") + card.title;
    // The row cuts its title and reason short where the rail is narrow.
    case Qt::AccessibleDescriptionRole:
        return candidate.reason;
    case Qt::ToolTipRole:
        return plainToolTip(card.title + QLatin1Char('\n') + candidate.reason);
    case IdentifierRole:
        return anchorRowIdentifier(card);
    case CardIDRole:
        return card.id;
    case AddressRole:
        return card.zettelID;
    case TitleRole:
        return card.title;
    case ReasonRole:
        return candidate.reason;
    case BodyRole:
        return card.body;
    case IndentationRole:
        return anchorRowIndentation(card, m_isBrowseMode);
    case SelectedRole:
        // With no anchor chosen, the empty optional equals no id and every row answers false.
        return m_selectedAnchorID == card.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> AnchorCandidateListModel::roleNames() const
{
    // Starts from the base names so that the standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdentifierRole, "accessibilityIdentifier");
    names.insert(CardIDRole, "cardID");
    names.insert(AddressRole, "zettelID");
    names.insert(TitleRole, "title");
    names.insert(ReasonRole, "reason");
    names.insert(BodyRole, "body");
    names.insert(IndentationRole, "indentation");
    names.insert(SelectedRole, "isSelected");
    return names;
}

void AnchorCandidateListModel::refreshRow(int row, const QList<int> &roles)
{
    if (row >= 0)
        emit dataChanged(index(row), index(row), roles);
}

} // namespace sarvinel
