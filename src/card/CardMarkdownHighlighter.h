#pragma once

#include "card/CardMarkdownLineFormats.h"
#include "card/CardMarkdownPresentation.h"

#include <QSet>
#include <QString>
#include <QSyntaxHighlighter>

namespace sarvinel {

// Lays the Markdown presentation over a plain-text document. The body is
// parsed whole once per change, and only the blocks whose formats differ
// from what they show are formatted again, so a keystroke re-lays the block
// it touched plus any block whose look it changed (an opened code span, a
// strike-out across lines). Formats live in the layout, never in the text
// or its undo history.
class CardMarkdownHighlighter final : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Installs itself on the document; `parent` owns it.
    CardMarkdownHighlighter(QTextDocument *document, QObject *parent);

    // The font and palette the formats are measured against; every block is
    // formatted again when they change.
    void setStyle(const CardMarkdownPresentation::Style &style);
    // The lower-cased addresses of the vault's placed cards.
    void setCardKeys(const QSet<QString> &cardKeys);
    const QSet<QString> &cardKeys() const { return m_cardKeys; }

    // The document's text as a body (line feeds between blocks), read once
    // per change of the document.
    const QString &text();

    // Brings every block's formats up to date with the text, the card keys
    // and the style.
    void refresh();

protected:
    void highlightBlock(const QString &blockText) override;

private:
    void noteContentsChange();
    void ensureCurrent();

    CardMarkdownPresentation::Style m_style;
    QSet<QString> m_cardKeys;
    QString m_text;
    QList<LineFormats> m_lineFormats;
    bool m_textMayHaveChanged = true;
    bool m_formatsStale = true;
    bool m_styleChanged = false;
    // Set while this highlighter re-lays blocks itself: the document reports
    // those format passes as changes, which they are not.
    bool m_isRelaying = false;
};

} // namespace sarvinel
