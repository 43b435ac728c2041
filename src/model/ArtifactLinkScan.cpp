#include "model/ArtifactLinkScan.h"

namespace sarvinel {

namespace {

// The first position at or after a start at which one of two stop
// characters, or a line feed or carriage return, stands; the text's size
// when there is none. Starts only grow during a scan, so a position found
// is reused until a start passes it, and every character is looked at once.
class StopFinder {
public:
    StopFinder(QStringView text, char16_t stop)
        : m_text(text)
        , m_stop(stop)
    {
    }

    qsizetype from(qsizetype start)
    {
        if (start >= m_searchedFrom && start <= m_found)
            return m_found;
        qsizetype p = start;
        while (p < m_text.size()) {
            const char16_t c = m_text.at(p).unicode();
            if (c == m_stop || c == u'\n' || c == u'\r')
                break;
            ++p;
        }
        m_searchedFrom = start;
        m_found = p;
        return p;
    }

private:
    QStringView m_text;
    char16_t m_stop;
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

} // namespace

QList<ArtifactLinkShape> scanArtifactLinks(QStringView text)
{
    QList<ArtifactLinkShape> links;
    const qsizetype size = text.size();
    StopFinder labelEnds(text, u']');
    StopFinder destinationEnds(text, u')');
    qsizetype p = 0;
    while (p < size) {
        const char16_t c = text.at(p).unicode();
        // A "!" takes part only when a "[" follows it; without it the match
        // would have to start with the "!" as its "[", which it is not.
        qsizetype open = -1;
        if (c == u'!' && p + 1 < size && text.at(p + 1) == u'[')
            open = p + 1;
        else if (c == u'[')
            open = p;
        if (open < 0) {
            ++p;
            continue;
        }
        const qsizetype labelEnd = labelEnds.from(open + 1);
        const qsizetype destinationStart = labelEnd + 2;
        if (labelEnd + 1 >= size || text.at(labelEnd) != u']' || text.at(labelEnd + 1) != u'(') {
            ++p;
            continue;
        }
        const qsizetype destinationEnd = destinationEnds.from(destinationStart);
        if (destinationEnd >= size || text.at(destinationEnd) != u')' || destinationEnd == destinationStart) {
            ++p;
            continue;
        }
        links.append(ArtifactLinkShape{p, destinationEnd + 1, open != p, open + 1, labelEnd, destinationStart,
                                       destinationEnd});
        p = destinationEnd + 1;
    }
    return links;
}

} // namespace sarvinel
