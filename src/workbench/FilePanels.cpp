/*
 * Builds Qt's own file dialogs for choosing a folder, files or a save location, and shows a
 * message once files have been written. Each choose method gets a dialog from makeDialog, sets its
 * mode and folder, and lets chosenPaths run it until the user answers. The dialog is destroyed
 * when the method returns, together with the widgets added to it, so answers are copied out before
 * that. The closing message works differently: it returns at once and deletes itself when closed.
 */
#include "workbench/FilePanels.h"
#include "workbench/PlainMessageBoxText.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace sarvinel {

namespace {

// A modal dialog over the active window, with the texts in place. The
// message goes on a line of its own above the file list.
std::unique_ptr<QFileDialog> makeDialog(const PanelTexts &texts)
{
    auto dialog = std::make_unique<QFileDialog>(QApplication::activeWindow(), texts.title);
    // This must come before the layout is used below: only the widget-based dialog has a grid that
    // extra rows can be added to.
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setWindowModality(Qt::ApplicationModal);
    // Tests and people find the dialog by its identifier.
    dialog->setObjectName(texts.identifier);
    dialog->setLabelText(QFileDialog::Accept, texts.prompt);
    if (!texts.message.isEmpty()) {
        // If the layout is not a grid, the dialog still works but goes without the message.
        if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout())) {
            auto *message = new QLabel(texts.message, dialog.get());
            message->setObjectName(QStringLiteral("panel.message"));
            message->setWordWrap(true);
            grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    return dialog;
}

QStringList chosenPaths(QFileDialog &dialog)
{
    // exec runs a nested event loop, so other events are handled while the caller waits here.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QStringList paths;
    for (const QString &path : dialog.selectedFiles()) {
        // Empty entries are dropped, so callers need only test for an empty list before they take
        // the first path.
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

} // namespace

DialogFilePanels::DialogFilePanels(VaultFolder vaultFolder)
    : m_vaultFolder(std::move(vaultFolder))
{
}

QString DialogFilePanels::startFolder(const std::optional<QString> &requested) const
{
    // A requested folder is used as given, without checking that it exists; only the vault folder
    // is checked.
    if (requested)
        return *requested;
    // The constructor's default is an empty function, and calling that would throw. The vault is
    // asked for on each call, so a panel follows whichever vault is open at the time.
    if (m_vaultFolder) {
        if (const std::optional<QString> vault = m_vaultFolder(); vault && QFileInfo(*vault).isDir())
            return *vault;
    }
    return QDir::homePath();
}

std::optional<QString> DialogFilePanels::chooseFolder(const FolderPanelRequest &request)
{
    const std::unique_ptr<QFileDialog> dialog = makeDialog(request.texts);
    dialog->setDirectory(startFolder(request.startFolder));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    const QStringList paths = chosenPaths(*dialog);
    if (paths.isEmpty())
        return std::nullopt;
    return paths.first();
}

QStringList DialogFilePanels::chooseFiles(const FilePanelRequest &request)
{
    const std::unique_ptr<QFileDialog> dialog = makeDialog(request.texts);
    // A file request has no folder of its own, so this starts in the vault or else the home
    // folder.
    dialog->setDirectory(startFolder(std::nullopt));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty())
        dialog->setNameFilters(request.nameFilters);
    return chosenPaths(*dialog);
}

std::optional<SavePanelAnswer> DialogFilePanels::chooseSaveLocation(const SavePanelRequest &request)
{
    const std::unique_ptr<QFileDialog> dialog = makeDialog(request.texts);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which a new export needs; the ExistingFile
    // modes would reject it.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(startFolder(request.startFolder));
    dialog->selectFile(request.proposedName);
    // Stays null when no check box was requested or the layout is not a grid; the answer then
    // reports it as off.
    QCheckBox *checkBox = nullptr;
    if (request.checkBoxTitle) {
        if (auto *grid = qobject_cast<QGridLayout *>(dialog->layout())) {
            checkBox = new QCheckBox(*request.checkBoxTitle, dialog.get());
            checkBox->setObjectName(QStringLiteral("panel.checkBox"));
            checkBox->setChecked(false);
            // rowCount is the index of the first unused row, so the box goes below everything
            // already in the grid and spans its full width.
            grid->addWidget(checkBox, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    const QStringList paths = chosenPaths(*dialog);
    if (paths.isEmpty())
        return std::nullopt;
    // The box belongs to the dialog, so its state has to be read while the dialog is still alive.
    return SavePanelAnswer{paths.first(), checkBox && checkBox->isChecked()};
}

void DialogFilePanels::announceWrittenFiles(const WrittenFilesMessage &message, std::function<void()> reveal)
{
    showWrittenFilesMessage(QApplication::activeWindow(), message, std::move(reveal));
}

void showWrittenFilesMessage(QWidget *parent, const WrittenFilesMessage &message, std::function<void()> reveal)
{
    auto *box = new QMessageBox(QMessageBox::Information, message.title, QString(), QMessageBox::Ok, parent);
    // The text names the folder or file written, as the user named it.
    setPlainText(*box, message.text);
    box->setObjectName(QStringLiteral("alert.writtenFiles"));
    // Nothing here keeps the pointer, so the box has to free itself on closing.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A window of its own, not a sheet: the work is over and the window
    // stays usable while the message is read.
    box->setWindowModality(Qt::NonModal);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (!message.revealPath.isEmpty()) {
        QPushButton *show = box->addButton(
            QApplication::translate("FilePanels", "&Show in File Manager"), QMessageBox::ActionRole);
        show->setObjectName(QStringLiteral("alert.writtenFiles.reveal"));
        // The click comes after this function has returned, so the callback is moved into the
        // lambda and not referred to. With the box as context, the connection ends when the box is
        // deleted.
        QObject::connect(show, &QPushButton::clicked, box, [reveal = std::move(reveal)] {
            if (reveal)
                reveal();
        });
    }
    // Return and Escape both just close it: the file manager opens only
    // when asked for by its button.
    box->setDefaultButton(QMessageBox::Ok);
    // Set explicitly because the box may hold two buttons, and Escape should not depend on which
    // one Qt would pick.
    box->setEscapeButton(QMessageBox::Ok);
    // show returns immediately, unlike exec, so the caller goes on while the message is open.
    box->show();
    box->raise();
    box->activateWindow();
}

} // namespace sarvinel
