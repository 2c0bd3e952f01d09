/*
 * Moves units by warp and recall: the type code of a skill row chooses the kind, and other codes
 * give none. A recall sorts its participants, looks for a free cell beside each unit's
 * predecessor, places the unit there and logs whether it moved or stayed. The placing step changes
 * the unit at once and records the visible effects in the action when there is one. The warp's
 * evaluator is registered separately and judges by pinch and side whether moving a target helps.
 */
#include "battle/logic/displacement/displacement_kinds.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <set>

#include "battle/display_token.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/conditions/condition_report.h"
#include "battle/logic/displacement/displacement_steps.h"
#include "battle/logic/helpers/evaluation_dispatch.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/discard_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/relation/relation.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "plib/string_cast.h"
#include "stratum/grid/directions.h"
#include "stratum/grid/stratum.h"

namespace plovik::battle::logic {
namespace displacement_local {

enum : int32_t { kWarpCode = 7, kRecallCode = 53 };
// The hold a grapple puts on its partner; it lets go when the holder is moved.
constexpr int32_t kHeldCondition = 0x24000007;
enum : int32_t { kRecalled = 225, kStayed = 226 };

// Sort key of a recall: -1 for a unit with ally bit 0, so it comes first, then the other allies by
// turn order. Entries without a unit, units with no ally flags and units without an owner get
// INT_MAX and go last.
int32_t recall_key(const participant_t* p) {
  if (!p || !p->unit_ptr) return INT_MAX;
  const unit::unit_t& unit = *p->unit_ptr;
  const uint8_t ally = ally_flags(unit);
  if (ally & 0x01) return -1;
  if (ally == 0 || !unit.owner) return INT_MAX;
  return unit.owner->turn_order_of(unit, INT_MAX);
}

}  // namespace displacement_local
using namespace displacement_local;

// The result is null for an empty row or a code other than the two handled here, so callers must
// test it.
kind_ptr make_displacement_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                                data::skill_record_t item) {
  if (!row) return nullptr;
  if (row.type() == kWarpCode) return std::make_unique<warp_t>(act, user, use, row, item);
  if (row.type() == kRecallCode) return std::make_unique<recall_t>(act, user, use, row, item);
  return nullptr;
}

void register_displacement(rules_table_t&) { set_evaluator(kWarpCode, &warp_worth); }

// ---- Shared steps ----

std::pair<cell_t, bool> cell_beside(unit::unit_t& moving, unit::unit_t& leader) {
  battle_t* battle = moving.owner;
  // Without a battle there is nothing to search; the leader's own cell comes back with false, and
  // the flag must be read before the cell is used.
  if (!battle) return {{leader.area().x0, leader.area().y0}, false};
  placement_t request;
  request.record = moving.race ? moving.race.data() : nullptr;
  request.size = moving.size;
  request.kind = 1;
  request.object_filter = moving.initial_race_id();
  bool skip_origin = false;
  if (const std::shared_ptr<unit::unit_t> player = battle->player(); player && battle->stratum) {
    const h_rect_t<int>& at = player->area();
    skip_origin = !battle->stratum->is_free(at.x0, at.y0);
  }
  const cell_t origin{leader.area().x0, leader.area().y0};
  return nearest_free_neighbour(origin, stratum::turn_dir(moving.dir, 4), request, *battle, skip_origin,
                                nullptr);
}

void log_unit_line(act::action_t& act, line_timing timing, int32_t id, unit::unit_t& unit,
                   const wchar_t* colour) {
  message_t message(id, 0);
  // A given colour is applied to the plain name; with null, coloured_name chooses how the name is
  // written.
  if (colour)
    message.replace_text(placeholder_unit, unit.name(), colour);
  else
    unit::coloured_name(message, unit);
  basic_string_t<char> line = to_string_t(message.str());
  if (line.empty()) return;
  // The number is a template argument and must be known at compile time, hence one push for each
  // timing instead of a computed value.
  if (timing == line_timing::warp)
    act.push_show_log<3>(std::move(line));
  else
    act.push_show_log<6>(std::move(line));
}

void place_moved_unit(action_t& kind, act::subject_t& subject, participant_t& target, cell_t cell,
                      move_form form) {
  // The target must hold a unit; recall_t::apply checks this before it calls.
  unit::unit_t& moved = *target.unit_ptr;
  // The partner is released before the cells change. Its conditions are reported only if the
  // removal changed something and there is an action to write to.
  if (moved.hug)
    if (const std::shared_ptr<unit::unit_t> partner = moved.hug->held.lock()) {
      const unit::passive_change_t change = partner->remove_passive(kHeldCondition);
      if (change.changed && kind.act)
        report_conditions(*kind.act, *partner, change.ids_before, partner->passive_ids(), {}, false);
    }
  // The far corner is the near one plus the size: size 1 at (4, 7) gives {4, 7, 5, 8}. The lines
  // below read the unit's area or follow its partner, so they must come after this.
  moved.cells = {cell.x, cell.y, cell.x + moved.size, cell.y + moved.size};
  subject.area_after = moved.area();
  if (moved.owner && target.unit) moved.owner->placed_units.push_back(target.unit);
  if (kind.act) follow_hug_partner_in_action(*kind.act, moved);
  // Only a warped foe goes on to the marker steps; recalled units and units without foe flags are
  // done here.
  if (form != move_form::warp || foe_flags(moved) == 0 || !kind.act) return;
  // The enemy's marker comes down at its old place.
  act::node_ptr token = new_display_token();
  // Both records share one token. It is copied here and moved away in the next push, so the two
  // cannot trade places.
  kind.act->push<act::hide_marker_t>(moved.id(), token);
  kind.act->push<act::discard_object_t<6>>(std::move(token));
}

bool note_visible_trap(unit::unit_t& player, const unit::lower_t& object) {
  const auto* trap = dynamic_cast<const unit::ltrap_t*>(&object);
  if (!trap || !trap->ext) return false;
  unit::decision_log_of(player);
  if (!player.pc_log) return false;
  // The set is made when the first trap is noted. It holds each id once, so noting the same trap
  // again changes nothing.
  if (!player.pc_log->noted_traps) player.pc_log->noted_traps = std::make_unique<std::set<int32_t>>();
  player.pc_log->noted_traps->insert(static_cast<int32_t>(object.id()));
  return false;
}

// ---- Recall ----

bool recall_order_less(const participant_t* a, const participant_t* b) {
  return recall_key(a) < recall_key(b);
}

bool recall_t::before_compute(participant_list_t& all) {
  // Order matters because apply places a unit beside its predecessor, which should have its new
  // cell by then. Keys INT_MAX, 1, -1, 0 become -1, 0, 1, INT_MAX; the stable sort keeps units
  // with equal keys in their given order.
  std::stable_sort(all.begin(), all.end(), &recall_order_less);
  return true;
}

bool recall_t::apply(act::subject_t& subject, participant_t& target) {
  unit::unit_t* moving = target.unit_ptr;
  // False is returned only here: for a missing unit, one below 1 HP, or no action to log into. A
  // unit that merely stays still counts as applied.
  if (!moving || moving->hp() < 1.0 || !act) return false;
  const std::shared_ptr<unit::unit_t> leader =
      moving->owner ? moving->owner->previous_of_unit(*moving) : nullptr;
  if (leader) {
    const auto [cell, found] = cell_beside(*moving, *leader);
    if (found) {
      place_moved_unit(*this, subject, target, cell, move_form::recall);
      log_unit_line(*act, line_timing::recall, kRecalled, *moving);
      return true;
    }
  }
  // Reached when there is no predecessor or no free cell beside it; the unit keeps its cells and
  // only the line is written.
  log_unit_line(*act, line_timing::recall, kStayed, *moving);
  return true;
}

// ---- The decisions ----

bool warp_helps(unit::unit_t& user, unit::unit_t& target) {
  // The race flag rules out a warp even for a target in a pinch. Otherwise the target's own pinch
  // is enough; failing that, user and target must both have ally bit 1 and the player must be in a
  // pinch.
  if (target.race_flag()) return false;
  if (target.in_pinch()) return true;
  if (!(ally_flags(user) & 0x02) || !(ally_flags(target) & 0x02) || !target.owner) return false;
  const std::shared_ptr<unit::unit_t> player = target.owner->player();
  return player && player->in_pinch();
}

// Gives 0 when the warp helps and 2 when it does not; the skill row has no influence.
int32_t warp_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t) {
  return warp_helps(user, target) ? 0 : 2;
}

}  // namespace plovik::battle::logic
