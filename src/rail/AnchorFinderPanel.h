#pragma once

#include "index/VaultIndex.h"
#include "model/CardKinds.h"
#include "rail/AnchorCandidates.h"
#include "ui/Binding.h"

#include <QWidget>

#include <optional>

class QLineEdit;
class QListView;
class QStackedWidget;

namespace sarvinel {

class AnchorCandidateListModel;
class ContentUnavailableView;
class SegmentedControl;

// What the Anchor Finder reads and writes of the workbench's state.
struct AnchorFinderBindings {
    Binding<std::optional<QString>> selectedAnchorID;
    Binding<AnchorFinderMode> anchorFinderMode;
    Binding<QString> anchorFilterText;
};

// The upper pane of the placement rail: candidate anchors for the inbox
// card in one of three modes (suggestions from its words, a filter over all
// placed cards, the whole box in order). Clicking a row makes that card the
// anchor. It writes only the anchor, the mode and the filter text, all
// through the bindings; everything it shows is derived from its inputs, and
// the list is worked out again only when mode, filter, inbox card or index
// changed.
class AnchorFinderPanel final : public QWidget {
    Q_OBJECT

public:
    explicit AnchorFinderPanel(QWidget *parent = nullptr);

    void setInputs(const VaultIndex &index, const UnplacedCard &unplacedCard, const AnchorFinderBindings &bindings);

    SegmentedControl *modePicker() const { return m_modePicker; }
    QLineEdit *filterField() const { return m_filterField; }
    QListView *candidateList() const { return m_list; }
    AnchorCandidateListModel *candidateModel() const { return m_model; }
    // The "No Candidate Anchors" state, shown instead of an empty list.
    ContentUnavailableView *emptyState() const { return m_emptyState; }
    bool showsEmptyState() const;

private:
    // What the list was worked out from; the texts only where the mode
    // reads them.
    struct Query {
        AnchorFinderMode mode = AnchorFinderMode::suggestions;
        QString inboxTitle;
        QString inboxBody;
        QString filterText;

        bool operator==(const Query &) const = default;
    };

    void chooseRow(const QModelIndex &row);
    void giveFilterTheKeyboardIfChosen();

    AnchorFinderBindings m_bindings;
    // The index the listed cards point into; kept while they are listed.
    VaultIndex m_index;
    std::optional<Query> m_query;
    // "Filter" was clicked and its field is to take the keyboard.
    bool m_filterTakesKeyboard = false;

    SegmentedControl *m_modePicker = nullptr;
    QLineEdit *m_filterField = nullptr;
    QStackedWidget *m_results = nullptr;
    QListView *m_list = nullptr;
    AnchorCandidateListModel *m_model = nullptr;
    ContentUnavailableView *m_emptyState = nullptr;
};

} // namespace sarvinel
