// The party change while a floor runs: the valets left out leave the floor
// (their figures hidden, then erased), those kept take their new turn order,
// and the panels and the follow-up valet follow once the first command queue
// has played up to the change.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/io/battle_io.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/main.h"
#include "battle/unit/valet_unit.h"
#include "core/driver/driver.h"
#include "data/dungeon.h"
#include "data/queries.h"

namespace plovik::battle {

namespace io_party_local {

constexpr int32_t kPartyChanged = 6;
constexpr double kEraseDelay = 0.5;
constexpr double kHideRelease = 0.6;
// The follow-up record while it is chosen again: the two top bits kept,
// bits 20 to 29 set, the progress and the count cleared.
constexpr uint32_t kRefTopBits = 0xC0000000u;
constexpr uint32_t kRefResetField = 0x3FF00000u;

using node_ptr = std::shared_ptr<driver::node_t>;

// Chains `command` after `after`; `after` stays the end when the screen made none.
node_ptr party_chain_after(const node_ptr& after, node_ptr command) {
  if (!command) return after;
  if (!after) return command;
  return driver::push(after, std::move(command));
}

bool party_listed(const std::vector<int32_t>& ids, int32_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Takes the valet out of the battle's unit map and its turn-order registry.
void party_take_off_floor(system_t::implement_t& battle, const unit::valet_unit_t& valet) {
  const unit::unit_id_t id = valet.id();
  battle.units.erase(id);
  std::erase_if(battle.valet_order, [&](const auto& entry) {
    const auto held = entry.second.lock();
    return !held || held.get() == &valet;
  });
  battle.valet_order_by_unit.erase(id);
  battle.valets_by_unit.erase(id);
  const auto by_race = battle.valets_by_race.find(valet.valet_id);
  if (by_race != battle.valets_by_race.end() && by_race->second.lock().get() == &valet)
    battle.valets_by_race.erase(by_race);
}

}  // namespace io_party_local
using namespace io_party_local;

int32_t io_t::apply_party_change(inputter::state_t& input, const std::vector<int32_t>& before,
                                 const std::vector<int32_t>& after) {
  if (floor_flag()) {
    command_ran() = true;
    return kPartyChanged;
  }
  Interface::interface_t* screen = system->screen.get();
  // The start token is a node that never runs: the watch ends once it goes.
  std::shared_ptr<void> start = std::make_shared<driver::node_t>();
  auto hide = std::make_shared<int>(0);
  node_ptr watch;
  if (screen) watch = driver::push(screen->driver_b(), screen->wait_watch(start));

  // The valets on the floor, taken first: leaving changes the unit map.
  std::vector<std::shared_ptr<unit::valet_unit_t>> valets;
  for (const auto& [id, unit] : system->units)
    if (auto valet = std::dynamic_pointer_cast<unit::valet_unit_t>(unit)) valets.push_back(std::move(valet));
  std::vector<std::pair<std::shared_ptr<unit::valet_unit_t>, uint32_t>> kept;
  for (const auto& valet : valets) {
    const auto in_party = std::find(after.begin(), after.end(), valet->valet_id);
    if (in_party != after.end()) {
      kept.emplace_back(valet, static_cast<uint32_t>(in_party - after.begin()));
      continue;
    }
    if (screen) {
      node_ptr node = party_chain_after(
          watch, screen->hide_actor(valet->id(), std::weak_ptr<void>(hide), false, false, 0));
      node = party_chain_after(node, screen->wait_time(kEraseDelay));
      party_chain_after(node, screen->erase_actor(valet->id()));
    }
    valet->set_hp(0.0, true);
    valet->retire();
    valet->set_hp(valet->max_hp(), true);
    party_take_off_floor(*system, *valet);
  }
  // The kept valets take their index in the new party as their turn-order
  // number: all leave the registry first, so no number is found taken.
  for (const auto& kept_valet : kept)
    std::erase_if(system->valet_order,
                  [&](const auto& entry) { return entry.second.lock() == kept_valet.first; });
  for (const auto& [valet, number] : kept) {
    valet->order = number;
    system->add_valet(valet);
  }
  system->renumber_valets();
  if (screen) {
    const node_ptr wait = party_chain_after(watch, screen->wait_time(kHideRelease));
    party_chain_after(wait, screen->callback(std::shared_ptr<void>(std::move(hide))));
    node_ptr panels = watch;
    for (const int32_t id : before)
      if (!party_listed(after, id)) panels = party_chain_after(panels, screen->remove_valet_panel(id));
  }
  hide.reset();

  data::unit_ref_t& follow = data::dung2_unit_ref();
  const data::unit_ref_t kept_ref = follow;
  if (follow.id != 0 && follow.id != data::unit_ref_t::kNone) follow.previous = follow.id;
  follow.id = 0;
  follow.packed = static_cast<int32_t>((static_cast<uint32_t>(follow.packed) & kRefTopBits) | kRefResetField);
  system->choose_follow_valet();
  if (follow.id == kept_ref.id) follow = kept_ref;

  if (screen) {
    system->refresh_valet_panels(screen->driver_b(), false);
    auto release = screen->callback(std::move(start));
    if (auto tail = screen->tail_a())
      party_chain_after(tail, std::move(release));
    else
      driver::push(screen->driver_a(), std::move(release));
  }
  input.accept_input = false;
  command_ran() = true;
  return kPartyChanged;
}

}  // namespace plovik::battle
