#pragma once

#include <QPlainTextEdit>
#include <QSet>
#include <QString>

namespace sarvinel {

class CardMarkdownHighlighter;

// Card text shown read-only (selectable) with the same Markdown
// presentation as the body editor.
class ZettelMarkdownPreviewTextView final : public QPlainTextEdit {
    Q_OBJECT

public:
    // `cardKeys`: the lower-cased addresses of the vault's placed cards.
    ZettelMarkdownPreviewTextView(const QString &text, const QSet<QString> &cardKeys, QWidget *parent = nullptr);

    // Shows the text (replaced only when it differs) with the card keys.
    void setContent(const QString &text, const QSet<QString> &cardKeys);

protected:
    void changeEvent(QEvent *event) override;

private:
    CardMarkdownHighlighter *m_highlighter = nullptr;
};

} // namespace sarvinel
