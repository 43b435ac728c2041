#pragma once

#include "rail/AnchorCandidates.h"

#include <QAbstractListModel>

#include <optional>

namespace sarvinel {

// The rows of the Anchor Finder: no widget per row, so browsing a box of
// tens of thousands of cards costs only the rows on screen. A new list with
// the same cards in the same order updates the rows in place (the list
// keeps its scroll position); any other list resets the model.
class AnchorCandidateListModel final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // "anchor." and the address: the row's identifier.
        IdentifierRole = Qt::UserRole + 1,
        CardIDRole,
        AddressRole,
        TitleRole,
        ReasonRole,
        BodyRole,
        // Points of indentation before the address (browse mode only).
        IndentationRole,
        // Whether the row's card is the chosen anchor.
        SelectedRole,
    };

    explicit AnchorCandidateListModel(QObject *parent = nullptr);

    void setCandidates(const QList<AnchorCandidate> &candidates, bool isBrowseMode);
    void setSelectedAnchorID(const std::optional<QString> &id);

    const QList<AnchorCandidate> &candidates() const { return m_candidates; }
    bool isBrowseMode() const { return m_isBrowseMode; }
    const std::optional<QString> &selectedAnchorID() const { return m_selectedAnchorID; }
    // The row of a card, or -1.
    int rowOf(const QString &cardID) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void refreshRow(int row, const QList<int> &roles);

    QList<AnchorCandidate> m_candidates;
    bool m_isBrowseMode = false;
    std::optional<QString> m_selectedAnchorID;
};

} // namespace sarvinel
