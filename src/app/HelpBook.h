#pragma once

#include <QString>

namespace sarvinel {

// Which page of the application's help the Help menu opens.
enum class HelpTopic {
    helpBook = 0, // the start page
    menuReference = 1,
    keyboardShortcuts = 2,
    markdownAndZettelSyntax = 3,
};

// The file name of the topic's page ("menu-reference.html"); the start
// page's for `helpBook`.
QString helpPageName(HelpTopic topic);

// The resource path of a page of the help ("index.html" →
// ":/help/index.html").
QString helpPagePath(const QString &pageName);

// Shows the topic's page in the help window (made on first use, brought to
// the front afterwards); the start page when the topic's page is missing.
void openHelpPage(HelpTopic topic);

} // namespace sarvinel
