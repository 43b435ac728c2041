/*
 * Builds a window-modal dialog that collects one board name and passes it to a callback. The
 * constructor wires the widgets, and a click on the confirm button goes through submit(), which
 * trims the text and calls the commit callback with the dialog value the sheet was made for.
 * Rejecting the dialog runs the cancel callback instead. submit() does not close the sheet itself.
 */
#include "assembly/views/WritingAssemblyBoardNameSheet.h"

#include "ui/Identifiers.h"
#include "ui/ViewPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sarvinel {

QString WritingAssemblyBoardNameDialog::identity() const
{
    // Board id "b7" gives "rename-b7", so sheets for two boards differ, while new-board dialogs
    // share "new" whatever title they propose.
    return kind == Kind::newBoard ? QStringLiteral("new") : QStringLiteral("rename-") + boardID;
}

WritingAssemblyBoardNameSheet::WritingAssemblyBoardNameSheet(const WritingAssemblyBoardNameDialog &dialog,
                                                             Commit commit, std::function<void()> cancel,
                                                             QWidget *parent)
    : QDialog(parent)
    , m_dialog(dialog)
    , m_commit(std::move(commit))
    , m_cancel(std::move(cancel))
{
    const bool isRename = dialog.kind == WritingAssemblyBoardNameDialog::Kind::rename;
    setObjectName(QStringLiteral("writingAssembly.boardNameSheet"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(isRename ? tr("Rename Board") : tr("New Board"));
    setFixedWidth(360);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(14);

    auto *heading = new QLabel(isRename ? tr("Rename Board") : tr("New Board"), this);
    heading->setObjectName(QStringLiteral("writingAssembly.boardNameSheet.heading"));
    heading->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::headline));
    layout->addWidget(heading);

    m_field = new QLineEdit(dialog.proposedTitle, this);
    setIdentifier(m_field, QStringLiteral("writingAssembly.boardNameSheet.field"), tr("Board name"));
    m_field->setPlaceholderText(tr("Board name"));
    layout->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    // An auto-default button becomes the default while it has focus, so Return on it would cancel;
    // without that, Return stays with the confirm button.
    cancelButton->setAutoDefault(false);
    m_confirm = new QPushButton(isRename ? tr("Rename") : tr("Create"), this);
    m_confirm->setDefault(true);
    m_confirm->setAutoDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(m_confirm);
    layout->addLayout(buttons);

    // Called once by hand because textChanged is not emitted for the text the field was
    // constructed with.
    const auto updateConfirm = [this] { m_confirm->setEnabled(!m_field->text().trimmed().isEmpty()); };
    updateConfirm();
    connect(m_field, &QLineEdit::textChanged, this, updateConfirm);
    // Return in the field reaches the enabled default button already; it is
    // not connected to submit a second time.
    connect(m_confirm, &QPushButton::clicked, this, &WritingAssemblyBoardNameSheet::submit);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // QDialog turns Escape into reject() as well, so this one connection serves both the key and
    // the button.
    connect(this, &QDialog::rejected, this, [this] {
        if (m_cancel)
            m_cancel();
    });
}

void WritingAssemblyBoardNameSheet::submit()
{
    // Checked here too because submit() is public and can be called without going through the
    // button.
    const QString title = m_field->text().trimmed();
    if (title.isEmpty())
        return;
    if (m_commit)
        m_commit(title, m_dialog);
}

void WritingAssemblyBoardNameSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With the whole proposal selected, the first typed character replaces it.
    m_field->setFocus();
    m_field->selectAll();
}

} // namespace sarvinel
