#pragma once

#include "model/MetadataDrawerRow.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

class QGridLayout;
class QVBoxLayout;

namespace sarvinel {

// The header of a metadata drawer: a chevron that points right while the
// drawer is collapsed and down while it is open, and the word "Metadata".
// Its accessibility value is "Expanded" or "Collapsed".
class MetadataDrawerToggle final : public QAbstractButton {
    Q_OBJECT

public:
    explicit MetadataDrawerToggle(QWidget *parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const { return m_isExpanded; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    QMargins padding() const;

    bool m_isExpanded = false;
};

// What names one drawer: its toggle's accessibility label and identifier,
// and the identifier of its content (none: the content carries none).
struct MetadataDrawerNames {
    QString accessibleLabel;
    QString toggleIdentifier;
    QString contentIdentifier;
};

// The frame every metadata drawer shares: the toggle, and below it, only
// while expanded, the content. A drawer starts collapsed; only its toggle
// opens and closes it, at once.
class MetadataDrawerFrame : public QWidget {
    Q_OBJECT

public:
    MetadataDrawerFrame(const MetadataDrawerNames &names, QWidget *parent = nullptr);

    bool isExpanded() const { return m_toggle->isExpanded(); }
    void setExpanded(bool expanded);
    MetadataDrawerToggle *toggle() const { return m_toggle; }
    QWidget *content() const { return m_content; }

protected:
    // The layout the drawer fills its content into.
    QVBoxLayout *contentLayout() const { return m_contentLayout; }
    // Called as the drawer opens or closes, before its content is shown or
    // after it was hidden: a drawer builds here what only an open drawer
    // shows.
    virtual void expansionChanged(bool expanded) { Q_UNUSED(expanded); }

private:
    MetadataDrawerToggle *m_toggle = nullptr;
    QWidget *m_content = nullptr;
    // The content, cut at the drawer's edge where its rows are wider.
    QWidget *m_shownContent = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
};

// The grid of a drawer's rows: labels in the first column, values in the
// second, 20 points apart and 8 between rows.
QGridLayout *makeMetadataGrid();
// The index of the row after the grid's last one.
int nextMetadataRow(const QGridLayout *grid);
// One drawer row at the end of `grid`: the label (with a lock when the row
// is protected) and the value, selectable and cut after two lines.
void addMetadataDrawerField(QGridLayout *grid, const MetadataDrawerRow &row);
// The first cell of a row: a fixed label at least 74 points wide.
QWidget *makeMetadataLabel(const QString &text, bool isProtected = false);
// Removes and deletes every item of a layout, nested layouts included.
void clearLayout(QLayout *layout);

// The monospaced font in the callout size the drawer rows use.
QFont metadataFont(const QFont &base, QFont::Weight weight = QFont::Normal);

} // namespace sarvinel
