// The orderings of the camp's item lists (sort ids 109 to 134, each also the
// battle text that labels it), the comparisons behind them, and the dimming
// of colour codes in the labels of disabled rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/growth.h"
#include "data/item.h"
#include "plib/basic_string.h"

namespace plovik::data {
class inventory_t;
}

namespace plovik::camp {

class io_t;

using item_sort_id = int32_t;

enum : item_sort_id {
  kSortShuffle = 109,
  kSortStandard = 110,
  kSortPositionUp = 111,
  kSortPositionDown = 112,
  kSortNameUp = 113,
  kSortNameDown = 114,
  kSortSaleUp = 115,
  kSortSaleDown = 116,
  kSortStrengthUp = 117,
  kSortStrengthDown = 118,
  kSortEquipment = 119,
  kSortWeapons = 120,
  kSortWeaponClassFirst = 121,  // 121 to 125: class bits 0x01 to 0x10
  kSortProtectors = 126,
  kSortAccessories = 127,
  kSortType6 = 128,
  kSortSkillType2 = 129,
  kSortSkillType3 = 130,
  kSortIdGroup0 = 131,
  kSortIdGroup1 = 132,
  kSortIdGroup2 = 133,
  kSortId8 = 134,
};

// The sort keys an item provider offers by default.
const std::vector<item_sort_id>& default_sort_keys();

// Answers of an item provider's auto_sort_policy: sort on opening when it has
// sort keys, or always.
enum : int32_t { kAutoSortWhenKeyed = 0, kAutoSortAlways = 2 };

// Whose equipment comes first and the stats strengths are measured with.
struct sort_context_t {
  int32_t active_player = 0;
  data::unit_stats_t base_stats{};
};

// The context the camp's game-state interface gives.
sort_context_t sort_context(io_t& io);

// Owner keys: the active player's own id, another wearer's id + 0x7FFF,
// 0x7FFFFFFD for anything not worn; `gated` gives an unidentified item
// 0x7FFFFFFF.
constexpr int32_t kNotWornKey = 0x7FFFFFFD;
constexpr int32_t kUnidentifiedKey = 0x7FFFFFFF;
int32_t owner_key(const data::item_t& item, int32_t active_player, bool gated);

// What the comparisons read of one item, worked out once per sort.
struct item_sort_key_t {
  const data::item_t* item = nullptr;
  data::unit_record_t unit;
  int32_t type = 0;
  bool identified = false;
  bool equipment = false;
  int32_t owner = kNotWornKey;  // not gated
  int32_t property_count = 0;
  int32_t count = 0;
  int32_t position = 0;
  // Equipment and type 6: the rounded sum of the item's stat contributions.
  double stat_sum = 0;
  // Non-equipment items with a skill record: its type, first parameter and
  // the amount it gives for the context's stats.
  int32_t skill_type = 0;
  int32_t skill_param = 0;
  double skill_amount = 0;
  // Only for the sorts that read them.
  std::wstring name;
  int32_t sale_value = 0;
};

item_sort_key_t make_sort_key(const data::item_t& item, const sort_context_t& context, item_sort_id id);

// -1 when a is the weaker, 1 when b is, 0 when neither (or either is not
// identified by the flags given).
int strength_compare(const item_sort_key_t& a, const item_sort_key_t& b, bool a_identified,
                     bool b_identified);
// Whether a comes before b by type, class, owner, properties, strength and
// stack size.
bool detailed_before(const item_sort_key_t& a, const item_sort_key_t& b, bool a_identified,
                     bool b_identified);
// The ordering of sort id 110. Not a strict weak order: unidentified items of
// other kinds are placed by table position, identified ones before
// unidentified ones, so three items can go round in a circle.
bool standard_before(const item_sort_key_t& a, const item_sort_key_t& b);

// Reorders `list` in place by `id` (other ids leave it alone); stacks are
// consolidated first. Shuffles draw from a new engine seeded for the sort.
void sort_items(data::inventory_t& list, item_sort_id id, const sort_context_t& context);
// The shuffle of id 109 with a given engine: every position k >= 1 swapped
// with one drawn uniformly from [0, k].
void shuffle_items(data::inventory_t& list, Xorshift::xorshift_t<64>& engine);

// Wide text without its colour codes ("[" hex digits "]", "[]" included).
std::wstring strip_colour_codes(std::wstring_view text);
// Every hex digit v inside a colour code becomes the decimal digit
// (v + 1) / 2, so "[ff8080]" reads "[884040]"; the rest stays.
std::wstring dim_colour_codes(std::wstring_view text);
string_t dim_colour_codes(const string_t& label);

}  // namespace plovik::camp
