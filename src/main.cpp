#include "app/DuduradiduzaApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Sarvinel"));
    QApplication::setApplicationName(QStringLiteral("Sarvinel"));

    sarvinel::DuduradiduzaApp app;
    app.showMainWindow();
    return QApplication::exec();
}
