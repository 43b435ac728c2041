#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QUrl>

class QAction;
class QTextBrowser;

namespace sarvinel {

// The help window: the application's help pages (HTML compiled in as
// resources) in a browser with Back, Forward and Contents. One window per
// process, kept when closed so that it reopens where the reader left it.
class HelpViewer final : public QMainWindow {
    Q_OBJECT

public:
    // The page every reader starts from and every failure falls back on.
    static QString startPageName() { return QStringLiteral("index.html"); }

    // Shows the help window, making it first; brings it to the front.
    static HelpViewer *open();
    // The help window when one was made and still exists.
    static HelpViewer *existing();

    // Shows a page by file name; the start page when there is no such page.
    void showPage(const QString &pageName);
    // The page shown now, as a resource URL.
    QUrl currentPage() const;
    QTextBrowser *browser() const { return m_browser; }

protected:
    void changeEvent(QEvent *event) override;

private:
    explicit HelpViewer(QWidget *parent = nullptr);
    void applyStyleSheet();
    void updateTitle();

    QTextBrowser *m_browser = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
};

} // namespace sarvinel
