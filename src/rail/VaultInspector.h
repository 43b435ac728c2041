#pragma once

#include "rail/VaultInspectorInputs.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace sarvinel {

class ContextRailTabStrip;

// Which rail stands below the tab strip. The Nearby tab has three: the
// placement of a selected inbox card (which wins), the neighbourhood of a
// selected placed card, or a placeholder asking for a card.
enum class ContextRailKind { vault, index, placement, neighborhood, nearbyUnavailable, pin, bib };

ContextRailKind contextRailKind(ContextRailTab tab, const VaultInspectorSnapshot &snapshot);

// The context rail beside the Main Box: the tab strip on top and the rail
// of the selected tab below it. It owns no data: every render of the
// workbench hands it new inputs, and it passes each rail what that rail
// uses. Only the chosen rail exists; when another rail is chosen (another
// tab, or a selection that switches the Nearby tab's rail) the old one is
// discarded with its own state, and the new one starts afresh.
class VaultInspector final : public QWidget {
    Q_OBJECT

public:
    explicit VaultInspector(QWidget *parent = nullptr);

    void setInputs(const VaultInspectorInputs &inputs);

    ContextRailTabStrip *tabStrip() const { return m_strip; }
    std::optional<ContextRailKind> railKind() const { return m_kind; }
    // The rail shown below the strip.
    QWidget *rail() const { return m_rail; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeRail(ContextRailKind kind, const VaultInspectorInputs &inputs);
    void updateRail(const VaultInspectorInputs &inputs);

    ContextRailTabStrip *m_strip = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_rail = nullptr;
    std::optional<ContextRailKind> m_kind;
};

} // namespace sarvinel
