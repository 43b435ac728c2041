#pragma once

// Saves a view in a light and a dark palette as PNG files for a look by eye,
// into the folder SARVINEL_SCREENSHOT_DIR names. In the screenshot tool
// (tests/screenshots) the folder must be named and every picture saved, or
// the shot fails; elsewhere it does nothing without the folder.

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>
#include <QtTest>

namespace sarvinel::testing {

inline QPalette darkPalette()
{
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(40, 40, 42));
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    palette.setColor(QPalette::Base, QColor(52, 52, 55));
    palette.setColor(QPalette::Text, QColor(235, 235, 235));
    palette.setColor(QPalette::Button, QColor(60, 60, 63));
    palette.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    palette.setColor(QPalette::Highlight, QColor(10, 110, 220));
    palette.setColor(QPalette::Link, QColor(90, 160, 255));
    return palette;
}

inline void screenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("SARVINEL_SCREENSHOT_DIR");
#ifdef SARVINEL_SCREENSHOT_TOOL
    QVERIFY2(!folder.isEmpty(), "SARVINEL_SCREENSHOT_DIR names no folder for the pictures");
#else
    if (folder.isEmpty())
        return;
#endif
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
        QApplication::processEvents();
        const QString path = folder + QLatin1Char('/') + name + (dark ? "-dark.png" : "-light.png");
        const bool saved = widget->grab().save(path);
#ifdef SARVINEL_SCREENSHOT_TOOL
        QVERIFY2(saved, qPrintable(QStringLiteral("could not save ") + path));
#else
        Q_UNUSED(saved);
#endif
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

} // namespace sarvinel::testing
