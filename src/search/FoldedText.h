#pragma once

#include "search/CodeUnitPairs.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <optional>

namespace sarvinel {

// A folded text as a search record keeps it for as long as the index lives,
// in the smallest of three forms: one byte per character when every
// character lies below U+0100, as in most card bodies; else UTF-8 when that
// takes no more room than UTF-16, as in a body of Latin script with a few
// letters beyond Latin-1; else UTF-16. The byte forms halve what the vault's
// bodies take a second time and what a search reads. UTF-8 finds a part just
// where UTF-16 does because both encode the same characters and neither
// lets one character's units begin inside another's; so only a well-formed
// text is held as UTF-8.
class FoldedText {
public:
    FoldedText() = default;
    explicit FoldedText(QString text);
    // The fold of `text`, never held as UTF-16 when it fits one byte a
    // character.
    static FoldedText folding(QStringView text);

    // In UTF-16 code units, whatever the form.
    qsizetype size() const;
    QString toString() const;
    CodeUnitPairs pairs() const;

    // Whether the text holds `part`, code unit for code unit.
    bool contains(QStringView part) const;
    // The same with the part's forms made once for many texts: its Latin-1
    // bytes, absent when it holds a character from U+0100 on, and its UTF-8,
    // absent when it is not well-formed UTF-16.
    bool contains(QStringView part, const std::optional<QByteArray> &latin1Part,
        const std::optional<QByteArray> &utf8Part) const;

    // One text always takes the same form, so equal texts have equal forms.
    bool operator==(const FoldedText &other) const
    {
        return m_form == other.m_form && m_bytes == other.m_bytes && m_wide == other.m_wide;
    }

    friend size_t qHash(const FoldedText &text, size_t seed = 0)
    {
        return text.m_form == Form::utf16 ? qHash(text.m_wide, seed) : qHash(text.m_bytes, seed);
    }

private:
    enum class Form : quint8 { latin1, utf8, utf16 };

    // The Latin-1 or UTF-8 bytes.
    QByteArray m_bytes;
    QString m_wide;
    Form m_form = Form::latin1;
};

// The Latin-1 bytes of `text`, absent when it holds a character from U+0100
// on.
std::optional<QByteArray> latin1Form(QStringView text);
// The UTF-8 of `text`, absent when it is not well-formed UTF-16 (a lone
// surrogate has no UTF-8).
std::optional<QByteArray> utf8Form(QStringView text);

} // namespace sarvinel
