#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringView>

namespace sarvinel {

// A Folgezettel address such as 4, 4a, 4a1: a root number followed by
// alternating runs of letters and numbers. Its order is the box order of
// placed cards everywhere in the application.
struct FolgezettelID {
    // One run of the address: a number, or letters held in lower case.
    // Every placed card keeps its address's segments for as long as the
    // index (twelve of them on average in a large box), so a segment is
    // kept in 16 bytes: a run of lower-case ASCII letters as its letter
    // value, which spells it exactly, and only a rarer run as text.
    class Segment {
    public:
        enum class Kind : quint8 { number, letters };

        Segment() = default;
        static Segment makeNumber(qint64 value) { return Segment(Kind::number, value, noSpelling); }
        static Segment makeLetters(const QString &run);

        Kind kind() const { return m_kind; }
        bool isNumber() const { return m_kind == Kind::number; }
        bool isLetters() const { return m_kind == Kind::letters; }
        // The value of a number; 0 for letters.
        qint64 number() const { return isNumber() ? m_value : 0; }
        // The letters of a letter run; empty for a number.
        QString letters() const;
        // Whether the run is lower-case ASCII letters whose letter value
        // (`folgezettelLetterValue`) tells it from every other run; that
        // value is then `plainLetterValue()`.
        bool isPlainLetters() const { return isLetters() && m_spelling == noSpelling; }
        qint64 plainLetterValue() const { return isPlainLetters() ? m_value : 0; }

        // Equal runs are held alike, field for field.
        bool operator==(const Segment &) const = default;
        // Number before letters, numbers by value, letter runs by their
        // letter value (ties of different runs by their scalars).
        friend bool operator<(const Segment &left, const Segment &right);
        friend bool operator>(const Segment &left, const Segment &right) { return right < left; }
        friend bool operator<=(const Segment &left, const Segment &right) { return !(right < left); }
        friend bool operator>=(const Segment &left, const Segment &right) { return !(left < right); }
        friend size_t qHash(const Segment &segment, size_t seed);

    private:
        static constexpr qint32 noSpelling = -1;

        Segment(Kind kind, qint64 value, qint32 spelling)
            : m_value(value)
            , m_spelling(spelling)
            , m_kind(kind)
        {
        }

        // A number's value, a plain letter run's letter value, else 0.
        qint64 m_value = 0;
        // Where another letter run's text is kept (one entry for each
        // distinct such run, shared by every address that has it).
        qint32 m_spelling = noSpelling;
        Kind m_kind = Kind::number;
    };

    struct Conformance {
        enum class Kind { valid, legacy, invalid };

        Kind kind = Kind::valid;
        QString reason;

        static Conformance valid() { return Conformance{Kind::valid, QString()}; }
        static Conformance legacy(const QString &reason) { return Conformance{Kind::legacy, reason}; }
        static Conformance invalid(const QString &reason) { return Conformance{Kind::invalid, reason}; }

        bool isValid() const { return kind == Kind::valid; }
        bool isLegacy() const { return kind == Kind::legacy; }
        bool isInvalid() const { return kind == Kind::invalid; }

        bool operator==(const Conformance &) const = default;
    };

    // Trimmed input for a valid or legacy address; the untouched input for
    // an invalid one.
    QString rawValue;
    // Empty for an invalid address.
    QList<Segment> segments;
    Conformance conformance;

    // Never fails: every outcome is expressed by the conformance.
    static FolgezettelID parse(QStringView text);
    // The same; an address with nothing to trim shares the text's characters.
    static FolgezettelID parse(const QString &text);

    // The segments joined by " / ", numbers grouped as in the current locale
    // ("4 / a / 12"); empty for an invalid address.
    QString segmentDisplayText() const;

    bool operator==(const FolgezettelID &) const = default;
    // Negative, zero or positive as `left` comes before, with or after
    // `right` in the canonical order below.
    static int compare(const FolgezettelID &left, const FolgezettelID &right);
    // The canonical order: invalid addresses last, segments compared in
    // turn, a prefix first, equal segments decided by the raw texts.
    friend bool operator<(const FolgezettelID &left, const FolgezettelID &right);
    friend bool operator>(const FolgezettelID &left, const FolgezettelID &right) { return right < left; }
    friend bool operator<=(const FolgezettelID &left, const FolgezettelID &right) { return !(right < left); }
    friend bool operator>=(const FolgezettelID &left, const FolgezettelID &right) { return !(left < right); }
};

// True when every user-perceived character of `text` is a number in the
// Unicode sense (the digits of any script, fractions, Roman numerals): what
// a root address typed by the user may hold. False for empty text.
bool isNumericRootText(QStringView text);

// The value of a lower-case letter run in bijective base 26 (a = 1, z = 26,
// aa = 27). Saturates at the largest 64-bit value instead of overflowing.
qint64 folgezettelLetterValue(QStringView run);

size_t qHash(const FolgezettelID::Segment &segment, size_t seed = 0);
size_t qHash(const FolgezettelID::Conformance &conformance, size_t seed = 0);
size_t qHash(const FolgezettelID &id, size_t seed = 0);

} // namespace sarvinel
