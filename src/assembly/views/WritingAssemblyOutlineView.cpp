#include "assembly/views/WritingAssemblyOutlineView.h"

#include "assembly/WritingAssemblySession.h"
#include "model/CardKinds.h"
#include "ui/ViewPalette.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace sarvinel {

WritingAssemblyOutlineView::WritingAssemblyOutlineView(WritingAssemblySession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("writingAssembly.outline"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    auto *heading = new QLabel(tr("Outline"), this);
    heading->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::headline));
    layout->addWidget(heading);
    m_empty = new QLabel(tr("Cards placed on the canvas appear here in reading order."), this);
    m_empty->setWordWrap(true);
    m_empty->setFont(ViewPalette::font(font(), ViewPalette::TextStyle::callout));
    ViewPalette::setForeground(m_empty, ViewPalette::secondaryText(palette()));
    // The note takes the list's room while the list is hidden, so the
    // heading stays at the top of the column.
    m_empty->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_empty, 1);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("writingAssembly.outline.list"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setTextElideMode(Qt::ElideRight);
    layout->addWidget(m_list, 1);
    connect(&m_session, &WritingAssemblySession::stateChanged, this, &WritingAssemblyOutlineView::refresh);
    connect(&m_session, &WritingAssemblySession::vaultIndexChanged, this, &WritingAssemblyOutlineView::refresh);
    refresh();
}

QStringList WritingAssemblyOutlineView::rowTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_list->count(); ++row)
        texts.append(m_list->item(row)->text());
    return texts;
}

void WritingAssemblyOutlineView::refresh()
{
    m_list->clear();
    const std::optional<WritingAssemblyBoard> board = m_session.state().activeBoard();
    const QList<WritingAssemblyOutlineRow> rows = board ? board->outlineRows() : QList<WritingAssemblyOutlineRow>{};
    m_empty->setVisible(rows.isEmpty());
    m_list->setVisible(!rows.isEmpty());
    if (rows.isEmpty())
        return;
    const QHash<QString, QList<int>> numbers = board->outlineNumbers();
    for (const WritingAssemblyOutlineRow &row : rows) {
        QStringList parts;
        for (const int part : numbers.value(row.id()))
            parts.append(QString::number(part));
        const std::optional<ZettelCard> card = cardForAssemblyReference(row.item.cardReference, m_session.vaultIndex());
        const QString title = card ? card->title : row.item.cardReference.titleSnapshot;
        auto *item = new QListWidgetItem(QString(row.depth * 4, QLatin1Char(' ')) + parts.join(QLatin1Char('.'))
                                         + QLatin1Char(' ') + title);
        item->setToolTip(title);
        if (row.depth == 0) {
            QFont bold = m_list->font();
            bold.setWeight(QFont::DemiBold);
            item->setFont(bold);
        }
        m_list->addItem(item);
    }
}

} // namespace sarvinel
