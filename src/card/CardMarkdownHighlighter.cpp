#include "card/CardMarkdownHighlighter.h"

#include "card/PlainTextEditing.h"
#include "model/ZettelMarkdownProfile.h"

#include <QTextBlock>
#include <QTextDocument>

namespace sarvinel {

namespace {

// The formats a block was given last, so that a refresh can tell which
// blocks need another pass without touching the others.
class AppliedFormats final : public QTextBlockUserData {
public:
    explicit AppliedFormats(LineFormats formats)
        : formats(std::move(formats))
    {
    }
    LineFormats formats;
};

const LineFormats &appliedFormats(const QTextBlock &block)
{
    static const LineFormats none;
    const auto *applied = static_cast<const AppliedFormats *>(block.userData());
    return applied ? applied->formats : none;
}

} // namespace

CardMarkdownHighlighter::CardMarkdownHighlighter(QTextDocument *document, QObject *parent)
    : QSyntaxHighlighter(parent)
{
    // Connected before the highlighter's own reaction to the change, so the
    // blocks it formats at once see the changed text.
    connect(document, &QTextDocument::contentsChange, this, &CardMarkdownHighlighter::noteContentsChange);
    setDocument(document);
}

void CardMarkdownHighlighter::setStyle(const CardMarkdownPresentation::Style &style)
{
    m_style = style;
    m_formatsStale = true;
    m_styleChanged = true;
}

void CardMarkdownHighlighter::setCardKeys(const QSet<QString> &cardKeys)
{
    if (cardKeys == m_cardKeys)
        return;
    m_cardKeys = cardKeys;
    m_formatsStale = true;
}

const QString &CardMarkdownHighlighter::text()
{
    if (m_textMayHaveChanged && document()) {
        m_textMayHaveChanged = false;
        QString current = documentText(*document());
        if (current != m_text) {
            m_text = std::move(current);
            m_formatsStale = true;
        }
    }
    return m_text;
}

void CardMarkdownHighlighter::noteContentsChange()
{
    if (!m_isRelaying)
        m_textMayHaveChanged = true;
}

void CardMarkdownHighlighter::ensureCurrent()
{
    text();
    if (!m_formatsStale)
        return;
    m_formatsStale = false;
    const ZettelMarkdownProfile::Document parsed = ZettelMarkdownProfile::parse(m_text);
    m_lineFormats = formatsByLine(m_text, CardMarkdownPresentation::spans(parsed, m_cardKeys, m_style));
}

void CardMarkdownHighlighter::refresh()
{
    if (!document())
        return;
    ensureCurrent();
    m_isRelaying = true;
    if (m_styleChanged) {
        m_styleChanged = false;
        rehighlight();
    } else {
        static const LineFormats none;
        qsizetype line = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next(), ++line) {
            const LineFormats &wanted = line < m_lineFormats.size() ? m_lineFormats.at(line) : none;
            if (wanted != appliedFormats(block))
                rehighlightBlock(block);
        }
    }
    m_isRelaying = false;
}

void CardMarkdownHighlighter::highlightBlock(const QString &)
{
    ensureCurrent();
    const int line = currentBlock().blockNumber();
    if (line >= m_lineFormats.size()) {
        setCurrentBlockUserData(nullptr);
        return;
    }
    const LineFormats &formats = m_lineFormats.at(line);
    for (const QTextLayout::FormatRange &range : formats)
        setFormat(range.start, range.length, range.format);
    setCurrentBlockUserData(formats.isEmpty() ? nullptr : new AppliedFormats(formats));
}

} // namespace sarvinel
