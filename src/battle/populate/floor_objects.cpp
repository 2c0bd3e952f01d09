// Traps, zones and items entering the floor on a cell their caller chose:
// the object, its entry in the floor-object index and the commands that show
// it, and the short fall of a thrown or dropped item.
#include <cstdint>
#include <memory>

#include "battle/battle_screen.h"
#include "battle/mode/battle_mode.h"
#include "battle/populate/command_chain.h"
#include "battle/unit/figures.h"
#include "battle/unit/litem.h"
#include "battle/unit/lower.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit_types.h"
#include "core/driver/driver.h"
#include "data/dungeon.h"
#include "data/item.h"

namespace plovik::battle {
namespace floor_objects_local {

using implement_t = system_t::implement_t;

// The objects of this record keep others off their cells (the cached cell list).
constexpr int32_t kKeepClearRecord = 1014;
constexpr uint8_t kNegativeShows = 0x01;
constexpr float kFallHeight = 2.0f;
constexpr double kSubsideRate = 1.0;

// The figure command of an object, queued as the floor's state asks.
std::shared_ptr<driver::node_t> queue_figure(implement_t& battle, unit::lower_t& object,
                                             bool separate_queue) {
  // An intro in progress takes precedence over separate_queue: the figure then goes to driver_a in
  // its initial mode, whichever queue the caller asked for.
  const bool intro = battle.intro_hold != nullptr;
  const auto figure = make_figure_of_lower(object, intro ? figure_mode::kInitial : figure_mode::kInPlay);
  if (intro) return driver::push(battle.screen->driver_a(), figure);
  if (separate_queue) return driver::push(battle.screen->driver_b(), figure);
  return driver::push(battle.tail_a(), figure);
}

}  // namespace floor_objects_local
using namespace floor_objects_local;

// Makes an ltrap_t for a trap kind and a plain lower_t for other records; item kinds are refused,
// as they enter through drop_item. Gives an empty pointer when nothing was placed.
std::shared_ptr<unit::lower_t> implement_t::add_trap(data::unit_record_t record, grid_point_t cell,
                                                     int32_t code, int32_t visibility, const after_t& after,
                                                     bool separate_queue) {
  if (!record || unit::is_item_kind(record.type())) return {};
  std::shared_ptr<unit::lower_t> object;
  std::shared_ptr<unit::ltrap_t> trap;
  if (unit::is_trap_kind(record.type())) {
    // Code 0 means "use the record's own word", so a caller can't ask for a literal 0.
    const int32_t own_code = code != 0 ? code : static_cast<int32_t>(record.consumable_word());
    trap = std::make_shared<unit::ltrap_t>(
        unit::lower_init_t::trap_from_args(this, object_counter.get(), record, cell, own_code));
    object = trap;
  } else {
    unit::lower_base_init_t init;
    init.owner = this;
    // Without an object counter the id is 0, so such objects don't get distinct ids.
    init.id = object_counter ? unit::next_object_id(*object_counter) : 0;
    init.race = record;
    init.x = cell.x;
    init.z = cell.y;
    object = std::make_shared<unit::lower_t>(init);
  }
  // Registration comes before any screen command, so a refused object leaves nothing in the queues
  // that refers to its id.
  if (!add_lower(object)) return {};
  // Visibility 0 leaves ext as the constructor set it, a positive value clears it, and a negative
  // one sets it only if the record has the kNegativeShows bit.
  if (trap && visibility != 0)
    trap->ext = visibility < 0 && (record.flags(unit::record_byte::kUnit71) & kNegativeShows);
  // The cached list was built without this object, so it is dropped once the object is registered.
  if (record.id() == kKeepClearRecord) drop_object_cells();
  // show_trap runs as an argument, so the figure is queued even when no after node was given and
  // hide_until adds nothing.
  entry_chain::hide_until(*screen, show_trap(*object, separate_queue), object->id(), after, false);
  return object;
}

entry_t implement_t::drop_item(data::unit_record_t record, grid_point_t cell, const data::item_t& item,
                               const after_t& after, bool appraise) {
  if (!record) return {};
  // The flags are changed on a copy; the caller's item stays as it was.
  data::item_t copy = item;
  // A kind the run has identified lies identified; equipment keeps its own state.
  if (!copy.is_identified() && !copy.is_equipment() && appraise && copy.id != 0) {
    data::dungeon_t* run = data::dungeon_object();
    // Both bits change together, so the item is never marked identified and unidentified at once.
    if (run && run->get().appraisal.state_of(copy.id) == data::lazy_state_map_t::kIdentified)
      copy.flags = static_cast<uint8_t>((copy.flags & ~data::kItemUnidentified) | data::kItemIdentified);
  }
  auto object = std::make_shared<unit::litem_t>(
      unit::litem_init_t::from_args(this, object_counter.get(), record, cell, copy));
  if (!add_lower(object)) return {};
  // The node is the last command of the item's entry; finish_new_floor_item passes it to drop_fall
  // so that the fall follows the figure.
  return {object, entry_chain::hide_until(*screen, show_item(*object), object->id(), after, false)};
}

std::shared_ptr<driver::node_t> implement_t::show_trap(unit::lower_t& object, bool separate_queue) {
  return queue_figure(*this, object, separate_queue);
}

std::shared_ptr<driver::node_t> implement_t::show_item(unit::lower_t& object) {
  return queue_figure(*this, object, false);
}

// Works across two queues: the lift is chained behind the item's own figure, while the waits and
// the descent run on driver_b. The waits tie the two together, so the order in which they are
// pushed matters.
void implement_t::drop_fall(const std::shared_ptr<driver::node_t>& node, unit::lower_t& object,
                            const std::shared_ptr<driver::node_t>& watched, double delay) {
  // Without an entry node there is nothing to chain the lift to, so no fall is queued.
  if (!node) return;
  Interface::interface_t& view = *screen;
  const unit::unit_id_t id = object.id();
  const std::shared_ptr<driver::node_t> raised = driver::push(node, view.set_actor_height(id, kFallHeight));
  // Holds the descent back until the item has been lifted; otherwise driver_b could lower it
  // before its height is set.
  auto waits = driver::push(driver_b(), view.wait_watch(std::weak_ptr<void>(raised)));
  // The second wait is for the caller's own command, such as the footer text in
  // finish_new_floor_item; the delay counts only after it.
  waits = driver::push(waits, view.wait_watch(std::weak_ptr<void>(watched)));
  waits = driver::push(waits, view.wait_time(delay));
  driver::push(waits, view.subside(id, kSubsideRate));
}

}  // namespace plovik::battle
