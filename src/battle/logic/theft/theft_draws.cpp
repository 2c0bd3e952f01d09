/*
 * Supplies the odds and random draws for stealing: a fixed weight per listed item category, and an
 * engine that works on its own copy of the dungeon record's random state. Opening the engine
 * copies the state in, draws advance the copy, and closing writes it back. Of two engines open on
 * the same record, the last one closed would decide the state that is kept.
 */
#include "battle/logic/theft/theft_draws.h"

#include <algorithm>
#include <array>
#include <utility>

#include "data/dungeon.h"

namespace plovik::battle::logic {
namespace theft_draws_local {

uint32_t& theft_state(data::dungeon_values_t& run) { return run.theft_state(); }

using weight_table_t = std::array<std::pair<int32_t, double>, 12>;

// Sorted by category for the lookup; built on first use.
const weight_table_t& weight_table() {
  static const weight_table_t table = [] {
    weight_table_t made = {{{0x21000020, 3.0},
                            {0x21000021, 3.0},
                            {0x21000022, 3.0},
                            {0x21000023, 3.0},
                            {0x21000024, 3.0},
                            {0x21000030, 6.0},
                            {0x21000040, 10.0},
                            {0x21000060, 20.0},
                            {0x21000061, 10.0},
                            {0x21000062, 1.0},
                            {0x21000063, 10.0},
                            {0x21000050, 3.0}}};
    // The entry for 0x21000050 stands last above, so the table must be put in order before
    // lower_bound can search it.
    std::sort(made.begin(), made.end());
    return made;
  }();
  return table;
}

}  // namespace theft_draws_local
using namespace theft_draws_local;

double theft_weight(int32_t category) {
  const weight_table_t& table = weight_table();
  // The search gives the first entry not below the key: 0x21000025 lands on 0x21000030, so the
  // category is compared again and the weight is 0.
  const auto found = std::lower_bound(table.begin(), table.end(), category,
                                      [](const auto& entry, int32_t key) { return entry.first < key; });
  return found != table.end() && found->first == category ? found->second : 0.0;
}

// state_ is declared before engine_, so it is bound before the engine is seeded from it; swapping
// the members would read an unbound reference.
theft_engine_t::theft_engine_t() : state_(theft_state(data::dungeon().touch())), engine_{state_} {}

theft_engine_t::~theft_engine_t() { state_ = engine_.x; }

bool theft_engine_t::chance(double p) { return Xorshift::chance(p, engine_); }

int32_t theft_engine_t::between(int32_t lo, int32_t hi) { return Xorshift::uniform_between(engine_, lo, hi); }

}  // namespace plovik::battle::logic
