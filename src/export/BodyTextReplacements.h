#pragma once

#include "platform/TextRange.h"

#include <QList>
#include <QString>

namespace sarvinel {

// Text an export writes in place of one reference of a body: the range is
// where the body parser found the reference, in UTF-16 code units.
struct BodyTextReplacement {
    TextRange range;
    QString text;

    bool operator==(const BodyTextReplacement &) const = default;
};

// The body with every replacement written in place of its range, in one
// pass over the body: text outside the ranges comes out as it is, however
// much of it reads like a reference, and replacement text is never looked
// at again. The list is taken in order: a replacement whose range overlaps
// one taken before it, or does not lie inside the body, is left out.
QString replacedBodyText(const QString &body, const QList<BodyTextReplacement> &replacements);

} // namespace sarvinel
