#pragma once

#include "mainbox/MainBoxGlobalBrowser.h"

#include <QPointer>
#include <QStackedWidget>

namespace sarvinel {

class NoCardsView;
class VaultLoadingView;

// The Main Box beside the context rail: the placeholder of a vault without
// any card file (while its folder is first read, the loading view), else
// the browser. A browser shown again after the
// placeholder starts afresh (its own search cache and request counters).
class MainBoxWorkspaceView final : public QStackedWidget {
    Q_OBJECT

public:
    explicit MainBoxWorkspaceView(QWidget *parent = nullptr);

    void update(MainBoxBrowserInputs inputs);
    // The widget each browser shows as its work surface. It outlives the
    // browsers: while there is none it is kept hidden here.
    void setWorkSurface(QWidget *surface);
    // The browser while one is shown, else nullptr.
    MainBoxGlobalBrowser *browser() const { return m_browser; }

private:
    NoCardsView *m_noCards = nullptr;
    VaultLoadingView *m_loading = nullptr;
    MainBoxGlobalBrowser *m_browser = nullptr;
    QPointer<QWidget> m_workSurface;
};

} // namespace sarvinel
