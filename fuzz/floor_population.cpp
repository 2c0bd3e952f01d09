// The population of a floor from damaged master tables: a floor record, the
// enemy column header, a few drop-table rows and a difficulty record, all
// from the input, over fixed unit records in memory. A battle on a 9 x 9
// one-room floor takes its enemies, stoppers, obstacles, traps and items;
// counts below zero, a minimum above its maximum, ids without a record and
// odd column weights must end each call without looping or reading past a
// list.
//
// Input: three header bytes (enemy count for the counted mode, obstacle
// percent, number of drop rows), then the floor record, the header record
// (its serial forced to the column header's), the drop rows and the
// difficulty record, each of its record size.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/ai/search_ring.h"
#include "battle/logic/placement/placement.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "core/core_host.h"
#include "data/dungeon.h"
#include "data/game_state.h"
#include "data/queries.h"
#include "data/records.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "framework/input/di_application.h"
#include "plib/pre_shared.h"
#include "plib/record_layout.h"
#include "stratum/grid/stratum.h"
#include "stratum/source/map_fill.h"

namespace {

namespace battle = plovik::battle;
namespace data = plovik::data;
namespace layout = plovik::layout;
using mode_t_ = battle::system_t::implement_t;

constexpr size_t kHeader = 3;
constexpr size_t kFloorSize = data::floor_layout::size;
constexpr size_t kDropSize = data::dropped_layout::size;
constexpr size_t kDifficultySize = data::difficulty_layout::size;
constexpr size_t kMaxDropRows = 8;

// ---- Unit records: an enemy (its id exact as a float), a trap, items of kinds 6 to 11, the stoppers ----

struct unit_row_t {
  int32_t id;
  int32_t kind;
};
constexpr unit_row_t kUnits[] = {
    {1012, 1},       {1013, 4},       {1014, 4},       {0x01000200, 1},  {0x01000300, 3},  {0x01000506, 6},
    {0x01000507, 7}, {0x01000508, 8}, {0x01000509, 9}, {0x0100050A, 10}, {0x0100050B, 11},
};

const std::vector<uint8_t>& unit_bytes() {
  static const std::vector<uint8_t> rows = [] {
    using L = data::unit_layout;
    std::vector<uint8_t> out(L::size * std::size(kUnits), 0);
    for (size_t i = 0; i < std::size(kUnits); ++i) {
      uint8_t* r = out.data() + i * L::size;
      layout::write(r, L::id, kUnits[i].id);
      layout::write(r, L::type, kUnits[i].kind);
      layout::write(r, L::create_value, 1);
      layout::write(r, L::base, 50.0f, 0);
      layout::write(r, L::initial_stack, 1);
      if (kUnits[i].kind == 7) layout::write(r, L::weapon_flags, uint8_t{0x01});  // item category 1
    }
    return out;
  }();
  return rows;
}

void install(data::table_id id, uint8_t* begin, uint8_t* end) {
  data::table_t& table = data::get_table(id);
  table.stale = 0;
  table.begin = begin;
  table.end = end;
  ++table.loads;  // whatever was derived from the last records goes
}

// Records in signed-id order, equal ids in input order, as the loader leaves them.
void sort_records(std::vector<uint8_t>& bytes, size_t size) {
  const size_t count = bytes.size() / size;
  std::vector<std::pair<int32_t, size_t>> keys(count);
  for (size_t i = 0; i < count; ++i)
    keys[i] = {layout::read(bytes.data() + i * size, data::id_layout::id), i};
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint8_t> out(bytes.size());
  for (size_t i = 0; i < count; ++i)
    std::memcpy(out.data() + i * size, bytes.data() + keys[i].second * size, size);
  bytes = std::move(out);
}

// The process-wide state a battle needs, made once; every table starts empty.
DIApplication devices;
mode_t_* current = nullptr;

void set_up_once() {
  static const bool done = [] {
    plovik::core::reset_host();
    g_DIApplication = &devices;
    static uint8_t empty = 0;
    for (size_t i = 0; i < data::kTableCount; ++i) install(static_cast<data::table_id>(i), &empty, &empty);
    auto& rules = battle::rules_table();
    rules.can_place = [](const battle::placement_t& placement, battle::system_t&, battle::cell_t cell) {
      return battle::can_place(placement, *current, cell);
    };
    rules.spiral_offset = &battle::search_ring_offset;
    rules.grid_distance = [](battle::area_t a, battle::area_t b) { return battle::grid_distance(a, b); };
    rules.nearest_free_neighbour = [](battle::cell_t start, int32_t direction,
                                      const battle::placement_t& placement, bool skip_start,
                                      const battle::cell_t* target) {
      return battle::nearest_free_neighbour(start, direction, placement, *current, skip_start, target);
    };
    return true;
  }();
  (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
  if (size < kHeader + 2 * kFloorSize + kDifficultySize) return 0;
  set_up_once();
  const int32_t enemy_count = input[0] % 8;
  const int32_t percent = static_cast<int8_t>(input[1]);
  const size_t rest = size - kHeader - 2 * kFloorSize - kDifficultySize;
  const size_t drop_rows = std::min<size_t>({input[2] % (kMaxDropRows + 1), rest / kDropSize});
  const uint8_t* p = input + kHeader;

  // The floor and its column header.
  std::vector<uint8_t> floors(p, p + 2 * kFloorSize);
  layout::write(floors.data() + kFloorSize, data::id_layout::id, data::floor_record_t::kColumnsSerial);
  const int32_t serial = layout::read(floors.data(), data::id_layout::id);
  p += 2 * kFloorSize;
  sort_records(floors, kFloorSize);
  std::vector<uint8_t> drops(p, p + drop_rows * kDropSize);
  p += drop_rows * kDropSize;
  sort_records(drops, kDropSize);
  std::vector<uint8_t> difficulty(p, p + kDifficultySize);
  std::vector<uint8_t> units = unit_bytes();

  install(data::table_id::unit, units.data(), units.data() + units.size());
  install(data::table_id::floor, floors.data(), floors.data() + floors.size());
  install(data::table_id::dropped, drops.data(), drops.data() + drops.size());
  install(data::table_id::difficulty, difficulty.data(), difficulty.data() + difficulty.size());
  data::floor_context() = {};
  // Each input starts from the same run state, so that a found input replays.
  data::set_dungeon(std::make_unique<data::dungeon_t>());
  data::kill_set().for_write().clear();
  data::ivalue_section().reset();
  for (int32_t n = 6; n <= 11; ++n) data::set_ivalue(n, n - 1);  // the battle's seeds
  plovik::Xorshift::chance_engine().x = 0x12345678u;

  {
    std::shared_ptr<mode_t_> mode = plovik::pre_shared::make_pre_shared<mode_t_>(false, false);
    current = mode.get();
    if (mode->stratum->build(*mode->draws, *mode->advancers, plovik::stratum::rectangle_fill(9, 9))) {
      const data::floor_record_t record = data::find_floor_record(serial);
      mode->floor->serial = serial;
      mode->floor->record = record;
      mode->floor->level = record ? record.level() : 0;
      mode->difficulty = data::difficulty_record_t(difficulty.data());
      mode->add_initial_enemy(0, static_cast<int32_t>(0x80000000u));
      mode->add_initial_enemy(2, enemy_count);
      mode->add_initial_stop();
      mode->add_initial_stop_sp(percent);
      mode->add_initial_trap(false, false);
      mode->add_initial_trap(true, false);
      mode->add_initial_item(false);
      mode->add_initial_item(true);
    }
    current = nullptr;
  }
  data::reset_drop_streams();
  static uint8_t empty = 0;
  for (const data::table_id id :
       {data::table_id::unit, data::table_id::floor, data::table_id::dropped, data::table_id::difficulty})
    install(id, &empty, &empty);
  return 0;
}
