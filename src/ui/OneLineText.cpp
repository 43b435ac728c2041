/*
 * Flattens the text to one line before measuring it, then elides it.
 */
#include "ui/OneLineText.h"

#include <algorithm>

namespace sarvinel {

QString elidedOneLine(const QFontMetrics &metrics, const QString &text, int width)
{
    return metrics.elidedText(oneLineText(text), Qt::ElideRight, std::max(width, 0));
}

} // namespace sarvinel
