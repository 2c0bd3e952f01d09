// The devil skills a DP rise unlocks, merged by pairs and announced.
#include <algorithm>
#include <array>

#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/unit_orders.h"
#include "battle/logic/turn_end/player_steps.h"
#include "battle/logic/turn_end/turn_end_hooks.h"
#include "battle/logic/usability/skill_usability.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/unit.h"
#include "battle/unit/valet_unit.h"
#include "data/battle/btText.h"
#include "data/tables.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {

namespace {

constexpr int32_t kUnlockText = 182;

struct merge_row_t {
  int32_t result;
  int32_t a;
  int32_t b;
};
// None of the results occurs as a or b in another row, so one call of merge_unlocked folds at most
// once.
constexpr std::array<merge_row_t, 3> kMerges = {{
    {0x12010016, 0x12010011, 0x12010014},
    {0x12010017, 0x12010012, 0x12010015},
    {0x12010019, 0x12010013, 0x12010018},
}};

}  // namespace

// Callers take this list before raising the DP; announce_dp_skills then tests the same ids against
// the new value, and those that now pass are the newly unlocked ones.
std::vector<int32_t> dp_locked_skills(unit::unit_t& player) {
  std::vector<int32_t> ids;
  for (const data::deviltry_record_t record :
       data::records<data::deviltry_record_t>(data::table_id::deviltry)) {
    const int32_t id = record.id();  // a devil skill's record carries its skill's id
    const data::skill_record_t skill = data::find_skill_record(id);
    if (skill && !unit::can_use_skill_dp(player, skill)) ids.push_back(id);
  }
  return ids;
}

void merge_unlocked(std::vector<int32_t>& ids) {
  for (const merge_row_t& row : kMerges) {
    // all_of is true for an empty list, so without this return an empty list would gain the first
    // row's result.
    if (ids.empty()) return;
    // One id of the pair is enough: {0x12010011} becomes {0x12010016}, while {0x12010011,
    // 0x12010012} matches no row and stays as it is.
    const bool all_of_pair =
        std::all_of(ids.begin(), ids.end(), [&](int32_t id) { return id == row.a || id == row.b; });
    if (!all_of_pair) continue;
    ids.clear();
    ids.push_back(row.result);
  }
}

void announce_dp_skills(unit::unit_t& player, act::order_list_t& orders, unit::unit_t*,
                        const std::vector<int32_t>& locked) {
  std::vector<int32_t> unlocked;
  for (const int32_t id : locked) {
    const data::skill_record_t skill = data::find_skill_record(id);
    if (skill && unit::can_use_skill_dp(player, skill)) unlocked.push_back(id);
  }
  // Merging comes before the announcement, so a folded pair gives one line and one round of
  // flashes.
  merge_unlocked(unlocked);
  system_t::implement_t* battle = battle_of(player);
  for (const int32_t id : unlocked) {
    message_t message(kUnlockText, 0);
    message.replace_skill(id);
    orders.push_back(act::make_unit_order<act::log_t>(player, nullptr, to_string_t(message.str())));
    // Without a battle the lines are still logged, but there are no valets to flash.
    if (!battle) continue;
    battle->for_each_valet([&](const auto& valet) {
      if (valet && valet->hp() >= 1.0)
        orders.push_back(std::make_shared<act::flash_unit_t>(act::synced(valet->id()), valet->id()));
    });
  }
}

}  // namespace plovik::battle::logic
