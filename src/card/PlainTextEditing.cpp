#include "card/PlainTextEditing.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstdint>

namespace sarvinel {

QString documentText(const QTextDocument &document)
{
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

bool isKeptAsWritten(QStringView text)
{
    // Looked for a run of units at a time, without a branch per unit: a
    // body of megabytes is checked as it goes into the editor.
    constexpr qsizetype run = 512;
    const char16_t *units = text.utf16();
    for (qsizetype start = 0; start < text.size(); start += run) {
        const qsizetype end = std::min(start + run, text.size());
        // A 16-bit flag, like the units: the compiler then looks at many
        // units at once (a bool it does not).
        std::uint16_t found = 0;
        for (qsizetype index = start; index < end; ++index) {
            const char16_t unit = units[index];
            found |= std::uint16_t((unit == u'\r') | (unit == u'\u2029') | ((unit & 0xFFFE) == 0xFDD0));
        }
        if (found)
            return false;
    }
    return true;
}

TextDifference textDifference(const QString &before, const QString &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    // Never split a surrogate pair: a low surrogate right after the common
    // start or at the head of the common end moves its pair into the middle.
    auto lowAt = [](const QString &text, qsizetype index) { return index < text.size() && text.at(index).isLowSurrogate(); };
    if (prefix > 0 && (lowAt(before, prefix) || lowAt(after, prefix)))
        --prefix;
    if (suffix > 0 && lowAt(before, before.size() - suffix))
        --suffix;
    return TextDifference{prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

void replaceDocumentText(QTextDocument &document, const QString &before, const QString &after)
{
    replaceDocumentText(document, textDifference(before, after), after);
}

void replaceDocumentText(QTextDocument &document, const TextDifference &difference, const QString &after)
{
    if (difference.removedLength == 0 && difference.insertedLength == 0)
        return;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.setPosition(int(difference.prefixLength));
    cursor.setPosition(int(difference.prefixLength + difference.removedLength), QTextCursor::KeepAnchor);
    cursor.insertText(after.mid(difference.prefixLength, difference.insertedLength));
    cursor.endEditBlock();
}

qsizetype caretThroughChange(const QString &before, const QString &after, qsizetype caret)
{
    const TextDifference difference = textDifference(before, after);
    if (caret <= difference.prefixLength)
        return std::min(caret, after.size());
    const qsizetype changedEnd = difference.prefixLength + difference.removedLength;
    if (caret >= changedEnd)
        return std::clamp<qsizetype>(after.size() - (before.size() - caret), 0, after.size());
    return std::min(caret, after.size());
}

} // namespace sarvinel
