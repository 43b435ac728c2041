#pragma once

#include "model/CardKinds.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace sarvinel {

// A small card in the placement's candidate neighbourhood: an optional
// prefix ("Previous", "Next") and the address over the title (at most two
// lines), on a row surface. It only shows where the card sits; clicking it
// does nothing.
class NeighborhoodMiniCard final : public QWidget {
    Q_OBJECT

public:
    static constexpr int padding = 8;
    static constexpr int maxTitleLines = 2;

    NeighborhoodMiniCard(const ZettelCard &card, const std::optional<QString> &prefix, bool isSelected,
        QWidget *parent = nullptr);

    const ZettelCard &card() const { return m_card; }
    const std::optional<QString> &prefix() const { return m_prefix; }
    bool isSelected() const { return m_isSelected; }
    QStringList titleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont prefixFont() const;
    QFont addressFont() const;
    QFont titleFont() const;
    int headerHeight() const;
    QStringList titleLinesAt(int width) const;

    ZettelCard m_card;
    std::optional<QString> m_prefix;
    bool m_isSelected;
};

} // namespace sarvinel
