#pragma once

#include "card/CardDetailPane.h"
#include "model/MetadataDrawerRow.h"

class QToolButton;

namespace sarvinel {

class AddressStatusLabel;
class CardMethodCommandBar;
class ItemMetadataDrawer;
class MetadataDrawer;
struct MetadataDrawerNames;

// A placed card: its address, the title, the Under This / Beside This bar;
// the address's standing when it is legacy or invalid; the body under the
// card's drawer. Return in the title moves on to the body.
class CurrentCardView final : public CardDetailPane {
    Q_OBJECT

public:
    explicit CurrentCardView(const CardDetailPaneInputs &inputs, QWidget *parent = nullptr);

    CardMethodCommandBar *methodBar() const { return m_methodBar; }
    MetadataDrawer *drawer() const { return m_drawer; }
    // The address label, or nullptr while the address is valid.
    AddressStatusLabel *addressStatus() const;

protected:
    QString keyText() const override;
    void addTrailingControls(QHBoxLayout *titleRow) override;
    QWidget *makeLineUnderTitle() override;
    QWidget *makeDrawer() override;
    void updateKindParts() override;
    void completeTitleInputs(EditableCardTitle::Inputs &inputs) const override;
    void completeBodyInputs(EditableCardBody::Inputs &inputs) const override;

private:
    const ZettelCard &card() const { return *inputs().item.placedCard(); }
    void updateDrawer();
    void updateAddressStatus();

    CardMethodCommandBar *m_methodBar = nullptr;
    MetadataDrawer *m_drawer = nullptr;
    AddressStatusLabel *m_addressStatus = nullptr;
};

// A card whose drawer lists its metadata as rows (an inbox card or either
// kind of literature note): the drawer is made from the kind's names and
// rows, and takes the rows again on every update.
class ItemDrawerCardDetail : public CardDetailPane {
    Q_OBJECT

public:
    ItemMetadataDrawer *drawer() const { return m_drawer; }

protected:
    ItemDrawerCardDetail(const CardDetailPaneInputs &inputs, QWidget *parent);

    virtual MetadataDrawerNames drawerNames() const = 0;
    virtual QList<MetadataDrawerRow> drawerRows() const = 0;
    // The kind's own controls follow the card; the drawer is done.
    virtual void updateControls() {}

    QWidget *makeDrawer() final;
    void updateKindParts() final;

private:
    ItemMetadataDrawer *m_drawer = nullptr;
};

// An inbox card: "Inbox", the title and the remove button; the body under
// the inbox drawer, with no card links, keys or artifacts to act on.
class UnplacedCardDetail final : public ItemDrawerCardDetail {
    Q_OBJECT

public:
    explicit UnplacedCardDetail(const CardDetailPaneInputs &inputs, QWidget *parent = nullptr);

protected:
    QString keyText() const override;
    bool hasMonospacedKey() const override { return false; }
    void addTrailingControls(QHBoxLayout *titleRow) override;
    MetadataDrawerNames drawerNames() const override;
    QList<MetadataDrawerRow> drawerRows() const override;
    void updateControls() override;

private:
    QToolButton *m_removeButton = nullptr;
};

// A literature note: its citekey and the title; the body under the note's
// drawer.
class LiteratureNoteDetail final : public ItemDrawerCardDetail {
    Q_OBJECT

public:
    explicit LiteratureNoteDetail(const CardDetailPaneInputs &inputs, QWidget *parent = nullptr);

protected:
    QString keyText() const override;
    void addTrailingControls(QHBoxLayout *titleRow) override;
    MetadataDrawerNames drawerNames() const override;
    QList<MetadataDrawerRow> drawerRows() const override;
    void completeBodyInputs(EditableCardBody::Inputs &inputs) const override;
};

// A pending literature note: its display key, the title, the "Pending
// bibliography" badge and the discard button; the body under its drawer.
class PendingLiteratureNoteDetail final : public ItemDrawerCardDetail {
    Q_OBJECT

public:
    explicit PendingLiteratureNoteDetail(const CardDetailPaneInputs &inputs, QWidget *parent = nullptr);

protected:
    QString keyText() const override;
    void addTrailingControls(QHBoxLayout *titleRow) override;
    MetadataDrawerNames drawerNames() const override;
    QList<MetadataDrawerRow> drawerRows() const override;
    void updateControls() override;
    void completeBodyInputs(EditableCardBody::Inputs &inputs) const override;

private:
    QToolButton *m_discardButton = nullptr;
};

// The pane for an item of its kind.
CardDetailPane *makeCardDetailPane(const CardDetailPaneInputs &inputs, QWidget *parent = nullptr);

} // namespace sarvinel
