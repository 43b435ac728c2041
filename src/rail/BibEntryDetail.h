#pragma once

#include "bibliography/BibTeXEntry.h"
#include "model/CardKinds.h"
#include "rail/PinnedItemRow.h"
#include "ui/RailSurfaces.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace sarvinel {

// One small mark under a result: a symbol, or a short text where `symbol`
// is empty, with the help text shown when the pointer rests on it.
struct BibSourceBadge {
    QString symbol;
    QString text;
    QString help;
    RailTextLabel::ColorRole color;
};

// The marks of a source, in order: its literature note (always; in the
// link colour when there is one, else faded), its files, its DOI, its URL.
QList<BibSourceBadge> bibSourceBadges(const BibTeXEntry &entry, bool hasLiteratureNote);

// The row of marks under a result, drawn in one widget.
class BibSourceBadges final : public QWidget {
    Q_OBJECT

public:
    static constexpr int spacing = 5;

    BibSourceBadges(const BibTeXEntry &entry, bool hasLiteratureNote, QWidget *parent = nullptr);

    const QList<BibSourceBadge> &badges() const { return m_badges; }
    // The badge under a point of the widget, or -1.
    int badgeAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QRect> badgeRects() const;
    QFont textFont() const;

    QList<BibSourceBadge> m_badges;
};

// A labelled line of a source's summary: the label as a section heading,
// the value below it, wrapped and selectable for copying.
class BibDetailLine final : public QWidget {
    Q_OBJECT

public:
    BibDetailLine(const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    // The whole value, also where the line shows it cut.
    QString value() const;
    QLabel *valueLabel() const { return m_value; }

protected:
    void changeEvent(QEvent *event) override;

private:
    QString m_valueText;
    ContextSectionLabel *m_label = nullptr;
    QLabel *m_value = nullptr;
};

// The DOI, URL and file lines of a source, each only when the source has
// it; an empty widget when it has none of them.
class BibSourcePreviewSummary final : public QWidget {
    Q_OBJECT

public:
    explicit BibSourcePreviewSummary(const BibTeXEntry &entry, QWidget *parent = nullptr);

    QList<BibDetailLine *> lines() const;
};

// The detail of one source under the results: its key, title, creator and
// year with a close button, then its literature note read-only, or, when it
// has none, a summary of the source.
class BibEntryDetail final : public QWidget {
    Q_OBJECT

public:
    struct Content {
        BibTeXEntry entry;
        std::optional<LiteratureNote> literatureNote;
        // The lower-cased addresses of the placed cards, for the note's links.
        QSet<QString> cardKeys;

        bool operator==(const Content &) const = default;
    };

    BibEntryDetail(const Content &content, const PinnedBodyViewFactory &makeBodyView, std::function<void()> close,
        QWidget *parent = nullptr);

    const Content &content() const { return m_content; }
    QToolButton *closeButton() const { return m_close; }
    // The texts of the header, top to bottom.
    QStringList headerTexts() const;
    // The note's view, or nullptr when the summary is shown.
    QWidget *noteView() const { return m_noteView; }
    // The summary's lines, type line first; empty while the note is shown.
    QList<BibDetailLine *> summaryLines() const;

private:
    QWidget *makeSummary();

    Content m_content;
    QToolButton *m_close = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_noteView = nullptr;
    QWidget *m_summary = nullptr;
};

} // namespace sarvinel
