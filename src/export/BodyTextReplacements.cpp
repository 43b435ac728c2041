#include "export/BodyTextReplacements.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace sarvinel {

QString replacedBodyText(const QString &body, const QList<BodyTextReplacement> &replacements)
{
    // The ranges taken so far by where they start, with the index of their
    // replacement. They never overlap, so only the nearest one on either
    // side of a new range can overlap it.
    std::map<qint64, qsizetype> taken;
    for (qsizetype i = 0; i < replacements.size(); ++i) {
        const TextRange &range = replacements.at(i).range;
        if (!range.isValidIn(body.size()))
            continue;
        const auto after = taken.lower_bound(range.location);
        if (after != taken.end() && after->first < range.end())
            continue;
        if (after != taken.begin() && replacements.at(std::prev(after)->second).range.end() > range.location)
            continue;
        taken.emplace_hint(after, range.location, i);
    }

    QString result;
    result.reserve(body.size());
    qint64 copiedUpTo = 0;
    for (const auto &[location, index] : taken) {
        const BodyTextReplacement &replacement = replacements.at(index);
        result += QStringView(body).sliced(copiedUpTo, location - copiedUpTo);
        result += replacement.text;
        copiedUpTo = replacement.range.end();
    }
    result += QStringView(body).sliced(copiedUpTo);
    return result;
}

} // namespace sarvinel
