// The item slots that change the bag and the floor at once: equipping,
// unequipping, putting down, picking up (and equipping), swapping with the
// item underfoot, and the end of an equip that takes the player's turn.
#include <algorithm>

#include "battle/battle_screen.h"
#include "battle/io/battle_io.h"
#include "battle/io/item_support.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/populate/party_arrival.h"
#include "battle/rules_link.h"
#include "battle/scene/event_collector.h"
#include "battle/scene/main.h"
#include "battle/scene/scene_hooks.h"
#include "battle/unit/litem.h"
#include "battle/unit/player_unit.h"
#include "core/driver/driver.h"
#include "data/battle/btText.h"
#include "data/game_state.h"
#include "data/inventory.h"

namespace plovik::battle {
namespace item_actions_local {

using namespace item_support;
using node_ptr = std::shared_ptr<driver::node_t>;

// Passive kind that waives the sealing of equipment put on.
constexpr int32_t kNoSealing = 107;
// An equip that sealed the equipment.
constexpr int32_t kEquippedSealed = 2;
// The sealing's show: its visual effect, the player's motion and the hold.
constexpr int32_t kSealEffect = 33;
constexpr int32_t kSealMotion = 7;
// In seconds.
constexpr double kSealHold = 0.75;

// Gives equip a predicate that answers yes for every item while the player has the passive, and an
// empty one otherwise. The predicate captures nothing, so it does not depend on the player staying
// alive.
data::seal_avoidance_t sealing_waiver(unit::unit_t* player) {
  if (!player || !player->has_passive(kNoSealing)) return {};
  return [](const data::item_t&) { return true; };
}

// The free cell around the player for the bag entry, by the player's facing.
std::optional<horizontal_t<int>> put_down_cell(unit::unit_t& player, const data::item_t& entry) {
  // The search starts at the player's corner cell. The fallback pair carries false, so when the
  // rules give no answer the result is no cell, and the put-down is refused.
  const horizontal_t<int> start{player.area().x0, player.area().y0};
  const auto [cell, found] =
      call_or(rules_table().nearest_free_neighbour, std::pair<cell_t, bool>{start, false}, start, player.dir,
              unit_placement(entry.unit), false, nullptr);
  if (!found) return std::nullopt;
  return cell;
}

// Equipment of the list that may be unequipped (not sealed while worn).
bool may_unequip(const data::inventory_t& list, const data::item_t& entry) {
  return entry.is_equipment() && list.unequip_check(&entry) == data::kItemAllowed;
}

}  // namespace item_actions_local
using namespace item_actions_local;

// ---- Shared ends ----

void io_t::refresh_player_hp() {
  // The waiting orders run first, so the HP figures below are read after them. With a player
  // present this needs an open screen.
  system->flush_player_orders();
  const auto player = system->player();
  if (!player) return;
  const double maximum = player->max_hp();
  Interface::interface_t& screen = *system->screen;
  // The casts cut off the fraction: 57.9 HP is shown as 57.
  driver::push(screen.driver_b(), screen.change_pc_hp({false, static_cast<int32_t>(maximum)},
                                                      static_cast<int32_t>(player->clamp_to_hp(maximum))));
}

// Common end of equip and equip_floor_item: waiting orders, then the HP change, then the sealing's
// show, then the player's turn is spent. A positive code brings the HP change, and
// kEquippedSealed, being positive, brings both it and the show. The answer is kItemHandedOn on
// every path, even when the player is gone after the flush.
int32_t io_t::finish_item_action(const node_ptr& chain, int32_t code, inputter::state_t* menu) {
  system->flush_player_orders();
  const auto player = system->player_unit();
  if (!player) return kItemHandedOn;
  Interface::interface_t& screen = *system->screen;
  // Chosen once: the HP change and the sealing's log line both attach to this node, not to each
  // other. Without a chain or a tail they go straight to the second queue's driver.
  const node_ptr after = chain ? chain : screen.tail_b();
  const auto push_after = [&](node_ptr command) {
    return after ? driver::push(after, std::move(command))
                 : driver::push(screen.driver_b(), std::move(command));
  };
  if (code > 0) {
    const double maximum = player->max_hp();
    push_after(screen.change_pc_hp({true, static_cast<int32_t>(maximum)},
                                   static_cast<int32_t>(player->clamp_to_hp(maximum))));
  }
  if (code == kEquippedSealed) {
    // The sealing shows while the token lives: released 0.75 s into the first queue.
    auto token = std::make_shared<driver::node_t>();
    message_t sealed(kSealedMessage, 0);
    unit::coloured_name(sealed, *player);
    // Each push returns the node the next one attaches to, so the order is log line, effect,
    // motion.
    node_ptr shown = push_after(screen.log(log_text(sealed)));
    shown = driver::push(shown, screen.effect(kSealEffect, player->area(), player->id(), player->area()));
    driver::push(shown, screen.motion(player->id(), kSealMotion, token, {}));
    node_ptr hold = driver::push(screen.driver_a(), screen.wait_time(kSealHold));
    // Attached to the wait rather than to the driver, so the callback comes only after the hold.
    driver::push(hold, screen.callback(std::static_pointer_cast<void>(token)));
  }
  // The turn is spent last, after the HP change and the show have been queued. Without the
  // controller only that queued presentation remains.
  if (main) {
    const bool flag = call_or(rules_table().pc_flag, uint8_t{0}, *player) != 0;
    with_control(menu, [&](control_t& control) { main->command_stand(*player, flag, control, -1); });
  }
  return kItemHandedOn;
}

// ---- Equipment ----

int32_t io_t::equip(int32_t index) {
  const data::item_t* entry = bag_entry(index);
  if (!entry) return camp::kRefused;
  const int32_t remembered = equipment_set_message();
  const auto player = system->player();
  data::inventory_t& list = data::bag_for_write();
  // equip gets the address of the list's own element, so the entry is taken again through the
  // writable list.
  data::item_t& worn = list[static_cast<size_t>(index)];
  const int32_t code = list.equip(&worn, active_player(), in_battle(), sealing_waiver(player.get()));
  node_ptr chain = log_after(*system, nullptr, named_message(kEquippedMessage, worn));
  if (const int32_t now = equipment_set_message(); now != 0 && now != remembered)
    chain = log_after(*system, chain, message_t(now, 0));
  return finish_item_action(chain, code, nullptr);
}

int32_t io_t::unequip(int32_t index) {
  const data::item_t* entry = bag_entry(index);
  if (!entry) return camp::kRefused;
  // The log line below needs the item as it was before the entry changes.
  const data::item_t copy = *entry;
  const int32_t result = data::io_t::unequip(index);
  // A negative result is a refusal and leaves the HP and the log alone. Unlike equip, this path
  // does not call finish_item_action, so no turn is spent here.
  if (result >= 0) {
    refresh_player_hp();
    log_after(*system, nullptr, named_message(kUnequippedMessage, copy));
  }
  return result;
}

// ---- Putting down ----

bool io_t::can_put_down(int32_t index) {
  // Asks the same questions as drop_item, including the free cell, so the command is offered only
  // when there is a place to put the item.
  const data::item_t* entry = bag_entry(index);
  const auto player = system->player();
  return entry && !bound(*entry) && entry->unit && player && put_down_cell(*player, *entry);
}

// Works in a fixed order: find a cell, make the floor object from a copy, and only then unequip
// and erase the bag entry. The presentation is queued before the erase.
int32_t io_t::drop_item(int32_t index, bool& play_sound) {
  const data::item_t* entry = bag_entry(index);
  const auto player = system->player();
  if (!entry || bound(*entry) || !entry->unit || !player) return camp::kRefused;
  const std::optional<horizontal_t<int>> cell = put_down_cell(*player, *entry);
  if (!cell) return camp::kRefused;
  // The floor item is made before the bag changes: a refused drop keeps the entry as it was.
  data::inventory_t& list = data::bag_for_write();
  data::item_t dropped = list[static_cast<size_t>(index)];
  // The answer is kept because it is needed twice: for the copy that goes to the floor now, and
  // for the bag entry once the floor object exists.
  const bool unequipped = may_unequip(list, list[static_cast<size_t>(index)]);
  if (unequipped) dropped.unequip();
  const entry_t made = system->drop_item(dropped.unit, *cell, dropped, {}, false);
  auto object = std::dynamic_pointer_cast<unit::lower_t>(made.object);
  if (!object) return camp::kRefused;
  if (unequipped) {
    // Unequipped while still in the list, so that the HP refresh already sees the player without
    // it.
    list[static_cast<size_t>(index)].unequip();
    refresh_player_hp();
  }
  system->drop_fall(made.node, *object, nullptr, 0.0);
  Interface::interface_t& screen = *system->screen;
  log_after(*system, nullptr, named_message(kPutDownMessage, dropped));
  driver::push(screen.driver_b(), screen.play_se("sb050", 1.0f));
  // The drop has queued its own sound, so the caller's flag is cleared.
  play_sound = false;
  // Last, because index and the pointer to the entry no longer stand for this item afterwards.
  list.erase(static_cast<size_t>(index));
  return camp::kDone;
}

// ---- Picking up ----

int32_t io_t::take_underfoot(const data::item_t& item, int32_t* code, bool quiet, horizontal_t<int>* cell,
                             int32_t* index) {
  // Shared pick-up behind pick_up_item, equip_floor_item and swap_item. The pointer arguments are
  // optional. The cell is written even if the pick-up then fails, while code is written only when
  // the item was taken and its bag index is valid, so callers must set a starting value.
  const auto player = system->player_unit();
  const auto found = find_item_underfoot(item);
  if (!player || !found || !main) return camp::kRefused;
  // Read before the pick-up, which may remove the object from the floor; swap_item puts its own
  // item on this cell.
  if (cell) *cell = found->corner();
  event_collector_t messages(*system, *system->screen);
  const main_t::event_result_t result = main->pick_up_event(*found, messages);
  if (index) *index = result.bag_index;
  // Quiet silences success only: the messages of a failed pick-up still play and tell the player
  // why.
  if (quiet && result.taken) messages.clear();
  messages.play_after(result.node);
  messages.append_wait(result.node);
  if (code && result.taken) {
    data::inventory_t& list = data::bag_for_write();
    if (result.bag_index >= 0 && static_cast<size_t>(result.bag_index) < list.size())
      *code = list.equip(&list[static_cast<size_t>(result.bag_index)], player->race_id(), true,
                         sealing_waiver(player.get()));
  }
  // The bag decides: a screen without presentation gives no node.
  return result.taken ? camp::kDone : camp::kRefused;
}

int32_t io_t::pick_up_item(const std::shared_ptr<data::item_t>& item, bool& play_sound) {
  if (!item) return camp::kRefused;
  const int32_t result = take_underfoot(*item, nullptr, false, nullptr, nullptr);
  // A refused pick-up leaves the caller's sound flag as it was.
  if (result != camp::kRefused) play_sound = false;
  return result;
}

int32_t io_t::equip_floor_item(const std::shared_ptr<data::item_t>& item, bool&, inputter::state_t& input) {
  if (!item) return camp::kRefused;
  const int32_t remembered = equipment_set_message();
  // Starting values for the case where take_underfoot leaves them alone: code 0 brings neither an
  // HP change nor a sealing show.
  int32_t code = 0;
  int32_t index = -1;
  const int32_t result = take_underfoot(*item, &code, true, nullptr, &index);
  // Counts on a refusal being negative, as swap_item does too.
  if (result < 0) return result;
  // The line names the entry as the bag now holds it; the item passed in is used only when the
  // index finds none.
  const data::item_t* entry = bag_entry(index);
  node_ptr chain = log_after(*system, nullptr, named_message(kEquippedMessage, entry ? *entry : *item));
  if (const int32_t now = equipment_set_message(); now != 0 && now != remembered)
    chain = log_after(*system, chain, message_t(now, 0));
  return finish_item_action(chain, code, &input);
}

// ---- Swapping with the item underfoot ----

int32_t io_t::swap_item(const std::shared_ptr<data::item_t>& item, bool& play_sound, int32_t index) {
  // Exchanges a bag entry for the floor item with a single log line. Nothing is put on the floor
  // until the pick-up has succeeded, so a failure needs only the saved list put back.
  const data::item_t* entry = bag_entry(index);
  if (!item || !entry) return camp::kRefused;
  // The whole list, its limit included, comes back when the pick-up fails.
  const data::inventory_t before = data::bag();
  // Copied now, because the entry is erased before its item reaches the floor.
  data::item_t put = *entry;
  data::inventory_t& list = data::bag_for_write();
  // The bag entry leaves first, so that a full bag takes the floor item.
  if (put.is_equipment() && !bound(put)) {
    // Both are unequipped: the list's element so that the HP refresh no longer counts it, and the
    // copy because that is what will lie on the floor.
    list[static_cast<size_t>(index)].unequip();
    put.unequip();
    refresh_player_hp();
  }
  list.erase(static_cast<size_t>(index));
  horizontal_t<int> cell;
  if (take_underfoot(*item, nullptr, true, &cell, nullptr) < 0) {
    data::bag_for_write() = before;
    return camp::kRefused;
  }
  const data::item_t taken = *item;
  // Goes to the cell the floor item occupied, which take_underfoot recorded.
  system->drop_item(put.unit, cell, put, {}, false);
  log_after(*system, nullptr, named_message(kSwappedMessage, put, taken));
  play_sound = false;
  return kItemSwapped;
}

}  // namespace plovik::battle
