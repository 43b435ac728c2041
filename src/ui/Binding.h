#pragma once

#include <functional>

namespace sarvinel {

// A value that a host owns and a view may read and write: the view reads it
// through `get` when it needs the current value and writes through `set`.
// Either may be left empty: reading then gives a default value and writing
// does nothing.
template <typename T>
struct Binding {
    std::function<T()> get;
    std::function<void(const T &)> set;

    T value() const { return get ? get() : T(); }
    void setValue(const T &value) const
    {
        if (set)
            set(value);
    }
};

} // namespace sarvinel
