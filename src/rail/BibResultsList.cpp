#include "rail/BibResultsList.h"

#include "rail/BibEntryDetail.h"
#include "rail/PinnedItemRow.h"
#include "rail/RailControls.h"
#include "ui/RailPalette.h"
#include "ui/Identifiers.h"
#include "ui/OneLineText.h"
#include "ui/PicturedScrollBar.h"
#include "ui/SymbolIcon.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

constexpr int listInset = 12;
constexpr int rowSpacing = 8;

// Holds the rows' layout still while rows go in and out of it and lays it
// out once at the end. Each row shown in a laid-out list would otherwise
// lay the whole list out again before the next one goes in.
class RowsPlacement {
public:
    explicit RowsPlacement(QLayout &rows)
        : m_rows(rows)
    {
        m_rows.setEnabled(false);
    }
    ~RowsPlacement()
    {
        m_rows.setEnabled(true);
        m_rows.activate();
    }
    RowsPlacement(const RowsPlacement &) = delete;
    RowsPlacement &operator=(const RowsPlacement &) = delete;

private:
    QLayout &m_rows;
};

} // namespace

QList<BibSourceMenuItem> bibSourceMenuItems(const BibTeXEntry &entry, bool hasLiteratureNote,
    const BibResultCapabilities &capabilities, const std::shared_ptr<BibResultActionRelay> &actions)
{
    using Item = BibSourceMenuItem;
    QList<Item> items;
    const QString key = entry.key;
    // Each trigger reads the relay when it runs: the tab's latest closures.
    const auto call = [actions, entry](auto member) {
        return [actions, entry, member] { ((*actions).*member)(entry); };
    };
    if (capabilities.canInsert)
        items.append({Item::Kind::action, BibResultRow::tr("Insert Citation With Page"), QStringLiteral("number"),
            QStringLiteral("mainBox.bib.insertLocator.") + key,
            [actions, entry] { actions->insertCitation(entry, true); }});
    items.append({Item::Kind::action,
        hasLiteratureNote ? BibResultRow::tr("Open Literature Note in Main Box")
                          : BibResultRow::tr("Create Literature Note"),
        QStringLiteral("note.text"), QStringLiteral("mainBox.bib.literature.") + key,
        call(&BibResultActionRelay::openOrCreateLiteratureNote)});
    if (capabilities.canBindInbox)
        items.append({Item::Kind::action, BibResultRow::tr("Bind Selected Inbox Note to Source"),
            QStringLiteral("link.badge.plus"), QStringLiteral("mainBox.bib.bindInbox.") + key,
            call(&BibResultActionRelay::bindInboxToLiteratureNote)});
    if (capabilities.canReconcilePending)
        items.append({Item::Kind::action, BibResultRow::tr("Reconcile Pending Literature Note"),
            QStringLiteral("checkmark.seal"), QStringLiteral("mainBox.bib.reconcilePending.") + key,
            call(&BibResultActionRelay::reconcilePendingLiteratureNote)});
    const QList<BibTeXAttachment> attachments = entry.attachments();
    if (entry.hasDOI() || entry.hasURL() || !attachments.isEmpty())
        items.append({Item::Kind::divider, QString(), QString(), QString(), {}});
    if (entry.hasDOI())
        items.append({Item::Kind::action, BibResultRow::tr("Open DOI"), QStringLiteral("link"), QString(),
            call(&BibResultActionRelay::openDOI)});
    if (entry.hasURL())
        items.append({Item::Kind::action, BibResultRow::tr("Open URL"), QStringLiteral("safari"), QString(),
            call(&BibResultActionRelay::openURL)});
    for (const BibTeXAttachment &attachment : attachments) {
        const QString name = attachment.displayName();
        items.append({Item::Kind::action, BibResultRow::tr("Open %1").arg(name), attachmentSystemImage(attachment),
            QString(), [actions, entry, attachment] { actions->openAttachment(entry, attachment); }});
        items.append({Item::Kind::action, BibResultRow::tr("Reveal %1 in File Manager").arg(name),
            QStringLiteral("finder"), QString(),
            [actions, entry, attachment] { actions->revealAttachment(entry, attachment); }});
    }
    return items;
}

BibResultRow::BibResultRow(const BibTeXEntry &entry, const std::optional<LiteratureNote> &literatureNote,
    bool isSelected, const BibResultCapabilities &capabilities, std::shared_ptr<BibResultActionRelay> actions,
    QWidget *parent)
    : RailItemSurface({isSelected, true, 1.0, 10}, parent)
    , m_entry(entry)
    , m_hasLiteratureNote(literatureNote.has_value())
    , m_capabilities(capabilities)
    , m_relay(std::move(actions))
{
    const QString key = entry.key;
    setIdentifier(this, QStringLiteral("mainBox.bib.result.") + key);
    auto *stack = static_cast<QVBoxLayout *>(layout());
    stack->setSpacing(7);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    // A click on the text column selects the source; the buttons beside it
    // do not.
    m_textColumn = new RailClickArea([relay = m_relay, entry] { relay->selectEntry(entry); }, this);
    m_textColumn->setAccessibleName(tr("Source %1").arg(key));
    auto *texts = new QVBoxLayout(m_textColumn);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(4);
    texts->addWidget(new RailTextLabel(key, RailPalette::monospacedCaption(font(), QFont::DemiBold), RailPalette::accentText,
        m_textColumn));
    // A field's line breaks are where the bibliography file was wrapped:
    // the row's own lines flow over them, or a title written over three
    // short lines would be cut after the second.
    m_title = new RailWrappedTextLabel(oneLineText(entry.displayTitle()), RailPalette::caption(font(), QFont::DemiBold),
        RailPalette::primaryText, maxTitleLines, m_textColumn);
    texts->addWidget(m_title);
    m_subtitle = new RailWrappedTextLabel(oneLineText(bibResultSubtitle(entry)), RailPalette::caption2(font()),
        RailPalette::smallSecondaryText, maxSubtitleLines, m_textColumn);
    texts->addWidget(m_subtitle);
    header->addWidget(m_textColumn, 1, Qt::AlignTop);

    if (capabilities.canInsert) {
        m_insert = new RailIconButton(tr("Insert Citation"), QStringLiteral("quote.opening"),
            QStringLiteral("mainBox.bib.insert.") + key, RailPalette::link, this);
        connect(m_insert, &QToolButton::clicked, this, [relay = m_relay, entry] { relay->insertCitation(entry, false); });
        header->addWidget(m_insert, 0, Qt::AlignTop);
    }

    m_actions = new RailIconButton(tr("Source Actions"), QStringLiteral("ellipsis.circle"),
        QStringLiteral("mainBox.bib.actions.") + key, RailPalette::link, this);
    // The menu is made when it is asked for: a list of fifty sources
    // would otherwise build fifty menus on every keystroke.
    connect(m_actions, &QToolButton::clicked, this, [this] {
        QMenu *menu = makeActionsMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_actions->mapToGlobal(QPoint(0, m_actions->height())));
    });
    header->addWidget(m_actions, 0, Qt::AlignTop);
    stack->addLayout(header);

    m_badges = new BibSourceBadges(entry, m_hasLiteratureNote, this);
    stack->addWidget(m_badges, 0, Qt::AlignLeft);
}

bool BibResultRow::shows(const BibTeXEntry &entry, bool hasLiteratureNote, bool isSelected,
    const BibResultCapabilities &capabilities, const std::shared_ptr<BibResultActionRelay> &actions) const
{
    return m_entry == entry && m_hasLiteratureNote == hasLiteratureNote && this->isSelected() == isSelected
        && m_capabilities == capabilities && m_relay == actions;
}

QList<QWidget *> BibResultRow::keyboardControls() const
{
    return {m_textColumn, m_insert, m_actions};
}

QMenu *BibResultRow::makeActionsMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    setIdentifier(menu, QStringLiteral("mainBox.bib.actionsMenu.") + m_entry.key);
    const QColor iconColor = palette().color(QPalette::Text);
    for (const BibSourceMenuItem &item : bibSourceMenuItems(m_entry, m_hasLiteratureNote, m_capabilities, m_relay)) {
        if (item.kind == BibSourceMenuItem::Kind::divider) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(SymbolIcon::icon(item.symbol, iconColor), item.title);
        action->setProperty("symbol", item.symbol);
        if (!item.identifier.isEmpty())
            action->setObjectName(item.identifier);
        connect(action, &QAction::triggered, menu, [trigger = item.trigger] { trigger(); });
    }
    return menu;
}

BibResultsList::BibResultsList(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(listInset, listInset, listInset, listInset);
    m_rows->setSpacing(rowSpacing);
    m_rows->addStretch(1);
    m_scrollArea = railScrollArea(content, this, tr("Sources"));
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The bar changes with every keystroke that changes the results.
    PicturedScrollBar::install(*m_scrollArea);
    // Tab goes from the search field straight to the first row's buttons.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    setIdentifier(m_scrollArea, QStringLiteral("mainBox.bib.results"));
    layout->addWidget(m_scrollArea);

    m_fillTimer = new QTimer(this);
    m_fillTimer->setSingleShot(true);
    connect(m_fillTimer, &QTimer::timeout, this, [this] {
        fillRows(rowsPerTurn);
        scheduleFill(std::chrono::milliseconds(0));
    });
}

QList<BibResultRow *> BibResultsList::rows() const
{
    return layoutWidgets<BibResultRow>(m_rows);
}

void BibResultsList::render(const BibResultsListContent &content)
{
    ++m_renderCount;
    // A row made anew (selecting its source by the keyboard makes it) would
    // take the keyboard along to the next row's controls: the list holds
    // it meanwhile, and it goes back to the same control of the source's
    // new row.
    const std::optional<KeyboardPlace> place = keyboardPlace();
    if (place)
        m_scrollArea->setFocus(Qt::OtherFocusReason);
    renderRows(content);
    if (place)
        restoreKeyboardPlace(*place);
}

std::optional<BibResultsList::KeyboardPlace> BibResultsList::keyboardPlace() const
{
    QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return std::nullopt;
    for (BibResultRow *row : rows()) {
        const qsizetype control = row->keyboardControls().indexOf(focused);
        if (control >= 0)
            return KeyboardPlace{row->entry().id(), control};
    }
    return std::nullopt;
}

void BibResultsList::restoreKeyboardPlace(const KeyboardPlace &place)
{
    for (BibResultRow *row : rows()) {
        if (row->entry().id() != place.entryID)
            continue;
        if (QWidget *control = row->keyboardControls().at(place.control))
            control->setFocus(Qt::OtherFocusReason);
        return;
    }
}

void BibResultsList::renderRows(const BibResultsListContent &content)
{
    QWidget *holder = m_scrollArea->widget();
    // Rows that show the same as before stay: typing one more letter keeps
    // most of the sources listed, and a row is costlier to make than to keep.
    QHash<QString, BibResultRow *> kept;
    const RowsPlacement placement(*m_rows);
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        auto *row = qobject_cast<BibResultRow *>(item->widget());
        if (row && !kept.contains(row->entry().id()))
            kept.insert(row->entry().id(), row);
        else if (item->widget())
            discardLater(item->widget());
        delete item;
    }

    if (content.entries.isEmpty()) {
        auto *empty = new ContentUnavailableView({QStringLiteral("magnifyingglass"), tr("No Sources"), QString(),
                                                     QString(), QString(), QString()},
            {}, holder);
        empty->setAutoFillBackground(false);
        empty->setMinimumHeight(emptyStateMinimumHeight);
        setIdentifier(empty, QStringLiteral("mainBox.bib.noSources"));
        m_rows->insertWidget(0, empty);
    }
    // Kept rows go back in result order; of the rows to be made, only the
    // first few are made now. The layout then holds the rows of the first
    // `m_filledRows` results, followed by kept rows of later ones in order.
    m_entries = content.entries;
    m_filledRows = 0;
    int position = 0;
    for (qsizetype index = 0; index < content.entries.size(); ++index) {
        const BibTeXEntry &entry = content.entries.at(index);
        const std::optional<LiteratureNote> note = literatureNoteForBibEntry(entry, content.literatureNotes);
        const bool isSelected = content.selectedEntryID && *content.selectedEntryID == entry.id();
        BibResultRow *row = kept.take(entry.id());
        if (row && !row->shows(entry, note.has_value(), isSelected, content.capabilities, content.actions)) {
            discardLater(row);
            row = nullptr;
        }
        const bool isFilled = m_filledRows == index;
        if (!row && isFilled && index < immediateRows)
            row = makeRow(entry);
        if (!row)
            continue;
        m_rows->insertWidget(position++, row);
        row->show();
        if (isFilled)
            ++m_filledRows;
    }
    for (BibResultRow *row : std::as_const(kept))
        discardLater(row);
    scheduleFill(fillPause);
}

BibResultRow *BibResultsList::makeRow(const BibTeXEntry &entry)
{
    const BibResultsListContent &content = *snapshot();
    const std::optional<LiteratureNote> note = literatureNoteForBibEntry(entry, content.literatureNotes);
    const bool isSelected = content.selectedEntryID && *content.selectedEntryID == entry.id();
    QWidget *holder = m_scrollArea->widget();
    auto *row = new BibResultRow(entry, note, isSelected, content.capabilities, content.actions, holder);
    // At the width the list will give it: shown at its first size, a row
    // would wrap its texts to a width it never has.
    if (const int width = holder->width() - 2 * listInset; width > 0)
        row->resize(width, row->height());
    return row;
}

void BibResultsList::fillRows(qsizetype count)
{
    const RowsPlacement placement(*m_rows);
    for (qsizetype made = 0; made < count && m_filledRows < m_entries.size();) {
        const BibTeXEntry &entry = m_entries.at(m_filledRows);
        auto *next = qobject_cast<BibResultRow *>(m_rows->itemAt(int(m_filledRows))->widget());
        if (!next || next->entry().id() != entry.id()) {
            next = makeRow(entry);
            m_rows->insertWidget(int(m_filledRows), next);
            next->show();
            ++made;
        }
        ++m_filledRows;
    }
}

void BibResultsList::scheduleFill(std::chrono::milliseconds delay)
{
    if (!isFillingRows()) {
        m_fillTimer->stop();
        return;
    }
    m_fillTimer->start(delay);
}

} // namespace sarvinel
