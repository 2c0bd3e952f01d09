/*
 * Makes what a test of the battle rules stands on: table rows, a drawn floor, units and fixed
 * engine states. SetUp saves the shared rules table and grid size, writes the tables and seeds,
 * then makes the mode and publishes it through battle_holder; TearDown takes this back. Units are
 * made from race rows, so the tables must be mounted before a unit is put.
 */
#include "support/battle_fixture.h"

#include <algorithm>
#include <utility>

#include "battle/mode/battle_mode.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_types.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/tables.h"
#include "plib/chance_engine.h"
#include "plib/xorshift.h"
#include "stratum/grid/stratum.h"
#include "support/floor_art.h"

namespace battle_fixture {

// These engines are shared by the whole program, so without this a test's draws would depend on
// what ran before it.
void seed_program_engines() {
  plovik::Xorshift::xorshift_t<128>& engine = plovik::Xorshift::global();
  engine.x = kSeed128[0];
  engine.y = kSeed128[1];
  engine.z = kSeed128[2];
  engine.w = kSeed128[3];
  plovik::Xorshift::chance_engine().x = kSeed32;
}

// ---- Floors ----

bool build_floor(mode_t& battle, std::vector<std::string_view> rows) {
  return battle.stratum->build(*battle.draws, *battle.advancers, floor_art::fill_of(std::move(rows)));
}

// ---- Rows ----

skill_row_t::skill_row_t(int32_t id) : id_(id), row_(data::skill_layout{}, id) {}

skill_row_t& skill_row_t::costs(int8_t mp, int8_t tp, int16_t dp) {
  using L = data::skill_layout;
  // A negative `tp` is stored as its unsigned byte: -1 goes in as 255.
  row_.set(L::count, mp).set(L::resolution_byte, static_cast<uint8_t>(tp)).set(L::level_value, dp);
  return *this;
}
skill_row_t& skill_row_t::flag(int byte, uint8_t bits) {
  // EXPECT_TRUE records a failure but does not stop, so the return below is what keeps the index
  // in range.
  EXPECT_TRUE(byte >= 76 && byte <= 83) << "flag byte " << byte;
  if (byte < 76 || byte > 83) return *this;
  // The field counts from byte 76: byte 78 is index 2, and bits 4 over an old value of 1 store 5.
  const auto index = static_cast<size_t>(byte - 76);
  const uint8_t old = static_cast<uint8_t>(row_.bytes()[static_cast<size_t>(byte)]);
  row_.set(data::skill_layout::flags, static_cast<uint8_t>(old | bits), index);
  return *this;
}

data::skill_record_t skill_store_t::add(const skill_row_t& row) {
  // A deque's emplace_back leaves earlier strings where they are, so the raw pointers in views
  // handed out before stay good.
  const std::string& kept = rows_.emplace_back(row.row().bytes());
  return data::skill_record_t(reinterpret_cast<const uint8_t*>(kept.data()));
}

record_t passive_row(int32_t id, int32_t kind, int32_t param, float value, float factor, int32_t second,
                     uint8_t flags) {
  using L = data::passive_layout;
  record_t r(L{}, id);
  // The names cross here: `second` fills element 0 of L::value, while `value` goes to
  // L::first_amount below.
  r.set(L::kind, kind).set(L::target, param).set(L::value, second, 0);
  r.set(L::first_amount, value).set(L::second_amount, factor).set(L::flags, flags);
  return r;
}

record_t condition_row(int32_t id, uint8_t flags42, uint8_t flags43) {
  using L = data::condition_layout;
  record_t r(L{}, id);
  r.set(L::flags42, flags42).set(L::flags43, flags43);
  return r;
}

record_t race_row(int32_t id, int32_t size, int32_t kind) {
  using L = data::unit_layout;
  record_t r(L{}, id);
  r.set(L::type, kind).set(L::create_value, size).set(L::base, 100.0f, 0);
  return r;
}

// ---- The fixture ----

void BattleTest::SetUp() {
  BattleModeTest::SetUp();
  // Saved before anything below can change it; the test then starts from an empty table.
  saved_rules_ = plovik::battle::rules_table();
  plovik::battle::rules_table() = {};
  saved_size_ = stratum::grid_size();
  seed_program_engines();
  set_tables({});
  // Set before the mode is made, so that the battle finds these integers when it seeds from them.
  set_variables(kBattleSeeds);
  mode_ = make_mode();
  plovik::battle::battle_holder = std::make_shared<plovik::battle::battle_process_t>(mode_);
  unit::has_seeds_t::set_clock(nullptr);
}

void BattleTest::TearDown() {
  unit::has_seeds_t::set_clock(nullptr);
  // Both of the fixture's handles on the mode are dropped before the shared rules and grid size
  // are put back.
  plovik::battle::battle_holder.reset();
  mode_.reset();
  plovik::battle::rules_table() = saved_rules_;
  stratum::set_grid_size(saved_size_.width, saved_size_.height);
  BattleModeTest::TearDown();
}

void BattleTest::set_tables(const std::vector<record_t>& passives, const std::vector<record_t>& conditions,
                            const std::vector<skill_row_t>& skills, const std::vector<record_t>& units) {
  std::vector<record_t> races;
  // Rows 0x01000601 to 0x01000603 go in with every call, so the default race of a recipe is found
  // even when a test passes no units.
  for (int32_t size = 1; size <= 3; ++size) races.push_back(race_row(race_of_size(size), size));
  races.insert(races.end(), units.begin(), units.end());
  file("btUnit", data_test::fld0(races));
  file("btPassive", data_test::fld0(passives));
  file("btCondition", data_test::fld0(conditions));
  // The skill table is looked up by id in ascending order.
  std::vector<skill_row_t> sorted = skills;
  // A stable sort keeps rows that share an id in the order the test gave them.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const skill_row_t& a, const skill_row_t& b) { return a.id() < b.id(); });
  std::vector<record_t> skill_rows;
  for (const skill_row_t& s : sorted) skill_rows.push_back(s.row());
  file("btSkill", data_test::fld0(skill_rows));
  // The files must all be written before the mount, and the loaded tables dropped after it, or
  // lookups could still see old rows.
  mount();
  data::reset_all_tables();
  // The bag's items hold views into the tables just replaced: an earlier
  // test's items would read freed records through the party's passives.
  data::bag_section().reset();
  data::invalidate_passives();
}

bool BattleTest::build_floor(std::vector<std::string_view> rows) {
  const bool built = battle_fixture::build_floor(*mode_, std::move(rows));
  // This does not end the test either; a caller that cannot go on without a floor must check the
  // result.
  EXPECT_TRUE(built) << "the drawn floor was not built";
  return built;
}

std::shared_ptr<test_unit_t> BattleTest::put_unit(const unit_recipe_t& recipe) {
  // A nonzero race_id wins and size_cells is then ignored; with both at their defaults the race is
  // 0x01000601.
  const data::unit_record_t race =
      data::find_unit_record(recipe.race_id ? recipe.race_id : race_of_size(recipe.size_cells));
  EXPECT_TRUE(race) << "no unit row for the unit";
  // The default sides, ally 0 and foe 1, give the type word 0x100.
  std::shared_ptr<test_unit_t> made = unit_test_support::make_test_unit(
      mode_.get(), mode_->object_counter.get(), race, type_of_sides(recipe.ally_flags, recipe.foe_flags));
  made->move_to(recipe.top_left.x, recipe.top_left.y);
  made->dir = recipe.dir;
  made->hp_value = recipe.hit_points;
  for (int32_t id : recipe.passive_ids) data::add_passives(made->shared, id, 1);
  for (int32_t id : recipe.condition_ids) {
    const data::condition_record_t granting = data::find_condition_record(id);
    EXPECT_TRUE(granting) << "no condition row " << id;
    // An unknown id fails the test, but the unit is still made without that condition.
    if (granting) made->add_passive(granting, 1.0);
  }
  mode_->units[made->id()] = made;
  // The held player reference is cleared so that the battle does not keep an earlier player in
  // place of this one.
  if (recipe.ally_flags & unit::type_word::kPlayer) mode_->player_ref.reset();
  return made;
}

std::shared_ptr<unit::player_unit_t> BattleTest::put_player_unit(point_t at) {
  // The race is looked up without a check, relying on the size 1 row that set_tables writes.
  const unit::unit_init_t init = unit::unit_init_t::from_args(mode_.get(), mode_->object_counter.get(),
                                                              data::find_unit_record(race_of_size(1)), 0, 0,
                                                              0, unit::type_word::kPlayer, {1u, 2u, 3u, 4u});
  auto made = std::make_shared<unit::player_unit_t>(init);
  made->move_to(at.x, at.y);
  mode_->units[made->id()] = made;
  mode_->player_ref.reset();
  return made;
}

}  // namespace battle_fixture
