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
    struct Segment {
        enum class Kind { number, letters };

        Kind kind = Kind::number;
        qint64 number = 0;
        QString letters;

        static Segment makeNumber(qint64 value) { return Segment{Kind::number, value, QString()}; }
        static Segment makeLetters(const QString &run) { return Segment{Kind::letters, 0, run}; }

        bool isNumber() const { return kind == Kind::number; }
        bool isLetters() const { return kind == Kind::letters; }

        bool operator==(const Segment &) const = default;
        // Number before letters, numbers by value, letter runs by their
        // letter value (ties of different runs by their scalars).
        friend bool operator<(const Segment &left, const Segment &right);
        friend bool operator>(const Segment &left, const Segment &right) { return right < left; }
        friend bool operator<=(const Segment &left, const Segment &right) { return !(right < left); }
        friend bool operator>=(const Segment &left, const Segment &right) { return !(left < right); }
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
