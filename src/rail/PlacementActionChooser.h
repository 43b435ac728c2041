#pragma once

#include "model/MethodActionProposal.h"
#include "ui/Binding.h"
#include "ui/SnapshotView.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace sarvinel {

class MethodActionButton;
class MethodActionPreview;
class ProminentButton;
class RailTextLabel;

using RootIDAvailability = std::function<bool(const QString &)>;

// The inline message for a typed root number: none for a blank text, "Root
// IDs must be numeric." at the first character that is not a number (any
// script's digits, fractions and numeral signs count), "Root ID already
// exists." for a number a placed card holds, else none.
std::optional<QString> rootIDValidationMessage(const QString &rootID, const RootIDAvailability &isRootIDAvailable);
// A root number can be placed when it is not blank and has no message.
bool canConfirmRootPlacement(const QString &rootID, const RootIDAvailability &isRootIDAvailable);
// "Place" for a blank text, else "Place " and the trimmed text.
QString rootPlacementButtonTitle(const QString &rootID);

struct PlacementActionChooserInputs {
    // Both absent without an anchor.
    MethodActionProposals proposals;
    Binding<std::optional<MethodActionKind>> selectedAction;
    // The Root number as typed; owned by the rail.
    Binding<QString> rootID;
    // The proposal of the chosen action, when there is one.
    std::optional<MethodActionProposal> selectedProposal;
    RootIDAvailability isRootIDAvailable;
    Action<> confirmPlacement;
    Action<> confirmRootPlacement;
};

// Where the user decides how the inbox card is filed: Under This or Beside
// This (which only choose, and show the address it would get, with a button
// that places it), or a new numeric root typed in the Root field. It keeps
// no state: what it shows is worked out from its inputs, and the Root field
// is checked again on every keystroke. It places nothing itself: the two
// confirm actions are the rail's.
class PlacementActionChooser final : public QWidget {
    Q_OBJECT

public:
    explicit PlacementActionChooser(QWidget *parent = nullptr);

    void setInputs(const PlacementActionChooserInputs &inputs);

    MethodActionButton *underThisButton() const { return m_underThis; }
    MethodActionButton *besideThisButton() const { return m_besideThis; }
    // Shown with a proposal only.
    MethodActionPreview *preview() const { return m_preview; }
    ProminentButton *confirmButton() const { return m_confirm; }
    QLineEdit *rootField() const { return m_rootField; }
    ProminentButton *rootConfirmButton() const { return m_rootConfirm; }
    // The hint or the orange message under the Root field.
    QString rootNote() const;
    bool rootNoteIsWarning() const { return m_rootNoteIsWarning; }
    // Shown instead of the preview while no proposal is chosen.
    QString actionHint() const;
    bool showsActionHint() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void renderRootBlock();
    void applyColors();

    PlacementActionChooserInputs m_inputs;
    MethodActionButton *m_underThis = nullptr;
    MethodActionButton *m_besideThis = nullptr;
    QWidget *m_proposalBlock = nullptr;
    MethodActionPreview *m_preview = nullptr;
    ProminentButton *m_confirm = nullptr;
    QLabel *m_actionHint = nullptr;
    QWidget *m_separator = nullptr;
    QLineEdit *m_rootField = nullptr;
    ProminentButton *m_rootConfirm = nullptr;
    QLabel *m_rootNote = nullptr;
    bool m_rootNoteIsWarning = false;
    QList<QLabel *> m_headings;
    QLabel *m_rootSymbol = nullptr;
};

} // namespace sarvinel
