#pragma once

#include "assembly/WritingAssemblyBoard.h"
#include "assembly/views/WritingAssemblyOutlineModel.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QStyledItemDelegate;

namespace sarvinel {

class WritingAssemblySession;

// Where the parts of one outline row go at a width: the number right-aligned
// in a 50-point column after the indent (12 points a level, at most 36),
// then the title (at most two lines) over the card's address (one line).
struct WritingAssemblyOutlineRowLayout {
    static constexpr double numberWidth = 50;
    static constexpr double spacing = 8;
    static constexpr double indentPerLevel = 12;
    static constexpr double maximumIndent = 36;

    QRectF numberRect;
    QRectF titleRect;
    QRectF idRect;
    // The title as drawn: one or two lines, the last cut with "…".
    QString titleText;
    QString idText;
    double height = 0;

    static double indent(int depth);
    // The room the title and address have in a row of `width`.
    static double textWidth(int depth, double width);
    static WritingAssemblyOutlineRowLayout make(int depth, const QString &title, const QString &zettelID, double width,
                                                const QFont &titleFont, const QFont &idFont);
    // The height `make` gives the row, worked out with less measuring.
    static double heightOf(int depth, const QString &title, double width, const QFontMetricsF &titleMetrics,
                           const QFontMetricsF &idMetrics);
    // The same for a title whose width on one line is known.
    static double heightOf(int depth, const QString &title, double titleAdvance, double width,
                           const QFontMetricsF &titleMetrics, const QFontMetricsF &idMetrics);
};

// The read-only outline of the active board: one row per card in outline
// order with its outline number, the title and address snapshots of its
// reference, indented by depth. Rows are drawn as they scroll into view.
class WritingAssemblyOutlineView final : public QWidget {
    Q_OBJECT

public:
    explicit WritingAssemblyOutlineView(WritingAssemblySession &session, QWidget *parent = nullptr);

    // The rows as shown: outline number, a blank, title snapshot.
    QStringList rowTexts() const;
    QListView *list() const { return m_list; }
    // The row's layout at the list's current width.
    WritingAssemblyOutlineRowLayout rowLayout(int row) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    WritingAssemblySession &m_session;
    QLabel *m_count = nullptr;
    QLabel *m_empty = nullptr;
    QListView *m_list = nullptr;
    WritingAssemblyOutlineModel *m_model = nullptr;
    QStyledItemDelegate *m_delegate = nullptr;
    WritingAssemblyOutlineEntryCache m_entryCache;
    // The items the rows were last made from; none before the first refresh.
    std::optional<QList<WritingAssemblyItem>> m_shownItems;
};

} // namespace sarvinel
