/*
 * Turns a skill row into the action object that carries out a drop or a sacrifice, and answers the
 * questions other battle code asks about these effects. The dropping kinds build a floor_drops_t,
 * call its drop for each item they try and call finish once after the last, which turns the
 * collected items into orders. Registration hands the code 32 verdict to the evaluators and the
 * sacrifice test to the defeat links.
 */
#include "battle/logic/drop_sacrifice/drop_sacrifice_kinds.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>

#include "battle/display_token.h"
#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/drop_sacrifice/floor_drops.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/message_lines.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/theft/theft_support.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/object.h"
#include "battle/unit/unit.h"
#include "plib/log.h"

namespace plovik::battle::logic {
namespace drop_sacrifice_local {

enum drop_code : int32_t { kDropItems = 32, kSacrifice = 34, kDropEquip = 68 };
enum drop_verdict : int32_t { kGood = 0, kNotGood = 2 };

// The class of a cell at the victim's own place and of every cell farther than kNearest.
constexpr double kOwnCellClass = 4.0;
constexpr double kFarClass = 5.0;
constexpr double kNearest = 3.0;

// A coordinate as a real; the unset coordinate is NaN.
double coordinate(int32_t v) { return v == INT32_MIN ? NAN : static_cast<double>(v); }

}  // namespace drop_sacrifice_local
using namespace drop_sacrifice_local;

kind_ptr make_drop_sacrifice_kind(act::action_t* act, participant_t* user, use_t* use,
                                  data::skill_record_t row, data::skill_record_t item) {
  if (!row) return nullptr;
  switch (row.type()) {
    case kDropItems:
      return std::make_unique<drop_items_t>(act, user, use, row, item);
    case kSacrifice:
      return std::make_unique<sacrifice_t>(act, user, use, row, item);
    case kDropEquip:
      return std::make_unique<drop_equip_t>(act, user, use, row, item);
    default:
      return nullptr;
  }
}

// Uses the same test as the loop in drop_items_t::apply, so the two must change together; an empty
// bag gives false.
bool drop_items_helps(const data::inventory_t& bag) {
  for (const data::item_t& item : bag)
    if (item.unit && !item.is_worn()) return true;
  return false;
}

int32_t drop_items_worth(unit::unit_t&, unit::unit_t& target, data::skill_record_t) {
  if (target.hp() >= 1.0 && !target.race_flag() && (ally_flags(target) & kAllyPlayer) &&
      drop_items_helps(data::bag()))
    return kGood;
  return kNotGood;
}

// With the victim at (5,5), cell (7,6) has distances 2 and 1 and gets class 2, while (9,5) is 4
// away and gets 5.
double equip_cell_class(horizontal_t<int32_t> victim, horizontal_t<int32_t> cell) {
  const double dx = std::fabs(coordinate(cell.x) - coordinate(victim.x));
  const double dy = std::fabs(coordinate(cell.y) - coordinate(victim.y));
  if (std::isnan(dx) || std::isnan(dy)) return NAN;
  const double d = dx > dy ? dx : dy;
  // Distance 0 would sort ahead of the neighbours; 4 puts the own cell after distance 3 and before
  // the far cells.
  if (d == 0.0) return kOwnCellClass;
  return d <= kNearest ? d : kFarClass;
}

// A battle without a general record counts as having no sacrifice.
bool sacrifice_made(system_t::implement_t& battle) {
  return battle.general && battle.general->mirrored_value != 0;
}

void register_drop_sacrifice(rules_table_t&) {
  set_evaluator(kDropItems, &drop_items_worth);
  defeat_links().sacrifice_active = &sacrifice_made;
}

// ---- Floor drops ----

floor_drops_t::floor_drops_t() : token_(new_display_token()) {}

// Callers erase the bag entry only on true, so a false return must leave nothing listed, or the
// item would exist twice.
bool floor_drops_t::drop(system_t::implement_t& battle, const data::item_t& item,
                         horizontal_t<int32_t> cell) {
  if (!item.unit) return false;
  if (!battle.screen) {
    LogPrintf("drop: no battle screen; item %d stays in the bag\n", item.id);
    return false;
  }
  const entry_t made = battle.drop_item(item.unit, cell, item, token_, false);
  if (!made) return false;
  listed_.emplace_back(made.object->id(), made.node);
  // An item made without a node is still listed but adds no figure, so alone it brings no message
  // lines.
  if (made.node) ++figures_;
  return true;
}

// Call it once, after the last drop: it moves the token away at the end. With nothing dropped it
// pushes no orders.
void floor_drops_t::finish(act::action_t& act, unit::unit_t& unit, const std::vector<message_t>& lines) {
  if (!listed_.empty()) act.push<act::drop_items_t>(std::move(listed_), token_);
  listed_.clear();
  if (figures_ == 0) return;
  unit.refresh();
  for (const message_t& line : lines) push_message_line<4>(act, line);
  act.push<act::discard_object_t<4>>(std::move(token_));
}

}  // namespace plovik::battle::logic
