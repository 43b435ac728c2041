#pragma once

#include "bibliography/BibTeXEntry.h"
#include "model/CardKinds.h"
#include "rail/BibTabRules.h"
#include "ui/RailSurfaces.h"
#include "ui/SnapshotView.h"

#include <QList>
#include <QWidget>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QScrollArea;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace sarvinel {

class BibSourceBadges;
class RailWrappedTextLabel;

// What a result row can ask for. One relay serves every row of a tab for
// the tab's whole life; the tab writes its latest closures into it each
// time it lists results, so new closures never redraw the rows.
struct BibResultActionRelay {
    std::function<void(const BibTeXEntry &)> selectEntry = [](const BibTeXEntry &) {};
    // The flag asks for an empty page locator after the key.
    std::function<void(const BibTeXEntry &, bool)> insertCitation = [](const BibTeXEntry &, bool) {};
    std::function<void(const BibTeXEntry &)> openOrCreateLiteratureNote = [](const BibTeXEntry &) {};
    std::function<void(const BibTeXEntry &)> bindInboxToLiteratureNote = [](const BibTeXEntry &) {};
    std::function<void(const BibTeXEntry &)> reconcilePendingLiteratureNote = [](const BibTeXEntry &) {};
    std::function<void(const BibTeXEntry &)> openURL = [](const BibTeXEntry &) {};
    std::function<void(const BibTeXEntry &)> openDOI = [](const BibTeXEntry &) {};
    std::function<void(const BibTeXEntry &, const BibTeXAttachment &)> openAttachment
        = [](const BibTeXEntry &, const BibTeXAttachment &) {};
    std::function<void(const BibTeXEntry &, const BibTeXAttachment &)> revealAttachment
        = [](const BibTeXEntry &, const BibTeXAttachment &) {};
};

// All a results list shows. Two contents are equal when their values are
// and they share one relay object: the relay's closures do not count.
struct BibResultsListContent {
    QList<BibTeXEntry> entries;
    QList<LiteratureNote> literatureNotes;
    // The lower-cased key of the source the detail shows.
    std::optional<QString> selectedEntryID;
    BibResultCapabilities capabilities;
    std::shared_ptr<BibResultActionRelay> actions;

    bool operator==(const BibResultsListContent &other) const
    {
        return entries == other.entries && literatureNotes == other.literatureNotes
            && selectedEntryID == other.selectedEntryID && capabilities == other.capabilities
            && actions == other.actions;
    }
};

// One item of a source's "Source Actions" menu, as the menu shows it.
struct BibSourceMenuItem {
    enum class Kind { action, divider };

    Kind kind = Kind::action;
    QString title;
    QString symbol;
    // Empty for the items without an identifier.
    QString identifier;
    std::function<void()> trigger;
};

// The items of a source's menu, top to bottom.
QList<BibSourceMenuItem> bibSourceMenuItems(const BibTeXEntry &entry, bool hasLiteratureNote,
    const BibResultCapabilities &capabilities, const std::shared_ptr<BibResultActionRelay> &actions);

// One source in the results: its key, title and summary (a click there
// selects it), an insert-citation button while something is selected in
// the Main Box, the "Source Actions" menu and the source's badges.
class BibResultRow final : public RailItemSurface {
    Q_OBJECT

public:
    static constexpr int maxTitleLines = 2;
    static constexpr int maxSubtitleLines = 2;

    BibResultRow(const BibTeXEntry &entry, const std::optional<LiteratureNote> &literatureNote, bool isSelected,
        const BibResultCapabilities &capabilities, std::shared_ptr<BibResultActionRelay> actions,
        QWidget *parent = nullptr);

    const BibTeXEntry &entry() const { return m_entry; }
    bool isSelected() const { return style().isSelected; }
    bool hasLiteratureNote() const { return m_hasLiteratureNote; }
    QWidget *textColumn() const { return m_textColumn; }
    RailWrappedTextLabel *titleLabel() const { return m_title; }
    RailWrappedTextLabel *subtitleLabel() const { return m_subtitle; }
    // The insert button, or nullptr while nothing can take a citation.
    QToolButton *insertButton() const { return m_insert; }
    QToolButton *actionsButton() const { return m_actions; }
    BibSourceBadges *badges() const { return m_badges; }
    // The controls the keyboard reaches, in order; the insert button is
    // nullptr while the row has none.
    QList<QWidget *> keyboardControls() const;
    // A new menu of the source's actions, built from the row's current
    // state; the caller owns it.
    QMenu *makeActionsMenu(QWidget *parent) const;
    // Whether the row shows exactly this, so that it can stay.
    bool shows(const BibTeXEntry &entry, bool hasLiteratureNote, bool isSelected,
        const BibResultCapabilities &capabilities, const std::shared_ptr<BibResultActionRelay> &actions) const;

private:
    BibTeXEntry m_entry;
    bool m_hasLiteratureNote = false;
    BibResultCapabilities m_capabilities;
    std::shared_ptr<BibResultActionRelay> m_relay;
    QWidget *m_textColumn = nullptr;
    RailWrappedTextLabel *m_title = nullptr;
    RailWrappedTextLabel *m_subtitle = nullptr;
    QToolButton *m_insert = nullptr;
    QToolButton *m_actions = nullptr;
    BibSourceBadges *m_badges = nullptr;
};

// The scrolling list of result rows, or "No Sources" when there is none.
// A content equal to the shown one changes nothing.
class BibResultsList final : public QWidget, public SnapshotView<BibResultsList, BibResultsListContent> {
    Q_OBJECT

public:
    static constexpr int emptyStateMinimumHeight = 160;

    explicit BibResultsList(QWidget *parent = nullptr);

    // Rows made at once when the results change; the rest, below what the
    // first ones fill, follow a few at a time on the turns of the event
    // loop once the results have stood still for `fillPause`: while the
    // user types, every keystroke would otherwise also make rows nobody
    // sees before the list it shows is painted.
    static constexpr qsizetype immediateRows = 10;
    static constexpr qsizetype rowsPerTurn = 3;
    static constexpr std::chrono::milliseconds fillPause{50};

    void render(const BibResultsListContent &content);

    // The rows made so far, top to bottom.
    QList<BibResultRow *> rows() const;
    // Whether rows of the shown results are still to be made.
    bool isFillingRows() const { return m_filledRows < m_entries.size(); }
    QScrollArea *scrollArea() const { return m_scrollArea; }
    // How many times rows were laid out anew, for tests of redraws.
    int renderCount() const { return m_renderCount; }

private:
    // A row's control that holds the keyboard: the row's source and the
    // control's place among the row's keyboard controls.
    struct KeyboardPlace {
        QString entryID;
        qsizetype control = 0;
    };
    std::optional<KeyboardPlace> keyboardPlace() const;
    void restoreKeyboardPlace(const KeyboardPlace &place);
    void renderRows(const BibResultsListContent &content);
    BibResultRow *makeRow(const BibTeXEntry &entry);
    void fillRows(qsizetype count);
    // Starts the filling after the pause, or after none while it runs.
    void scheduleFill(std::chrono::milliseconds delay);

    QScrollArea *m_scrollArea = nullptr;
    QVBoxLayout *m_rows = nullptr;
    int m_renderCount = 0;
    // The results shown; the rows of the first `m_filledRows` are made.
    QList<BibTeXEntry> m_entries;
    qsizetype m_filledRows = 0;
    QTimer *m_fillTimer = nullptr;
};

} // namespace sarvinel
