// The initial items of a floor: counts per item category balanced down to the
// floor's total, the special items of the special dungeons through the drop
// streams and their streak guard, the fixed items and the weighted items by
// category.
//
// The floor record holds counts for the total and the categories 1 to 12; the
// item categories run to 13, so the count array has a slot 13 that stays 0
// and items of category 13 are never drawn by count.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "battle/mode/battle_mode.h"
#include "battle/populate/weighted_pick.h"
#include "core/general/streak_guard.h"
#include "data/game_state.h"
#include "data/item.h"
#include "data/queries.h"
#include "data/tables.h"

namespace plovik::battle {

namespace initial_items_local {

using populate::count_in_range;
using populate::pick_weighted;

constexpr size_t kCategories = 14;  // 0 the total, 1 to 13 the item categories
constexpr size_t kCountedCategories = data::floor_layout::kItemCounts;  // 0 to 12 from the record
constexpr int32_t kItemFacing = 4;

constexpr std::array<int32_t, 8> kSpecialItems = {0x06300001, 0x06300002, 0x06300003, 0x06300004,
                                                  0x06300005, 0x06300006, 0x06300007, 0x06300008};
constexpr std::array<int32_t, 2> kSecondSpecialItems = {0x0620000A, 0x0620000B};

using counts_t = std::array<int32_t, kCategories>;

int32_t category_sum(const counts_t& counts) {
  return std::accumulate(counts.begin() + 1, counts.begin() + kCountedCategories, 0);
}

// Lowers the category counts one at a time until they fit the total: each
// round lists every category with items (three times with more than one, else
// twice), shuffles the list with `shuffle` and takes one step of `engine`.
void balance_counts(counts_t& counts, Xorshift::xorshift_t<64>& engine) {
  Xorshift::xorshift_t<64> shuffle = engine;
  std::vector<int32_t> list;
  list.reserve(3 * (kCountedCategories - 1));
  while (category_sum(counts) > counts[0]) {
    list.clear();
    for (size_t j = 1; j < kCountedCategories; ++j)
      if (counts[j] > 0) list.insert(list.end(), counts[j] > 1 ? 3 : 2, static_cast<int32_t>(j));
    Xorshift::shuffle(list, shuffle);
    const uint32_t word = engine.next();
    --counts[static_cast<size_t>(list[word % list.size()])];
  }
}

// Whether a special item drops this time, on its drop stream; the stream's
// last outcome and streak follow the answer.
bool special_drop(double p, data::drop_stream_t& stream) {
  bool drop = false;
  if (p >= 1.0) {
    drop = true;
  } else {
    const bool forced = core::streak_guard(p, static_cast<uint32_t>(std::max(stream.streak, 0)));
    if (forced && p <= 0.45 && stream.flag) {
      drop = false;
    } else if (forced && p >= 0.55 && !stream.flag) {
      drop = true;
    } else if (forced && p > 0.45 && p < 0.55) {
      drop = !stream.flag;
    } else {
      Xorshift::xorshift_t<64> engine = data::restore_drop_stream(stream);
      drop = p > engine.next_real();
      if (stream.counter < INT32_MAX) ++stream.counter;
    }
  }
  if (drop == stream.flag) {
    if (stream.streak < INT32_MAX) ++stream.streak;
  } else {
    stream.flag = drop;
    stream.streak = 1;
  }
  return drop;
}

struct item_entry_t {
  double weight;
  data::unit_record_t record;
};
struct category_list_t {
  std::vector<item_entry_t> entries;
  double total = 0.0;
};

// The state of one add_initial_item call.
struct item_pass_t {
  system_t::implement_t& battle;
  data::floor_record_t variant;
  std::vector<int32_t> cells;
  bool placed = false;

  void place(data::unit_record_t record) {
    grid_point_t cell;
    int32_t facing = kItemFacing;
    if (!battle.pick_cell(record, cell, facing, cells, 0.0)) return;
    data::item_t item(record, 0);
    const int32_t kind = record.type();
    if (kind < 6 || kind > 11 || (kind >= 7 && kind <= 9)) {
      item.randomize(variant, battle.racq);
    } else {
      item.set_count(record.initial_stack());
      item.roll_identified(battle.racq);
    }
    if (battle.drop_item(record, cell, item, {}, true)) placed = true;
  }
};

}  // namespace initial_items_local

using namespace initial_items_local;
using implement_t = system_t::implement_t;

bool implement_t::add_initial_item(bool largest) {
  const data::floor_record_t variant = floor_variant(false);
  if (!variant) return false;

  counts_t counts{};
  for (size_t j = 0; j < kCountedCategories; ++j) {
    const data::count_range_t range = variant.item_count(j);
    const int32_t n = largest ? std::max(range.min, range.max) : count_in_range(range, ritem);
    counts[j] = std::max(n, 0);
  }
  if (!largest) {
    if (counts[0] < 1) return false;
    balance_counts(counts, rtrap);
  }

  item_pass_t pass{*this, variant, candidate_cells(1, false, false, true, nullptr)};
  const int32_t level = floor ? floor->level : 0;

  struct special_t {
    double p;
    size_t stream;
    std::span<const int32_t> ids;
  };
  std::vector<special_t> specials;
  const int32_t key = variant.second_key();
  const double rate = difficulty ? difficulty.item_percent2() : 0.0;
  const double second_rate = difficulty ? difficulty.item_percent() : 0.0;
  if (key >= 0x25100004 && key <= 0x25100007)
    specials.push_back({rate * variant.special_percent(0) * 0.01, 0, kSpecialItems});
  if (key == 0x25100007)
    specials.push_back({second_rate * variant.special_percent(1) * 0.01, 1, kSecondSpecialItems});
  for (const special_t& s : specials) {
    if (!(s.p > 0.0)) continue;
    data::drop_stream_t& stream = data::drop_stream_section().for_write().streams[s.stream];
    if (!special_drop(s.p, stream)) continue;
    const int32_t id = s.ids[Xorshift::uniform_below(ritem, static_cast<uint32_t>(s.ids.size()))];
    const data::unit_record_t record = data::find_unit_record(id);
    if (record && record.id() == id) pass.place(record);
  }

  for (const int32_t id : data::fixed_items(level))
    if (const data::unit_record_t record = data::find_unit_record(id)) pass.place(record);

  const data::weighted_list_t weighted = data::take_weighted_list(level);
  if (largest) {
    for (const data::weighted_entry_t& e : weighted.entries) {
      const data::unit_record_t record = data::find_unit_record(e.id);
      if (record && counts[static_cast<size_t>(data::item_category(record))] > 0) pass.place(record);
    }
    return pass.placed;
  }
  std::array<category_list_t, kCategories> lists;
  for (const data::weighted_entry_t& e : weighted.entries) {
    const data::unit_record_t record = data::find_unit_record(e.id);
    if (!record) continue;
    category_list_t& list = lists[static_cast<size_t>(data::item_category(record))];
    list.entries.push_back({e.weight, record});
    list.total += e.weight;
  }
  for (size_t j = 1; j < kCategories; ++j)
    for (int32_t m = 0; m < counts[j] && !lists[j].entries.empty(); ++m)
      pass.place(lists[j].entries[pick_weighted(lists[j].entries, lists[j].total, ritem)].record);
  return pass.placed;
}

}  // namespace plovik::battle
