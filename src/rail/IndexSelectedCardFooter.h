#pragma once

#include "index/VaultIndexEntryProjection.h"
#include "model/CardKinds.h"
#include "rail/IndexTermValidationView.h"
#include "ui/Binding.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace sarvinel {

class IndexMembershipRow;
class RailTextLabel;
class RailWrappedTextLabel;

// What the Index tab hands its footer on every render.
struct IndexSelectedCardFooterInputs {
    ZettelCard card;
    // The terms the card is filed under, in the order to list them.
    QList<IndexEntry> entries;
    std::optional<QString> selectedEntryID;
    // The term field's text; the workbench owns it, so it outlives the
    // footer and a change of card.
    Binding<QString> termDraft;
    // Every change of the counter asks for the keyboard in the term field.
    int termFocusRequest = 0;
    std::function<void(const IndexEntry &)> openEntry;
    std::function<void(const IndexEntry &)> removeEntry;
    // The term's relation to the Index; none for a blank term.
    std::function<std::optional<IndexTermResolution>(const QString &)> resolveTerm;
    std::function<void(const QString &)> addTerm;
};

// The foot of the Index tab while a placed card is selected: the card, the
// terms it is filed under (each opens the term or takes the card out of
// it), and the Add to Index field. A typed term is checked against the
// Index first; the Add to Index dialog shows the answer, and only a term
// the user confirms there is added.
class IndexSelectedCardFooter final : public QWidget {
    Q_OBJECT

public:
    explicit IndexSelectedCardFooter(QWidget *parent = nullptr);

    void setInputs(IndexSelectedCardFooterInputs inputs);

    // The field text with white space runs as single blanks, trimmed.
    QString normalizedTermDraft() const;
    void submit();
    void clear();
    // Closes the Add to Index dialog, keeping the typed text.
    void closeValidation();

    const std::optional<IndexTermValidationRequest> &validationRequest() const { return m_validationRequest; }
    // The open dialog, or nullptr.
    IndexTermValidationPopover *validationPopover() const { return m_popover; }

    RailWrappedTextLabel *cardLine() const { return m_cardLine; }
    // "Not indexed yet." or "Indexed under …", whichever is shown.
    RailTextLabel *membershipSummary() const;
    QList<IndexMembershipRow *> membershipRows() const;
    QLineEdit *termField() const { return m_field; }
    QPushButton *addButton() const { return m_add; }
    QToolButton *clearButton() const { return m_clear; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void takeTypedText(const QString &text);
    void updateButtons();
    // Makes the membership rows anew, keeping the keyboard on the term's
    // row or open control it was on.
    void rebuildMemberships();
    void makeMembershipRows();
    void commit(const QString &term);
    void dismiss();
    void setValidationRequest(std::optional<IndexTermValidationRequest> request);

    IndexSelectedCardFooterInputs m_inputs;
    bool m_hasInputs = false;
    std::optional<IndexTermValidationRequest> m_validationRequest;
    QPointer<IndexTermValidationPopover> m_popover;

    RailWrappedTextLabel *m_cardLine = nullptr;
    RailTextLabel *m_notIndexed = nullptr;
    RailTextLabel *m_summary = nullptr;
    QWidget *m_memberships = nullptr;
    QVBoxLayout *m_membershipRows = nullptr;
    QLineEdit *m_field = nullptr;
    QPushButton *m_add = nullptr;
    QToolButton *m_clear = nullptr;
};

} // namespace sarvinel
