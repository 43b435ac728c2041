#pragma once

#include "ui/RailSurfaces.h"
#include "search/CardFieldItem.h"

#include <QHash>
#include <QSet>
#include <QStaticText>
#include <QWidget>

#include <functional>

class QToolButton;

namespace sarvinel {

// Makes the read-only view of a previewed body: Markdown with its card
// links resolved against `cardKeys` (lower-cased addresses). The
// application hands in the card editor's preview; without one the body is
// shown as plain text.
using PinnedBodyViewFactory
    = std::function<QWidget *(const QString &body, const QSet<QString> &cardKeys, QWidget *parent)>;

// "Placed", "Inbox", "Literature" or "Pending Literature".
QString pinnedItemKindWord(CardFieldItem::Kind kind);
// The last component of a pinned item's identifiers: its display
// identifier with every character that is not a letter or digit as "-",
// or "item" when that is empty.
QString pinnedItemIdentifierComponent(const CardFieldItem &item);

// Text wrapped to the width in a rail colour resolved at paint time, cut
// at `maxLines` lines (0: no limit) with "…".
class RailWrappedTextLabel final : public QWidget {
    Q_OBJECT

public:
    RailWrappedTextLabel(const QString &text, const QFont &font, RailTextLabel::ColorRole color, int maxLines,
        QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    // The lines as drawn at the current width.
    QStringList lines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList linesAt(int width) const;

    QString m_text;
    RailTextLabel::ColorRole m_color;
    int m_maxLines;
    // The lines at the widths asked for since the text or font last
    // changed: a layout pass asks for the height at the same width several
    // times, and the paint asks for the lines once more.
    mutable QHash<int, QStringList> m_linesByWidth;
    // The lines as last drawn, shaped once: a list repaints its rows at
    // every keystroke, and drawing a plain string shapes it anew.
    QList<QStaticText> m_drawnLines;
    QStringList m_drawnTexts;
};

// One pinned item: its display identifier and title (a click there
// previews it), an open button, an actions menu (inserting a reference or
// a link for a placed card only, and unpinning) and the start of its body.
class PinnedItemRow final : public RailItemSurface {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> openItem;
        std::function<void()> openPreview;
        std::function<void()> unpin;
        // Absent for every kind but a placed card.
        std::function<void()> insertReference;
        std::function<void()> insertLink;
    };

    static constexpr int maxTitleLines = 2;
    static constexpr int maxBodyLines = 6;

    PinnedItemRow(const CardFieldItem &item, bool isPreviewing, Actions actions, QWidget *parent = nullptr);

    const CardFieldItem &item() const { return m_item; }
    bool isPreviewing() const { return style().isSelected; }
    QWidget *identityArea() const { return m_identity; }
    QToolButton *openButton() const { return m_open; }
    QToolButton *actionsButton() const { return m_actions; }
    RailWrappedTextLabel *titleLabel() const { return m_title; }
    RailWrappedTextLabel *bodyLabel() const { return m_body; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyIcons();

    CardFieldItem m_item;
    QWidget *m_identity = nullptr;
    RailWrappedTextLabel *m_title = nullptr;
    RailWrappedTextLabel *m_body = nullptr;
    QToolButton *m_open = nullptr;
    QToolButton *m_actions = nullptr;
};

// The previewed pinned item in full: its identifier and title with a close
// button, a line, and its body as Markdown with card links.
class PinnedItemPreviewPanel final : public QWidget {
    Q_OBJECT

public:
    PinnedItemPreviewPanel(const CardFieldItem &item, const QSet<QString> &cardKeys,
        const PinnedBodyViewFactory &makeBodyView, std::function<void()> close, QWidget *parent = nullptr);

    const CardFieldItem &item() const { return m_item; }
    QToolButton *closeButton() const { return m_close; }
    QWidget *bodyView() const { return m_body; }

protected:
    void changeEvent(QEvent *event) override;

private:
    CardFieldItem m_item;
    QToolButton *m_close = nullptr;
    QWidget *m_body = nullptr;
};

} // namespace sarvinel
