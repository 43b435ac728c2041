#pragma once

#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"

#include <QPointF>

#include <optional>

class QMouseEvent;

namespace sarvinel {

// The drag gesture of a pool card or a canvas card: once the pointer has
// moved 3 points from the press, every move reports the source with the
// press location and then the current location, and the release reports
// the final location. A shorter press reports nothing. Locations are
// global (screen) positions; the workspace maps them to its own.
class WritingAssemblyDragGesture final {
public:
    static constexpr double minimumDistance = 3;

    // Returns whether the event was taken.
    bool press(const QMouseEvent *event);
    bool move(const QMouseEvent *event, const WritingAssemblyWorkspaceDragSource &source,
              const WritingAssemblyDragCallbacks &callbacks);
    bool release(const QMouseEvent *event, const WritingAssemblyDragCallbacks &callbacks);

    bool isDragging() const { return m_isDragging; }

private:
    std::optional<QPointF> m_pressLocation;
    bool m_isDragging = false;
};

} // namespace sarvinel
