// An enemy's "npc" block from a saved battle: the reader refuses what is
// damaged without reading past the bytes, and whatever it accepts is written
// back in a form that reads to the same state.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "battle/unit/enemy_record.h"

namespace {

bool same(const plovik::battle::unit::enemy_state_t& a, const plovik::battle::unit::enemy_state_t& b) {
  const bool hp_same = a.hp == b.hp || (std::isnan(a.hp) && std::isnan(b.hp));
  return a.levels.level == b.levels.level && a.levels.best_level == b.levels.best_level &&
         a.levels.experience == b.levels.experience && a.base_level == b.base_level && hp_same &&
         a.own.size() == b.own.size() && a.items.size() == b.items.size() && a.carried == b.carried &&
         a.changed_race == b.changed_race;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using plovik::battle::unit::enemy_state_t;
  enemy_state_t state = enemy_state_t::initial();
  if (!plovik::battle::unit::decode_enemy_state(std::span<const uint8_t>(data, size), state).empty()) return 0;
  const std::vector<uint8_t> again = plovik::battle::unit::encode_enemy_state(state);
  enemy_state_t read = enemy_state_t::initial();
  if (!plovik::battle::unit::decode_enemy_state(again, read).empty() || !same(state, read)) std::abort();
  return 0;
}
