/*
 * Presents the answer to a term check and reports the user's choice through two callbacks.
 * indexTermValidationButtons maps each kind of resolution to its buttons; the view adds the
 * matching messages and wires each button to commit, when it carries a term, or else to cancel.
 * The popover wraps the view in a popup dialog and sends Escape or a click elsewhere to the same
 * callback as cancel. It does not close itself after a button click: that is left to the
 * callbacks. showAbove places it by its anchor and must be called to make it appear.
 */
#include "rail/IndexTermValidationView.h"

#include "rail/PinnedItemRow.h"
#include "rail/RailControls.h"
#include "ui/RailPalette.h"
#include "ui/Identifiers.h"
#include "ui/ViewPalette.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

using Kind = IndexTermResolution::Kind;

QString quotedTerm(const QString &text)
{
    return QStringLiteral("\u201C") + text + QStringLiteral("\u201D");
}

QString alreadyIndexedText(const IndexEntry &entry)
{
    // Goes through the view's tr, so the texts of these free functions share its translation
    // context.
    return IndexTermValidationView::tr("This Zettel is already indexed under %1.").arg(quotedTerm(entry.title));
}

} // namespace

QList<IndexTermValidationButton> indexTermValidationButtons(const IndexTermResolution &resolution)
{
    // Each case marks exactly one button as default, which Return presses. A button without a term
    // adds nothing and runs the cancel callback.
    switch (resolution.kind) {
    case Kind::alreadyIndexed:
        return {{IndexTermValidationView::tr("Done"), std::nullopt, true}};
    case Kind::existing:
        // Commits the title of the entry found, not the text as typed, so the card joins the
        // existing term.
        return {{IndexTermValidationView::tr("Add Existing"), resolution.entry.title, true}};
    case Kind::numberVariant:
        // Creating a new term is offered either way but is not the default. If the card is already
        // under the existing term, keeping it needs no change, so that button carries no term.
        if (resolution.isAlreadyIndexed)
            return {{IndexTermValidationView::tr("Create New"), resolution.proposedTerm(), false},
                {IndexTermValidationView::tr("Keep Existing"), std::nullopt, true}};
        return {{IndexTermValidationView::tr("Create New"), resolution.proposedTerm(), false},
            {IndexTermValidationView::tr("Use Existing"), resolution.preferredEntry().title, true}};
    case Kind::newTerm:
        return {{IndexTermValidationView::tr("Create and Add"), resolution.term, true}};
    }
    // With no matching case there are no choices, and the view ends up without a default button.
    return {};
}

bool indexTermValidationHasCancel(const IndexTermResolution &resolution)
{
    // The already indexed case has "Done", which runs the cancel callback itself, so a second
    // button would do the same.
    return resolution.kind != Kind::alreadyIndexed;
}

IndexTermValidationView::IndexTermValidationView(const IndexTermResolution &resolution,
    std::function<void(const QString &)> commit, std::function<void()> cancel, QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("index.termValidation"), tr("Add to Index"));
    // With the width fixed, longer messages wrap and make the view taller instead of wider.
    setFixedWidth(width);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(12);
    stack->addWidget(new RailWrappedTextLabel(tr("Add to Index"),
        ViewPalette::font(font(), ViewPalette::TextStyle::headline), RailPalette::primaryText, 0, this));

    m_messages = new QWidget(this);
    auto *messages = new QVBoxLayout(m_messages);
    messages->setContentsMargins(0, 0, 0, 0);
    // The labels are made children of m_messages, where messageLines looks for them; the heading
    // above stays out of that list.
    const auto add = [this, messages](const QString &text, const QFont &font, RailTextLabel::ColorRole color) {
        messages->addWidget(new RailWrappedTextLabel(text, font, std::move(color), 0, m_messages));
    };
    const QFont body = ViewPalette::font(font(), ViewPalette::TextStyle::body);
    const QFont caption = RailPalette::caption(font());
    const QFont captionSemibold = RailPalette::caption(font(), QFont::DemiBold);
    const IndexEntry &entry = resolution.entry;
    switch (resolution.kind) {
    case Kind::alreadyIndexed:
        add(alreadyIndexedText(entry), body, RailPalette::primaryText);
        break;
    case Kind::existing: {
        messages->setSpacing(5);
        add(tr("Existing Index term"), captionSemibold, RailPalette::secondaryText);
        add(entry.title, ViewPalette::font(font(), ViewPalette::TextStyle::body, QFont::Medium), RailPalette::primaryText);
        const qsizetype count = entry.links.size();
        // A count of 0 takes the plural pattern, like 2 and more.
        add((count == 1 ? tr("%1 Zettel currently indexed") : tr("%1 Zettels currently indexed"))
                .arg(QString::number(count)),
            caption, RailPalette::secondaryText);
        break;
    }
    case Kind::numberVariant:
        messages->setSpacing(7);
        add(tr("Possible number variant"), captionSemibold, RailPalette::secondaryText);
        add(tr("%1 may be a variant of the existing term %2.")
                .arg(quotedTerm(resolution.proposedTerm()), quotedTerm(entry.title)),
            body, RailPalette::primaryText);
        if (resolution.isAlreadyIndexed)
            add(alreadyIndexedText(entry), caption, RailPalette::secondaryText);
        break;
    case Kind::newTerm:
        messages->setSpacing(5);
        add(tr("No matching Index term was found."), body, RailPalette::secondaryText);
        add(tr("Create %1 as a new preferred term?").arg(quotedTerm(resolution.term)), body, RailPalette::primaryText);
        break;
    }
    stack->addWidget(m_messages);
    stack->addWidget(new RailSeparatorLine(this));

    auto *buttonRow = new QHBoxLayout;
    const auto makeButton = [this, buttonRow](const QString &title) {
        auto *button = new QPushButton(title, this);
        // Only the case's default button answers Return, wherever the focus.
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
        m_buttons.append(button);
        return button;
    };
    // Cancel goes in before the stretch and so stands at the leading edge, with the choices at the
    // far end.
    if (indexTermValidationHasCancel(resolution)) {
        m_cancel = makeButton(tr("Cancel"));
        connect(m_cancel, &QPushButton::clicked, this, [cancel] {
            if (cancel)
                cancel();
        });
    }
    buttonRow->addStretch(1);
    for (const IndexTermValidationButton &choice : indexTermValidationButtons(resolution)) {
        QPushButton *button = makeButton(choice.title);
        if (choice.isDefault) {
            button->setDefault(true);
            // Remembered so that showAbove can give it the keyboard.
            m_default = button;
        }
        // The term is copied into the handler because the list of choices is gone once the loop
        // ends. Both callbacks are copied too, since the constructor's parameters do not live
        // until the click.
        connect(button, &QPushButton::clicked, this, [commit, cancel, term = choice.committedTerm] {
            if (term) {
                if (commit)
                    commit(*term);
            } else if (cancel) {
                cancel();
            }
        });
    }
    stack->addLayout(buttonRow);
}

QStringList IndexTermValidationView::messageLines() const
{
    QStringList lines;
    // Children are found in the order they were made, which is the order in which the messages are
    // shown.
    for (const RailWrappedTextLabel *label : m_messages->findChildren<RailWrappedTextLabel *>())
        lines.append(label->text());
    return lines;
}

QPushButton *IndexTermValidationView::button(const QString &title) const
{
    // Compares the shown, translated text, so a caller has to pass the title in the current
    // language.
    for (QPushButton *button : m_buttons) {
        if (button->text() == title)
            return button;
    }
    return nullptr;
}

IndexTermValidationPopover::IndexTermValidationPopover(const IndexTermResolution &resolution,
    std::function<void(const QString &)> commit, std::function<void()> dismissed, QWidget *anchor)
    : QDialog(anchor, Qt::Popup)
{
    auto *layout = new QVBoxLayout(this);
    // One pixel on each side stays free of the view, leaving room for the border drawn in
    // paintEvent.
    layout->setContentsMargins(1, 1, 1, 1);
    // commit is handed over for good, but dismissed is copied because the rejected handler below
    // needs it as well.
    m_view = new IndexTermValidationView(resolution, std::move(commit), dismissed, this);
    layout->addWidget(m_view);
    // Escape and a click elsewhere reject the dialog.
    connect(this, &QDialog::rejected, this, [dismissed] {
        if (dismissed)
            dismissed();
    });
}

void IndexTermValidationPopover::showAbove(QWidget *anchor)
{
    // The size has to be settled first, as the position is worked out from width and height.
    adjustSize();
    const QPoint anchorTop = anchor->mapToGlobal(QPoint(anchor->width() / 2, 0));
    // Centred on the anchor with a gap of 4 pixels. For an anchor with its top centre at (500,
    // 300), a dialog of 300 by 200 gets its left edge at 350 and its top at 96.
    QRect frame(QPoint(anchorTop.x() - width() / 2, anchorTop.y() - height() - 4), size());
    if (const QScreen *screen = anchor->screen()) {
        const QRect available = screen->availableGeometry();
        // No room above: below the anchor.
        if (frame.top() < available.top())
            frame.moveTop(anchor->mapToGlobal(QPoint(0, anchor->height())).y() + 4);
        // Keeps the dialog within the screen's sides. The max matters when it is wider than the
        // screen: std::clamp needs a lower bound no greater than the upper one, and the left edge
        // then wins.
        frame.moveLeft(std::clamp(frame.left(), available.left(), std::max(available.left(), available.right() - width())));
    }
    move(frame.topLeft());
    show();
    // The focus is set after show, when the dialog is the active popup.
    if (m_view->defaultButton())
        m_view->defaultButton()->setFocus(Qt::PopupFocusReason);
}

void IndexTermValidationPopover::paintEvent(QPaintEvent *)
{
    // A square panel: without a compositor a popup cannot show rounded
    // corners over what lies behind it.
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(QPen(ViewPalette::separator(palette()), 1.0));
    // A line one pixel wide is centred on its path, so moving the path in by half a pixel puts it
    // on the outermost pixels. At a width of 100 it runs from 0.5 to 99.5.
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace sarvinel
