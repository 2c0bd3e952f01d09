// The draws of the stealing kinds: the theft weight of an item category, the
// dungeon record's theft engine and the weighted pick over shuffled
// candidates.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "battle/logic/support/weighted_pick.h"
#include "data/random.h"

namespace plovik::battle::logic {

// How likely a thief takes an item of the category; 0 outside the table.
double theft_weight(int32_t category);

// The dungeon record's theft engine for one steal: the record is marked
// changed when it opens and takes the advanced state back when it closes.
class theft_engine_t {
 public:
  theft_engine_t();
  ~theft_engine_t();
  theft_engine_t(const theft_engine_t&) = delete;
  theft_engine_t& operator=(const theft_engine_t&) = delete;

  // p >= 1 always, p <= 0 never (no draw), else p > one draw in [0, 1).
  bool chance(double p);
  // Uniform in [lo, hi] through the engine's 31-bit outputs.
  int32_t between(int32_t lo, int32_t hi);

  // Shuffles the candidates, draws r in [0, the weights' sum) and takes the
  // first candidate whose weight is above r, r lowered by each weight
  // passed; a walk that rounding carries past the end takes the last one.
  // The list must not be empty.
  template <class Value>
  Value pick(std::vector<weighted_entry_t<Value>>& candidates) {
    forward_shuffle(candidates, engine_);
    double total = 0.0;
    for (const weighted_entry_t<Value>& entry : candidates) total += entry.weight;
    double r = one_word_draw(engine_, total);
    for (const weighted_entry_t<Value>& entry : candidates) {
      if (r < entry.weight) return entry.value;
      r -= entry.weight;
    }
    return candidates.back().value;
  }

 private:
  uint32_t& state_;
  Xorshift::xorshift_t<32> engine_;
};

}  // namespace plovik::battle::logic
