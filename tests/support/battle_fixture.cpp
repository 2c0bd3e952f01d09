#include "support/battle_fixture.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "battle/mode/battle_mode.h"
#include "battle/unit/unit_types.h"
#include "data/passive_set.h"
#include "data/tables.h"
#include "plib/chance_engine.h"
#include "plib/xorshift.h"
#include "stratum/grid/stratum.h"

namespace battle_fixture {

void seed_program_engines() {
  plovik::Xorshift::xorshift_t<128>& engine = plovik::Xorshift::global();
  engine.x = kSeed128[0];
  engine.y = kSeed128[1];
  engine.z = kSeed128[2];
  engine.w = kSeed128[3];
  plovik::Xorshift::chance_engine().x = kSeed32;
}

// ---- Floors ----

ascii_floor_t parse_floor(const std::vector<std::string_view>& rows) {
  ascii_floor_t floor;
  if (rows.empty() || rows.front().empty()) {
    ADD_FAILURE() << "a floor needs at least one row of cells";
    return {};
  }
  floor.width = static_cast<int32_t>(rows.front().size());
  floor.height = static_cast<int32_t>(rows.size());
  for (int32_t y = 0; y < floor.height; ++y) {
    const std::string_view row = rows[static_cast<size_t>(y)];
    if (static_cast<int32_t>(row.size()) != floor.width) {
      ADD_FAILURE() << "floor row " << y << " is " << row.size() << " cells wide, not " << floor.width;
      return {};
    }
    for (int32_t x = 0; x < floor.width; ++x) {
      const char c = row[static_cast<size_t>(x)];
      stratum::cell_t cell;  // a wall
      if (c >= '1' && c <= '9') {
        cell = {0, stratum::kRoomCell, c - '0', 1, 0, {0, 0}};
        floor.room_count = std::max(floor.room_count, static_cast<uint32_t>(c - '0'));
      } else if (c == '.') {
        cell = {0, stratum::kPassageCell, -1, 1, 0, {0, 0}};
      } else if (c != '#') {
        ADD_FAILURE() << "floor cell (" << x << ", " << y << ") is '" << c
                      << "', not '#', '.' or a room digit";
        return {};
      }
      floor.cells.push_back(cell);
    }
  }
  floor.exits.resize(floor.room_count);
  const auto cell_at = [&](int32_t x, int32_t y) -> const stratum::cell_t* {
    if (x < 0 || y < 0 || x >= floor.width || y >= floor.height) return nullptr;
    return &floor.cells[static_cast<size_t>(floor.at(x, y))];
  };
  constexpr int32_t kSides[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  for (int32_t y = 0; y < floor.height; ++y)
    for (int32_t x = 0; x < floor.width; ++x) {
      const stratum::cell_t* cell = cell_at(x, y);
      if (cell->kind != stratum::kPassageCell) continue;
      for (const auto& side : kSides) {
        const stratum::cell_t* next = cell_at(x + side[0], y + side[1]);
        if (next && next->kind == stratum::kRoomCell)
          floor.exits[static_cast<size_t>(next->room - 1)].push_back(floor.at(x, y));
      }
    }
  for (std::vector<stratum::grid_no>& list : floor.exits) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return floor;
}

stratum::fill_function_t fill_of(const ascii_floor_t& floor) {
  return [floor](ROGUE::CRogueMap& map) {
    if (!map.CreateFromCells(floor.width, floor.height, floor.cells))
      throw std::domain_error("the drawn floor's cells do not match its size");
    // Rooms without generator blocks: their exits are set once the floor stands.
    map.rooms.assign(floor.room_count, ROGUE::Rect{});
    map.room_cells.assign(floor.room_count, ROGUE::Rect{});
    for (uint32_t room = 1; room <= floor.room_count; ++room) {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      if (map.GetRoomBounds(static_cast<int>(room), &x0, &y0, &x1, &y1))
        map.room_cells[room - 1] = ROGUE::Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
  };
}

bool build_floor(mode_t& battle, const ascii_floor_t& floor) {
  if (floor.cells.empty()) return false;
  if (!battle.stratum->build(*battle.draws, *battle.advancers, fill_of(floor))) return false;
  stratum::implement_t& built = *battle.stratum->implementation();
  built.room_doors = floor.exits;
  try {
    built.routes = stratum::routes_t(built.grid(), built.room_doors);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "the drawn floor's routes: " << e.what();
    return false;
  }
  return true;
}

// ---- Rows ----

skill_row_t::skill_row_t(int32_t id) : id_(id), row_(data::skill_layout{}, id) {}

skill_row_t& skill_row_t::costs(int8_t mp, int8_t tp, int16_t dp) {
  using L = data::skill_layout;
  row_.set(L::count, mp).set(L::resolution_byte, static_cast<uint8_t>(tp)).set(L::level_value, dp);
  return *this;
}
skill_row_t& skill_row_t::display(int32_t id) {
  row_.set(data::skill_layout::value8, id);
  return *this;
}
skill_row_t& skill_row_t::reach(int32_t range_id) {
  row_.set(data::skill_layout::value12, range_id);
  return *this;
}
skill_row_t& skill_row_t::area(int32_t range_id) {
  row_.set(data::skill_layout::range_id, range_id);
  return *this;
}
skill_row_t& skill_row_t::effect(int32_t code) {
  row_.set(data::skill_layout::type, code);
  return *this;
}
skill_row_t& skill_row_t::param(int n, int32_t value) {
  row_.set(data::skill_layout::int_param, value, static_cast<size_t>(n));
  return *this;
}
skill_row_t& skill_row_t::real(int n, float value) {
  row_.set(data::skill_layout::real_param, value, static_cast<size_t>(n));
  return *this;
}
skill_row_t& skill_row_t::effect_field(int32_t value) {
  row_.set(data::skill_layout::effect_field, value);
  return *this;
}
skill_row_t& skill_row_t::flag72(uint8_t bits) {
  row_.set(data::skill_layout::flag72, bits);
  return *this;
}
skill_row_t& skill_row_t::flag(int byte, uint8_t bits) {
  EXPECT_TRUE(byte >= 76 && byte <= 83) << "flag byte " << byte;
  if (byte < 76 || byte > 83) return *this;
  const auto index = static_cast<size_t>(byte - 76);
  const uint8_t old = static_cast<uint8_t>(row_.bytes()[static_cast<size_t>(byte)]);
  row_.set(data::skill_layout::flags, static_cast<uint8_t>(old | bits), index);
  return *this;
}

data::skill_record_t skill_store_t::add(const skill_row_t& row) {
  const std::string& kept = rows_.emplace_back(row.row().bytes());
  return data::skill_record_t(reinterpret_cast<const uint8_t*>(kept.data()));
}

record_t passive_row(int32_t id, int32_t kind, int32_t param, float value, float factor, int32_t second,
                     uint8_t flags) {
  using L = data::passive_layout;
  record_t r(L{}, id);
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
  saved_rules_ = plovik::battle::rules_table();
  plovik::battle::rules_table() = {};
  saved_size_ = stratum::grid_size();
  seed_program_engines();
  set_tables({});
  set_variables(kBattleSeeds);
  mode_ = make_mode();
  plovik::battle::battle_holder = std::make_shared<plovik::battle::battle_process_t>(mode_);
  unit::has_seeds_t::set_clock(nullptr);
}

void BattleTest::TearDown() {
  unit::has_seeds_t::set_clock(nullptr);
  plovik::battle::battle_holder.reset();
  mode_.reset();
  plovik::battle::rules_table() = saved_rules_;
  stratum::set_grid_size(saved_size_.width, saved_size_.height);
  BattleModeTest::TearDown();
}

void BattleTest::set_tables(const std::vector<record_t>& passives, const std::vector<record_t>& conditions,
                            const std::vector<skill_row_t>& skills, const std::vector<record_t>& units) {
  std::vector<record_t> races;
  for (int32_t size = 1; size <= 3; ++size) races.push_back(race_row(race_of_size(size), size));
  races.insert(races.end(), units.begin(), units.end());
  file("btUnit", data_test::fld0(races));
  file("btPassive", data_test::fld0(passives));
  file("btCondition", data_test::fld0(conditions));
  // The skill table is looked up by id in ascending order.
  std::vector<skill_row_t> sorted = skills;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const skill_row_t& a, const skill_row_t& b) { return a.id() < b.id(); });
  std::vector<record_t> skill_rows;
  for (const skill_row_t& s : sorted) skill_rows.push_back(s.row());
  file("btSkill", data_test::fld0(skill_rows));
  mount();
  data::reset_all_tables();
}

bool BattleTest::build_floor(const std::vector<std::string_view>& rows) {
  const bool built = battle_fixture::build_floor(*mode_, parse_floor(rows));
  EXPECT_TRUE(built) << "the drawn floor was not built";
  return built;
}

std::shared_ptr<test_unit_t> BattleTest::put_unit(const unit_spec_t& spec) {
  const data::unit_record_t race =
      data::find_unit_record(spec.race_id ? spec.race_id : race_of_size(spec.size_cells));
  EXPECT_TRUE(race) << "no unit row for the unit";
  std::shared_ptr<test_unit_t> made = unit_test_support::make_test_unit(
      mode_.get(), mode_->object_counter.get(), race, type_of_sides(spec.ally_flags, spec.foe_flags));
  made->move_to(spec.top_left.x, spec.top_left.y);
  made->dir = spec.dir;
  made->hp_value = spec.hit_points;
  for (int32_t id : spec.passive_ids) data::add_passives(made->shared, id, 1);
  for (int32_t id : spec.condition_ids) {
    const data::condition_record_t granting = data::find_condition_record(id);
    EXPECT_TRUE(granting) << "no condition row " << id;
    if (granting) made->add_passive(granting, 1.0);
  }
  mode_->units[made->id()] = made;
  if (spec.ally_flags & unit::type_word::kPlayer) mode_->player_ref.reset();
  return made;
}

}  // namespace battle_fixture
