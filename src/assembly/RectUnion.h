#pragma once

#include <QRectF>

#include <algorithm>
#include <optional>

namespace sarvinel {

// The smallest rectangle enclosing both. Unlike QRectF::united, a rectangle
// without area still counts.
inline QRectF unitedRect(const std::optional<QRectF> &a, const QRectF &b)
{
    if (!a)
        return b;
    const double left = std::min(a->left(), b.left());
    const double top = std::min(a->top(), b.top());
    return QRectF(left, top, std::max(a->right(), b.right()) - left, std::max(a->bottom(), b.bottom()) - top);
}

} // namespace sarvinel
