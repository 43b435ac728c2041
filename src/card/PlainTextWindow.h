#pragma once

#include <QObject>
#include <QRect>

#include <optional>

class QPlainTextEdit;
class QWidget;

namespace sarvinel {

class PlainTextBlockHeights;

// A plain-text view inside a host widget as tall as the view's whole text,
// which a scroll area further out scrolls. Given that full height, the view
// would be slow on a long text: Qt's plain-text view measures from its top
// block when it paints, places its caret and selection, and sets its scroll
// range, so a view whose top is the text's first line walks every line
// above the shown part on each keystroke.
//
// So the view covers only the part of the host that the scroll area shows,
// from the top of the line there down to the shown bottom, and is scrolled
// (its scroll value counts lines) so that this line is its first: its text
// lies exactly where the full-height view would show it, and its walks
// start at the shown top. When the view scrolls itself (to follow its
// caret, a selection dragged past its edge, Page Up or Down), the window
// asks the scroll area to scroll by as much and follows it; wheel turns over
// the view scroll the scroll area. A host no taller than the shown part, or
// one whose shown part is not known, is covered whole.
class PlainTextWindow final : public QObject {
    Q_OBJECT

public:
    PlainTextWindow(QPlainTextEdit &view, PlainTextBlockHeights &heights, QWidget &host);

    // The part of the host the scroll area shows, in the host's coordinates
    // (it may reach past the host's edges); none covers the whole host.
    void setShownArea(std::optional<QRect> area);
    // Lays the view over the shown part again: after the host's size, the
    // shown part or the height of any line of the text changed.
    void place();
    // Whether the view covers only the shown part.
    bool isWindowed() const { return m_topLine.has_value(); }

signals:
    // The view scrolled itself by `dy` pixels (down when positive): the
    // scroll area scrolls by as much, and tells the new shown part.
    void scrollRequested(int dy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The host height at which the view's top is when a line is its first:
    // the text's top margin shows above the first line only.
    qreal topOfLine(int line);
    void measureShownBlocks(int topLine, int height);
    void noteViewScroll();
    void followViewScroll();

    QPlainTextEdit &m_view;
    PlainTextBlockHeights &m_heights;
    QWidget &m_host;
    // The view's viewport, kept from the start: the viewport still sends
    // events through the filter while it is deleted, when the view is no
    // longer a scroll area to ask for it.
    QWidget *m_viewport;
    std::optional<QRect> m_shownArea;
    // The view's first line while it covers the shown part only.
    std::optional<int> m_topLine;
    bool m_isPlacing = false;
    bool m_isFollowScheduled = false;
    bool m_isMeasureScheduled = false;
};

} // namespace sarvinel
