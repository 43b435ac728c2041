#include "rail/AnchorFinderPanel.h"

#include "rail/AnchorCandidateListModel.h"
#include "rail/AnchorCandidateRowDelegate.h"
#include "ui/ContentUnavailableView.h"
#include "ui/Identifiers.h"
#include "ui/SegmentedControl.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sarvinel {

namespace {

QString anchorFinderModeTitle(AnchorFinderMode mode)
{
    switch (mode) {
    case AnchorFinderMode::suggestions:
        return AnchorFinderPanel::tr("Suggestions");
    case AnchorFinderMode::search:
        return AnchorFinderPanel::tr("Filter");
    case AnchorFinderMode::browse:
        return AnchorFinderPanel::tr("Browse");
    }
    return QString();
}

QStringList modeTitles()
{
    QStringList titles;
    for (AnchorFinderMode mode : allAnchorFinderModes)
        titles.append(anchorFinderModeTitle(mode));
    return titles;
}

QStringList modeIdentifiers()
{
    QStringList identifiers;
    for (AnchorFinderMode mode : allAnchorFinderModes)
        identifiers.append(QStringLiteral("placement.anchorFinderMode.") + rawValue(mode));
    return identifiers;
}

int modePosition(AnchorFinderMode mode)
{
    return int(std::find(allAnchorFinderModes.cbegin(), allAnchorFinderModes.cend(), mode)
        - allAnchorFinderModes.cbegin());
}

} // namespace

AnchorFinderPanel::AnchorFinderPanel(QWidget *parent)
    : QWidget(parent)
{
    setIdentifier(this, QStringLiteral("placement.anchorFinder"), tr("Anchor Finder"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    m_modePicker = new SegmentedControl(modeTitles(), modeIdentifiers(), this);
    setIdentifier(m_modePicker, QStringLiteral("placement.anchorFinderMode"), tr("Anchor Finder"));
    connect(m_modePicker, &SegmentedControl::segmentChosen, this, [this](int position) {
        const AnchorFinderMode mode = allAnchorFinderModes.at(std::size_t(position));
        // A click on "Filter" is a click to type a filter: the field takes
        // the keyboard once it shows, wherever the keyboard was (a card's
        // body would otherwise take the typed address). A segment chosen
        // by keyboard keeps it, for the next Tab.
        m_filterTakesKeyboard = mode == AnchorFinderMode::search && !m_modePicker->segment(position)->hasFocus();
        m_bindings.anchorFinderMode.setValue(mode);
        giveFilterTheKeyboardIfChosen();
    });
    stack->addWidget(m_modePicker);

    m_filterField = new QLineEdit(this);
    setIdentifier(m_filterField, QStringLiteral("placement.anchorFilter"), tr("Filter Main Box cards"));
    m_filterField->setPlaceholderText(tr("Filter Main Box cards..."));
    m_filterField->setClearButtonEnabled(true);
    m_filterField->hide();
    // Every keystroke is written; Return adds nothing to that.
    connect(m_filterField, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_bindings.anchorFilterText.setValue(text); });
    stack->addWidget(m_filterField);

    m_results = new QStackedWidget(this);
    m_model = new AnchorCandidateListModel(this);
    m_list = new QListView(m_results);
    setIdentifier(m_list, QStringLiteral("placement.anchorCandidates"), tr("Candidate anchors"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AnchorCandidateRowDelegate(m_list));
    // Every row has one height: the whole box lays out without measuring.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setCursor(Qt::PointingHandCursor);
    // The rail's background shows between the rows.
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    connect(m_list, &QListView::clicked, this, &AnchorFinderPanel::chooseRow);
    connect(m_list, &QListView::activated, this, &AnchorFinderPanel::chooseRow);
    m_results->addWidget(m_list);

    m_emptyState = new ContentUnavailableView({QStringLiteral("magnifyingglass"), tr("No Candidate Anchors"),
        tr("Try another filter or browse the Main Box by Folgezettel order."), QString(), QString(), QString()});
    setIdentifier(m_emptyState, QStringLiteral("placement.noCandidateAnchors"));
    m_emptyState->setAutoFillBackground(false);
    m_results->addWidget(m_emptyState);
    stack->addWidget(m_results, 1);
}

void AnchorFinderPanel::setInputs(const VaultIndex &index, const UnplacedCard &unplacedCard,
    const AnchorFinderBindings &bindings)
{
    m_bindings = bindings;
    const AnchorFinderMode mode = bindings.anchorFinderMode.value();
    const QString filterText = bindings.anchorFilterText.value();

    m_modePicker->setCurrentIndex(modePosition(mode));
    m_filterField->setVisible(mode == AnchorFinderMode::search);
    giveFilterTheKeyboardIfChosen();
    // Only a text from elsewhere is put into the field: rewriting the same
    // text would move the caret while the user types.
    if (m_filterField->text() != filterText)
        m_filterField->setText(filterText);

    Query query{mode, QString(), QString(), QString()};
    if (mode == AnchorFinderMode::suggestions) {
        query.inboxTitle = unplacedCard.title;
        query.inboxBody = unplacedCard.body;
    } else if (mode == AnchorFinderMode::search) {
        query.filterText = filterText;
    }
    if (query != m_query || !isSameIndex(index, m_index)) {
        // Another list resets the model, which drops the row the keyboard
        // is on (a refresh that adds a card lists the box anew): it goes
        // back to the same card.
        const QString keyboardCardID = m_list->currentIndex().data(AnchorCandidateListModel::CardIDRole).toString();
        m_model->setCandidates(anchorCandidates(mode, index.cardsByID(), index.anchorProjection(), unplacedCard,
                                   filterText),
            mode == AnchorFinderMode::browse);
        if (const int row = m_model->rowOf(keyboardCardID); !keyboardCardID.isEmpty() && row >= 0) {
            // The list stays where the reset left it, as it did before.
            m_list->setAutoScroll(false);
            m_list->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::NoUpdate);
            m_list->setAutoScroll(true);
        }
        // Only now: the rows replaced above pointed into the previous index.
        m_index = index;
        m_query = query;
    }
    m_model->setSelectedAnchorID(bindings.selectedAnchorID.value());
    m_results->setCurrentWidget(m_model->rowCount() == 0 ? static_cast<QWidget *>(m_emptyState) : m_list);
}

void AnchorFinderPanel::giveFilterTheKeyboardIfChosen()
{
    if (!m_filterTakesKeyboard || m_filterField->isHidden())
        return;
    m_filterTakesKeyboard = false;
    m_filterField->setFocus(Qt::MouseFocusReason);
}

bool AnchorFinderPanel::showsEmptyState() const
{
    return m_results->currentWidget() == m_emptyState;
}

void AnchorFinderPanel::chooseRow(const QModelIndex &row)
{
    if (!row.isValid())
        return;
    const QString cardID = row.data(AnchorCandidateListModel::CardIDRole).toString();
    // A click and the activation of the same row write once.
    if (m_bindings.selectedAnchorID.value() != cardID)
        m_bindings.selectedAnchorID.setValue(cardID);
}

} // namespace sarvinel
