// The sweep of the hostile units and the kind-4 objects once no boss lives.
#include <memory>
#include <vector>

#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/defeat/defeat_rules.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/dead_to_hide_like.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/replace/replacement.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/lower.h"
#include "battle/unit/unit.h"

namespace plovik::battle::logic {
namespace {

// The floor-object kind the sweep takes away with the bosses.
constexpr int32_t kSweptObjectKind = 4;
constexpr double kDropWait = 0.1;

// The hostile units in the unit map's order (ascending id).
std::vector<std::shared_ptr<unit::unit_t>> hostile_units(system_t::implement_t& battle) {
  // Holding shared pointers in a separate list lets both sweeps erase units from the map while
  // they go through it, and keeps each erased unit alive until its orders and drops are made.
  std::vector<std::shared_ptr<unit::unit_t>> out;
  for (const auto& [id, unit] : battle.units)
    if (unit && foe_flags(*unit) != 0) out.push_back(unit);
  return out;
}

// Drops what an enemy carries; each placed item falls on the screen and its
// display object goes to `release`.
void drop_goods(system_t::implement_t& battle, unit::unit_t& unit,
                const std::function<void(const act::node_ptr&)>& release) {
  // A hostile unit that isn't an enemy_unit_t has nothing to drop here and is passed over.
  auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit);
  if (!enemy) return;
  defeat_hooks_t hooks;
  hooks.dropped = [&battle, &release](unit::unit_t&, const entry_t& item) {
    auto* lower = dynamic_cast<unit::lower_t*>(item.object.get());
    // The fall needs a screen and a lower_t object, but the node goes to `release` either way, so
    // each sweep can order its discard in its own form.
    if (battle.screen && lower) battle.drop_fall(item.node, *lower, {}, kDropWait);
    release(item.node);
  };
  defeat_rules::drop_carried(battle, *enemy, hooks);
}

}  // namespace

std::vector<unit::unit_id_t> take_swept_objects(system_t::implement_t& battle) {
  std::vector<unit::unit_id_t> ids;
  // The ids are gathered first and removed in a second loop, so the entry list doesn't change
  // while it is being walked.
  for (const auto& entry : battle.lowers.entries())
    if (entry.object && entry.object->race && entry.object->race.type() == kSweptObjectKind)
      ids.push_back(entry.object->id());
  for (const unit::unit_id_t id : ids) battle.lowers.remove(id);
  if (!ids.empty()) battle.lowers.touch();
  return ids;
}

bool boss_alive(system_t::implement_t& battle) {
  // Bit 0x02 of the opponents' byte marks a boss. HP is fractional, so a boss left with 0.4 HP no
  // longer counts as living.
  for (const auto& [id, unit] : battle.units)
    if (unit && (foe_flags(*unit) & 0x02) && unit->hp() >= 1.0) return true;
  return false;
}

// Does nothing for a user without an owner or while a boss lives. An empty `settle` leaves out the
// defeat step, but the hide orders and the drops still follow.
void sweep_after_boss(act::action_t& act, unit::unit_t& user, const settle_fn& settle) {
  if (!user.owner) return;
  system_t::implement_t& battle = *user.owner;
  if (boss_alive(battle)) return;
  std::vector<unit::unit_id_t> objects = take_swept_objects(battle);
  if (!objects.empty()) act.push<act::erase_actors_t>(std::move(objects));
  for (const std::shared_ptr<unit::unit_t>& unit : hostile_units(battle)) {
    // The act action keeps one subject per unit: the swept unit's is found or added.
    act::subject_t& entry = subject_of(act, *unit);
    // Overwrites whatever an earlier step of this action left in the slot, since `settle` gets the
    // slot by reference and decides by it.
    entry.defeat = act::kUnsetDefeat;
    act.push<act::dead_to_hide_like_so>(unit->id(), static_cast<gameid::RACE_ID>(unit->race_id()), true,
                                        false);
    if (settle) settle(act, entry.defeat, &entry.dead_reason, &user, *unit, false);
    drop_goods(battle, *unit, [&act](const act::node_ptr& node) {
      act::node_ptr object = node;
      act.push<act::discard_object_t<7>>(std::move(object));
    });
  }
}

void sweep_after_boss_turn(act::order_list_t& orders, unit::unit_t& fallen, double time,
                           const std::shared_ptr<unit::unit_t>& last_actor) {
  if (!fallen.owner) return;
  system_t::implement_t& battle = *fallen.owner;
  if (boss_alive(battle)) return;
  for (const unit::unit_id_t id : take_swept_objects(battle))
    orders.push_back(std::make_shared<act::del_unit_actor_t>(act::synced(id), id));
  for (const std::shared_ptr<unit::unit_t>& unit : hostile_units(battle)) {
    // No defeat step runs in this variant to take the unit out of the map, so it is erased here;
    // the list's shared pointer keeps it valid for the lines below.
    battle.units.erase(unit->id());
    const act::unit_ids_t context = last_actor ? act::unit_ids_t{last_actor->id()} : act::unit_ids_t{};
    // The maker can return null, and then the unit gets no hide order, though its goods still
    // drop.
    if (auto order = act::make_dead_to_hide_like_t(context, *unit, true, false, time, last_actor ? 2 : 1))
      orders.push_back(std::move(order));
    drop_goods(battle, *unit, [&orders, &unit](const act::node_ptr& node) {
      orders.push_back(std::make_shared<act::discard_t>(act::synced(unit->id()), node));
    });
  }
}

}  // namespace plovik::battle::logic
