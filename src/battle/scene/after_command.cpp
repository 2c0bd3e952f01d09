// What follows a command until the player may act again: the floor objects
// on the cells the player entered are handled one per call (highest kind
// first, farthest first within a kind), the turn is closed and the game is
// marked for saving.
#include <algorithm>
#include <cmath>

#include "battle/battle_screen.h"
#include "battle/link_call.h"
#include "battle/mode/battle_mode.h"
#include "battle/presentation_link.h"
#include "battle/rules_link.h"
#include "battle/scene/event_collector.h"
#include "battle/scene/main.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_unit.h"
#include "core/driver/driver.h"
#include "core/input/input.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle {
namespace after_command_local {

// The stages of the sequence; it rests at the last.
constexpr int32_t kCollect = 0;
constexpr int32_t kHandle = 1;
constexpr int32_t kClose = 2;
constexpr int32_t kSave = 3;
// after_command_step moves on by adding one, so the stage values must stay consecutive with this
// one highest.
constexpr int32_t kRest = 4;

// Messages of group 2: the player came upon an object, the action is restricted.
constexpr int32_t kFoundTrap = 145;  // kinds 3 and 5
constexpr int32_t kFoundZone = 146;  // kind 4
constexpr int32_t kFoundItem = 143;  // kinds 6 to 11
constexpr int32_t kRestricted159 = 159;
constexpr int32_t kRestricted158 = 158;

// Bit 3 of a floor object record's byte +71: the object does nothing.
constexpr uint8_t kObjectInactive = 0x08;

// Without a record the kind is 0, which sorts behind the positive kinds and gives no message.
int32_t object_kind(const unit::lower_t& object) { return object.race ? object.race.type() : 0; }
// An object without a record counts as active.
bool inactive(const unit::lower_t& object) {
  return object.race && (object.race.flags(unit::record_byte::kUnit71) & kObjectInactive) != 0;
}

int32_t found_message(int32_t kind) {
  if (kind == 3 || kind == 5) return kFoundTrap;
  if (kind == 4) return kFoundZone;
  if (unit::is_item_kind(kind)) return kFoundItem;
  return 0;
}

// One hit of the collection. The shared pointer keeps the object alive while the queue is built,
// and the distance stays squared because it is only compared.
struct candidate_t {
  std::shared_ptr<unit::lower_t> object;
  uint8_t walked = 0;
  double distance = 0;
};

uint8_t extra_action_flag(unit::player_unit_t& player) { return call_or(rules_table().pc_flag, uint8_t{0}, player); }

void log_restriction(Interface::interface_t& screen, unit::unit_t& player, int32_t id) {
  message_t message(id, 0);
  driver::push(screen.driver_b(), screen.log(to_string_t(unit::coloured_name(message, player).str()).to_std_string()));
}

}  // namespace after_command_local
using namespace after_command_local;

// Runs one stage per call, except that kClose may run on into kSave. While handle_next_object
// returns true the stage is not advanced: two active objects take two calls, and a third call
// finds the queue gone and moves on to kClose.
void main_t::after_command_step() {
  switch (after_step) {
    case kCollect:
      collect_after_queue();
      break;
    case kHandle:
      if (handle_next_object()) return;  // the next call takes the next object
      break;
    case kClose: {
      close_turn();
      const bool step_pending = shown_step[0] != system->step_no ||
                                shown_step[1] != static_cast<uint32_t>(system->turn);
      // Leaving here still advances to kSave, but for the next call. Falling through saves in this
      // call, which needs an empty queue and either a turn already noted in shown_step or a busy
      // controller.
      if (after_queue || (step_pending && !busy())) break;
      ++after_step;
      [[fallthrough]];
    }
    case kSave:
      command_ran() = true;
      break;
    default:
      return;
  }
  if (after_step < kRest) ++after_step;
}

void main_t::collect_after_queue() {
  const auto player = system->player();
  if (!player) {
    visited_cells.clear();
    return;
  }
  const area_t area = player->area();
  const int32_t cell = stratum::cell_index({area.x0, area.y0});
  // Only a change of cell adds the player's own cell, so standing still adds nothing. An older
  // entry for the same area is removed first, which leaves one entry, placed last and marked as
  // walked.
  if (cell != system->step_state) {
    system->step_state = cell;
    std::erase_if(visited_cells, [&](const visited_t& entry) {
      return entry.area.x0 == area.x0 && entry.area.y0 == area.y0 && entry.area.x1 == area.x1 &&
             entry.area.y1 == area.y1;
    });
    visited_cells.push_back({area, 1});
  }
  const stratum::float_point_t centre = stratum::center_of(area);
  std::vector<candidate_t> found;
  for (const visited_t& entry : visited_cells) {
    for (const auto& object : system->lowers.objects_on(entry.area)) {
      const stratum::float_point_t at = stratum::center_of(object->area());
      const double dx = static_cast<double>(at.x) - centre.x, dz = static_cast<double>(at.y) - centre.y;
      found.push_back({object, entry.walked, dx * dx + dz * dz});
    }
  }
  // Cleared so that a repeated collection sees only cells entered since this one.
  visited_cells.clear();
  std::stable_sort(found.begin(), found.end(),
                   [](const candidate_t& a, const candidate_t& b) { return a.distance > b.distance; });
  auto queue = std::make_shared<lowers_t>();
  // An object reached from two areas has the same distance in both, so the stable sort leaves them
  // in visiting order and the earlier visit's walked value is kept.
  for (const candidate_t& candidate : found) {
    const bool seen = std::any_of(queue->entries.begin(), queue->entries.end(), [&](const auto& entry) {
      return entry.first.lock() == candidate.object;
    });
    if (!seen) queue->entries.emplace_back(candidate.object, candidate.walked);
  }
  std::erase_if(queue->entries, [](const auto& entry) { return entry.first.expired(); });
  // Stability keeps the distance order within a kind: kind 3 at 9, kind 6 at 4 and kind 6 at 1
  // become 6 at 4, 6 at 1, 3 at 9. The locks cannot fail here, since found still owns the objects.
  std::stable_sort(queue->entries.begin(), queue->entries.end(), [](const auto& a, const auto& b) {
    return object_kind(*a.first.lock()) > object_kind(*b.first.lock());
  });
  // An empty queue is stored as null because kClose tests only the pointer.
  after_queue = queue->entries.empty() ? nullptr : std::move(queue);
}

// Returns true when it handled an object, even the last one, and false once nothing is left or
// there is no player.
bool main_t::handle_next_object() {
  const auto player = std::dynamic_pointer_cast<unit::player_unit_t>(system->player());
  if (!player) {
    after_queue.reset();
    return false;
  }
  while (after_queue && !after_queue->entries.empty()) {
    // The entry is copied out and removed before its event runs, so it is not taken twice.
    auto [reference, walked] = after_queue->entries.front();
    after_queue->entries.erase(after_queue->entries.begin());
    const std::shared_ptr<unit::lower_t> object = reference.lock();
    // The queue holds weak references, so an object may have gone since collection. Such entries
    // are passed over within the same call.
    if (!object || inactive(*object)) continue;

    event_collector_t messages(*system, *screen);
    if (const int32_t found = found_message(object_kind(*object))) messages.add(found, *object);
    event_result_t result;
    if (auto* item = dynamic_cast<unit::litem_t*>(object.get())) {
      // An item not walked onto, or met while skip is pressed, stays where it is and gives only
      // its found message.
      if (walked && !input::skip_pressed()) result = pick_up_event(*item, messages);
    } else if (auto* trap = dynamic_cast<unit::ltrap_t*>(object.get())) {
      // Kind 4 responds even on a cell without the walked mark; other traps need it.
      if (walked || object_kind(*trap) == 4) result = trap_event(*trap, *player, messages, walked != 0);
    }
    messages.play_after(result.node);
    messages.append_wait(result.node);
    // A stop drops the remaining objects. As true is returned, the stage stays at kCollect and the
    // next call collects again from the player's present cell.
    if (result.stop) {
      after_queue.reset();
      after_step = kCollect;
    } else if (after_queue && after_queue->entries.empty()) {
      after_queue.reset();
    }
    return true;
  }
  after_queue.reset();
  return false;
}

void main_t::close_turn() {
  const auto player = std::dynamic_pointer_cast<unit::player_unit_t>(system->player());
  // Compared in 64 bits so that differing signedness cannot distort the result. While turn is
  // behind step_no, the command is passed on without noting the turn or running the turn-end
  // orders.
  if (static_cast<int64_t>(system->turn) < static_cast<int64_t>(system->step_no)) {
    if (player) command_pass(*player, extra_action_flag(*player) != 0);
    return;
  }
  shown_step[0] = system->step_no;
  shown_step[1] = static_cast<uint32_t>(system->turn);
  // These orders run even without a player, and before the restriction state is read below.
  if (rules_table().turn_end_orders) {
    const act::order_list_t orders = rules_table().turn_end_orders(*system);
    call_or(presentation_table().run_orders, std::shared_ptr<driver::node_t>(), *screen, orders);
  }
  if (!player) return;
  const int32_t slot44 = player->ai_flag();
  const int32_t state = call_or(rules_table().restriction_state, 0, *player);
  const uint8_t flag = extra_action_flag(*player);
  if (slot44 == 0 && player->extra_action_state() == 0) {
    // State 5 logs both messages, 159 first; 3 and 4 log one each.
    if (state == 3 || state == 5) log_restriction(*screen, *player, kRestricted159);
    if (state == 4 || state == 5) log_restriction(*screen, *player, kRestricted158);
    if (state != 0) command_pass(*player, flag != 0);
  } else if (state != 0 || (state != slot44 && state == flag)) {
    command_pass(*player, flag != 0);
  }
}

}  // namespace plovik::battle
