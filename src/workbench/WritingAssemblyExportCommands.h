#pragma once

#include "workbench/FilePanels.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

namespace sarvinel {

class WritingAssemblyPanels;
class WritingAssemblySession;

// A failure shown in the "Export Failed" alert. Every failure gets a new
// id, so two equal messages still make two alerts.
struct WritingAssemblyExportUIError {
    QUuid id;
    QString message;

    bool operator==(const WritingAssemblyExportUIError &) const = default;
};

// The four forms the active board is exported in, in menu order.
enum class WritingAssemblyExportForm { markdownBundle, docxOutline, orgOutline, opmlOutline };

struct WritingAssemblyExportFormInfo {
    WritingAssemblyExportForm form;
    QString menuTitle;
    QString symbol;
    QString panelTitle;
    QString panelMessage;
    // Follows the board title's slug in the proposed name.
    QString nameSuffix;
    // Empty for the bundle, which is a folder.
    QString allowedExtension;
    // The filter's description of the files.
    QString fileKind;
};

// The message that ends an export of `form` written to `destination`.
WrittenFilesMessage writingAssemblyExportFinishedMessage(WritingAssemblyExportForm form, const QString &destination);

const QList<WritingAssemblyExportFormInfo> &writingAssemblyExportForms();

// The export commands of one workspace: check what a form needs, ask for
// the destination, and write the board as it is when the destination is
// confirmed, copied at that moment, away from the main thread. At most one
// export runs at a time; the state below drives the menu, the progress
// overlay and the failure alert.
class WritingAssemblyExportCommands final : public QObject {
    Q_OBJECT

public:
    // `dialogParent` is the window the panels belong to.
    WritingAssemblyExportCommands(WritingAssemblySession &session, WritingAssemblyPanels &panels,
                                  QWidget *dialogParent, QObject *parent = nullptr);

    // The window the panels belong to from now on.
    void setDialogParent(QWidget *dialogParent) { m_dialogParent = dialogParent; }

    void exportMarkdownBundle() { run(WritingAssemblyExportForm::markdownBundle); }
    void exportDocxOutline() { run(WritingAssemblyExportForm::docxOutline); }
    void exportOrgOutline() { run(WritingAssemblyExportForm::orgOutline); }
    void exportOPMLOutline() { run(WritingAssemblyExportForm::opmlOutline); }
    void run(WritingAssemblyExportForm form);

    bool isExporting() const { return m_isExporting; }
    const std::optional<WritingAssemblyExportUIError> &exportError() const { return m_exportError; }
    void clearExportError();
    // Whether the menu is offered: an active board with cards on its
    // canvas, and no export running.
    bool canExport() const;

signals:
    void isExportingChanged(bool exporting);
    void exportErrorChanged();

private:
    void fail(const QString &message);
    void setExporting(bool exporting);

    WritingAssemblySession &m_session;
    WritingAssemblyPanels &m_panels;
    QPointer<QWidget> m_dialogParent;
    bool m_isExporting = false;
    std::optional<WritingAssemblyExportUIError> m_exportError;
};

} // namespace sarvinel
