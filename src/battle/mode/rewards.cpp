// Reward layouts: the candidate rounds, the placement of one item per entry
// of the grade's order around a cell, the bonus item, and the kotodama or
// youkon that the layout's base id yields. The item sources ritem and racq
// come back as they were, so a layout never shifts the floor's later draws.
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/mode/reward_lists.h"
#include "battle/populate/party_arrival.h"
#include "battle/rules_link.h"
#include "battle/unit/litem.h"
#include "core/driver/driver.h"
#include "data/item.h"
#include "data/random.h"
#include "data/script_variables.h"
#include "data/tables.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle {
namespace rewards_local {

using implement_t = system_t::implement_t;

constexpr size_t kRewardGrade = 13;  // script integer: the reward grade
constexpr int32_t kSouth = 4;
constexpr int32_t kMaxRounds = 100;
// A bonus percent below this asks for no bonus item.
constexpr float kLeastBonusPercent = 1.0f / 8388608.0f;
constexpr std::array<int32_t, 8> kBonusItems = {0x06300001, 0x06300002, 0x06300003, 0x06300004,
                                                0x06300005, 0x06300006, 0x06300007, 0x06300008};

// Puts the engines back however the layout ends.
class saved_sources_t {
 public:
  explicit saved_sources_t(implement_t& battle) : battle_(battle), ritem_(battle.ritem), racq_(battle.racq) {}
  ~saved_sources_t() {
    battle_.ritem = ritem_;
    battle_.racq = racq_;
  }
  saved_sources_t(const saved_sources_t&) = delete;
  saved_sources_t& operator=(const saved_sources_t&) = delete;

 private:
  implement_t& battle_;
  Xorshift::xorshift_t<64> ritem_;
  Xorshift::xorshift_t<64> racq_;
};

// The middle cell of the floor's first room.
grid_point_t first_room_middle(const stratum::stratum_t* grid) {
  if (!grid) return {0, 0};
  const h_rect_t<int> room = grid->room_rect(0);
  return {room.x0 + (room.x1 - room.x0 - 1) / 2, room.y0 + (room.y1 - room.y0 - 1) / 2};
}

// Puts the item near `around` and prepares it; false when no cell takes it
// or it cannot be made.
bool place_reward(implement_t& battle, const data::item_t& item, grid_point_t around, int32_t direction) {
  const data::unit_record_t record = item.unit;
  if (!record) return false;
  const auto [cell, found] =
      call_or(rules_table().nearest_free_neighbour, std::pair<cell_t, bool>{around, false}, around, direction,
              unit_placement(record), false, nullptr);
  if (!found) return false;
  const entry_t entry = battle.drop_item(record, cell, item, {}, true);
  return entry && battle.finish_new_floor_item(entry);
}

}  // namespace rewards_local
using namespace rewards_local;

int32_t implement_t::add_reward_item(int32_t x, int32_t z, int32_t style, int32_t id, float percent) {
  return add_reward_items(style, id, x, z, percent);
}

int32_t implement_t::drop_level() {
  if (const data::floor_record_t variant = floor_variant(false)) return variant.level();
  return floor ? floor->level : 0;
}

int32_t implement_t::add_reward_items(int32_t direction, int32_t kotodama_base, int32_t x, int32_t z,
                                      float bonus_percent) {
  const saved_sources_t restore(*this);

  grid_point_t around{x, z};
  if (x == INT_MIN || z == INT_MIN) around = first_room_middle(stratum.get());
  if (direction < 0 || direction > 7) direction = kSouth;

  reward_lists_t lists(data::get_ivalue(kRewardGrade));
  for (int32_t round = 0; round < kMaxRounds; ++round) {
    draw_reward_candidates(lists);
    if (!lists.reopen()) break;
  }

  for (const int32_t n : lists.placement_order()) {
    if (n < 0 || static_cast<size_t>(n) >= reward_lists_t::kLists) continue;
    std::set<data::item_t>& items = lists.lists[static_cast<size_t>(n)].items;
    while (!items.empty()) {
      const data::item_t item = *items.begin();
      items.erase(items.begin());
      if (place_reward(*this, item, around, direction)) break;
    }
  }

  if (bonus_percent >= kLeastBonusPercent) {
    const double factor = difficulty ? difficulty.factor92(0) : 0.0;
    const double p = factor * bonus_percent * 0.01;
    if (Xorshift::chance(p, ritem)) {
      const int32_t id =
          kBonusItems[Xorshift::uniform_below(ritem, static_cast<uint32_t>(kBonusItems.size()))];
      const data::unit_record_t record = data::find_unit_record(id);
      if (record && record.id() == id) place_reward(*this, data::item_t(record, 2), around, direction);
    }
  }

  if (kotodama_base == 0) return 0;
  if (const int32_t kotodama = kotodama_drop(kotodama_base, true))
    return static_cast<int32_t>((static_cast<uint32_t>(kotodama) >> 20) & 0xF);
  if (youkon_drop(true, false) != 0) {
    const int32_t amount = youkon_amount(2);
    if (amount >= 1) return -amount;
  }
  return 0;
}

bool implement_t::finish_new_floor_item(const entry_t& entry) {
  auto* floor_item = dynamic_cast<unit::litem_t*>(entry.object.get());
  if (!floor_item) return false;
  data::item_t& item = floor_item->item;
  if (item.is_equipment()) {
    if (const data::floor_record_t record = floor_record()) item.randomize(record, racq);
    item.flags = static_cast<uint8_t>(item.flags & ~data::kItemSealed);
  } else {
    item.set_count(item.unit ? item.unit.initial_stack() : 0);
    item.roll_identified(racq);
  }
  if (item.id != 0) item.set_identified(true);
  const std::shared_ptr<driver::node_t> footer = driver::push(
      screen->tail_b(), screen->footer_text(floor_item->id(), item.short_text(true).to_std_string()));
  drop_fall(entry.node, *floor_item, footer, 0.0);
  return true;
}

}  // namespace plovik::battle
