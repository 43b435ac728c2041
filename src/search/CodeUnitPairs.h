#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstdint>

namespace sarvinel {

// Which pairs of neighbouring UTF-16 code units a text holds, counted in
// 1024 classes of pairs: each lower-case ASCII letter is a class of its own,
// every digit one class and all other units share five. A text can hold a
// part only if it holds every pair class of the part, so a search skips a
// text that lacks one without reading it; a text that has them all must
// still be read, since a class stands for several pairs.
struct CodeUnitPairs {
    std::array<std::uint64_t, 16> bits{};

    static CodeUnitPairs of(QStringView text);
    // The same for a text held as Latin-1, one byte per character.
    static CodeUnitPairs ofLatin1(QByteArrayView text);

    // False when `text` cannot hold a part with the pairs `part`.
    bool mayHold(const CodeUnitPairs &part) const
    {
        std::uint64_t missing = 0;
        for (size_t i = 0; i < bits.size(); ++i)
            missing |= part.bits[i] & ~bits[i];
        return missing == 0;
    }

    bool operator==(const CodeUnitPairs &) const = default;
};

} // namespace sarvinel
