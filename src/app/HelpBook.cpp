/*
 * Turns a help topic into its page's file name and resource path, and shows that page in the one
 * help window.
 */
#include "app/HelpBook.h"

#include "app/HelpViewer.h"

namespace sarvinel {

QString helpPageName(HelpTopic topic)
{
    switch (topic) {
    case HelpTopic::menuReference: return QStringLiteral("menu-reference.html");
    case HelpTopic::keyboardShortcuts: return QStringLiteral("keyboard-shortcuts.html");
    case HelpTopic::markdownAndZettelSyntax: return QStringLiteral("markdown-and-zettel-syntax.html");
    // The break leads to the start page's name below, which a value outside the enum gets too.
    case HelpTopic::helpBook: break;
    }
    return HelpViewer::startPageName();
}

QString helpPagePath(const QString &pageName)
{
    return QStringLiteral(":/help/") + pageName;
}

void openHelpPage(HelpTopic topic)
{
    HelpViewer *viewer = HelpViewer::open();
    viewer->showPage(helpPageName(topic));
}

} // namespace sarvinel
