// Variant rows: spawners that differ only in constants (colour, texture,
// size, count, sound, easing, pass ...) are one spawner and a table of those
// constants; a caller names a (spawner, variant) pair. The table bounds the
// variant, which may come from battle data.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <type_traits>

template <class Row, std::size_t N>
struct variant_table_t {
  std::array<Row, N> rows;

  // The row of `variant`, or null outside 0..N−1.
  template <std::integral Index>
  constexpr const Row* find(Index variant) const {
    if (variant < 0 || static_cast<unsigned long long>(variant) >= N) return nullptr;
    return &rows[static_cast<std::size_t>(variant)];
  }
  // The row a named variant (an enumerator below N) stands for.
  template <class Name>
    requires std::is_enum_v<Name>
  constexpr const Row& operator[](Name variant) const {
    return rows.at(static_cast<std::size_t>(variant));
  }
  static constexpr std::size_t size() { return N; }
};
