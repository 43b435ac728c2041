#pragma once

#include "vault/health/VaultHealthReport.h"

#include <QFont>
#include <QWidget>

#include <functional>

class QToolButton;

namespace sarvinel {

// The fonts of a row, made once from the sheet's font.
struct VaultHealthRowFonts {
    QFont title;
    QFont detail;
    QFont file;

    static VaultHealthRowFonts from(const QFont &base);
};

// One finding of the health check: its status symbol, its title, its
// detail (wrapped, never cut, selectable), the file it is about when the
// detail does not name it, and a button that reveals that file.
class VaultHealthCheckRow final : public QWidget {
    Q_OBJECT

public:
    VaultHealthCheckRow(const VaultHealthCheckItem &item, const VaultHealthRowFonts &fonts,
        std::function<void(const QString &path)> reveal, QWidget *parent);

    // Absent for a finding without a file.
    QToolButton *revealButton() const { return m_reveal; }

    // The row's height at `width`, guessed from the lengths of its texts
    // without laying them out: close enough to size a long list of rows
    // that are not built yet.
    static int estimatedHeight(const VaultHealthCheckItem &item, const VaultHealthRowFonts &fonts, int width);

private:
    QToolButton *m_reveal = nullptr;
};

} // namespace sarvinel
