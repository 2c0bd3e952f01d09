// Codes 27 and 29: the player forgets the floor's map (and the traps found on
// it) or which items of the bag are identified.
#include <algorithm>
#include <set>
#include <vector>

#include "battle/geometry/area_geometry.h"
#include "battle/logic/map_alarm/map_alarm_kinds.h"
#include "battle/logic/map_alarm/map_lines.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules/use.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "battle/unit/unit_types.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/item.h"
#include "plib/chance_engine.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"
#include "stratum/rogue/rogue_map.h"

namespace plovik::battle::logic {
namespace forget_kinds_local {

enum forget_message_id : int32_t { kForgetItemsText = 136, kForgetMapText = 147, kForgetMapLostText = 148 };

constexpr uint32_t kForgetMapKnownBit = 0x01;
// The first derived total of the status record is the player's sight radius.
constexpr size_t kForgetSightTotal = 0;
// Flag byte +71 bit 0 (race flag bit 24): a found trap the map wipe hides again.
constexpr uint8_t kForgetHiddenAgain = 0x01;
// Flag byte +70 bit 5 (race flag bit 21): a unit that reacts with speech.
constexpr uint8_t kForgetSpeaks = 0x20;
constexpr int32_t kForgetItemReaction = 13;
constexpr uint8_t kForgetPlayerBit = 0x01;
constexpr size_t kForgetFewCandidates = 3;

// An item whose identification the forgetting may change: a record that is
// not always identified, and not worn.
bool forgettable(const data::item_t& item) {
  return item.unit && !(data::unit_item_flags(item.unit) & data::kUnitAlwaysIdentified) && !item.is_worn();
}

// The dungeon record's bag-shuffle engine, for one use: the record is marked
// changed when it opens and takes the advanced state back when it closes.
class bag_engine_t {
 public:
  bag_engine_t() : state_(data::dungeon().touch().bag_shuffle_state()), engine_{state_} {}
  ~bag_engine_t() { state_ = engine_.x; }
  bag_engine_t(const bag_engine_t&) = delete;
  bag_engine_t& operator=(const bag_engine_t&) = delete;
  template <class T>
  void shuffle(std::vector<T>& values) {
    Xorshift::shuffle(values, engine_);
  }

 private:
  uint32_t& state_;
  Xorshift::xorshift_t<32> engine_;
};

// The trap that caused the use is left as it is: by its id, or (without one)
// the trap of the cause's record under the user.
bool caused_use(const unit::ltrap_t& trap, const use_t* use, const unit::unit_t* user) {
  if (!use) return false;
  if (use->cause_value != 0) return static_cast<int32_t>(trap.id()) == use->cause_value;
  if (!use->cause || !user || trap.race.data() != use->cause.data()) return false;
  const h_rect_t<int>& at = trap.area();
  return area_contains(user->area(), {at.x0, at.y0});
}

// The floor map forgets every cell; the whole map shows again when the
// knowledge kept still reveals it.
void forget_floor_map(stratum::stratum_t* floor, bool reveal) {
  stratum::implement_t* grid = floor ? floor->implementation() : nullptr;
  if (!grid || !grid->map) return;
  grid->map->ForgetAll();
  grid->current_room = -1;
  grid->exploration_changed = true;
  grid->map->RedrawOpenMap();
  if (reveal) grid->map->RevealAll();
}

}  // namespace forget_kinds_local
using namespace forget_kinds_local;

int32_t count_forgettable_identified() {
  int32_t count = 0;
  for (data::item_t& item : data::bag_for_write()) {
    if (!forgettable(item) || item.id == 0) continue;
    if (!item.is_decided()) {
      item.set_identified(false);
      continue;
    }
    if (item.flags & data::kItemIdentified) ++count;
  }
  return count;
}

bool forget_item_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* unit = target.unit_ptr;
  if (subject.hit < 2 || !unit || unit->hp() < 1.0 || unit->race_flag() ||
      !(ally_flags(*unit) & kForgetPlayerBit))
    return false;
  {
    bag_engine_t engine;
    data::inventory_t& bag = data::bag_for_write();
    if (row.int_param(2) != 0) engine.shuffle(bag.items);

    std::vector<data::item_t*> candidates;
    for (data::item_t& item : bag)
      if (forgettable(item) && item.is_identified()) candidates.push_back(&item);

    if (candidates.size() >= kForgetFewCandidates) {
      engine.shuffle(candidates);
      const int32_t low = row.int_param(0);
      const int32_t high = row.int_param(1);
      const int32_t k = low >= high ? low : random_between(low, high);
      const auto n = static_cast<int32_t>(candidates.size());
      const int32_t keep = k < 0 ? n - (n + 1) / 2 : std::max(n - k, 0);
      for (data::item_t* item : candidates) {
        if (item->id != 0) item->set_identified(false);
        if (count_forgettable_identified() <= keep) break;
      }
    } else {
      for (data::item_t& item : bag)
        if (item.id != 0) item.set_identified(!forgettable(item));
    }
  }
  if (row.int_param(2) == 0 && (unit->race.flags(unit::record_byte::kUnit70) & kForgetSpeaks) &&
      act->action_flags)
    subject.reactions.push_back(kForgetItemReaction);
  unit->refresh();
  map_lines::log(*act, plovik::battle::message_t(kForgetItemsText, 0));
  return true;
}

bool forget_map_t::before_compute(participant_list_t&) {
  if (use && use->cause && use->targets_wanted == 0) return false;
  system_t::implement_t* floor = map_lines::battle_of(*this);
  if (!floor || !floor->general) return false;
  general_t& knowledge = *floor->general;
  const bool known_before = knowledge.combined() & kForgetMapKnownBit;
  knowledge.sources.clear();
  knowledge.recompute();
  const bool known_after = knowledge.combined() & kForgetMapKnownBit;
  if (knowledge.extra != 0) {
    knowledge.extra = 0;
    data::status_t& status = data::status();
    status.touch();
    status.passive_totals[kForgetSightTotal] = 0;
  }
  forget_floor_map(floor->stratum.get(), known_after);

  act::unit_set_t seen;
  for (const auto& entry : floor->lowers.entries())
    if (entry.object) seen.insert(entry.object->id());
  for (const auto& [id, unit] : floor->units)
    if (unit && unit->race_flag()) seen.insert(id);

  unit::unit_t* user_unit = user ? user->unit_ptr : nullptr;
  std::vector<act::unit_id> hidden;
  for (const auto& entry : floor->lowers.entries()) {
    auto* trap = dynamic_cast<unit::ltrap_t*>(entry.object.get());
    if (!trap || !trap->race || !(trap->race.flags(unit::record_byte::kUnit71) & kForgetHiddenAgain))
      continue;
    if (std::find(hidden.begin(), hidden.end(), trap->id()) != hidden.end()) continue;
    if (caused_use(*trap, use, user_unit)) continue;
    trap->ext = false;
    hidden.push_back(trap->id());
  }

  const auto marker = static_cast<int32_t>(knowledge.combined());
  if (!seen.empty())
    act->push<act::reset_marker_t>(marker, std::move(seen));
  else
    act->push<act::update_detect_so>(marker);
  for (const act::unit_id id : hidden) act->push<act::ignite_actor_t>(id, false, false);
  map_lines::log(*act, plovik::battle::message_t(kForgetMapText, 0));
  if (known_before && !known_after) map_lines::log(*act, plovik::battle::message_t(kForgetMapLostText, 0));

  if (user_unit && user_unit->owner)
    if (const std::shared_ptr<unit::object_t> shared = user_unit->weak_from_this().lock())
      user_unit->owner->placed_units.push_back(std::static_pointer_cast<unit::unit_t>(shared));
  return true;
}

}  // namespace plovik::battle::logic
