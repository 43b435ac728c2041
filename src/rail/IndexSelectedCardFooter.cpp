/*
 * Shows the selected card above its index terms and a field for filing it under another one.
 * setInputs compares the new inputs with the previous ones and refreshes what differs, while typed
 * text goes back out through the termDraft binding. Return and the Add button both run submit,
 * which asks resolveTerm and opens a dialog with the answer; a confirmed term comes back through
 * commit. Requests and dialogs are set up and taken down in setValidationRequest, so
 * m_validationRequest and m_popover change together.
 */
#include "rail/IndexSelectedCardFooter.h"

#include "index/VaultIndexEntryProjection.h"
#include "rail/IndexEntryRows.h"
#include "rail/IndexTabRules.h"
#include "rail/PinnedItemRow.h"
#include "rail/RailControls.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"
#include "ui/Identifiers.h"
#include "ui/ProminentButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace sarvinel {

IndexSelectedCardFooter::IndexSelectedCardFooter(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("index.selectedCardFooter"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 12, 12, 12);
    stack->setSpacing(7);
    stack->addWidget(new ContextSectionLabel(tr("Selected Zettel"), this));
    m_cardLine = new RailWrappedTextLabel(QString(), RailPalette::caption(font(), QFont::Medium),
        RailPalette::primaryText, 2, this);
    stack->addWidget(m_cardLine);

    // This label and the summary with its rows share the layout; makeMembershipRows shows one or
    // the other, depending on whether the card has entries.
    m_notIndexed = new RailTextLabel(tr("Not indexed yet."), RailPalette::caption2(font()),
        RailPalette::tertiaryText, this);
    stack->addWidget(m_notIndexed);
    m_summary = new RailTextLabel(QString(), RailPalette::caption2(font()), RailPalette::secondaryText, this);
    stack->addWidget(m_summary);
    m_memberships = new QWidget(this);
    m_membershipRows = new QVBoxLayout(m_memberships);
    m_membershipRows->setContentsMargins(0, 0, 0, 0);
    m_membershipRows->setSpacing(5);
    stack->addWidget(m_memberships);

    auto *termRow = new QHBoxLayout;
    termRow->setSpacing(6);
    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(tr("Index term"));
    setIdentifier(m_field, QStringLiteral("index.termDraft"), tr("Index term"));
    // textEdited fires for the user's typing but not for setText or clear, so code that changes
    // the field has to call updateButtons itself.
    connect(m_field, &QLineEdit::textEdited, this, &IndexSelectedCardFooter::takeTypedText);
    connect(m_field, &QLineEdit::returnPressed, this, &IndexSelectedCardFooter::submit);
    termRow->addWidget(m_field, 1);
    m_add = new ProminentButton(QString(), this);
    m_add->setText(tr("Add"));
    m_add->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setIdentifier(m_add, QStringLiteral("index.validateTerm"), tr("Add"));
    connect(m_add, &QPushButton::clicked, this, &IndexSelectedCardFooter::submit);
    termRow->addWidget(m_add);
    m_clear = new RailIconButton(tr("Cancel"), QStringLiteral("xmark"), QStringLiteral("index.cancelTermDraft"),
        RailPalette::secondaryText, this);
    m_clear->setToolTip(tr("Clear Index term"));
    connect(m_clear, &QToolButton::clicked, this, &IndexSelectedCardFooter::clear);
    termRow->addWidget(m_clear);
    stack->addLayout(termRow);
    // The field is still empty here, so Add and Clear start out disabled.
    updateButtons();
}

void IndexSelectedCardFooter::setInputs(IndexSelectedCardFooterInputs inputs)
{
    // The comparisons need the previous inputs, so they come before the move that overwrites
    // m_inputs. The first call has nothing to compare with: it counts as a change of memberships
    // but not of card.
    const bool isFirst = !m_hasInputs;
    const bool cardChanged = !isFirst && inputs.card.id != m_inputs.card.id;
    const bool membershipsChanged = isFirst || inputs.entries != m_inputs.entries
        || inputs.selectedEntryID != m_inputs.selectedEntryID || !(inputs.card == m_inputs.card);
    // A footer first given the counter 3 takes the keyboard, does nothing at another 3 and takes
    // it again at 4. A first value of 0 asks for nothing.
    const bool focusRequested = isFirst ? inputs.termFocusRequest > 0
                                        : inputs.termFocusRequest != m_inputs.termFocusRequest;
    m_inputs = std::move(inputs);
    m_hasInputs = true;

    // Another card closes the dialog; the typed text stays.
    if (cardChanged)
        setValidationRequest(std::nullopt);
    const QString draft = m_inputs.termDraft.value();
    // Only a text from elsewhere goes into the field: writing back the
    // same text would move the caret while the user types.
    if (m_field->text() != draft)
        m_field->setText(draft);
    updateButtons();
    if (membershipsChanged) {
        m_cardLine->setText(m_inputs.card.zettelID + u' ' + m_inputs.card.title);
        rebuildMemberships();
    }
    // Comes after the rebuild, which may hand the keyboard back to a row; in the other order that
    // row would win over the request.
    if (focusRequested)
        m_field->setFocus(Qt::OtherFocusReason);
}

void IndexSelectedCardFooter::takeTypedText(const QString &text)
{
    m_inputs.termDraft.setValue(text);
    updateButtons();
}

QString IndexSelectedCardFooter::normalizedTermDraft() const
{
    return collapsedIndexTerm(m_field->text());
}

void IndexSelectedCardFooter::updateButtons()
{
    // Tests the normalized text, so a field holding nothing but blanks leaves both buttons
    // disabled.
    const bool hasTerm = !normalizedTermDraft().isEmpty();
    m_add->setEnabled(hasTerm);
    m_clear->setEnabled(hasTerm);
}

RailTextLabel *IndexSelectedCardFooter::membershipSummary() const
{
    // isHidden tells the label's own setting, not whether it is on screen, so the choice also
    // holds while the footer itself is not shown.
    return m_summary->isHidden() ? m_notIndexed : m_summary;
}

QList<IndexMembershipRow *> IndexSelectedCardFooter::membershipRows() const
{
    return layoutWidgets<IndexMembershipRow>(m_membershipRows);
}

void IndexSelectedCardFooter::rebuildMemberships()
{
    // Opening a term by the keyboard makes the rows anew. Their controls
    // would take the keyboard along past the term field, away from the
    // term. The rows' holder keeps it meanwhile; then it goes back to the
    // same control of the term's new row (the same file).
    struct KeyboardPlace {
        // The file tells the terms apart, since two entry files can share an id.
        QString entryFile;
        bool onOpenControl = false;
    };
    std::optional<KeyboardPlace> place;
    QWidget *focused = QApplication::focusWidget();
    // The old rows still exist here. Plain values are noted instead of pointers because these
    // widgets are replaced before the search below.
    for (const IndexMembershipRow *row : membershipRows()) {
        if (focused == row || focused == row->openButton())
            place = KeyboardPlace{row->entry().fileURL, focused == row->openButton()};
    }
    if (place)
        m_memberships->setFocus(Qt::OtherFocusReason);
    makeMembershipRows();
    if (!place)
        return;
    // If the term is no longer among the entries, no row matches and the keyboard is not passed to
    // a different term.
    for (IndexMembershipRow *row : membershipRows()) {
        if (row->entry().fileURL == place->entryFile) {
            (place->onOpenControl ? row->openButton() : static_cast<QWidget *>(row))->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void IndexSelectedCardFooter::makeMembershipRows()
{
    discardLayoutItems(m_membershipRows);
    const QList<IndexEntry> &entries = m_inputs.entries;
    m_notIndexed->setVisible(entries.isEmpty());
    m_summary->setVisible(!entries.isEmpty());
    m_memberships->setVisible(!entries.isEmpty());
    m_summary->setText(indexMembershipCountText(entries.size()));
    for (const IndexEntry &entry : entries) {
        const bool isSelected = m_inputs.selectedEntryID && *m_inputs.selectedEntryID == entry.id;
        // The callbacks hold a copy of the entry, because the next setInputs replaces
        // m_inputs.entries. The handler is looked up at the click, so a row that was not rebuilt
        // still calls the latest one.
        m_membershipRows->addWidget(new IndexMembershipRow(entry, m_inputs.card, isSelected,
            [this, entry] {
                if (m_inputs.openEntry)
                    m_inputs.openEntry(entry);
            },
            [this, entry] {
                if (m_inputs.removeEntry)
                    m_inputs.removeEntry(entry);
            },
            m_memberships));
    }
}

void IndexSelectedCardFooter::submit()
{
    // Return in the field gets here even while Add is disabled. A blank term is stopped by
    // resolveTerm, which gives none for it, so no dialog opens.
    const QString term = normalizedTermDraft();
    if (!m_inputs.resolveTerm)
        return;
    const std::optional<IndexTermResolution> resolution = m_inputs.resolveTerm(term);
    if (!resolution)
        return;
    setValidationRequest(IndexTermValidationRequest::make(*resolution));
}

void IndexSelectedCardFooter::commit(const QString &term)
{
    // The term can refer to a string held by the dialog button's connection, so it is used before
    // the dialog is closed.
    if (m_inputs.addTerm)
        m_inputs.addTerm(term);
    m_inputs.termDraft.setValue(QString());
    m_field->clear();
    updateButtons();
    setValidationRequest(std::nullopt);
}

void IndexSelectedCardFooter::dismiss()
{
    // Leaves the draft and the field alone, unlike clear, so the user can correct the term and try
    // again.
    setValidationRequest(std::nullopt);
}

void IndexSelectedCardFooter::closeValidation()
{
    if (m_validationRequest)
        setValidationRequest(std::nullopt);
}

void IndexSelectedCardFooter::clear()
{
    // Binding and field are emptied together: a text left in the binding would be written back
    // into the field by the next setInputs.
    m_inputs.termDraft.setValue(QString());
    m_field->clear();
    updateButtons();
    setValidationRequest(std::nullopt);
}

void IndexSelectedCardFooter::setValidationRequest(std::optional<IndexTermValidationRequest> request)
{
    // An open dialog is taken down before a new one is made, so the footer has at most one in use.
    m_validationRequest = std::move(request);
    if (m_popover) {
        // Closed by the footer: not a dismissal of its own.
        disconnect(m_popover, &QDialog::rejected, nullptr, nullptr);
        m_popover->hide();
        // Deletion is put off because this can run inside a signal of the dialog or of one of its
        // buttons.
        m_popover->deleteLater();
        m_popover = nullptr;
    }
    if (!m_validationRequest)
        return;
    // The Add button is the dialog's parent and destroys it along with itself; the QPointer then
    // reads as null.
    m_popover = new IndexTermValidationPopover(m_validationRequest->resolution,
        [this](const QString &term) { commit(term); }, [this] { dismiss(); }, m_add);
    m_popover->showAbove(m_add);
}

void IndexSelectedCardFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), RailPalette::itemBackground(palette()));
}

} // namespace sarvinel
