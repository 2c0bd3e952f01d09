// The player's floor reveal, the used item identified, the item's own
// message and the flight of a thrown item.
#include <algorithm>
#include <cmath>

#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/resolve/landing_cell.h"
#include "battle/logic/resolve/resolution.h"
#include "battle/unit/litem.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/tables.h"
#include "plib/string_cast.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kTrapShownMessage = 157;

// Player-only step, run when a chosen row carries the flag and something stood. An item use whose
// floor object still exists is left out when it met no subject or processed is 1, the same test by
// which throw_item looks for a landing cell.
void reveal_floor(resolution_t& r) {
  if (!r.is_player || !r.stood() || !row_flag(r.effective, 82, 0x10) || !r.row_chosen) return;
  if (r.use.is_item_use() && !r.use.item.expired() && (r.act->subjects.empty() || r.processed == 1)) return;
  std::vector<int32_t> cells;
  for (const horizontal_t<int>& cell : r.chosen_cells) {
    cells.push_back(stratum::cell_index(cell));
    // The query rectangle covers just this cell: cell (3, 5) gives {3, 5, 4, 6}.
    r.battle.lowers.for_each_on({cell.x, cell.y, cell.x + 1, cell.y + 1}, [&](const unit::lower_t& object) {
      auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
      if (!trap || trap->ext) return false;
      // The visitor hands out const objects, hence the cast. With ext set here, a trap met again
      // is passed over by the test above and logs no second message.
      const_cast<unit::ltrap_t*>(trap)->ext = true;
      message_t message(kTrapShownMessage, 0);
      message.replace_name(trap->race_id());
      const basic_string_t<char> line = to_string_t(message.str());
      if (!line.empty()) r.act->push_show_log<0>(line);
      return false;
    });
  }
  // Every chosen cell is sent, with or without a trap, in one order after the trap messages.
  r.act->push<act::touch_ladar_so>(std::move(cells));
}

// The item becomes known: its footer shows its full name.
void identify(act::action_t& act, unit::litem_t& lying) {
  // Set before long_text is read, so the footer is built from the item in its identified state.
  lying.item.set_identified(true);
  act.push<act::footer_so>(lying.id(), lying.item.long_text(false, true));
}

// The item id is known for the run: the appraisal map and every bag item of
// the id; floor items of the id are identified one by one.
void learn_item(resolution_t& r, int32_t id) {
  if (id == 0) return;
  data::appraise_item_kind(id);
  for (const auto& entry : r.battle.lowers.entries()) {
    // The lower objects include traps as well as items, so the cast filters them. Items already
    // identified are skipped, among them the one identify_item has just handled, which would
    // otherwise push a second footer.
    auto* lying = dynamic_cast<unit::litem_t*>(entry.object.get());
    if (lying && lying->item.id == id && !lying->item.is_identified()) identify(*r.act, *lying);
  }
}

// Something becomes known either through a shown use that is not an item use, or when the act has
// no subjects at all. The lying item is identified first, whatever its type, and then its id may
// be learned.
void identify_item(resolution_t& r) {
  if (!r.is_player || r.use.item_id == 0) return;
  if (!((r.show && !r.use.is_item_use()) || r.act->subjects.empty())) return;
  if (const auto lying = std::dynamic_pointer_cast<unit::litem_t>(r.use.item.lock());
      lying && !lying->item.is_identified())
    identify(*r.act, *lying);
  const data::unit_record_t record = data::find_unit_record(r.use.item_id);
  // Types 7, 8 and 9 stop at the single item: with type 8 other items of the id stay unknown, with
  // type 6 or 10 the whole id is learned.
  if (record && (record.type() < 7 || record.type() > 9)) learn_item(r, r.use.item_id);
}

// Logs the message id that announce stored when the use opened. It is dropped when the announced
// floor object no longer exists, except for a bag use, which had no floor object to lose.
void item_message(resolution_t& r) {
  if (r.item_message == 0 || (r.announced_item.expired() && !r.announced_from_bag)) return;
  message_t message(r.item_message, 0);
  message.replace_name(r.use.item_id);
  unit::coloured_name(message, r.user);
  const basic_string_t<char> line = to_string_t(message.str());
  if (!line.empty()) r.act->push_show_log<0>(line);
}

bool may_lie(unit::lower_t& item, horizontal_t<int> cell) {
  return item.owner && can_place(object_placement(item, false), *item.owner, cell);
}

// Fills the flight record and settles where the thrown item ends up. The locked pointer is held
// for the whole step, so the item survives being taken off the floor list.
void throw_item(resolution_t& r) {
  const auto item = std::dynamic_pointer_cast<unit::lower_t>(r.use.item.lock());
  if (!item || !r.use.in_flight()) return;
  const stratum::float_point_t start = stratum::center_of(r.act->user.area);
  const stratum::float_point_t aim = stratum::center_of(r.chosen_area);
  const horizontal_t<int> start_cell = stratum::to_grid_point(start);
  const horizontal_t<int> target_cell = stratum::to_grid_point(aim);
  auto flight = std::make_shared<act::flight_t>();
  flight->item = static_cast<int32_t>(item->id());
  flight->distance = std::hypot(static_cast<double>(aim.x - start.x), static_cast<double>(aim.y - start.y));
  flight->start = start_cell;
  flight->target = target_cell;
  const data::skill_record_t rec = r.effective;
  flight->effect = rec ? rec.effect_field() : 0;
  flight->height = rec ? rec.real_param(0) : 0.0f;
  flight->speed = rec ? rec.real_param(1) : 0.0f;

  // Landing is worked out only when the flight was not stopped by a subject. The target cell is
  // tried first, then the cells around it, then the cell the throw started from.
  landing_t landing;
  if (r.act->subjects.empty() || r.processed == 1) {
    if (may_lie(*item, target_cell)) landing = {target_cell.x, target_cell.y, true};
    if (!landing.found) landing = landing_cell(target_cell, r.user.dir, *item, false, false);
    if (!landing.found && may_lie(*item, start_cell)) landing = {start_cell.x, start_cell.y, true};
  }
  const horizontal_t<int> end = landing.found ? horizontal_t<int>{landing.x, landing.y} : target_cell;
  const int32_t p = rec ? rec.int_param(0) : 0;
  // Duration is the longer axis over p, capped at 1: axes 6 and 2 with p 8 give 0.75, while 12
  // gives 1.5 and is cut to 1. The test on p also keeps out a division by zero; otherwise the
  // field keeps its default.
  if (rec && rec.real_param(0) > 0.01f && p > 0) {
    const double dx = std::fabs(end.x - start.x);
    const double dy = std::fabs(end.y - start.y);
    flight->duration = std::min(1.0, std::max(dx, dy) / p);
  }
  if (landing.found) {
    flight->landing = end;
    // Taken off the list before its cell changes and added again afterwards, so the list does not
    // hold it while it moves.
    r.battle.lowers.remove(item->id());
    item->move_to(end.x, end.y);
    r.battle.lowers.add(item);
    r.battle.lowers.touch();
  } else {
    flight->landing = target_cell;
    // No landing means the item leaves the floor. kNoCell says the search ran and failed, kHitUnit
    // that it was skipped because a subject was reached.
    flight->gone =
        r.act->subjects.empty() || r.processed == 1 ? act::flight_t::kNoCell : act::flight_t::kHitUnit;
    r.battle.lowers.remove(item->id());
    r.battle.lowers.touch();
  }
  r.act->projectile = std::move(flight);
}

}  // namespace

// Called even when the use did not stand, so each step checks its own conditions. The throw comes
// last because it may remove the item, while the steps before it still need the item on the floor.
void finish_items(resolution_t& r) {
  reveal_floor(r);
  identify_item(r);
  item_message(r);
  throw_item(r);
}

}  // namespace plovik::battle::logic
