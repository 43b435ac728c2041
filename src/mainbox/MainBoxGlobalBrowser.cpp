#include "mainbox/MainBoxGlobalBrowser.h"

#include "search/CardFieldQuery.h"
#include "ui/ContentUnavailableView.h"
#include "workbench/FocusTarget.h"
#include "workbench/NoteAsHeldNow.h"
#include "ui/Identifiers.h"
#include "ui/SeparatorLine.h"
#include "ui/VaultPlaceholderViews.h"
#include "workbench/SplitViewAutosave.h"
#include "ui/ViewPalette.h"
#include "workbench/RuntimeStateFile.h"

#include <QLabel>
#include <QLocale>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sarvinel {

namespace {

QString headerLineText(const QString &trimmedFilter, std::optional<qsizetype> count)
{
    if (trimmedFilter.isEmpty())
        return MainBoxGlobalBrowser::tr("All cards");
    // No count before there is one: "0 matches" would be a verdict.
    if (!count)
        return QString();
    return MainBoxGlobalBrowser::tr("%1 matches").arg(QLocale::system().toString(qlonglong(*count)));
}

// What Return does when nothing matches: the same rule as the workbench's
// own decision to create an inbox card from the filter.
QString noMatchesLine(const QString &trimmedFilter)
{
    const CardFieldSearch::Query query = CardFieldSearch::parseQuery(trimmedFilter);
    if (query.scope == CardFieldSearch::Scope::main && !query.positiveTerms.isEmpty())
        return MainBoxGlobalBrowser::tr("Press Return to create an inbox card titled \"%1\".").arg(trimmedFilter);
    return MainBoxGlobalBrowser::tr("No matching cards in this search scope.");
}

} // namespace

MainBoxGlobalBrowser::MainBoxGlobalBrowser(QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_split = new QSplitter(Qt::Vertical, this);
    setIdentifier(m_split, QStringLiteral("mainBox.workbench"));
    m_split->setChildrenCollapsible(false);
    outer->addWidget(m_split);

    m_resultsColumn = new QWidget(m_split);
    setIdentifier(m_resultsColumn, QStringLiteral("mainBox.globalBrowser"));
    m_resultsColumn->setMinimumHeight(180);
    auto *column = new QVBoxLayout(m_resultsColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QVBoxLayout;
    header->setContentsMargins(22, 14, 22, 10);
    header->setSpacing(10);
    m_searchField = new ShortcutSearchTextField(m_resultsColumn);
    header->addWidget(m_searchField);
    m_headerLine = new QLabel(m_resultsColumn);
    setIdentifier(m_headerLine, QStringLiteral("mainBox.resultCount"));
    m_headerLine->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::caption));
    ViewPalette::setForeground(m_headerLine, ViewPalette::secondaryText(palette()));
    header->addWidget(m_headerLine);
    column->addLayout(header);
    column->addWidget(new SeparatorLine(Qt::Horizontal, m_resultsColumn));

    m_resultArea = new QStackedWidget(m_resultsColumn);
    m_resultTable = new MainBoxResultTable(m_resultArea);
    m_noMatches = new ContentUnavailableView(
        {QStringLiteral("tray"), tr("No Matches"), QString(), QString(), QString(), QString()}, {},
        m_resultArea);
    setIdentifier(m_noMatches, QStringLiteral("mainBox.noMatches"));
    m_loading = new VaultLoadingView(m_resultArea);
    // First, so that a browser shows no verdict before its first render.
    m_resultArea->addWidget(m_loading);
    m_resultArea->addWidget(m_resultTable->view());
    m_resultArea->addWidget(m_noMatches);
    column->addWidget(m_resultArea, 1);

    // The work surface shows the selected item's pane; until the card panes
    // are wired in, it shows its empty state.
    auto *surface = new ContentUnavailableView(
        {QStringLiteral("doc.text.magnifyingglass"), tr("No Card Selected"),
         tr("Filter or choose a placed or inbox card above. The card work surface stays here."), QString(),
         QString(), QString()},
        {}, m_split);
    setIdentifier(surface, QStringLiteral("mainBox.emptyCardSurface"));
    surface->setMinimumHeight(280);
    m_workSurface = surface;
    m_split->addWidget(m_resultsColumn);
    m_split->addWidget(surface);
    m_split->setSizes({280, 430});
    // The divider comes back where the user left it. The browser owns the
    // splitter, so each browser (a new one follows the no-cards placeholder)
    // takes the saved position itself.
    m_splitAutosave = new SplitViewAutosave(m_split, 2, this);
    m_splitAutosave->setAutosaveName(QString::fromLatin1(mainWorkbenchSplitName));

    // Over the top-left corner of the results column, above its children;
    // shown (a hidden widget cannot hold the keyboard) but too small to see.
    m_keyboardSink = new MainBoxResultKeyboardFocusView(m_resultsColumn);
    m_keyboardSink->move(0, 0);
    m_keyboardSink->raise();
}

void MainBoxGlobalBrowser::setWorkSurface(QWidget *surface)
{
    if (!surface || surface == m_workSurface)
        return;
    surface->setMinimumHeight(m_workSurface->minimumHeight());
    QWidget *previous = m_split->replaceWidget(m_split->indexOf(m_workSurface), surface);
    if (previous)
        previous->deleteLater();
    m_workSurface = surface;
    surface->show();
}

void MainBoxGlobalBrowser::update(MainBoxBrowserInputs inputs)
{
    m_inputs = std::move(inputs);
    render();
}

void MainBoxGlobalBrowser::render()
{
    const QString trimmed = m_inputs.filterText.value().trimmed();
    const QList<CardFieldItem> &results = m_inputs.results;
    const bool isLoading = m_inputs.isSearchingFirstResults;
    m_headerLine->setText(headerLineText(trimmed, isLoading ? std::nullopt : std::optional(results.size())));
    m_searchField->update({m_inputs.filterText, resultListOwnsKeyboard(), m_inputs.moveResultUp,
                           m_inputs.moveResultDown, [this] { return isCardMode(); }});
    m_keyboardSink->update({isResultListMode(), [this] { moveFromSink(true); }, [this] { moveFromSink(false); }});
    // Read out with the column, as its value.
    m_resultsColumn->setAccessibleDescription(focusModeName(m_inputs.focusMode.value()));

    if (isLoading) {
        m_resultArea->setCurrentWidget(m_loading);
    } else if (results.isEmpty()) {
        m_noMatches->setDescription(noMatchesLine(trimmed));
        m_resultArea->setCurrentWidget(m_noMatches);
    } else {
        m_resultArea->setCurrentWidget(m_resultTable->view());
    }
    std::optional<QString> activeTerm;
    QHash<CardFieldItem::ID, QList<QString>> memberships;
    if (m_inputs.activeIndexTerm) {
        memberships = m_inputs.vaultIndex.indexEntryProjection().membershipTitlesByItemID;
        const QString term = m_inputs.activeIndexTerm->trimmed();
        if (!term.isEmpty())
            activeTerm = term;
    }
    m_resultTable->update({results,
                           m_inputs.selectedItemID,
                           m_inputs.selectedItemID.value(),
                           m_inputs.pinnedItemIDs,
                           activeTerm,
                           memberships,
                           isResultListMode(),
                           m_resultListFocusRequest,
                           m_inputs.scrollTargetID,
                           m_inputs.scrollRequest,
                           m_inputs.recenterRequest,
                           [this](const CardFieldItem::ID &id) { selectItem(id); },
                           [this](const CardFieldItem &shown) { togglePinnedItem(shown); },
                           m_inputs.moveResultUp,
                           m_inputs.moveResultDown});
}

bool MainBoxGlobalBrowser::isResultListMode() const
{
    return m_inputs.focusMode.value() == MainBoxFocusMode::resultList;
}

bool MainBoxGlobalBrowser::isCardMode() const
{
    const MainBoxFocusMode mode = m_inputs.focusMode.value();
    return mode == MainBoxFocusMode::title || mode == MainBoxFocusMode::body;
}

Binding<bool> MainBoxGlobalBrowser::resultListOwnsKeyboard()
{
    return {[this] { return isResultListMode(); },
            [this](const bool &owns) {
                if (owns)
                    m_inputs.focusMode.setValue(MainBoxFocusMode::resultList);
                // Leaving the list hands the keyboard to the search field,
                // never away from a title or body.
                else if (isResultListMode())
                    m_inputs.focusMode.setValue(MainBoxFocusMode::search);
            }};
}

std::optional<CardFieldItem> MainBoxGlobalBrowser::itemAsHeldNow(const CardFieldItem &shown) const
{
    // While a large vault is searched the rows show the results found
    // last, which a refresh may have outdated: the card's file renamed by
    // another program, or the card gone.
    return cardFieldItemAsHeldNow(m_inputs.vaultIndex, shown);
}

void MainBoxGlobalBrowser::selectItem(const CardFieldItem::ID &shownID)
{
    const auto shown = std::find_if(m_inputs.results.cbegin(), m_inputs.results.cend(),
        [&shownID](const CardFieldItem &item) { return item.id() == shownID; });
    if (shown == m_inputs.results.cend())
        return;
    const std::optional<CardFieldItem> held = itemAsHeldNow(*shown);
    if (!held) {
        // The list drew the row as chosen at once: once this turn is over,
        // the row of the selection is drawn as selected again, not only
        // when the results of the search come.
        QMetaObject::invokeMethod(this, &MainBoxGlobalBrowser::render, Qt::QueuedConnection);
        return;
    }
    // No earlier request may pull the focus back to the field or the sink.
    FocusTarget::search().cancel();
    FocusTarget::resultKeyboard().cancel();
    m_inputs.selectedItemID.setValue(held->id());
    m_inputs.focusMode.setValue(MainBoxFocusMode::resultList);
    FocusTarget::resultList().request();
}

void MainBoxGlobalBrowser::togglePinnedItem(const CardFieldItem &shown)
{
    if (const std::optional<CardFieldItem> held = itemAsHeldNow(shown))
        m_inputs.togglePinnedItem(*held);
}

void MainBoxGlobalBrowser::moveFromSink(bool up)
{
    // The sink only moves while the list owns the keyboard.
    if (!isResultListMode())
        return;
    m_inputs.focusMode.setValue(MainBoxFocusMode::resultList);
    up ? m_inputs.moveResultUp() : m_inputs.moveResultDown();
    FocusTarget::resultKeyboard().request();
}

} // namespace sarvinel
