#pragma once

#include <QWidget>

namespace sarvinel {

// "Exporting Writing Assembly…" with a small spinning indicator, on a
// rounded translucent plate; the workspace keeps it in its bottom trailing
// corner while an export runs.
class WritingAssemblyExportProgressOverlay final : public QWidget {
    Q_OBJECT

public:
    static constexpr int margin = 16;

    explicit WritingAssemblyExportProgressOverlay(QWidget *parent = nullptr);

    // Puts the plate in the parent's bottom trailing corner.
    void place();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace sarvinel
