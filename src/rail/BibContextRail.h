#pragma once

#include "bibliography/BibTeXBibliography.h"
#include "bibliography/BibTeXNarrowingSearch.h"
#include "index/VaultIndexDiagnostic.h"
#include "model/CardKinds.h"
#include "rail/BibEntryDetail.h"
#include "rail/BibResultsList.h"
#include "rail/BibTabRules.h"
#include "rail/PinnedItemRow.h"
#include "search/CardFieldItem.h"
#include "ui/Binding.h"
#include "ui/SnapshotView.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QSplitter;
class QVBoxLayout;

namespace sarvinel {

class BibDiagnosticsBar;
class RailTextLabel;

// What the workbench hands the Bib tab on every render.
struct BibContextSnapshot {
    // The Main Box selection, of any kind, and the same as a card of the
    // kinds the tab acts on.
    std::optional<CardFieldItem::ID> selectedItemID;
    std::optional<ZettelCard> selectedCard;
    std::optional<UnplacedCard> selectedUnplacedCard;
    std::optional<PendingLiteratureNote> selectedPendingLiteratureNote;
    BibTeXBibliography bibliography;
    QList<LiteratureNote> literatureNotes;
    // The lower-cased addresses of the placed cards, for a note's links.
    QSet<QString> cardKeys;
    // Every problem found in the vault.
    QList<VaultIndexDiagnostic> diagnostics;
    // The Bib search text as the workbench holds it.
    QString query;

    bool operator==(const BibContextSnapshot &) const = default;
};

struct BibContextActions {
    Action<const BibTeXEntry &, bool> insertCitation;
    Action<const BibTeXEntry &> openOrCreateLiteratureNote;
    Action<const BibTeXEntry &> bindInboxToLiteratureNote;
    Action<const BibTeXEntry &> reconcilePendingLiteratureNote;
    Action<const BibTeXEntry &> openURL;
    Action<const BibTeXEntry &> openDOI;
    Action<const BibTeXEntry &, const BibTeXAttachment &> openAttachment;
    Action<const BibTeXEntry &, const BibTeXAttachment &> revealAttachment;
    // Not an action: the view a literature note's body is shown with.
    PinnedBodyViewFactory makeBodyView;
};

// The heights of the results and the detail while a source's detail is
// shown in a region `height` points high.
struct BibPaneHeights {
    int listMinimum = 0;
    int listIdeal = 0;
    int listMaximum = 0;
    int detailMinimum = 0;
    int detailIdeal = 0;
    int detailMaximum = 0;

    bool operator==(const BibPaneHeights &) const = default;
};
BibPaneHeights bibPaneHeights(int height);

// The Bib tab: the bibliography searched as the user types, the results,
// the detail of one source under them, and at the foot a bar with the
// reference problems of the selected card. The search text belongs to the
// workbench (following a citation writes it); which row is selected, a
// closed detail and the bar's expansion belong to the tab and start afresh
// whenever the tab is shown again.
class BibContextRail final : public QWidget, public SnapshotView<BibContextRail, BibContextSnapshot> {
    Q_OBJECT

public:
    BibContextRail(Binding<QString> query, BibContextActions actions, QWidget *parent = nullptr);

    void render(const BibContextSnapshot &snapshot);

    const std::optional<QString> &selectedEntryID() const { return m_selectedEntryID; }
    const std::optional<QString> &suppressedExactEntryKey() const { return m_suppressedExactEntryKey; }
    bool showsDiagnostics() const { return m_showsDiagnostics; }

    void selectBibEntry(const BibTeXEntry &entry);
    void closeBibEntryDetail(const BibTeXEntry &entry);

    QLineEdit *searchField() const { return m_search; }
    QString fileLineText() const;
    // The results, or nullptr while the bibliography has no entry.
    BibResultsList *resultsList() const;
    // The shown detail, or nullptr.
    BibEntryDetail *detail() const { return m_detail; }
    // The bar, or nullptr while neither the selected card nor the
    // bibliography file has a problem to show.
    BibDiagnosticsBar *diagnosticsBar() const { return m_diagnosticsBar; }
    QSplitter *splitter() const { return m_splitter; }
    // The relay every row calls; one for the tab's life.
    const std::shared_ptr<BibResultActionRelay> &resultActions() const { return m_resultActions; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeTypedQuery(const QString &text);
    void resetBibSelection();
    void refresh();
    const QList<BibTeXEntry> &searchResults();
    std::shared_ptr<BibResultActionRelay> refreshedResultActions();
    // The source as the bibliography holds it now, by its key; none once it
    // no longer lists the source.
    std::optional<BibTeXEntry> entryAsHeldNow(const BibTeXEntry &shown) const;
    void updateDetail(const std::optional<BibTeXEntry> &shown);
    void updateDiagnosticsBar();
    void applyPaneHeights(bool toIdeal);

    Binding<QString> m_query;
    BibContextActions m_actions;
    // The search text last seen, typed here or written by the workbench.
    std::optional<QString> m_queryText;

    std::optional<QString> m_selectedEntryID;
    std::optional<QString> m_suppressedExactEntryKey;
    bool m_showsDiagnostics = false;
    std::shared_ptr<BibResultActionRelay> m_resultActions = std::make_shared<BibResultActionRelay>();

    // The capped results, searched anew only when the query or the
    // bibliography changes, and among the last matches when it narrows.
    BibTeXNarrowingSearch m_sourceSearch{bibResultLimit};

    QLineEdit *m_search = nullptr;
    RailTextLabel *m_fileLine = nullptr;
    QWidget *m_resultsArea = nullptr;
    QVBoxLayout *m_resultsLayout = nullptr;
    QWidget *m_unavailable = nullptr;
    QSplitter *m_splitter = nullptr;
    BibResultsList *m_list = nullptr;
    BibEntryDetail *m_detail = nullptr;
    BibDiagnosticsBar *m_diagnosticsBar = nullptr;
    QList<VaultIndexDiagnostic> m_barDiagnostics;
    QString m_barFileProblem;
};

} // namespace sarvinel
