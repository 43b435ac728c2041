/*
 * Checks a typed root number and runs the widget in which a placement is chosen and confirmed. The
 * owner calls setInputs, which keeps a copy of the inputs and pushes them into the buttons, the
 * preview and the Root block. Presses and typing go back through the bindings and confirm actions
 * in that copy, so setInputs has to come before any press. The Root block is also redrawn straight
 * from the field's edits, and the button and the note under it use the same validation, so they
 * agree.
 */
#include "rail/PlacementActionChooser.h"

#include "ui/MethodActionButtons.h"
#include "platform/Graphemes.h"
#include "platform/TextTrimming.h"
#include "platform/UnicodeProperties.h"
#include "ui/RailPalette.h"
#include "rail/RailControls.h"
#include "ui/Identifiers.h"
#include "ui/ProminentButton.h"
#include "ui/SymbolIcon.h"
#include "ui/ViewPalette.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int headingSymbolSize = 14;

// Looks at the first code point alone, so a digit followed by a combining mark still counts as a
// number. Converting to UCS-4 joins surrogate pairs, which keeps digits outside the basic plane
// whole; an empty string gives 0.
bool startsWithNumber(const QString &character)
{
    const char32_t first = QStringView(character).toUcs4().value(0);
    return hasNumericType(first);
}

QLabel *captionLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ViewPalette::font(parent->font(), ViewPalette::TextStyle::caption));
    return label;
}

} // namespace

// Works on the trimmed text, so " 12 " is checked as "12". The form is checked before the
// availability: "12a" stops at "a", and isRootIDAvailable is asked just about text that is numeric
// throughout.
std::optional<QString> rootIDValidationMessage(const QString &rootID, const RootIDAvailability &isRootIDAvailable)
{
    const QString trimmed = trimBlanksAndLineEnds(rootID);
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QString &character : graphemes(trimmed)) {
        if (!startsWithNumber(character))
            return QCoreApplication::translate("PlacementActionChooser", "Root IDs must be numeric.");
    }
    // An empty function means that no availability check is wanted; calling it would throw
    // std::bad_function_call.
    if (isRootIDAvailable && !isRootIDAvailable(trimmed))
        return QCoreApplication::translate("PlacementActionChooser", "Root ID already exists.");
    return std::nullopt;
}

// Blank text needs its own test because it has no message either: "" passes the validation, yet
// there is nothing to place.
bool canConfirmRootPlacement(const QString &rootID, const RootIDAvailability &isRootIDAvailable)
{
    return !trimBlanksAndLineEnds(rootID).isEmpty() && !rootIDValidationMessage(rootID, isRootIDAvailable);
}

QString rootPlacementButtonTitle(const QString &rootID)
{
    const QString trimmed = trimBlanksAndLineEnds(rootID);
    return trimmed.isEmpty() ? QCoreApplication::translate("PlacementActionChooser", "Place")
                             : QCoreApplication::translate("PlacementActionChooser", "Place %1").arg(trimmed);
}

// Builds the widgets once; setInputs later changes their contents and visibility. The handlers
// read m_inputs when they run rather than capturing a binding, so they use the inputs handed in
// last.
PlacementActionChooser::PlacementActionChooser(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("placement.actionChooser"), tr("Placement"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);

    auto *heading = new QLabel(tr("Placement"), this);
    heading->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::headline));
    m_headings.append(heading);
    stack->addWidget(heading);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_underThis = new MethodActionButton(tr("Under This"), QStringLiteral("arrow.turn.down.right"), this);
    m_besideThis = new MethodActionButton(tr("Beside This"), QStringLiteral("rectangle.split.2x1"), this);
    // Pressing only chooses; the Place button below places.
    m_underThis->setAction([this] { m_inputs.selectedAction.setValue(MethodActionKind::continueThought); });
    m_besideThis->setAction([this] { m_inputs.selectedAction.setValue(MethodActionKind::branchThought); });
    buttons->addWidget(m_underThis);
    buttons->addWidget(m_besideThis);
    buttons->addStretch(1);
    stack->addLayout(buttons);

    // The preview and its confirm button share one container, so a single setVisible shows or
    // hides both.
    m_proposalBlock = new QWidget(this);
    auto *proposal = new QVBoxLayout(m_proposalBlock);
    proposal->setContentsMargins(0, 0, 0, 0);
    proposal->setSpacing(10);
    m_preview = new MethodActionPreview(MethodActionProposal(), m_proposalBlock);
    proposal->addWidget(m_preview);
    m_confirm = new ProminentButton(QStringLiteral("arrow.down.doc.fill"), m_proposalBlock);
    setIdentifier(m_confirm, QStringLiteral("placement.confirm"));
    connect(m_confirm, &QAbstractButton::clicked, this, [this] { m_inputs.confirmPlacement(); });
    proposal->addWidget(m_confirm, 0, Qt::AlignLeft);
    stack->addWidget(m_proposalBlock);

    m_actionHint = captionLabel(this);
    m_actionHint->setText(tr("Choose Under This or Beside This after selecting the anchor card."));
    stack->addWidget(m_actionHint);

    m_separator = new RailSeparatorLine(this);
    stack->addWidget(m_separator);

    auto *rootBlock = new QVBoxLayout;
    rootBlock->setSpacing(8);
    auto *rootHeading = new QHBoxLayout;
    rootHeading->setSpacing(6);
    m_rootSymbol = new QLabel(this);
    rootHeading->addWidget(m_rootSymbol);
    auto *rootTitle = new QLabel(tr("Root"), this);
    rootTitle->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::headline));
    m_headings.append(rootTitle);
    rootHeading->addWidget(rootTitle);
    rootHeading->addStretch(1);
    rootBlock->addLayout(rootHeading);

    auto *rootRow = new QHBoxLayout;
    rootRow->setSpacing(8);
    m_rootField = new QLineEdit(this);
    setIdentifier(m_rootField, QStringLiteral("placement.rootID"), tr("Numeric root ID"));
    m_rootField->setPlaceholderText(tr("Numeric root ID"));
    // textEdited is sent for the user's edits but not for setText, so the setText in
    // renderRootBlock does not come back here.
    connect(m_rootField, &QLineEdit::textEdited, this, [this](const QString &text) {
        // renderRootBlock reads the number back from the binding, so the new text has to be
        // written first.
        m_inputs.rootID.setValue(text);
        renderRootBlock();
    });
    rootRow->addWidget(m_rootField, 1);
    m_rootConfirm = new ProminentButton(QStringLiteral("arrow.down.doc.fill"), this);
    setIdentifier(m_rootConfirm, QStringLiteral("placement.rootConfirm"));
    // The field gives way in a narrow rail; the button keeps its whole title.
    m_rootConfirm->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_rootConfirm, &QAbstractButton::clicked, this, [this] { m_inputs.confirmRootPlacement(); });
    rootRow->addWidget(m_rootConfirm);
    rootBlock->addLayout(rootRow);

    m_rootNote = captionLabel(this);
    rootBlock->addWidget(m_rootNote);
    stack->addLayout(rootBlock);

    // Comes last because it colours the hint, the note and the symbol, which must exist by then.
    applyColors();
}

void PlacementActionChooser::setInputs(const PlacementActionChooserInputs &inputs)
{
    // Stored before anything is drawn: renderRootBlock reads m_inputs, not the parameter.
    m_inputs = inputs;
    m_underThis->setProposal(inputs.proposals.continueThought);
    m_besideThis->setProposal(inputs.proposals.branchThought);

    // Without a proposal the preview and button keep their old contents and are merely hidden;
    // they are filled again before they are next shown.
    const bool hasProposal = inputs.selectedProposal.has_value();
    if (hasProposal) {
        m_preview->setProposal(*inputs.selectedProposal);
        m_confirm->setText(tr("Place as ") + inputs.selectedProposal->proposedID);
        m_confirm->setAccessibleName(m_confirm->text());
    }
    // The proposal block and the hint take turns: exactly one of them is set visible.
    m_proposalBlock->setVisible(hasProposal);
    m_actionHint->setVisible(!hasProposal);
    renderRootBlock();
}

// Brings the field, button and note in line with the root number, after new inputs and after each
// edit. For "x" the button is disabled and the note is a warning; for "" the button is disabled
// too, but the note is the ordinary hint; for an available "7" the button reads "Place 7" and is
// enabled.
void PlacementActionChooser::renderRootBlock()
{
    const QString rootID = m_inputs.rootID.value();
    // The field shows what the rail holds; the caret stays while it agrees.
    if (m_rootField->text() != rootID)
        m_rootField->setText(rootID);
    m_rootConfirm->setText(rootPlacementButtonTitle(rootID));
    m_rootConfirm->setAccessibleName(m_rootConfirm->text());
    m_rootConfirm->setEnabled(canConfirmRootPlacement(rootID, m_inputs.isRootIDAvailable));

    const std::optional<QString> message = rootIDValidationMessage(rootID, m_inputs.isRootIDAvailable);
    // Set before applyColors, which picks the note's colour from this flag.
    m_rootNoteIsWarning = message.has_value();
    m_rootNote->setText(message.value_or(tr("Use a user-chosen numeric starting point, such as 4, 7, or 12.")));
    applyColors();
}

QString PlacementActionChooser::rootNote() const
{
    return m_rootNote->text();
}

QString PlacementActionChooser::actionHint() const
{
    return m_actionHint->text();
}

bool PlacementActionChooser::showsActionHint() const
{
    // isHidden tells the hint's own state. isVisible would also be false whenever the window or a
    // parent is not on screen.
    return !m_actionHint->isHidden();
}

void PlacementActionChooser::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColors();
}

// Resolves the colours from the current palette, so it has to run again after a palette change and
// whenever m_rootNoteIsWarning changes.
void PlacementActionChooser::applyColors()
{
    const QPalette &colors = palette();
    ViewPalette::setForeground(m_actionHint, ViewPalette::secondaryText(colors));
    ViewPalette::setForeground(m_rootNote,
        m_rootNoteIsWarning ? ViewPalette::orangeText(colors) : ViewPalette::secondaryText(colors));
    // The pixmap has its colour and pixel ratio baked in, so a new colour needs a new pixmap.
    m_rootSymbol->setPixmap(SymbolIcon::pixmap(QStringLiteral("number"), ViewPalette::primaryText(colors),
        headingSymbolSize, devicePixelRatioF()));
}

} // namespace sarvinel
