#pragma once

#include "search/CodeUnitPairs.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace sarvinel {

// A folded text as a search record keeps it for as long as the index lives:
// one byte per character when every character lies below U+0100, as in most
// card bodies, else UTF-16. The one-byte form halves what the vault's bodies
// take a second time and what a search reads.
class FoldedText {
public:
    FoldedText() = default;
    explicit FoldedText(QString text);
    // The fold of `text`, never held as UTF-16 when it fits one byte a
    // character.
    static FoldedText folding(QStringView text);

    qsizetype size() const { return m_isWide ? m_wide.size() : m_latin1.size(); }
    QString toString() const;
    CodeUnitPairs pairs() const;

    // Whether the text holds `part`, code unit for code unit.
    bool contains(QStringView part) const;
    // The same with the part's Latin-1 bytes made once for many texts;
    // absent when the part holds a character from U+0100 on.
    bool contains(QStringView part, const std::optional<QByteArray> &latin1Part) const;

    // One text always takes the same form, so equal texts have equal forms.
    bool operator==(const FoldedText &other) const
    {
        return m_isWide == other.m_isWide && m_latin1 == other.m_latin1 && m_wide == other.m_wide;
    }

    friend size_t qHash(const FoldedText &text, size_t seed = 0)
    {
        return text.m_isWide ? qHash(text.m_wide, seed) : qHash(text.m_latin1, seed);
    }

private:
    QByteArray m_latin1;
    QString m_wide;
    bool m_isWide = false;
};

// The Latin-1 bytes of `text`, absent when it holds a character from U+0100
// on.
std::optional<QByteArray> latin1Form(QStringView text);

} // namespace sarvinel
