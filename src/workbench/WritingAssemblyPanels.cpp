/*
 * Asks for an export destination or a vault folder in Qt's own widget dialog and returns a cleaned
 * path, or none. Both choosers configure a QFileDialog on the stack, add the message, and end in
 * selectedPath(), which blocks until the dialog closes. The native dialog is turned off because
 * the message is a label in the widget's layout, which a native dialog would not show.
 */
#include "workbench/WritingAssemblyPanels.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>

namespace sarvinel {

namespace {

// The file dialog has no line for a message; it goes above the file view.
void addMessage(QFileDialog &dialog, const QString &message)
{
    // The dialog is the label's parent and deletes it.
    auto *label = new QLabel(message, &dialog);
    label->setWordWrap(true);
    if (QLayout *layout = dialog.layout())
        layout->addWidget(label);
}

std::optional<QString> selectedPath(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    if (path.isEmpty())
        return std::nullopt;
    // Removes doubled separators, dots and a trailing slash: "/home/me/x/../drafts/" becomes
    // "/home/me/drafts".
    return QDir::cleanPath(path);
}

} // namespace

std::optional<QString> FileDialogWritingAssemblyPanels::chooseExportDestination(
    const WritingAssemblySavePanelRequest &request, QWidget *parent)
{
    QFileDialog dialog(parent, request.title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Accepts a name that does not exist yet, which a new file or bundle folder needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.startFolder.isEmpty())
        dialog.setDirectory(request.startFolder);
    // "Word document" and "docx" give the filter "Word document (*.docx)", and the default suffix
    // turns a typed "essay" into "essay.docx". The bundle skips both, so its folder name gets no
    // suffix.
    if (!request.allowedExtension.isEmpty()) {
        const QString pattern = QStringLiteral("*.") + request.allowedExtension;
        dialog.setNameFilter(request.fileKind.isEmpty() ? pattern
                                                        : request.fileKind + QStringLiteral(" (") + pattern + u')');
        dialog.setDefaultSuffix(request.allowedExtension);
    }
    dialog.selectFile(request.defaultName);
    addMessage(dialog, request.message);
    return selectedPath(dialog);
}

std::optional<QString> FileDialogWritingAssemblyPanels::chooseVaultFolder(QWidget *parent)
{
    QFileDialog dialog(parent, QObject::tr("Open Duduradiduza Vault"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Open Vault"));
    dialog.setDirectory(QDir::homePath());
    addMessage(dialog, QObject::tr("Choose the folder that contains your card files."));
    return selectedPath(dialog);
}

void FileDialogWritingAssemblyPanels::announceWrittenFiles(const WrittenFilesMessage &message,
    std::function<void()> reveal, QWidget *parent)
{
    showWrittenFilesMessage(parent, message, std::move(reveal));
}

} // namespace sarvinel
