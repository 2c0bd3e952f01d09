/*
 * Readies weighted tables for drawing: prepare() orders the entries, sums their weights and hands
 * the sum to the virtual reset(), so a hit-check table sets its hit chance in the same pass.
 */
#include "battle/distributer/distributer.h"

#include <algorithm>
#include <utility>

#include "battle/mode/seeding.h"
#include "plib/uniform_word.h"

namespace plovik::battle {

void distributer_t<void>::reset(double total) {
  if (total <= 0.0) return;
  low = 0.0;
  high = total - 1.0;
}

void distributer_t<void>::prepare() {
  const size_t n = entries.size();
  if (n >= 3) {
    // The table's own engine does not move: draws after a prepare replay.
    Xorshift::xorshift_t<64> shuffle = draw_engine;
    for (size_t i = 1; i < n; ++i) {
      const uint32_t j = Xorshift::word_below(shuffle, static_cast<uint32_t>(i + 1));
      std::swap(entries[i], entries[j]);
    }
  }
  if (n >= 2) {
    size_t heaviest = n - 1;
    // Strict comparison from the back, so among equal weights the later entry wins.
    for (size_t k = n - 1; k-- > 0;)
      if (entries[k].weight > entries[heaviest].weight) heaviest = k;
    // Weights 2, 9, 5 find index 1 and become 5, 2, 9, the others keeping their cyclic order.
    std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(heaviest) + 1, entries.end());
  }
  double total = 0.0;
  for (const entry_t& entry : entries) total += entry.weight;
  reset(total);
}

void hitcheck_distributer_t<void>::reset(double total) {
  if (total <= 0.0) {
    // The old range stays; only the chance drops to zero.
    hit_chance = 0.0;
    return;
  }
  low = 0.0;
  high = total - 1.0;
  hit_chance = 0.1;
}

hitcheck_distributer_t<gameid::RACE_ID>::hitcheck_distributer_t(const Xorshift::xorshift_t<128>& seeds,
                                                                uint32_t word)
    : hitcheck_distributer_t<void>(seeded_engine(seeds, word, word, 0), seeded_engine(seeds, word, word, 0)) {
}

}  // namespace plovik::battle
