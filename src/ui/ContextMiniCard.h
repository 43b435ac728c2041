#pragma once

#include "model/CardKinds.h"
#include "ui/RailSurfaces.h"
#include "ui/Binding.h"

#include <QAbstractButton>
#include <QStringList>

#include <optional>

namespace sarvinel {

// The lines of `text` wrapped at `width`, at most `maxLines` of them; the
// last shown line ends in "…" when text is left over. Each line end of
// the text (any a card file has) starts a new line; each tab is a blank.
QStringList wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines);

// A small clickable card showing one placed card: its address over its
// title (at most three lines), on a row surface, with an optional branch
// colour as a dot and a bar at the leading edge. Clicking it selects the
// card, even when it is already selected.
class ContextMiniCard final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int padding = 9;
    static constexpr int maxTitleLines = 3;

    ContextMiniCard(const ZettelCard &card, bool isCurrent, std::optional<BranchMarker> branchMarker,
        Binding<std::optional<QString>> selectedCardID, QWidget *parent = nullptr);

    // Shows another snapshot of a card in this same widget: what a list
    // that keeps its widgets across renders calls instead of making anew.
    void setCard(const ZettelCard &card, bool isCurrent, std::optional<BranchMarker> branchMarker);

    const ZettelCard &card() const { return m_card; }
    bool isCurrent() const { return m_isCurrent; }
    // The title as drawn at the current width.
    QStringList titleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont addressFont() const;
    QFont titleFont() const;
    int headerHeight() const;
    QStringList titleLinesAt(int width) const;

    ZettelCard m_card;
    bool m_isCurrent;
    std::optional<BranchMarker> m_branchMarker;
    Binding<std::optional<QString>> m_selectedCardID;
};

} // namespace sarvinel
