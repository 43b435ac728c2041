#pragma once

#include "vault/health/VaultHealthReport.h"

#include <QFont>
#include <QFontMetrics>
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
// detail (wrapped, selectable, cut only within a word too wide for a
// line), the file it is about when the detail does not name it, and a
// button that reveals that file.
class VaultHealthCheckRow final : public QWidget {
    Q_OBJECT

public:
    VaultHealthCheckRow(const VaultHealthCheckItem &item, const VaultHealthRowFonts &fonts,
        std::function<void(const QString &path)> reveal, QWidget *parent);

    // Absent for a finding without a file.
    QToolButton *revealButton() const { return m_reveal; }

    // Guesses a row's height at a width from the lengths of its texts,
    // without shaping or laying them out: close enough to size a long list
    // of rows that are not built yet, and cheap enough for ten thousand.
    class HeightEstimate {
    public:
        explicit HeightEstimate(const VaultHealthRowFonts &fonts);
        int operator()(const VaultHealthCheckItem &item, int width) const;

    private:
        int m_titleHeight;
        int m_detailLineSpacing;
        int m_detailCharacterWidth;
        int m_fileHeight;
    };

private:
    QToolButton *m_reveal = nullptr;
};

} // namespace sarvinel
