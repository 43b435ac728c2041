#pragma once

#include "vault/health/VaultHealthReport.h"

#include <QColor>
#include <QString>

class QFont;
class QLabel;
class QPalette;
class QWidget;

namespace sarvinel {

// How the health check sheet draws a status: its symbol and colour, the
// header's summary and the header's accessibility value.
struct VaultHealthStatusStyle {
    QString symbol;
    QColor color;
    QString summary;
    QString accessibilityValue;
};

VaultHealthStatusStyle vaultHealthStatusStyle(VaultHealthCheckItem::Status status, const QPalette &palette);

// A section's title and symbol, shared by the results' section headers and
// the progress view's tiles.
struct VaultHealthSectionStyle {
    QString title;
    QString symbol;
};

VaultHealthSectionStyle vaultHealthSectionStyle(VaultHealthSection::Kind kind);

namespace healthSheetLabels {

// Sets a label up to show plain text in a font and a colour.
QLabel *styled(QLabel *label, const QFont &font, const QColor &color);
QLabel *text(const QString &text, const QFont &font, const QColor &color, QWidget *parent);
// A symbol centred in a square box.
QLabel *symbol(const QString &symbol, const QColor &color, int symbolSize, int box, QWidget *parent);
// The label never asks for more width than its row has: a text too wide
// is cut inside the row (by the label, with "…", where it may hold the
// vault's own text) instead of widening every row past the sheet's edge,
// which cut off their reveal buttons and the panels' right sides.
void keepInsideItsRow(QLabel *label);

} // namespace healthSheetLabels

} // namespace sarvinel
