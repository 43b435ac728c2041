#include "assembly/views/WritingAssemblyOutlineModel.h"

#include "assembly/BoardForest.h"
#include "ui/PlainToolTip.h"

#include <vector>

namespace sarvinel {

namespace {

// The outline number of every item as text ("2.1.3"), by the position of
// the first item of its id: the number of the item's parent with the
// item's place among its siblings after it, made once per id and handed
// down. A walk up that meets a cycle asks the board for the number of
// each item on it, as the board numbers every item.
class OutlineNumberTexts {
public:
    OutlineNumberTexts(const WritingAssemblyBoard &board, const SharedBoardForest &shared)
        : m_board(board)
        , m_forest(shared.forest())
        , m_positions(shared.siblingPositions())
        , m_texts(size_t(board.items.size()))
        , m_state(size_t(board.items.size()), State::unknown)
    {
    }

    const QString &of(const QString &itemID)
    {
        const qsizetype first = *m_forest.find(itemID);
        if (m_state[size_t(first)] == State::unknown)
            work(first);
        return m_texts[size_t(first)];
    }

private:
    enum class State { unknown, onWalk, known, nearCycle };

    void work(qsizetype first)
    {
        std::vector<qsizetype> walk;
        qsizetype current = first;
        bool exact = true;
        QString above;
        while (true) {
            const State state = m_state[size_t(current)];
            if (state == State::known || state == State::nearCycle) {
                exact = state == State::known;
                above = m_texts[size_t(current)];
                break;
            }
            if (state == State::onWalk) {
                exact = false;
                break;
            }
            m_state[size_t(current)] = State::onWalk;
            walk.push_back(current);
            const std::optional<QString> &parent = m_board.items.at(current).parentItemID;
            const std::optional<qsizetype> parentIndex = parent ? m_forest.find(*parent) : std::nullopt;
            // A missing parent ends the number like the top level.
            if (!parentIndex)
                break;
            current = *parentIndex;
        }
        for (auto step = walk.rbegin(); step != walk.rend(); ++step) {
            QString &text = m_texts[size_t(*step)];
            if (exact) {
                const QString own = QString::number(m_positions.at(*step) + 1);
                text = above.isEmpty() ? own : above + QLatin1Char('.') + own;
                above = text;
                m_state[size_t(*step)] = State::known;
            } else {
                for (const int part : m_board.outlineNumber(m_board.items.at(*step).id)) {
                    if (!text.isEmpty())
                        text += QLatin1Char('.');
                    text += QString::number(part);
                }
                m_state[size_t(*step)] = State::nearCycle;
            }
        }
    }

    const WritingAssemblyBoard &m_board;
    const BoardForest &m_forest;
    const QList<qsizetype> &m_positions;
    std::vector<QString> m_texts;
    std::vector<State> m_state;
};

} // namespace

QList<WritingAssemblyOutlineEntry> writingAssemblyOutlineEntries(const WritingAssemblyBoard &board)
{
    // The canvas of the board has ordered the same items just before.
    const std::shared_ptr<const SharedBoardForest> shared = SharedBoardForest::of(board.items);
    const QList<std::pair<int, qsizetype>> rows = shared->forest().outline(std::nullopt, 0);
    if (rows.isEmpty())
        return {};
    OutlineNumberTexts numbers(board, *shared);
    QList<WritingAssemblyOutlineEntry> entries;
    entries.reserve(rows.size());
    for (const auto &[depth, index] : rows) {
        const WritingAssemblyItem &item = board.items.at(index);
        entries.append({depth, numbers.of(item.id), item.cardReference.titleSnapshot,
                        item.cardReference.zettelIDSnapshot});
    }
    return entries;
}

WritingAssemblyOutlineModel::WritingAssemblyOutlineModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void WritingAssemblyOutlineModel::setEntries(const QList<WritingAssemblyOutlineEntry> &entries)
{
    if (entries == m_entries)
        return;
    beginResetModel();
    m_entries = entries;
    endResetModel();
}

int WritingAssemblyOutlineModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant WritingAssemblyOutlineModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const WritingAssemblyOutlineEntry &entry = m_entries.at(index.row());
    switch (role) {
    case DepthRole: return entry.depth;
    case NumberRole: return entry.number;
    case TitleRole: return entry.title;
    case Qt::ToolTipRole: return plainToolTip(entry.title);
    case ZettelIDRole: return entry.zettelID;
    case Qt::AccessibleTextRole: return entry.number + QLatin1Char(' ') + entry.title;
    default: return {};
    }
}

QList<WritingAssemblyOutlineEntry> WritingAssemblyOutlineEntryCache::entries(const WritingAssemblyBoard &board)
{
    const auto found = m_byBoardID.constFind(board.id);
    // Items kept as they were compare at once: they share their storage.
    if (found != m_byBoardID.cend() && found->items == board.items)
        return found->entries;
    // Boards are few; a vault with very many keeps only the latest.
    if (m_byBoardID.size() >= 32)
        m_byBoardID.clear();
    const QList<WritingAssemblyOutlineEntry> built = writingAssemblyOutlineEntries(board);
    m_byBoardID.insert(board.id, Built{board.items, built});
    return built;
}

} // namespace sarvinel
