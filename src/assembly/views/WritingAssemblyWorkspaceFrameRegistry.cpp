/*
 * Answers where the parts of the workspace lie by asking their widgets at the moment of the
 * question. Elements serve as hash keys for weak widget pointers, and frame() maps the widget
 * found into the root's coordinates. The root has to be reported too, or every question is
 * answered with none.
 */
#include "assembly/views/WritingAssemblyWorkspaceFrameRegistry.h"

#include <cmath>

namespace sarvinel {

WritingAssemblyWorkspaceMeasuredElement WritingAssemblyWorkspaceMeasuredElement::poolCard(const QString &key)
{
    return {Kind::poolCard, key.normalized(QString::NormalizationForm_C)};
}

size_t qHash(const WritingAssemblyWorkspaceMeasuredElement &element, size_t seed)
{
    // Hashes the same two fields that equality compares, so equal elements land on one entry.
    return qHashMulti(seed, static_cast<int>(element.kind), element.poolCardKey);
}

void WritingAssemblyWorkspaceFrameRegistry::report(const WritingAssemblyWorkspaceMeasuredElement &element,
                                                    QWidget *widget)
{
    m_views.insert(element, widget);
}

std::optional<QRectF>
WritingAssemblyWorkspaceFrameRegistry::frame(const WritingAssemblyWorkspaceMeasuredElement &element) const
{
    const QWidget *root = m_views.value(WritingAssemblyWorkspaceMeasuredElement::root());
    const QWidget *measured = m_views.value(element);
    if (!root || !measured)
        return std::nullopt;
    // mapTo needs the root to be an ancestor, so a widget that sits outside it gets no frame.
    if (measured != root && !root->isAncestorOf(measured))
        return std::nullopt;
    const QPointF origin = measured == root ? QPointF() : QPointF(measured->mapTo(root, QPoint(0, 0)));
    const QRectF rect(origin, QSizeF(measured->size()));
    if (!std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()))
        return std::nullopt;
    return rect;
}

bool WritingAssemblyWorkspaceDragSession::operator==(const WritingAssemblyWorkspaceDragSession &other) const
{
    // Exact comparison: QRectF and QPointF compare fuzzily.
    const auto same = [](double a, double b) { return a == b; };
    // Each coordinate is compared on its own, so even the smallest pointer movement makes two
    // sessions differ.
    return source == other.source && same(avatarFrame.x(), other.avatarFrame.x())
        && same(avatarFrame.y(), other.avatarFrame.y()) && same(avatarFrame.width(), other.avatarFrame.width())
        && same(avatarFrame.height(), other.avatarFrame.height())
        && same(sourceItemCenterOffset.width(), other.sourceItemCenterOffset.width())
        && same(sourceItemCenterOffset.height(), other.sourceItemCenterOffset.height())
        && same(startLocation.x(), other.startLocation.x()) && same(startLocation.y(), other.startLocation.y())
        && same(currentLocation.x(), other.currentLocation.x())
        && same(currentLocation.y(), other.currentLocation.y());
}

} // namespace sarvinel
