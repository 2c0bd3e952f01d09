// The battle fixture of the rules' tests: floors drawn as rows of text, units
// of a chosen size, place, facing, side and HP with passives from rows the
// test writes, 84-byte skill rows whose record views stay alive, and fixed
// seeds, all over a battle mode object on a game folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/rules_link.h"
#include "data/records.h"
#include "stratum/grid/grid_size.h"
#include "support/battle_mode_fixture.h"
#include "support/data_fixture.h"
#include "support/test_unit.h"

namespace battle_fixture {

namespace stratum = plovik::stratum;
namespace data = plovik::data;
namespace unit = plovik::battle::unit;
using data_test::record_t;
using point_t = plovik::horizontal_t<int32_t>;
using area_t = plovik::h_rect_t<int32_t>;
using mode_t = battle_test::mode_t;
using unit_test_support::test_unit_t;

// ---- Fixed seeds ----

// Script integers 6 to 11, from which a battle seeds its engines.
inline constexpr int32_t kBattleSeeds[6] = {11, 22, 33, 44, 55, 66};
// A 64-bit engine state (the rules' target shuffle starts from this one).
inline constexpr uint64_t kSeed64 = 88172645463325252ull;
// The program-wide 128-bit engine's words.
inline constexpr std::array<uint32_t, 4> kSeed128 = {123456789u, 362436069u, 521288629u, 88675123u};
// The program-wide 32-bit chance engine's state.
inline constexpr uint32_t kSeed32 = 2463534242u;
// Puts the program-wide engines (128-bit and 32-bit) into the states above.
void seed_program_engines();

// ---- Floors drawn as text ----

// Builds the battle's floor from rows of text as support/floor_art.h reads
// them ('#' a wall, '.' a passage, 'x' a closed passage, a digit a cell of
// that room; each room's door on a side is the passage cell next to it).
// False (logged by the floor) when it cannot be built.
bool build_floor(mode_t& battle, std::vector<std::string_view> rows);

// ---- Table rows ----

// A "btSkill" row (84 bytes), zero but for what is set.
class skill_row_t {
 public:
  explicit skill_row_t(int32_t id);
  skill_row_t& costs(int8_t mp, int8_t tp = 0, int16_t dp = 0);
  skill_row_t& display(int32_t id) { return put(L::value8, id); }
  skill_row_t& reach(int32_t range_id) { return put(L::value12, range_id); }  // +12
  skill_row_t& area(int32_t range_id) { return put(L::range_id, range_id); }  // +16
  skill_row_t& effect(int32_t code) { return put(L::type, code); }            // +28
  // Integer parameter n (0 to 4: +32 to +48), real parameter n (0 to 3: +52 to +64).
  skill_row_t& param(int n, int32_t value) { return put(L::int_param, value, n); }
  skill_row_t& real(int n, float value) { return put(L::real_param, value, n); }
  skill_row_t& effect_field(int32_t value) { return put(L::effect_field, value); }  // +68
  skill_row_t& flag72(uint8_t bits) { return put(L::flag72, bits); }
  // ORs bits into flag byte `byte` (76 to 83).
  skill_row_t& flag(int byte, uint8_t bits);

  int32_t id() const { return id_; }
  const record_t& row() const { return row_; }

 private:
  using L = data::skill_layout;
  template <class T>
  skill_row_t& put(const plovik::layout::field_t<T>& field, std::type_identity_t<T> value, int index = 0) {
    row_.set(field, value, static_cast<size_t>(index));
    return *this;
  }

  int32_t id_;
  record_t row_;
};

// Keeps copies of skill rows and hands out record views of them that stay
// valid while the store lives.
class skill_store_t {
 public:
  data::skill_record_t add(const skill_row_t& row);

 private:
  std::deque<std::string> rows_;
};

// A "btPassive" row: id, kind, first parameter (+16), values and factor, the
// second parameter (+20) and the flag byte (+44).
record_t passive_row(int32_t id, int32_t kind, int32_t param = 0, float value = 0.0f, float factor = 0.0f,
                     int32_t second = 0, uint8_t flags = 0);
// A condition row with its flag bytes +42 and +43.
record_t condition_row(int32_t id, uint8_t flags42 = 0, uint8_t flags43 = 0);
// A "btUnit" row of kind `kind` covering size x size cells, base HP 100.
record_t race_row(int32_t id, int32_t size, int32_t kind = 1);

// The fixture's races: kind 1 units of sizes 1, 2 and 3.
constexpr int32_t race_of_size(int32_t size) { return 0x01000600 + size; }

// ---- Units ----

// What a unit is made with; the setters chain.
struct unit_recipe_t {
  unit_recipe_t& size(int32_t cells) {
    return set(size_cells, cells);
  }                                                             // picks the fixture's race of that size
  unit_recipe_t& race(int32_t id) { return set(race_id, id); }  // another race of the unit table
  unit_recipe_t& at(point_t cell) { return set(top_left, cell); }
  unit_recipe_t& facing(int32_t d) { return set(dir, d); }
  unit_recipe_t& sides(uint8_t ally, uint8_t foe) {
    ally_flags = ally;
    return set(foe_flags, foe);
  }
  unit_recipe_t& hp(double value) { return set(hit_points, value); }
  unit_recipe_t& passive(int32_t id) {  // every btPassive row of the id, into the shared set
    passive_ids.push_back(id);
    return *this;
  }
  unit_recipe_t& condition(int32_t id) {  // a granting condition record, into the own set
    condition_ids.push_back(id);
    return *this;
  }

  int32_t size_cells = 1;
  int32_t race_id = 0;
  point_t top_left{0, 0};
  int32_t dir = 4;         // 0 north to 7 north-west
  uint8_t ally_flags = 0;  // bit 0 the player, bit 1 a valet, bit 2 rare
  uint8_t foe_flags = 1;   // bit 0 hostile, bit 1 a boss, bit 2 rare
  double hit_points = 100.0;
  std::vector<int32_t> passive_ids;
  std::vector<int32_t> condition_ids;

 private:
  template <class T>
  unit_recipe_t& set(T& field, T value) {
    field = value;
    return *this;
  }
};

// The side bytes of a unit's type word: ally_flags is byte 0, foe_flags byte 1.
inline uint32_t type_of_sides(uint8_t ally, uint8_t foe) { return uint32_t{ally} | uint32_t{foe} << 8; }

// ---- The fixture ----

class BattleTest : public battle_test::BattleModeTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the tables (the fixture's races first, then `units`) and mounts
  // them; records looked up before are stale afterwards.
  void set_tables(const std::vector<record_t>& passives, const std::vector<record_t>& conditions = {},
                  const std::vector<skill_row_t>& skills = {}, const std::vector<record_t>& units = {});

  // Builds the battle's floor from rows of text; false (with a test failure)
  // when it cannot be built.
  bool build_floor(std::vector<std::string_view> rows);
  const stratum::stratum_t& floor() const { return *mode_->stratum; }

  // A unit entered in the battle's unit list; the player (ally bit 0) also
  // becomes the battle's player.
  std::shared_ptr<test_unit_t> put_unit(const unit_recipe_t& recipe);
  // The game's own player unit of the fixture's size-1 race, entered the same way.
  std::shared_ptr<unit::player_unit_t> put_player_unit(point_t at);
  // A view of the row, valid for the test.
  data::skill_record_t skill(const skill_row_t& row) { return skills_.add(row); }

  std::shared_ptr<mode_t> mode_;

 private:
  skill_store_t skills_;
  plovik::battle::rules_table_t saved_rules_;
  stratum::grid_size_t saved_size_;
};

}  // namespace battle_fixture
