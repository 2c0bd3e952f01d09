// Colour kinds: battle data names an effect's colour by a small integer, 1
// red, 2 blue, 3 green, 4 yellow, 5 purple, 6 orange; each spawner maps it
// through a table of its own with one row per kind it knows and one row for
// every other value.
#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>

template <class Row, std::size_t N>
class kind_table_t {
 public:
  // `kinds[i]` is the row of kind i + 1.
  constexpr kind_table_t(const std::array<Row, N>& kinds, const Row& other) : kinds_(kinds), other_(other) {}

  // The row of kind 1..N; any other kind takes the other row.
  template <std::integral Kind>
  constexpr const Row& operator[](Kind kind) const {
    if (kind < 1 || static_cast<unsigned long long>(kind) > N) return other_;
    return kinds_[static_cast<std::size_t>(kind) - 1];
  }
  // A kind held in a float is truncated toward zero first (1.9 is 1, −0.5
  // is 0); NaN and values beyond the rows take the other row.
  template <std::floating_point Kind>
  const Row& operator[](Kind kind) const {
    if (!(kind >= 1 && kind < static_cast<Kind>(N) + 1)) return other_;
    return kinds_[static_cast<std::size_t>(std::trunc(kind)) - 1];
  }

  const Row& other() const { return other_; }
  static constexpr std::size_t size() { return N; }

 private:
  std::array<Row, N> kinds_;
  Row other_;
};

template <class Row, std::size_t N>
kind_table_t(const std::array<Row, N>&, const Row&) -> kind_table_t<Row, N>;
