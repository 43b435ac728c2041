#pragma once

#include "assembly/WritingAssemblyCardReference.h"

#include <QFrame>
#include <QPoint>

#include <functional>
#include <optional>
#include <utility>

class QFont;
class QLabel;

namespace sarvinel {

struct WritingAssemblyCanvasTile;

// The details popover of a canvas tile, 340 wide: the address and title,
// the body on up to eight lines, and the file name with the number of
// links. It closes like a menu (a click outside it) and is deleted then;
// `onHide` runs once it is hidden.
class WritingAssemblyTileDetailsPopover final : public QFrame {
    Q_OBJECT

public:
    WritingAssemblyTileDetailsPopover(const QFont &baseFont, QWidget *parent, std::function<void()> onHide);

    // Shows the tile's card as the tile holds it now. The canvas hands the
    // tile over on every refresh: the texts are made again only when the
    // card or its reference changed, for the link count parses the body.
    void showTile(const WritingAssemblyCanvasTile &tile);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    // What the texts are made of.
    struct Source {
        WritingAssemblyCardReference reference;
        // The card's title and body; none for a card the vault no longer
        // holds.
        std::optional<std::pair<QString, QString>> card;

        bool operator==(const Source &) const = default;
    };

    std::function<void()> m_onHide;
    std::optional<Source> m_shown;
    QLabel *m_id = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    QLabel *m_footer = nullptr;
};

// Opens the details of `tile` with their top left corner at `globalTopLeft`.
WritingAssemblyTileDetailsPopover *openWritingAssemblyTileDetails(const WritingAssemblyCanvasTile &tile,
                                                                  const QFont &baseFont, QPoint globalTopLeft,
                                                                  QWidget *parent, std::function<void()> onHide);

} // namespace sarvinel
