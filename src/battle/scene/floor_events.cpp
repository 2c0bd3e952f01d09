// The floor events of the player's cell: picking an item up, springing a trap
// (whose kind-4 chance the party's passives bend, and whose hit a carried
// item may take), and the rules' pick-up when they move the player.
#include <algorithm>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/presentation_link.h"
#include "battle/rules_link.h"
#include "battle/scene/event_collector.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/valet_unit.h"
#include "core/driver/driver.h"
#include "core/input/input.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/random.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle {
namespace floor_events_local {

using event_node_t = std::shared_ptr<driver::node_t>;

// Group-2 messages.
constexpr int32_t kPickedUp = 15;
constexpr int32_t kItemTookTrap = 149;
constexpr int32_t kTrapFailed = 150;

// The chance that a kind-4 trap does not work.
constexpr uint32_t kZoneFailChance = 28;
// Passive kinds: the party's bend of that chance; items that take a trap's hit.
constexpr int32_t kZoneBend = 13;
constexpr int32_t kTrapTaker = 70;

// A trap record's byte +71.
constexpr uint8_t kRevealAfter = 0x01;
constexpr uint8_t kRemoveAfter = 0x02;
constexpr uint8_t kPartySpeaks = 0x04;
constexpr uint8_t kTrapInactive = 0x08;
// The speaker group of a trap whose record lets the party speak.
constexpr int32_t kTrapSpeakers = 13;

constexpr int32_t kZoneKind = 4;
constexpr int32_t kClassIdle = 5;
constexpr int32_t kClassSkill = 1;
constexpr int32_t kTrapClassExit = 2;
constexpr int32_t kClassExitShown = 3;
constexpr int32_t kClassSkillExit = 4;

constexpr double kEffectWait = 0.8;
constexpr double kExitWait = 0.5;

// A floor item stays where it lies while it is worn equipment.
bool floor_item_bound(const data::item_t& item) { return item.is_worn(); }
// A bag entry is bound when it is sealed equipment with an owner.
bool bag_item_bound(const data::item_t& item) { return item.sealed_and_worn(); }

bool holds_passives(const data::item_t& item) {
  return (data::unit_item_flags(item.unit) & data::kUnitHeldPassives) != 0;
}

// Count × value of the unit's kind-13 rows, each product in single precision.
double zone_bend(unit::unit_t& unit) {
  double sum = 0;
  for (const auto& [row, count] : data::party_count_by_key(info::passive{kZoneBend}, unit.shared_passives(),
                                                           unit.own_passives()))
    sum += static_cast<float>(count) * row.first_amount();
  return sum;
}

// Whether a kind-4 trap is sprung: configuration 28 may stop it, the party's
// kind-13 sum may force it or stop it again; one draw of rbomb per test.
bool zone_sprung(system_t::implement_t& battle, unit::player_unit_t& player) {
  bool sprung = !Xorshift::chance(config_double(kZoneFailChance, 0.0), battle.rbomb);
  double bend = zone_bend(player);
  for (const auto& [order, valet] : battle.valet_order)
    if (auto live = valet.lock()) bend += zone_bend(*live);
  if (bend > 0 && !sprung)
    sprung = Xorshift::chance(bend, battle.rbomb);
  else if (bend < 0 && sprung)
    sprung = !Xorshift::chance(-bend, battle.rbomb);
  return sprung;
}

// A carried item named by a kind-70 row takes the trap's hit and is used up;
// true when one did.
bool item_takes_hit(unit::player_unit_t& player, event_collector_t& messages) {
  if (!player.has_passive(kTrapTaker)) return false;
  for (const data::passive_record_t& row : player.passives_of(kTrapTaker)) {
    data::inventory_t& bag = data::bag_for_write();
    auto entry = std::find_if(bag.begin(), bag.end(), [&](const data::item_t& item) {
      return item.id == row.target() && !bag_item_bound(item);
    });
    if (entry == bag.end()) continue;
    message_t message(kItemTookTrap, 0);
    message.replace_text(placeholder_item, entry->display_name(), kItemColour);
    messages.add(message);
    if (!entry->is_equipment() && entry->count() > 1) {
      entry->set_count(entry->count() - 1);
    } else {
      const bool worn = entry->is_worn();
      bag.erase(static_cast<size_t>(entry - bag.begin()));
      if (worn) data::invalidate_passives();
      player.refresh();
    }
    return true;
  }
  return false;
}

}  // namespace floor_events_local
using namespace floor_events_local;

main_t::event_result_t main_t::pick_up_event(unit::litem_t& item, event_collector_t& messages) {
  event_result_t result;
  if (floor_item_bound(item.item)) return result;
  data::inventory_t& bag = data::bag_for_write();
  if (bag.can_add(item.item) != 0) return result;
  const auto keep = std::static_pointer_cast<unit::lower_t>(item.shared_from_this());
  result.bag_index = static_cast<int32_t>(bag.insert(item.item));
  if (holds_passives(item.item)) data::invalidate_passives();
  event_node_t node = driver::push(screen->driver_b(), screen->erase_actor(item.id()));
  system->lowers.remove(item.id());
  node = driver::push(node, screen->play_se("sb050", 1));
  messages.clear();
  messages.add(kPickedUp, item);
  result.taken = 1;
  result.node = node;
  result.node_ref = node;
  return result;
}

main_t::event_result_t main_t::trap_event(unit::ltrap_t& trap, unit::player_unit_t& player,
                                          event_collector_t& messages, bool /*walked*/) {
  event_result_t result;
  const data::unit_record_t record = trap.race;
  if (!record) return result;
  const int32_t trap_class = record.weapon_mask_or_price();
  if (trap_class == kClassIdle) return result;
  const auto keep = std::static_pointer_cast<unit::lower_t>(trap.shared_from_this());
  const uint8_t flags = record.flags(unit::record_byte::kUnit71);

  bool sprung = true;
  if (record.type() == kZoneKind) {
    sprung = zone_sprung(*system, player);
    if (!sprung) messages.add(kTrapFailed, trap);
  }
  const bool hits = sprung && !item_takes_hit(player, messages);

  event_node_t node;
  const int32_t action = record.stack_limit_or_weapon_kind();
  // The trap's action skill plays its motion on the player.
  if (sprung && action != 0 && presentation_table().present_action) {
    const data::skill_record_t skill = data::find_skill_record(action);
    if (skill) node = presentation_table().present_action(*screen, skill.shown_motion(), player);
  }
  if (!node) node = screen->tail_b();

  if (flags & kPartySpeaks) driver::push(node, screen->speak_list({}, {}));
  if (flags & kRemoveAfter) {
    driver::push(node, screen->erase_actor(trap.id()));
    system->lowers.remove(trap.id());
    system->lowers.touch();
  } else if (flags & kRevealAfter) {
    trap.ext = true;
    driver::push(node, screen->ignite_actor(trap.id(), true, false));
  }

  if (sprung) {
    if (const int32_t effect = record.initial_stack()) {
      event_node_t shown = driver::push(node, screen->effect(effect, player.area(), player.id(), player.area()));
      shown = driver::push(shown, screen->wait_time(kEffectWait));
      shown = driver::push(shown, screen->callback(Interface::interface_t::completion_t{}));
      driver::push(screen->driver_a(), screen->wait_watch(std::weak_ptr<void>(shown)));
    }
    if (trap_class == kClassSkill || trap_class == kClassSkillExit) {
      act::order_list_t orders;
      const int32_t answer = call_or(scene_hooks().trap_skill, 0, orders, trap, player, hits);
      messages.play_after(node);
      call_or(presentation_table().run_orders, event_node_t(), *screen, orders);
      if (answer < 0 && trap_class == kClassSkill) result.stop = 1;
    }
    if (hits && (trap_class == kClassExitShown || trap_class == kClassSkillExit)) {
      event_node_t chain = driver::push(node, screen->wait_time(kExitWait));
      chain = driver::push(chain, screen->play_se("sc183", 1));
      chain = driver::push(chain, screen->clear_pending());
      exit_prompt(trap, player, messages, chain);
    } else if (hits && trap_class == kTrapClassExit) {
      exit_prompt(trap, player, messages, node);
    }
  }
  result.node = node;
  result.node_ref = node;
  return result;
}

main_t::pick_up_t pick_up_at_cell(system_t::implement_t& battle, cell_t cell) {
  main_t::pick_up_t out;
  const int32_t index = stratum::cell_index(cell);
  std::vector<std::shared_ptr<unit::litem_t>> items;
  for (const auto& object : battle.lowers.objects_at(index)) {
    if (auto item = std::dynamic_pointer_cast<unit::litem_t>(object)) {
      items.push_back(std::move(item));
    } else if (!(object->race && (object->race.flags(unit::record_byte::kUnit71) & kTrapInactive))) {
      out.blocked = 1;
      return out;
    }
  }
  if (battle.main.expired() || items.empty() || index == battle.step_state) return out;
  battle.step_state = index;
  const bool skipping = input::skip_pressed();
  for (auto& item : items) {
    data::inventory_t& bag = data::bag_for_write();
    if (!skipping && !floor_item_bound(item->item) && bag.can_add(item->item) == 0) {
      bag.insert(item->item);
      if (holds_passives(item->item)) data::invalidate_passives();
      battle.lowers.remove(item->id());
      out.picked.push_back(std::move(item));
    } else {
      out.left.push_back(std::move(item));
    }
  }
  return out;
}

}  // namespace plovik::battle
