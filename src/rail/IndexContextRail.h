#pragma once

#include "index/VaultIndex.h"
#include "index/VaultIndexEntryProjection.h"
#include "model/CardKinds.h"
#include "rail/IndexTabRules.h"
#include "ui/Binding.h"
#include "ui/SnapshotView.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QListView;
class QMessageBox;
class QStackedWidget;

namespace sarvinel {

class EmptyRelationText;
class IndexEntryListModel;
class IndexEntryRow;
class IndexLetterGrid;
class IndexSelectedCardFooter;
class RailSeparatorLine;

// What the workbench hands the Index tab on every render.
struct IndexContextSnapshot {
    // The selection when it is a placed card.
    std::optional<ZettelCard> selectedCard;
    // The open vault's index: its Index projection and its placed cards by
    // lower-cased address.
    VaultIndex index;
    int termFocusRequest = 0;
};

// Texts the workbench owns, which the tab reads and writes.
struct IndexContextBindings {
    // The Index filter text.
    Binding<QString> query;
    // The Main Box search text: opening a term writes "i:" and its title.
    Binding<QString> mainBoxQuery;
    // The footer's term field.
    Binding<QString> termDraft;
};

struct IndexContextActions {
    // Files the selected card under the term.
    Action<const QString &> addSelectedCard;
    // Takes the card out of the term; a term left without entry points
    // goes to the Trash.
    Action<const ZettelCard &, const IndexEntry &> removeCardFromEntry;
    // Shows the term's file in the file manager.
    Action<const IndexEntry &> revealIndexCard;
};

// The Index tab: the terms by letter or by a filter text, the selected
// term expanded with its entry points, and, while a placed card is
// selected, the footer with the terms it is filed under and the Add to
// Index field. Opening a term turns the Main Box search into "i:" and the
// term; an "i:" or "index:" search in the Main Box selects its term here.
// The letter, the selected term and a pending confirmation belong to the
// tab and start afresh whenever the tab is shown again.
class IndexContextRail final : public QWidget {
    Q_OBJECT

public:
    IndexContextRail(IndexContextBindings bindings, IndexContextActions actions, QWidget *parent = nullptr);
    ~IndexContextRail() override;

    void setSnapshot(const IndexContextSnapshot &snapshot);

    const QString &selectedLetter() const { return m_selectedLetter; }
    const std::optional<QString> &selectedEntryID() const { return m_selectedEntryID; }
    const std::optional<IndexRelationshipRemoval> &pendingFinalRemoval() const { return m_pendingFinalRemoval; }

    void selectIndexLetter(const QString &letter);
    void openIndexEntry(const IndexEntry &entry);
    void requestIndexEntryPointRemoval(const ZettelCard &card, const IndexEntry &entry);

    // The entries the list shows, in order.
    QList<IndexEntry> visibleIndexEntries() const;
    IndexLetterGrid *letterGrid() const { return m_letters; }
    QLineEdit *filterField() const { return m_filter; }
    QListView *entryList() const { return m_list; }
    IndexEntryListModel *entryModel() const { return m_model; }
    // The expanded row of the selected term, or nullptr while the list
    // does not show it.
    IndexEntryRow *expandedRow() const;
    // Every expanded row, top to bottom: more than one when copied Index
    // cards share the selected term's id.
    QList<IndexEntryRow *> expandedRows() const;
    // The text shown instead of an empty list, or an empty text.
    QString emptyText() const;
    // The footer, or nullptr without a selected placed card.
    IndexSelectedCardFooter *footer() const;
    // The open confirmation, or nullptr.
    QMessageBox *finalRemovalConfirmation() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncIndexSelectionFromMainBoxQuery();
    void takeTypedFilter(const QString &text);
    void refresh();
    void refreshList(bool scrollToSelection);
    void placeExpandedRows(bool scrollToSelection);
    // The term of the row the keyboard is on, if any.
    std::optional<IndexEntry> keyboardRowEntry() const;
    // Puts the keyboard back on the term's row after the list was made
    // anew: the same file, else the same id (a renamed file keeps it).
    void restoreKeyboardRow(const IndexEntry &entry);
    // The identifier of the expanded rows' control that has the keyboard,
    // or an empty text; and giving it back to that control once the rows
    // are made anew.
    QString expandedRowKeyboardControl() const;
    void restoreExpandedRowKeyboardControl(const QString &identifier);
    void updateFooter();
    void showFinalRemovalConfirmation();
    // The term as the index holds it now: the one at the asked file, else
    // the only one under the asked id, which a rename of the file keeps, in
    // the same folder. Nothing when the term went or cannot be told from
    // its copies.
    std::optional<IndexEntry> entryAsHeldNow(const IndexEntry &asked) const;
    void revealIndexCard(const IndexEntry &entry);
    // The confirmed removal with the term (found as `entryAsHeldNow` finds
    // it) and the card (by its id, else its uuid) as the vault holds them
    // now; nothing when either went or the term no longer links the card.
    std::optional<IndexRelationshipRemoval> removalAsHeldNow(const IndexRelationshipRemoval &asked) const;
    void openRow(const QModelIndex &row);
    void showActionsMenu(const QModelIndex &row, const QPoint &globalPosition);

    IndexContextBindings m_bindings;
    IndexContextActions m_actions;
    std::optional<IndexContextSnapshot> m_snapshot;
    std::optional<QString> m_seenMainBoxQuery;
    QString m_queryText;

    QString m_selectedLetter = QStringLiteral("0");
    std::optional<QString> m_selectedEntryID;
    std::optional<IndexRelationshipRemoval> m_pendingFinalRemoval;

    // What the list shows now, to list again only when it changes.
    struct Listing {
        QString filter;
        QString letter;
        std::optional<QString> selectedEntryID;
        VaultIndex index;
    };
    std::optional<Listing> m_listing;

    IndexLetterGrid *m_letters = nullptr;
    QLineEdit *m_filter = nullptr;
    QStackedWidget *m_results = nullptr;
    QListView *m_list = nullptr;
    IndexEntryListModel *m_model = nullptr;
    QWidget *m_empty = nullptr;
    EmptyRelationText *m_emptyText = nullptr;
    // By row of the list.
    QMap<int, QPointer<IndexEntryRow>> m_expanded;
    RailSeparatorLine *m_footerLine = nullptr;
    IndexSelectedCardFooter *m_footer = nullptr;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace sarvinel
