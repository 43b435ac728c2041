#include "rail/IndexContextRail.h"

#include "model/RenamedItemLookup.h"
#include "platform/Folding.h"
#include "platform/TextCompare.h"
#include "platform/TextTrimming.h"
#include "rail/AnchorCandidates.h"
#include "rail/IndexEntryListModel.h"
#include "rail/IndexEntryRowDelegate.h"
#include "rail/IndexEntryRows.h"
#include "rail/IndexLetterGrid.h"
#include "rail/IndexSelectedCardFooter.h"
#include "rail/RailControls.h"
#include "ui/RailSurfaces.h"
#include "ui/Identifiers.h"
#include "ui/LiteralWindowTitle.h"
#include "workbench/PlainMessageBoxText.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sarvinel {

namespace {

// Rows laid out at once when the list is filled; the rest follow while
// the application is idle, so a keystroke paints without measuring
// thousands of rows first.
constexpr int listLayoutBatch = 100;

// The list, its rows kept clear of the rail's edges.
class EntryListView final : public QListView {
public:
    explicit EntryListView(QWidget *parent)
        : QListView(parent)
    {
        setViewportMargins(8, 6, 8, 6);
    }
};

} // namespace

IndexContextRail::IndexContextRail(IndexContextBindings bindings, IndexContextActions actions, QWidget *parent)
    : QWidget(parent)
    , m_bindings(std::move(bindings))
    , m_actions(std::move(actions))
{
    setIdentifier(this, QStringLiteral("mainBox.indexContextRail"), tr("Index"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto *browse = new QVBoxLayout;
    browse->setContentsMargins(12, 11, 12, 9);
    browse->setSpacing(7);
    browse->addWidget(new ContextSectionLabel(tr("Browse"), this));
    m_letters = new IndexLetterGrid([this](const QString &letter) { selectIndexLetter(letter); }, this);
    browse->addWidget(m_letters);
    stack->addLayout(browse);

    auto *filterRow = new QVBoxLayout;
    filterRow->setContentsMargins(12, 0, 12, 10);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(tr("Find index term"));
    setIdentifier(m_filter, QStringLiteral("index.termFilter"), tr("Find index term"));
    connect(m_filter, &QLineEdit::textEdited, this, &IndexContextRail::takeTypedFilter);
    filterRow->addWidget(m_filter);
    stack->addLayout(filterRow);
    stack->addWidget(new RailSeparatorLine(this));

    m_results = new QStackedWidget(this);
    m_model = new IndexEntryListModel(this);
    m_list = new EntryListView(m_results);
    setIdentifier(m_list, QStringLiteral("index.entries"), tr("Index terms"));
    m_list->setModel(m_model);
    auto *delegate = new IndexEntryRowDelegate(m_list);
    m_list->setItemDelegate(delegate);
    m_list->setLayoutMode(QListView::Batched);
    m_list->setBatchSize(listLayoutBatch);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    connect(delegate, &IndexEntryRowDelegate::openRequested, this, &IndexContextRail::openRow);
    connect(delegate, &IndexEntryRowDelegate::actionsRequested, this, &IndexContextRail::showActionsMenu);
    // Return on the row with the keyboard opens its term.
    connect(m_list, &QListView::activated, this, &IndexContextRail::openRow);
    m_results->addWidget(m_list);

    m_empty = new QWidget(m_results);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(12, 12, 12, 12);
    m_emptyText = new EmptyRelationText(QString(), m_empty);
    emptyLayout->addWidget(m_emptyText);
    emptyLayout->addStretch(1);
    m_results->addWidget(m_empty);
    stack->addWidget(m_results, 1);

    m_footerLine = new RailSeparatorLine(this);
    stack->addWidget(m_footerLine);
    m_footer = new IndexSelectedCardFooter(this);
    stack->addWidget(m_footer);
    m_footerLine->hide();
    m_footer->hide();
}

IndexContextRail::~IndexContextRail() = default;

IndexEntryRow *IndexContextRail::expandedRow() const
{
    const QList<IndexEntryRow *> rows = expandedRows();
    return rows.isEmpty() ? nullptr : rows.first();
}

QList<IndexEntryRow *> IndexContextRail::expandedRows() const
{
    QList<IndexEntryRow *> rows;
    for (const QPointer<IndexEntryRow> &row : m_expanded) {
        if (row)
            rows.append(row.data());
    }
    return rows;
}

QMessageBox *IndexContextRail::finalRemovalConfirmation() const
{
    return m_confirmation;
}

void IndexContextRail::setSnapshot(const IndexContextSnapshot &snapshot)
{
    m_snapshot = snapshot;
    const QString mainBoxQuery = m_bindings.mainBoxQuery.value();
    // On the first showing and on every later change of the Main Box
    // search; a render with the same search leaves the selection alone.
    if (m_seenMainBoxQuery != mainBoxQuery) {
        m_seenMainBoxQuery = mainBoxQuery;
        syncIndexSelectionFromMainBoxQuery();
    }
    const QString query = m_bindings.query.value();
    m_queryText = query;
    if (m_filter->text() != query)
        m_filter->setText(query);
    refresh();
}

void IndexContextRail::takeTypedFilter(const QString &text)
{
    m_queryText = text;
    m_bindings.query.setValue(text);
    refresh();
}

void IndexContextRail::selectIndexLetter(const QString &letter)
{
    m_selectedLetter = letter;
    m_queryText.clear();
    m_filter->clear();
    m_bindings.query.setValue(QString());
    m_selectedEntryID.reset();
    refresh();
}

void IndexContextRail::openIndexEntry(const IndexEntry &entry)
{
    m_selectedEntryID = entry.id;
    m_selectedLetter = indexLetterKey(entry.title);
    refreshList(true);
    // The Main Box lists the term's Zettels; the new search selects the
    // same term again when it comes back through the next render.
    m_bindings.mainBoxQuery.setValue(QStringLiteral("i:") + entry.title);
    refresh();
}

void IndexContextRail::syncIndexSelectionFromMainBoxQuery()
{
    const std::optional<QString> term = indexTermFromMainBoxQuery(m_seenMainBoxQuery.value_or(QString()));
    if (!term || !m_snapshot)
        return;
    const VaultIndexEntryProjection &projection = m_snapshot->index.indexEntryProjection();
    const auto found = projection.entriesByNormalizedTitle.constFind(fold(trimBlanksAndLineEnds(*term)));
    if (found == projection.entriesByNormalizedTitle.cend())
        return;
    m_selectedEntryID = found->id;
    m_selectedLetter = indexLetterKey(found->title);
}

QList<IndexEntry> IndexContextRail::visibleIndexEntries() const
{
    if (!m_snapshot)
        return {};
    return m_snapshot->index.indexEntryProjection().entries(m_queryText, m_selectedLetter);
}

void IndexContextRail::refresh()
{
    if (!m_snapshot)
        return;
    const VaultIndexEntryProjection &projection = m_snapshot->index.indexEntryProjection();
    const bool filterIsBlank = trimBlanksAndLineEnds(m_queryText).isEmpty();
    m_letters->setState(filterIsBlank ? std::optional(m_selectedLetter) : std::nullopt,
        projection.letterKeysWithEntries);
    refreshList(false);
    updateFooter();
}

void IndexContextRail::refreshList(bool scrollToSelection)
{
    const QString filter = trimBlanksAndLineEnds(m_queryText);
    const VaultIndex &index = m_snapshot->index;
    if (m_listing && m_listing->filter == filter && m_listing->letter == m_selectedLetter
        && m_listing->selectedEntryID == m_selectedEntryID && isSameIndex(index, m_listing->index)) {
        return;
    }
    // The same letter or filter keeps where the list was, also over a new
    // index (a term just edited); another one starts at the top.
    const bool sameEntries = m_listing && m_listing->filter == filter && m_listing->letter == m_selectedLetter;
    const int scrolled = m_list->verticalScrollBar()->value();
    m_listing = Listing{filter, m_selectedLetter, m_selectedEntryID, index};

    const QList<IndexEntry> entries = index.indexEntryProjection().entries(filter, m_selectedLetter);
    // The reset drops the row the keyboard is on; opening a term and every
    // refresh of the vault list the terms anew.
    const std::optional<IndexEntry> keyboardEntry = keyboardRowEntry();
    // So does a control of an expanded row: the list holds the keyboard
    // meanwhile, or it would go on to the letters above, and the control of
    // the same identifier in the new expanded rows takes it back.
    const QString expandedControl = expandedRowKeyboardControl();
    if (!expandedControl.isEmpty())
        m_list->setFocus(Qt::OtherFocusReason);
    m_model->setEntries(entries, m_selectedEntryID);
    if (keyboardEntry)
        restoreKeyboardRow(*keyboardEntry);
    if (entries.isEmpty()) {
        m_emptyText->setText(index.indexEntryProjection().records.isEmpty()
                ? tr("No index entries yet.")
                : tr("No entries for this letter or term."));
        m_results->setCurrentWidget(m_empty);
        return;
    }
    m_results->setCurrentWidget(m_list);
    if (sameEntries)
        m_list->verticalScrollBar()->setValue(scrolled);
    else
        m_list->scrollToTop();
    placeExpandedRows(scrollToSelection);
    if (!expandedControl.isEmpty())
        restoreExpandedRowKeyboardControl(expandedControl);
}

void IndexContextRail::placeExpandedRows(bool scrollToSelection)
{
    // The model was reset: the list dropped the widgets it held.
    m_expanded.clear();
    for (const int row : m_model->selectedRows()) {
        const IndexEntry entry = m_model->entries().at(row);
        IndexEntryRow::Actions actions;
        actions.openEntry = [this, entry] { openIndexEntry(entry); };
        actions.removeCard = [this, entry](const ZettelCard &card) { requestIndexEntryPointRemoval(card, entry); };
        actions.revealIndexCard = [this, entry] { revealIndexCard(entry); };
        auto *expanded = new IndexEntryRow(entry, m_snapshot->index.cardsByZettelID(), true, actions);
        m_list->setIndexWidget(m_model->index(row), expanded);
        m_model->setExpandedHeight(row, expanded->sizeHint().height());
        m_expanded.insert(row, expanded);
    }
    if (scrollToSelection && m_model->selectedRow() >= 0)
        m_list->scrollTo(m_model->index(m_model->selectedRow()));
}

std::optional<IndexEntry> IndexContextRail::keyboardRowEntry() const
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid() || current.row() >= m_model->entries().size())
        return std::nullopt;
    return m_model->entries().at(current.row());
}

void IndexContextRail::restoreKeyboardRow(const IndexEntry &entry)
{
    const QList<IndexEntry> &entries = m_model->entries();
    auto found = std::find_if(entries.cbegin(), entries.cend(),
        [&entry](const IndexEntry &listed) { return listed.fileURL == entry.fileURL; });
    if (found == entries.cend()) {
        found = std::find_if(entries.cbegin(), entries.cend(),
            [&entry](const IndexEntry &listed) { return listed.id == entry.id; });
    }
    if (found == entries.cend())
        return;
    // Where the list scrolls is the caller's to say.
    m_list->setAutoScroll(false);
    m_list->selectionModel()->setCurrentIndex(m_model->index(int(found - entries.cbegin())),
        QItemSelectionModel::NoUpdate);
    m_list->setAutoScroll(true);
}

QString IndexContextRail::expandedRowKeyboardControl() const
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return {};
    for (const IndexEntryRow *row : expandedRows()) {
        if (focused == row || row->isAncestorOf(focused))
            return focused->objectName();
    }
    return {};
}

void IndexContextRail::restoreExpandedRowKeyboardControl(const QString &identifier)
{
    for (IndexEntryRow *row : expandedRows()) {
        QWidget *control = row->objectName() == identifier ? row : row->findChild<QWidget *>(identifier);
        if (control) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void IndexContextRail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (auto row = m_expanded.cbegin(); row != m_expanded.cend(); ++row) {
        if (*row)
            m_model->setExpandedHeight(row.key(), (*row)->sizeHint().height());
    }
}

void IndexContextRail::openRow(const QModelIndex &row)
{
    if (row.isValid() && row.row() < m_model->entries().size())
        openIndexEntry(m_model->entries().at(row.row()));
}

void IndexContextRail::showActionsMenu(const QModelIndex &row, const QPoint &globalPosition)
{
    if (!row.isValid() || row.row() >= m_model->entries().size())
        return;
    const IndexEntry entry = m_model->entries().at(row.row());
    IndexEntryRow::Actions actions;
    actions.revealIndexCard = [this, entry] { revealIndexCard(entry); };
    // The menu of a painted row is the one its expanded row would offer.
    IndexEntryRow probe(entry, {}, false, actions);
    QMenu *menu = probe.makeActionsMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

void IndexContextRail::updateFooter()
{
    const std::optional<ZettelCard> &card = m_snapshot->selectedCard;
    m_footerLine->setVisible(card.has_value());
    m_footer->setVisible(card.has_value());
    if (!card) {
        // The dialog belongs to the card that was selected.
        m_footer->closeValidation();
        return;
    }
    IndexSelectedCardFooterInputs inputs;
    inputs.card = *card;
    inputs.entries = selectedCardMemberships(m_snapshot->index.indexEntryProjection(), card);
    inputs.selectedEntryID = m_selectedEntryID;
    inputs.termDraft = m_bindings.termDraft;
    inputs.termFocusRequest = m_snapshot->termFocusRequest;
    inputs.openEntry = [this](const IndexEntry &entry) { openIndexEntry(entry); };
    inputs.removeEntry = [this, card = *card](const IndexEntry &entry) { requestIndexEntryPointRemoval(card, entry); };
    inputs.resolveTerm = [projection = m_snapshot->index.indexEntryProjection(), card = *card](const QString &term) {
        return projection.resolveTerm(term, card);
    };
    inputs.addTerm = [this](const QString &term) { m_actions.addSelectedCard(term); };
    m_footer->setInputs(std::move(inputs));
}

IndexSelectedCardFooter *IndexContextRail::footer() const
{
    return m_footer->isHidden() ? nullptr : m_footer;
}

QString IndexContextRail::emptyText() const
{
    return m_results->currentWidget() == m_empty ? m_emptyText->text() : QString();
}

void IndexContextRail::requestIndexEntryPointRemoval(const ZettelCard &card, const IndexEntry &entry)
{
    // Ask before the term loses its last entry point (its file then goes
    // to the Trash): also when its only links name the card in two
    // spellings, since the removal takes them all.
    if (indexRemovalTakesLastEntryPoint(card, entry)) {
        m_pendingFinalRemoval = IndexRelationshipRemoval{card, entry};
        showFinalRemovalConfirmation();
        return;
    }
    m_actions.removeCardFromEntry(card, entry);
}

std::optional<IndexEntry> IndexContextRail::entryAsHeldNow(const IndexEntry &asked) const
{
    if (!m_snapshot)
        return std::nullopt;
    const QList<VaultIndexEntryProjection::Record> &records = m_snapshot->index.indexEntryProjection().records;
    // Copied Index cards share a term's id; the file names the one asked.
    for (const VaultIndexEntryProjection::Record &record : records) {
        if (record.entry.fileURL == asked.fileURL)
            return record.entry;
    }
    if (asked.id.isEmpty())
        return std::nullopt;
    if (const VaultIndexEntryProjection::Record *renamed = renamedItemInFolder(records, asked.fileURL,
            [&asked](const VaultIndexEntryProjection::Record &record) { return record.entry.id == asked.id; },
            [](const VaultIndexEntryProjection::Record &record) { return record.entry.fileURL; }))
        return renamed->entry;
    return std::nullopt;
}

void IndexContextRail::revealIndexCard(const IndexEntry &entry)
{
    // A row's menu may stay open while a refresh renames the term's file
    // (another program did, or the term was retitled): the file the row
    // was made with may be gone.
    if (const std::optional<IndexEntry> held = entryAsHeldNow(entry))
        m_actions.revealIndexCard(*held);
}

std::optional<IndexRelationshipRemoval> IndexContextRail::removalAsHeldNow(const IndexRelationshipRemoval &asked) const
{
    // The box may stand open while another program changes the vault. The
    // term's links as they were asked about would be written back over the
    // file: a link added meanwhile would be lost with the term's file.
    if (!m_snapshot)
        return std::nullopt;
    const VaultIndex &index = m_snapshot->index;
    const ZettelCard *card = index.cardsByID().pointer(asked.card.id);
    // A save of its title renames a card's file, and with it its id; its
    // uuid stays.
    if (!card && asked.card.uuid) {
        const QString uuid = trimBlanksAndLineEnds(*asked.card.uuid).toLower();
        if (!uuid.isEmpty())
            card = index.cardsByUUID().pointer(uuid);
    }
    if (!card)
        return std::nullopt;
    const std::optional<IndexEntry> entry = entryAsHeldNow(asked.entry);
    if (!entry)
        return std::nullopt;
    const bool linksCard = std::any_of(entry->links.cbegin(), entry->links.cend(),
        [card](const IndexEntryLink &link) { return caseInsensitiveEqual(link.zettelID, card->zettelID); });
    if (!linksCard)
        return std::nullopt;
    return IndexRelationshipRemoval{*card, *entry};
}

void IndexContextRail::showFinalRemovalConfirmation()
{
    if (m_confirmation) {
        m_confirmation->disconnect(this);
        m_confirmation->deleteLater();
    }
    const QString title = indexFinalRemovalTitle(m_pendingFinalRemoval);
    auto *box = new QMessageBox(QMessageBox::Warning, literalWindowTitle(title), QString(), QMessageBox::NoButton, this);
    setIdentifier(box, QStringLiteral("index.finalRemovalConfirmation"));
    setPlainText(*box, title);
    setPlainInformativeText(*box, indexFinalRemovalMessage(*m_pendingFinalRemoval));
    QPushButton *remove = box->addButton(tr("Remove Final Entry Point and Delete Index Term"),
        QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        const std::optional<IndexRelationshipRemoval> pending = std::exchange(m_pendingFinalRemoval, std::nullopt);
        if (box->clickedButton() != remove || !pending)
            return;
        if (const std::optional<IndexRelationshipRemoval> current = removalAsHeldNow(*pending))
            m_actions.removeCardFromEntry(current->card, current->entry);
    });
    m_confirmation = box;
    box->open();
}

} // namespace sarvinel
