// Weighted random picks over {weight, value} lists and the forward shuffle
// the rules use over an engine the caller supplies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/random.h"

namespace plovik::battle::logic {

template <class Value>
struct weighted_entry_t {
  double weight = 0.0;
  Value value{};
};

// The walk shared by every pick: the first entry with r <= its weight, r
// lowered by each weight passed. A walk that runs past its end (rounding, or
// a total larger than the weights' sum) takes the last entry; an empty list
// gives a default value.
template <class Value>
Value weighted_walk(std::span<const weighted_entry_t<Value>> entries, double r) {
  if (entries.empty()) return Value{};
  for (const weighted_entry_t<Value>& entry : entries) {
    if (r <= entry.weight) return entry.value;
    r -= entry.weight;
  }
  return entries.back().value;
}

// r in [0, total) from one step of the one-word engine: (state >> 1) / 2^31.
inline double one_word_draw(Xorshift::xorshift_t<32>& engine, double total) {
  return engine.next() / 2147483648.0 * total;
}

// The one-word engine with the caller's total (the defeat accounting). The
// engine steps once even for an empty list, as the draw comes first.
template <class Value>
Value pick_weighted(const std::vector<weighted_entry_t<Value>>& entries, double total,
                    Xorshift::xorshift_t<32>& engine) {
  const double r = one_word_draw(engine, total);
  return weighted_walk<Value>(entries, r);
}

// The one-word engine with the total summed from the list (cremation).
template <class Value>
Value pick_weighted(const std::vector<weighted_entry_t<Value>>& entries, Xorshift::xorshift_t<32>& engine) {
  double total = 0.0;
  for (const weighted_entry_t<Value>& entry : entries) total += entry.weight;
  return pick_weighted(entries, total, engine);
}

// The 64-bit decision engine with the caller's total (summoning): r = the
// engine's next real in [0, 1) times the total.
template <class Value>
Value pick_weighted(const std::vector<weighted_entry_t<Value>>& entries, double total,
                    Xorshift::xorshift_t<64>& engine) {
  const double r = engine.next_real() * total;
  return weighted_walk<Value>(entries, r);
}

// The forward shuffle: for i from the second element to the last, element i
// swaps with one drawn uniformly among the first i + 1. One definition with
// the game data's shuffles, so every caller draws the same steps.
template <class T, int Bits>
void forward_shuffle(std::vector<T>& values, Xorshift::xorshift_t<Bits>& engine) {
  Xorshift::shuffle(values, engine);
}

}  // namespace plovik::battle::logic
