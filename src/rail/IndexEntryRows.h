#pragma once

#include "index/PlacedCardTable.h"
#include "index/VaultIndexEntryProjection.h"
#include "model/CardKinds.h"

#include <QWidget>

#include <functional>

class QToolButton;
class QMenu;

namespace sarvinel {

class RailTextLabel;
class RailSymbolView;

// A row of the Index tab that can take one card out of one term: the
// remove button shows only while the pointer is over the row or the row
// has the keyboard focus (its slot is kept otherwise, so the line does not
// shift), Delete removes while the row has the focus, and the row's
// context menu offers the same removal by name.
class IndexRemovableRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int removeSlotSide = 14;

    QToolButton *removeButton() const { return m_remove; }
    bool showsRemoveButton() const;

protected:
    IndexRemovableRow(const ZettelCard &card, const IndexEntry &entry, const QString &removeIdentifier,
        std::function<void()> remove, QWidget *parent);

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateRemoveButton();

    std::function<void()> m_removeAction;
    QToolButton *m_remove = nullptr;
    bool m_isHovering = false;
};

// One placed Zettel filed under the selected term, inside its expanded
// entry row: the address, the title and the remove control.
class IndexEntryPointRow final : public IndexRemovableRow {
    Q_OBJECT

public:
    IndexEntryPointRow(const ZettelCard &card, const IndexEntry &entry, std::function<void()> remove,
        QWidget *parent = nullptr);
};

// One term the selected card is filed under, in the footer: an open
// button (a check mark in the link colour while the term is the tab's
// selected one, the title) and the remove control.
class IndexMembershipRow final : public IndexRemovableRow {
    Q_OBJECT

public:
    IndexMembershipRow(const IndexEntry &entry, const ZettelCard &card, bool isSelected, std::function<void()> open,
        std::function<void()> remove, QWidget *parent = nullptr);

    const IndexEntry &entry() const { return m_entry; }
    bool isSelected() const { return m_isSelected; }
    QWidget *openButton() const { return m_open; }
    RailSymbolView *checkmark() const { return m_checkmark; }

private:
    IndexEntry m_entry;
    bool m_isSelected = false;
    QWidget *m_open = nullptr;
    RailSymbolView *m_checkmark = nullptr;
};

// One term of the Index tab: its title (a click opens the term), its
// number of Zettels and an actions menu; as the tab's selected term also
// its first entry points and how many more the Main Box shows. Selected,
// it stands on an accent-tinted surface; else a line separates it from
// the next term.
class IndexEntryRow final : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> openEntry;
        std::function<void(const ZettelCard &)> removeCard;
        std::function<void()> revealIndexCard;
    };

    IndexEntryRow(const IndexEntry &entry, const PlacedCardTable &cardsByZettelID, bool isSelected, Actions actions,
        QWidget *parent = nullptr);

    const IndexEntry &entry() const { return m_entry; }
    bool isSelected() const { return m_isSelected; }
    QWidget *titleButton() const { return m_title; }
    RailTextLabel *countLabel() const { return m_count; }
    QToolButton *actionsButton() const { return m_actionsButton; }
    // The lines under the header, top to bottom: entry-point rows, plain
    // lines of links to no placed card, then the "more" text.
    QList<QWidget *> entryPointLines() const { return m_lines; }
    // A new actions menu; the caller owns it.
    QMenu *makeActionsMenu(QWidget *parent) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    IndexEntry m_entry;
    bool m_isSelected = false;
    Actions m_actions;
    QWidget *m_title = nullptr;
    RailTextLabel *m_count = nullptr;
    QToolButton *m_actionsButton = nullptr;
    QList<QWidget *> m_lines;
};

} // namespace sarvinel
