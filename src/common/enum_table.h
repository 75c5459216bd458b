#pragma once
// What each value of an enumeration stands for (a text, a colour ...), held
// as one table of pairs rather than spread over a switch: the table is read
// in order, and a value it does not hold gets the fallback.

#include <cstddef>

namespace qarv {

template <typename Enum, typename Value>
struct EnumEntry {
    Enum key;
    Value value;
};

template <typename Enum, typename Value, std::size_t N>
constexpr Value lookup(const EnumEntry<Enum, Value> (&table)[N], Enum key, Value fallback = {}) {
    for (const EnumEntry<Enum, Value>& entry : table) {
        if (entry.key == key) return entry.value;
    }
    return fallback;
}

// Whether the table holds the enumeration's values from the first one to
// `last`, each once and in their order: what a static_assert beside a table
// checks, so that a value added to the enumeration is not left out unseen.
template <typename Enum, typename Value, std::size_t N>
constexpr bool coversInOrder(const EnumEntry<Enum, Value> (&table)[N], Enum last) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(table[i].key) != i) return false;
    }
    return static_cast<std::size_t>(last) + 1 == N;
}

}  // namespace qarv
