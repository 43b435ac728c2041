/*
 * Takes the tab stops in reading order and moves the card pane's title and text ahead of that
 * pane's other controls, leaving the rest as it was.
 */
#include "app/WorkbenchTabStops.h"

#include "card/CardMarkdownTextEdit.h"
#include "card/EditableCardTitle.h"
#include "ui/ReadingOrderFocusChain.h"

#include <QWidget>

namespace sarvinel {

QList<QWidget *> workbenchTabStops(QWidget *content, QWidget *cardPane)
{
    const QList<QWidget *> stops = ReadingOrderFocusChain::tabStopsBelow(content);
    QList<QWidget *> ordered;
    ordered.reserve(stops.size());
    QList<QWidget *> paneRest;
    qsizetype paneStart = -1;
    for (QWidget *stop : stops) {
        if (!cardPane || !cardPane->isAncestorOf(stop)) {
            ordered.append(stop);
            continue;
        }
        if (paneStart < 0)
            paneStart = ordered.size();
        if (qobject_cast<EditableCardTitle *>(stop) || qobject_cast<CardMarkdownTextEdit *>(stop))
            ordered.append(stop);
        else
            paneRest.append(stop);
    }
    // The pane's stops are one run in reading order; its other controls
    // follow its title and text.
    if (paneStart >= 0) {
        // With filter, drawer, title, text, rail, where the middle three are the pane's, ordered
        // holds filter, title, text, rail and paneStart is 1. paneEnd stops at 3, so the drawer
        // goes in before the rail.
        qsizetype paneEnd = paneStart;
        while (paneEnd < ordered.size() && cardPane->isAncestorOf(ordered.at(paneEnd)))
            ++paneEnd;
        for (qsizetype i = 0; i < paneRest.size(); ++i)
            ordered.insert(paneEnd + i, paneRest.at(i));
    }
    return ordered;
}

} // namespace sarvinel
