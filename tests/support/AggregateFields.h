#pragma once

// Visits the fields of a plain struct (an aggregate without base classes)
// one by one, without the struct naming them: a test can then check every
// field of an inputs struct, including the ones added after the test was
// written.
//
// The number of fields is found by brace-initialising the struct with ever
// more placeholders that convert to any type; the fields are then reached
// through a structured binding of that many names.

#include <cstddef>
#include <type_traits>
#include <utility>

namespace sarvinel::testing {

namespace aggregate_fields_detail {

// Converts to a reference of any type; only used where nothing is evaluated.
struct AnyField {
    template <typename T>
    operator T &() const;
};

template <typename T, std::size_t... I>
constexpr bool initialisableWith(std::index_sequence<I...>)
{
    return requires { T{(void(I), AnyField{})...}; };
}

template <typename T, std::size_t N = 0>
constexpr std::size_t fieldCount()
{
    if constexpr (N > 64)
        return 0;
    else if constexpr (initialisableWith<T>(std::make_index_sequence<N + 1>()))
        return fieldCount<T, N + 1>();
    else
        return N;
}

} // namespace aggregate_fields_detail

template <typename T>
inline constexpr bool isWalkableAggregate = std::is_aggregate_v<T> && !std::is_array_v<T>;

template <typename T>
inline constexpr std::size_t aggregateFieldCount = aggregate_fields_detail::fieldCount<T>();

#define SARVINEL_FIELDS_1 f1
#define SARVINEL_FIELDS_2 SARVINEL_FIELDS_1, f2
#define SARVINEL_FIELDS_3 SARVINEL_FIELDS_2, f3
#define SARVINEL_FIELDS_4 SARVINEL_FIELDS_3, f4
#define SARVINEL_FIELDS_5 SARVINEL_FIELDS_4, f5
#define SARVINEL_FIELDS_6 SARVINEL_FIELDS_5, f6
#define SARVINEL_FIELDS_7 SARVINEL_FIELDS_6, f7
#define SARVINEL_FIELDS_8 SARVINEL_FIELDS_7, f8
#define SARVINEL_FIELDS_9 SARVINEL_FIELDS_8, f9
#define SARVINEL_FIELDS_10 SARVINEL_FIELDS_9, f10
#define SARVINEL_FIELDS_11 SARVINEL_FIELDS_10, f11
#define SARVINEL_FIELDS_12 SARVINEL_FIELDS_11, f12
#define SARVINEL_FIELDS_13 SARVINEL_FIELDS_12, f13
#define SARVINEL_FIELDS_14 SARVINEL_FIELDS_13, f14
#define SARVINEL_FIELDS_15 SARVINEL_FIELDS_14, f15
#define SARVINEL_FIELDS_16 SARVINEL_FIELDS_15, f16
#define SARVINEL_FIELDS_17 SARVINEL_FIELDS_16, f17
#define SARVINEL_FIELDS_18 SARVINEL_FIELDS_17, f18
#define SARVINEL_FIELDS_19 SARVINEL_FIELDS_18, f19
#define SARVINEL_FIELDS_20 SARVINEL_FIELDS_19, f20
#define SARVINEL_FIELDS_21 SARVINEL_FIELDS_20, f21
#define SARVINEL_FIELDS_22 SARVINEL_FIELDS_21, f22
#define SARVINEL_FIELDS_23 SARVINEL_FIELDS_22, f23
#define SARVINEL_FIELDS_24 SARVINEL_FIELDS_23, f24
#define SARVINEL_FIELDS_25 SARVINEL_FIELDS_24, f25
#define SARVINEL_FIELDS_26 SARVINEL_FIELDS_25, f26
#define SARVINEL_FIELDS_27 SARVINEL_FIELDS_26, f27
#define SARVINEL_FIELDS_28 SARVINEL_FIELDS_27, f28
#define SARVINEL_FIELDS_29 SARVINEL_FIELDS_28, f29
#define SARVINEL_FIELDS_30 SARVINEL_FIELDS_29, f30
#define SARVINEL_FIELDS_31 SARVINEL_FIELDS_30, f31
#define SARVINEL_FIELDS_32 SARVINEL_FIELDS_31, f32

#define SARVINEL_VISIT_FIELDS(n)                                                                                   \
    if constexpr (count == n) {                                                                                    \
        auto &[SARVINEL_FIELDS_##n] = value;                                                                       \
        [&](auto &...field) { (visit(field), ...); }(SARVINEL_FIELDS_##n);                                         \
    }

// Calls `visit` with each field of `value`, in declaration order. A struct
// of more fields than this knows does not compile, so none is skipped.
template <typename T, typename Visit>
void forEachAggregateField(T &value, Visit &&visit)
{
    using Plain = std::remove_cv_t<T>;
    static_assert(isWalkableAggregate<Plain>, "only plain structs have fields to visit");
    constexpr std::size_t count = aggregateFieldCount<Plain>;
    static_assert(count >= 1 && count <= 32, "the struct's fields could not be counted");
    SARVINEL_VISIT_FIELDS(1)
    SARVINEL_VISIT_FIELDS(2)
    SARVINEL_VISIT_FIELDS(3)
    SARVINEL_VISIT_FIELDS(4)
    SARVINEL_VISIT_FIELDS(5)
    SARVINEL_VISIT_FIELDS(6)
    SARVINEL_VISIT_FIELDS(7)
    SARVINEL_VISIT_FIELDS(8)
    SARVINEL_VISIT_FIELDS(9)
    SARVINEL_VISIT_FIELDS(10)
    SARVINEL_VISIT_FIELDS(11)
    SARVINEL_VISIT_FIELDS(12)
    SARVINEL_VISIT_FIELDS(13)
    SARVINEL_VISIT_FIELDS(14)
    SARVINEL_VISIT_FIELDS(15)
    SARVINEL_VISIT_FIELDS(16)
    SARVINEL_VISIT_FIELDS(17)
    SARVINEL_VISIT_FIELDS(18)
    SARVINEL_VISIT_FIELDS(19)
    SARVINEL_VISIT_FIELDS(20)
    SARVINEL_VISIT_FIELDS(21)
    SARVINEL_VISIT_FIELDS(22)
    SARVINEL_VISIT_FIELDS(23)
    SARVINEL_VISIT_FIELDS(24)
    SARVINEL_VISIT_FIELDS(25)
    SARVINEL_VISIT_FIELDS(26)
    SARVINEL_VISIT_FIELDS(27)
    SARVINEL_VISIT_FIELDS(28)
    SARVINEL_VISIT_FIELDS(29)
    SARVINEL_VISIT_FIELDS(30)
    SARVINEL_VISIT_FIELDS(31)
    SARVINEL_VISIT_FIELDS(32)
}

#undef SARVINEL_VISIT_FIELDS

} // namespace sarvinel::testing
