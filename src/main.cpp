#include "app/DuduradiduzaApp.h"
#include "app/TerminationSignals.h"
#include "platform/HeapTuning.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    sarvinel::tuneHeapForParallelWork();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sarvinel"));
    QApplication::setApplicationName(QStringLiteral("Sarvinel"));

    // Before the windows: a quit by signal closes them like a quit by the user.
    sarvinel::TerminationSignals terminationSignals;
    sarvinel::DuduradiduzaApp app;
    app.showMainWindow();
    return QApplication::exec();
}
