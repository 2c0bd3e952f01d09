// A small concrete unit for the unit tests: level, HP, passive sets and the
// kind's extra bonus are plain fields the test sets.
#pragma once

#include <memory>

#include "battle/unit/npc_unit.h"
#include "battle/unit/unit_init.h"
#include "data/passive_set.h"

namespace unit_test_support {

namespace unit = plovik::battle::unit;
namespace data = plovik::data;

// A concrete unit whose answers come from public fields, so a test can set a state directly and
// then call the code that reads it through the base class. Level and experience setters change
// nothing, while set_hp does store its value. The factory function builds the unit's init record
// from a battle and an id counter, then wraps the unit in a shared pointer.
class test_unit_t : public unit::npc_unit_t {
 public:
  explicit test_unit_t(const unit::unit_init_t& init, bool follows = false) : npc_unit_t(init, follows) {}

  // Current, base and peak level share one field, so a test cannot make them differ.
  int32_t level() override { return level_value; }
  int32_t base_level() override { return level_value; }
  int32_t peak_level() override { return level_value; }
  int32_t level_cap() override { return 99; }
  unit::level_result_t set_level(int32_t) override { return {}; }
  unit::level_result_t add_exp(int32_t) override { return {}; }
  int32_t fix_exp(int32_t) override { return level_value; }
  double hp() override { return hp_value; }
  int set_hp(double value, bool, double) override { return set_hp(value, false); }
  int set_hp(double value, bool) override {
    // The value is stored without clamping to a range: set_hp(-5, false) leaves hp() at -5.
    hp_value = value;
    return 0;
  }
  unit::speed_t speed() override { return {2, false}; }
  unit::stats_t bonus(const unit::stats_t&) override { return extra_bonus; }
  void add_bonus(unit::stats_t& stats, const unit::stats_t& base) override {
    // Goes through the virtual bonus(), so a subclass that overrides it changes this sum as well.
    // With stats[0] at 10 and extra_bonus[0] at 3, stats[0] becomes 13.
    const unit::stats_t b = bonus(base);
    for (size_t i = 0; i < stats.size(); ++i) stats[i] += b[i];
  }
  const data::passive_set_t& shared_passives() override { return shared; }
  data::condition_set_t& own_passives_mut() override { return own; }
  // Clearing has_own makes this return null, as for a unit without a set of its own;
  // own_passives_mut still gives access to the field.
  const data::condition_set_t* own_passives() override { return has_own ? &own : nullptr; }

  int32_t level_value = 1;
  double hp_value = 100.0;
  unit::stats_t extra_bonus{};
  data::passive_set_t shared;
  data::condition_set_t own;
  bool has_own = true;
};

// A unit of the battle with the next id of its counter.
inline std::shared_ptr<test_unit_t> make_test_unit(plovik::battle::system_t::implement_t* battle,
                                                   int32_t* counter, data::unit_record_t race = {},
                                                   uint32_t type = 0, bool follows = false) {
  const unit::unit_init_t init =
      unit::unit_init_t::from_args(battle, counter, race, 0, 0, 0, type, {1u, 2u, 3u, 4u});
  return std::make_shared<test_unit_t>(init, follows);
}

}  // namespace unit_test_support
