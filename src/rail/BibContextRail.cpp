#include "rail/BibContextRail.h"

#include "platform/PathNames.h"
#include "rail/BibDiagnosticsBar.h"
#include "rail/BibTabRules.h"
#include "rail/RailControls.h"
#include "ui/RailPalette.h"
#include "ui/RailSurfaces.h"
#include "ui/Identifiers.h"
#include "ui/SeparatorSplitter.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace sarvinel {

namespace {

constexpr int headerInset = 12;

int share(double fraction, int height)
{
    return int(std::lround(fraction * height));
}

} // namespace

BibPaneHeights bibPaneHeights(int height)
{
    return {std::max(120, share(0.25, height)), share(0.42, height), std::max(180, share(0.75, height)),
        std::max(180, share(0.25, height)), share(0.58, height), std::max(240, share(0.75, height))};
}

BibContextRail::BibContextRail(Binding<QString> query, BibContextActions actions, QWidget *parent)
    : QWidget(parent)
    , m_query(std::move(query))
    , m_actions(std::move(actions))
{
    setIdentifier(this, QStringLiteral("mainBox.bibContext"), tr("Bib"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *header = new QVBoxLayout;
    header->setContentsMargins(headerInset, headerInset, headerInset, headerInset);
    header->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Search BibTeX by author, title, key, or year"));
    setIdentifier(m_search, QStringLiteral("mainBox.bib.search"), tr("Search BibTeX"));
    m_search->setClearButtonEnabled(false);
    connect(m_search, &QLineEdit::textEdited, this, &BibContextRail::takeTypedQuery);
    header->addWidget(m_search);
    m_fileLine = new RailTextLabel(QString(), RailPalette::caption(font()), RailPalette::secondaryText, this);
    header->addWidget(m_fileLine);
    stack->addLayout(header);
    stack->addWidget(new RailSeparatorLine(this));

    m_resultsArea = new QWidget(this);
    m_resultsLayout = new QVBoxLayout(m_resultsArea);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(0);
    m_splitter = new SeparatorSplitter(Qt::Vertical, m_resultsArea);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->installEventFilter(this);
    m_list = new BibResultsList(m_splitter);
    m_splitter->addWidget(m_list);
    m_resultsLayout->addWidget(m_splitter, 1);
    stack->addWidget(m_resultsArea, 1);

    m_unavailable = new ContextUnavailableRail(tr("Bib"), QStringLiteral("text.book.closed"),
        tr("Add a BibTeX file to the vault to search sources."), this);
    setIdentifier(m_unavailable, QStringLiteral("mainBox.bib.unavailable"));
    stack->addWidget(m_unavailable, 1);
}

QString BibContextRail::fileLineText() const
{
    return m_fileLine->text();
}

BibResultsList *BibContextRail::resultsList() const
{
    return m_resultsArea->isHidden() ? nullptr : m_list;
}

void BibContextRail::render(const BibContextSnapshot &snapshot)
{
    if (m_queryText != snapshot.query) {
        // The workbench wrote the text (a followed citation, a note
        // command): show it, and start the selection afresh, except when
        // the tab is first shown.
        const bool isFirst = !m_queryText.has_value();
        m_queryText = snapshot.query;
        if (m_search->text() != snapshot.query)
            m_search->setText(snapshot.query);
        if (!isFirst)
            resetBibSelection();
    }
    const std::optional<QString> &file = snapshot.bibliography.fileURL;
    m_fileLine->setText(file ? lastPathComponent(*file) : tr("No BibTeX file found"));
    m_fileLine->setAccessibleName(m_fileLine->text());
    refresh();
}

void BibContextRail::takeTypedQuery(const QString &text)
{
    if (m_queryText == text)
        return;
    m_queryText = text;
    m_query.setValue(text);
    resetBibSelection();
    refresh();
}

void BibContextRail::resetBibSelection()
{
    m_selectedEntryID.reset();
    m_suppressedExactEntryKey.reset();
}

void BibContextRail::selectBibEntry(const BibTeXEntry &entry)
{
    m_selectedEntryID = entry.id();
    refresh();
}

void BibContextRail::closeBibEntryDetail(const BibTeXEntry &entry)
{
    m_selectedEntryID.reset();
    m_suppressedExactEntryKey = entry.key;
    refresh();
}

const QList<BibTeXEntry> &BibContextRail::searchResults()
{
    return m_sourceSearch.search(snapshot()->bibliography, m_queryText.value_or(QString()));
}

std::optional<BibTeXEntry> BibContextRail::entryAsHeldNow(const BibTeXEntry &shown) const
{
    if (!snapshot())
        return std::nullopt;
    return snapshot()->bibliography.entry(shown.key);
}

std::shared_ptr<BibResultActionRelay> BibContextRail::refreshedResultActions()
{
    // A source's menu may stay open while a refresh reads the bibliography
    // anew (a reference manager wrote its file again): what is chosen then
    // goes to the source as the file holds it now (its address may have
    // changed), and nowhere once the file no longer lists it.
    const auto withHeld = [this](const auto &action) {
        return [this, action](const BibTeXEntry &shown, auto... rest) {
            if (const std::optional<BibTeXEntry> held = entryAsHeldNow(shown))
                action(*held, rest...);
        };
    };
    // An attachment goes with the source, and only while the source still
    // lists it: a path the file no longer names is no file of the source.
    const auto withHeldAttachment = [this](const auto &action) {
        return [this, action](const BibTeXEntry &shown, const BibTeXAttachment &attachment) {
            const std::optional<BibTeXEntry> held = entryAsHeldNow(shown);
            if (held && held->attachments().contains(attachment))
                action(*held, attachment);
        };
    };
    BibResultActionRelay &relay = *m_resultActions;
    relay.selectEntry = [this](const BibTeXEntry &entry) { selectBibEntry(entry); };
    relay.insertCitation = withHeld(m_actions.insertCitation);
    relay.openOrCreateLiteratureNote = withHeld(m_actions.openOrCreateLiteratureNote);
    relay.bindInboxToLiteratureNote = withHeld(m_actions.bindInboxToLiteratureNote);
    relay.reconcilePendingLiteratureNote = withHeld(m_actions.reconcilePendingLiteratureNote);
    relay.openURL = withHeld(m_actions.openURL);
    relay.openDOI = withHeld(m_actions.openDOI);
    relay.openAttachment = withHeldAttachment(m_actions.openAttachment);
    relay.revealAttachment = withHeldAttachment(m_actions.revealAttachment);
    return m_resultActions;
}

void BibContextRail::refresh()
{
    if (!snapshot())
        return;
    const BibContextSnapshot &inputs = *snapshot();
    const bool hasEntries = !inputs.bibliography.entriesByKey.isEmpty();
    m_resultsArea->setVisible(hasEntries);
    m_unavailable->setVisible(!hasEntries);
    if (!hasEntries) {
        updateDetail(std::nullopt);
        updateDiagnosticsBar();
        return;
    }

    const std::optional<BibTeXEntry> shown = exactBibEntryForQuery(inputs.bibliography, m_queryText.value_or(QString()),
        m_selectedEntryID, m_suppressedExactEntryKey);
    const BibResultCapabilities capabilities{inputs.selectedItemID.has_value(), inputs.selectedUnplacedCard.has_value(),
        inputs.selectedPendingLiteratureNote.has_value()};
    // The list is told which source the detail shows, not which row was
    // clicked: while the text is a key, that key's row is highlighted.
    m_list->setSnapshot({searchResults(), inputs.literatureNotes,
        shown ? std::optional<QString>(shown->id()) : std::nullopt, capabilities, refreshedResultActions()});
    updateDetail(shown);
    updateDiagnosticsBar();
}

void BibContextRail::updateDetail(const std::optional<BibTeXEntry> &shown)
{
    std::optional<BibEntryDetail::Content> content;
    if (shown)
        content = BibEntryDetail::Content{*shown, literatureNoteForBibEntry(*shown, snapshot()->literatureNotes),
            snapshot()->cardKeys};
    if (m_detail && content && m_detail->content() == *content)
        return;
    // A detail that turns to another source keeps the divider where it was.
    QList<int> keptSizes;
    if (m_detail) {
        keptSizes = m_splitter->sizes();
        discardLater(m_detail);
        m_detail = nullptr;
    }
    if (!content) {
        m_list->setMinimumHeight(0);
        m_list->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    const BibTeXEntry entry = content->entry;
    m_detail = new BibEntryDetail(*content, m_actions.makeBodyView, [this, entry] { closeBibEntryDetail(entry); },
        m_splitter);
    m_splitter->addWidget(m_detail);
    applyPaneHeights(keptSizes.size() < 2);
    if (keptSizes.size() >= 2)
        m_splitter->setSizes(keptSizes);
}

void BibContextRail::updateDiagnosticsBar()
{
    const BibContextSnapshot &inputs = *snapshot();
    // Without entries there are no results, and none of the selected card's
    // problems are shown; entries the file holds but that could not be read
    // are shown either way.
    const QList<VaultIndexDiagnostic> diagnostics = inputs.bibliography.entriesByKey.isEmpty()
        ? QList<VaultIndexDiagnostic>()
        : selectedCardBibDiagnostics(inputs.diagnostics,
              bibDiagnosticsFile(inputs.selectedCard, inputs.selectedUnplacedCard, inputs.selectedPendingLiteratureNote));
    const QString fileProblem = unreadableBibTeXEntriesText(inputs.bibliography);
    const bool shown = !diagnostics.isEmpty() || !fileProblem.isEmpty();
    const bool expanded = m_diagnosticsBar && m_diagnosticsBar->list();
    if ((m_diagnosticsBar != nullptr) == shown && diagnostics == m_barDiagnostics && fileProblem == m_barFileProblem
        && expanded == m_showsDiagnostics)
        return;
    // The bar is made anew, also when its own button opens or closes the
    // list: the button's keyboard would go on to another control as the
    // bar goes. The tab holds it meanwhile, and the new button takes it.
    const bool buttonHadKeyboard = m_diagnosticsBar && m_diagnosticsBar->toggle()->hasFocus();
    if (buttonHadKeyboard)
        setFocus(Qt::OtherFocusReason);
    if (m_diagnosticsBar) {
        discardLater(m_diagnosticsBar);
        m_diagnosticsBar = nullptr;
    }
    m_barDiagnostics = diagnostics;
    m_barFileProblem = fileProblem;
    if (!shown)
        return;
    const Binding<bool> isExpanded{[this] { return m_showsDiagnostics; },
        [this](const bool &value) {
            m_showsDiagnostics = value;
            refresh();
        }};
    m_diagnosticsBar = new BibDiagnosticsBar(diagnostics, fileProblem, isExpanded, this);
    layout()->addWidget(m_diagnosticsBar);
    if (buttonHadKeyboard)
        m_diagnosticsBar->toggle()->setFocus(Qt::OtherFocusReason);
}

void BibContextRail::applyPaneHeights(bool toIdeal)
{
    if (!m_detail)
        return;
    const BibPaneHeights heights = bibPaneHeights(m_splitter->height());
    m_list->setMinimumHeight(heights.listMinimum);
    m_list->setMaximumHeight(heights.listMaximum);
    m_detail->setMinimumHeight(heights.detailMinimum);
    m_detail->setMaximumHeight(heights.detailMaximum);
    if (toIdeal)
        m_splitter->setSizes({heights.listIdeal, heights.detailIdeal});
}

bool BibContextRail::eventFilter(QObject *watched, QEvent *event)
{
    // The limits follow the height of the region the split fills.
    if (watched == m_splitter && event->type() == QEvent::Resize)
        applyPaneHeights(false);
    return QWidget::eventFilter(watched, event);
}

} // namespace sarvinel
