#pragma once

#include "search/CardFieldItem.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace sarvinel {

class EditableCardBody;
class Workbench;

// The work surface's body editor for the selected card: its title above
// the body pane that the card's detail pane will hold. One body pane lives as
// long as the selection names the same card: by its uuid, or by its id
// for a placed card without one, so a rename keeps the draft. Another card
// gets a new pane; the old one saves its draft as it goes.
//
// The host remembers the value of the card that the pane's draft is based
// on: the card as the pane last took its text. Saves start from it, so a
// version of the card that another program wrote while the pane held
// unsaved edits is recognised by the store as changed, and kept aside.
class SelectedCardBodyHost final : public QWidget {
    Q_OBJECT

public:
    explicit SelectedCardBodyHost(Workbench &workbench, QWidget *parent = nullptr);

    // Brings the shown pane up to date with the workbench's state.
    void render();
    EditableCardBody *body() const { return m_body; }

private:
    void removeBody();
    void save(const QString &body);

    QPointer<Workbench> m_workbench;
    QPointer<EditableCardBody> m_body;
    QLabel *m_title = nullptr;
    QString m_identity;
    std::optional<CardFieldItem::ID> m_itemID;
    // The card as the pane last took its text.
    std::optional<CardFieldItem> m_baseItem;
};

} // namespace sarvinel
