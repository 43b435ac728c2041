#include "app/SelectedCardBodyHost.h"

#include "app/CardBodyAssembly.h"
#include "card/EditableCardBody.h"
#include "ui/Identifiers.h"
#include "ui/ViewPalette.h"
#include "workbench/SelectionResolution.h"
#include "workbench/Workbench.h"

#include <QLabel>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

// What keeps one pane for an item: its kind and uuid, or for a placed card
// without one its id.
QString identityTag(const CardFieldItem &item)
{
    QString uuid;
    if (const ZettelCard *card = item.placedCard())
        uuid = card->uuid.value_or(QString());
    else if (const UnplacedCard *card = item.unplacedCard())
        uuid = card->uuid;
    else if (const LiteratureNote *note = item.literatureNote())
        uuid = note->uuid;
    else if (const PendingLiteratureNote *note = item.pendingLiteratureNote())
        uuid = note->uuid;
    const QString kind = QString::number(int(item.kind())) + u':';
    return uuid.isEmpty() ? kind + QStringLiteral("id:") + item.cardID() : kind + QStringLiteral("uuid:") + uuid;
}

} // namespace

SelectedCardBodyHost::SelectedCardBodyHost(Workbench &workbench, QWidget *parent)
    : QWidget(parent)
    , m_workbench(&workbench)
{
    setIdentifier(this, QStringLiteral("mainBox.workSurface"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
}

void SelectedCardBodyHost::render()
{
    if (!m_workbench)
        return;
    const WorkbenchState &state = m_workbench->state();
    const std::optional<CardFieldItem> selected = state.selectedCardFieldItem();
    if (!selected) {
        removeBody();
        return;
    }
    const QString identity = identityTag(*selected);
    // Two cards may share a uuid (a copied file): another card under the
    // same uuid gets its own pane, so a draft never lands in the wrong card.
    const bool otherCardSameTag = m_itemID && *m_itemID != selected->id()
        && cardFieldItem(state.vaultIndex(), *m_itemID).has_value();
    if (m_body && (identity != m_identity || otherCardSameTag))
        removeBody();

    EditableCardBody::Inputs inputs = cardBodyInputs(*m_workbench, *selected);
    inputs.save = [host = QPointer<SelectedCardBodyHost>(this)](const QString &body) {
        if (host)
            host->save(body);
    };
    m_identity = identity;
    m_itemID = selected->id();
    if (m_body) {
        m_title->setText(selected->title());
        m_body->update(inputs);
        // A clean pane holds this card's text (adopted, or its own save
        // come back); a pane with unsaved edits ignored it.
        if (!m_body->isDirty())
            m_baseItem = *selected;
        return;
    }
    m_baseItem = *selected;
    m_title = new QLabel(selected->title());
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(ViewPalette::font(m_title->font(), ViewPalette::TextStyle::title2, QFont::DemiBold));
    m_body = new EditableCardBody(inputs, m_title, {}, this);
    layout()->addWidget(m_body);
    m_body->show();
}

void SelectedCardBodyHost::removeBody()
{
    m_identity.clear();
    m_itemID.reset();
    if (!m_body)
        return;
    EditableCardBody *body = m_body;
    m_body = nullptr;
    m_title = nullptr;
    // Saved through this host while it still knows the card.
    body->flushBodySave();
    body->hide();
    body->deleteLater();
    m_baseItem.reset();
}

void SelectedCardBodyHost::save(const QString &body)
{
    if (m_workbench && m_baseItem)
        saveCardBody(*m_workbench, *m_baseItem, body);
}

} // namespace sarvinel
