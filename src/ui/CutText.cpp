/*
 * Records appended pieces as stretches that lie end to end in the shown text, so a range of shown
 * characters can be mapped back to the whole text.
 */
#include "ui/CutText.h"

namespace sarvinel {

CutText CutText::kept(const QString &text)
{
    CutText cut;
    cut.appendKept(text);
    return cut;
}

void CutText::appendKept(const QString &text)
{
    m_stretches.append({m_shown.size(), text.size(), QString(), false});
    m_shown += text;
}

void CutText::appendCut(const QString &shown, const QString &whole)
{
    m_stretches.append({m_shown.size(), shown.size(), whole, shown != whole});
    m_shown += shown;
}

QString CutText::wholeOf(qsizetype start, qsizetype length) const
{
    const qsizetype end = start + length;
    QString whole;
    for (const Stretch &stretch : m_stretches) {
        const qsizetype from = qMax(start, stretch.shownStart);
        const qsizetype to = qMin(end, stretch.shownStart + stretch.shownLength);
        if (from >= to)
            continue;
        // With "ab" kept and "c…" cut from "cdef", start 1 and length 2 give "b" and then all of
        // "cdef".
        whole += stretch.isCut ? stretch.whole : m_shown.mid(from, to - from);
    }
    return whole;
}

} // namespace sarvinel
