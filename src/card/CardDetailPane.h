#pragma once

#include "card/CardPaneInputs.h"
#include "card/EditableCardBody.h"
#include "card/EditableCardTitle.h"

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace sarvinel {

// The pane of one selected item: a title row (the item's key, the title
// editor and the kind's own controls), for some kinds a line under it, and
// the body with the kind's metadata drawer above the text. The pane holds
// no card data of its own and writes no file: every edit leaves through
// the actions it is handed, with the pane's card.
//
// One pane lives as long as the Main Box shows the same item (see
// `cardPaneIdentityTag`); a new snapshot of that item keeps the pane, its
// drawer state and the editors' drafts. The four kinds are subclasses.
class CardDetailPane : public QWidget {
    Q_OBJECT

public:
    ~CardDetailPane() override;

    // Takes the newest snapshot of the same item and the newest actions.
    void update(const CardDetailPaneInputs &inputs);
    // Saves what the editors hold now: the title as shown and the body's
    // draft (the pane goes away, the window closes).
    void finishEdits();

    const CardFieldItem &item() const { return m_inputs.item; }
    EditableCardTitle *titleEditor() const { return m_title; }
    EditableCardBody *body() const { return m_body; }
    // The item's key at the start of the title row.
    QLabel *keyLabel() const { return m_keyLabel; }
    // The controls after the title: beside it, or on a line of their own
    // below it when the row cannot hold them and this many characters of
    // the title.
    QWidget *trailingControls() const { return m_trailing; }
    static constexpr int minimumTitleCharacters = 12;

protected:
    CardDetailPane(const CardDetailPaneInputs &inputs, int spacing, QWidget *parent);

    // Builds the common parts; a subclass calls it from its constructor
    // once its own parts can be made.
    void build();

    // The kind's parts: the key text of the title row (asked on every
    // update), the controls after the title, a line between the title row
    // and the body, the drawer above the body text (each made once).
    virtual QString keyText() const = 0;
    virtual bool hasMonospacedKey() const { return true; }
    virtual void addTrailingControls(QHBoxLayout *titleRow) = 0;
    virtual QWidget *makeLineUnderTitle() { return nullptr; }
    virtual QWidget *makeDrawer() = 0;
    // Brings the kind's parts up to a new snapshot.
    virtual void updateKindParts() = 0;
    // What the kind hands its title and body beyond the common inputs.
    virtual void completeTitleInputs(EditableCardTitle::Inputs &inputs) const { Q_UNUSED(inputs); }
    virtual void completeBodyInputs(EditableCardBody::Inputs &inputs) const { Q_UNUSED(inputs); }

    const CardDetailPaneInputs &inputs() const { return m_inputs; }
    // The item as the body last took its text; saves of the item's fields
    // start from it (see m_bodyBase).
    const CardFieldItem &bodyBase() const { return m_bodyBase; }

    void resizeEvent(QResizeEvent *event) override;

private:
    EditableCardTitle::Inputs titleInputs() const;
    // The card a title save starts from (see the definition).
    CardFieldItem titleSaveBase() const;
    void placeTrailingControls();
    EditableCardBody::Inputs bodyInputs() const;

    CardDetailPaneInputs m_inputs;
    // The item as the body last took its text: body and title saves start
    // from it, so a version another program wrote while the draft held
    // unsaved edits is recognised by the store as changed, and kept aside.
    CardFieldItem m_bodyBase;
    int m_spacing = 10;
    QLabel *m_keyLabel = nullptr;
    EditableCardTitle *m_title = nullptr;
    QWidget *m_trailing = nullptr;
    QHBoxLayout *m_titleRow = nullptr;
    QHBoxLayout *m_trailingRow = nullptr;
    EditableCardBody *m_body = nullptr;
};

} // namespace sarvinel
