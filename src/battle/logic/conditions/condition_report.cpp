/*
 * Compares a unit's condition ids from before and after a change and turns the differences into
 * visible results. The central report_conditions settles form, sight, hug and end messages in that
 * order and speaks only through callbacks. Its two other overloads supply those callbacks, one
 * writing to an order list and one to an action. The unit must already be in its new state when
 * they run, while the earlier ids have to be saved before the change.
 */
#include "battle/logic/conditions/condition_report.h"

#include <algorithm>
#include <cmath>

#include "battle/logic/conditions/condition_rules.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/gauge_orders.h"
#include "battle/logic/orders/log_orders.h"
#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/orders/unit_orders.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/resolve_use.h"
#include "battle/unit/unit.h"
#include "data/battle/btConfig.h"
#include "data/battle/btText.h"
#include "data/tables.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace report_local {

constexpr int32_t kChangedForm = 0x24000011;
constexpr int32_t kPlainForm = 290;
constexpr int32_t kNoLook = 0x21ffffff;
constexpr uint32_t kBigScaleAlly = 93;
constexpr uint32_t kBigScaleOther = 94;
constexpr int32_t kAuraKind = 2;

// A plain linear search, because skip lists are filled in the order their ids are found and are
// not sorted.
bool listed(const id_list& ids, int32_t id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

// The three states that decide which form a unit shows, taken once from the old ids and once from
// the new.
struct form_t {
  bool changed = false;
  bool hiding = false;
  bool lasting = false;
};

// Foe flag 0x08 makes a unit lasting whatever its ids. The caller passes the same flags for both
// lists, so for such a unit lasting never shows up as a change.
form_t form_of(const id_list& ids, uint8_t foes) {
  return {holds_id(ids, kChangedForm), holds_id(ids, condition_id::kHiding),
          holds_id(ids, condition_id::kLasting) || (foes & 0x08) != 0};
}

// The record of the new form, with the look's second value; none ends the change.
std::pair<data::unit_record_t, int32_t> new_form(unit::unit_t& u, const form_t& now) {
  // The hiding look has priority over the changed form, but only for units with foe flags. If the
  // hook gives no record, the choice falls through to the next case.
  if (now.hiding && foe_flags(u) != 0 && condition_report_hooks().hiding_look) {
    auto look = condition_report_hooks().hiding_look(u);
    if (look.first) return look;
  }
  if (now.changed) {
    int32_t id = kPlainForm;
    if ((foe_flags(u) & 0x06) || (ally_flags(u) & 0x04)) {
      // The grade selects the record: 3 or more gives 293, 2 gives 292, and lower grades or a
      // missing initial race give 291.
      const int32_t grade = u.initial_race ? u.initial_race.create_value() : 0;
      id = grade >= 3 ? 293 : grade == 2 ? 292 : 291;
    }
    if (data::unit_record_t record = data::find_unit_record(id)) return {record, 0};
  }
  // Also reached when the changed form's record cannot be found; with neither state set, this
  // returns the unit to its initial form.
  return {u.initial_race, 0};
}

void change_form(unit::unit_t& u, const form_t& before, const form_t& now, bool hide_only,
                 const condition_callbacks_t& callbacks) {
  const auto [record, second] = new_form(u, now);
  if (!record) return;
  // Both values must be read before change_race, as the new race brings another base maximum.
  const double old_max = u.base_max_hp();
  const double shown = u.shown_hp();
  // When the race change is refused, neither HP, transform report nor tension is touched.
  if (!u.change_race(record, false)) return;
  // A foe that stops being lasting is held to its new maximum, but never below 1: 120 HP with a
  // new maximum of 80 becomes 80.
  if (foe_flags(u) != 0 && before.lasting && !now.lasting) {
    u.set_hp(std::max(1.0, std::min(u.hp(), u.base_max_hp())), false);
  } else {
    // A higher maximum raises current HP by the same whole amount. From 50.6 to 80.2 the gain is
    // 80 - 50 = 30, so 20 shown HP becomes 50. A gain below 1, or a loss, leaves HP as it is.
    const double gain = std::floor(u.base_max_hp()) - std::floor(old_max);
    if (gain >= 1.0) u.set_hp(shown + gain, false);
  }
  transform_report_t report;
  report.hp_before = shown;
  report.hp_now = u.hp();
  report.max_hp = u.max_hp();
  report.in_pinch = u.in_pinch() ? 1 : 0;
  // A race whose category is kNoLook is shown by its own id instead.
  report.look = u.race.category() != kNoLook ? u.race.category() : u.race.id();
  report.big = ((foe_flags(u) | ally_flags(u)) & 0x04) ? 1 : 0;
  if (report.big)
    report.scale = static_cast<float>(config_double(ally_flags(u) ? kBigScaleAlly : kBigScaleOther, 1.0));
  report.hide_only = hide_only ? 1 : 0;
  report.second = second;
  if (callbacks.transform) callbacks.transform(report);
  // Kept after the transform callback, so an aura order that the hook causes follows the new form.
  if (condition_report_hooks().update_tension) condition_report_hooks().update_tension(u, callbacks.aura);
}

act::footer_record_t footer_of(const transform_report_t& report) {
  act::footer_record_t footer;
  footer.hp_after = report.hp_now;
  footer.hp_maximum = report.max_hp;
  return footer;
}

act::look_t look_of(const transform_report_t& report) {
  return {report.look, report.scale, report.hide_only};
}

// The change is signed: going from 120 to 80 gives -40.
act::hp_delta_t delta_of(const transform_report_t& report) {
  act::hp_delta_t hp;
  hp.before = report.hp_before;
  hp.after = report.hp_now;
  hp.maximum = report.max_hp;
  hp.change = report.hp_now - report.hp_before;
  hp.saturate = report.in_pinch;
  return hp;
}

// Drops the scales, because the action's display call takes ids only; the order list version
// passes the full list.
id_list aura_ids(unit::unit_t& u) {
  id_list ids;
  for (const auto& [id, scale] : u.passive_skill_list()) ids.push_back(id);
  return ids;
}

}  // namespace report_local
using namespace report_local;

act::aura_t aura_of(unit::unit_t& u) { return {kAuraKind, u.aura_strength()}; }

// One shared set of hooks for the whole program; each starts empty, so callers test it before use.
condition_report_hooks_t& condition_report_hooks() {
  static condition_report_hooks_t hooks;
  return hooks;
}

void report_conditions(unit::unit_t& u, const id_list& before, const id_list& now, const id_list& skip,
                       bool variant, const condition_callbacks_t& callbacks) {
  const form_t was = form_of(before, foe_flags(u));
  const form_t is = form_of(now, foe_flags(u));
  // A change of hiding alone is reported as hide_only; a change of the other two states makes it a
  // full transformation.
  const bool full = was.changed != is.changed || was.lasting != is.lasting;
  if (full || was.hiding != is.hiding) change_form(u, was, is, !full, callbacks);

  // Sight is reported only when confusion begins or ends, not while it lasts.
  const bool sighted = holds_id(now, condition_id::kConfused);
  if (holds_id(before, condition_id::kConfused) != sighted && callbacks.sight) callbacks.sight(sighted);

  // The record is taken off the unit first, so the same hug cannot be ended twice. If the held
  // unit no longer exists or has less than 1 HP, the link is dropped without a report.
  if (holds_id(before, condition_id::kHug) && !holds_id(now, condition_id::kHug) && u.hug) {
    const std::shared_ptr<unit::hug_t> link = std::move(u.hug);
    u.hug.reset();
    if (const std::shared_ptr<unit::unit_t> hugged = link->held.lock(); hugged && hugged->hp() >= 1.0)
      if (callbacks.end_hug) callbacks.end_hug(*hugged);
  }

  // Follows the order of the earlier list, and only for ids that are gone and not skipped. A
  // condition without an end text stays silent.
  for (const int32_t id : before) {
    if (holds_id(now, id) || listed(skip, id)) continue;
    const condition_end_t end = condition_end_message(u, id, variant);
    if (!end.message.empty() && callbacks.log) callbacks.log(end.message, end.extra_value, end.extra_flag);
  }
}

void report_conditions(act::order_list_t& orders, unit::unit_t& u, const id_list& before, const id_list& now,
                       const id_list& skip, unit::unit_t* last_actor) {
  // The callbacks capture locals and parameters by reference, so they must not be kept beyond this
  // call.
  condition_callbacks_t callbacks;
  callbacks.log = [&](const act::text_t& message, int32_t, uint8_t flag) {
    // The line is tied to both units only when the message asks for it, the unit has foe flags and
    // the last actor has ally flags; otherwise it belongs to the unit alone.
    const bool pair = flag && foe_flags(u) != 0 && last_actor && ally_flags(*last_actor) != 0;
    if (pair)
      orders.push_back(
          std::make_shared<act::log_t>(act::synced(act::unit_ids_t{u.id(), last_actor->id()}, 0), message));
    else
      orders.push_back(act::make_unit_order<act::log_t>(u, nullptr, message));
  };
  callbacks.spare = [] {};
  callbacks.transform = [&](const transform_report_t& report) {
    // The HP order goes in ahead of the one that changes the actor's look, and both are built from
    // the same report.
    orders.push_back(
        act::make_unit_order<act::change_hp_t>(u, nullptr, act::snapshot_of(u), delta_of(report), false));
    orders.push_back(act::make_unit_order<act::modify_actor_t>(u, nullptr, u.id(), u.area(), 0,
                                                               look_of(report), false, 0, footer_of(report)));
  };
  callbacks.sight = [&](bool) {
    if (u.is_player() && condition_report_hooks().player_sight)
      condition_report_hooks().player_sight(orders, u);
  };
  callbacks.end_hug = [&](unit::unit_t& hugged) {
    orders.push_back(act::make_unit_order<act::end_hug_t>(hugged, nullptr, hugged.id(), hugged.area().x0,
                                                          hugged.area().y0, hugged.dir));
  };
  callbacks.aura = [&](bool on) {
    orders.push_back(act::make_unit_order<act::change_aura_t>(u, nullptr, u.id(), aura_of(u), on));
  };
  report_conditions(u, before, now, skip, false, callbacks);
}

void report_conditions(act::action_t& act, unit::unit_t& u, const id_list& before, const id_list& now,
                       const id_list& skip, bool variant) {
  condition_callbacks_t callbacks;
  callbacks.log = [&](const act::text_t& message, int32_t, uint8_t) { act.push_show_log<4>(message); };
  callbacks.spare = [] {};
  // No separate HP order is pushed here; the footer carries the new HP and maximum.
  callbacks.transform = [&](const transform_report_t& report) {
    act.push<act::modify_actor_s>(u.id(), u.area(), look_of(report), false, 0, footer_of(report));
  };
  // Noted for whichever unit changed, whereas the order list version reacts only for the player.
  callbacks.sight = [&](bool) { note_placed_unit(u); };
  callbacks.end_hug = [&](unit::unit_t& hugged) {
    act.push<act::end_hug_so>(hugged.id(), hugged.area().x0, hugged.area().y0, hugged.dir);
  };
  callbacks.aura = [&](bool on) { act.push<act::change_aura_so>(u.id(), aura_of(u), on); };
  report_conditions(u, before, now, skip, variant, callbacks);
}

condition_end_t condition_end_message(unit::unit_t& u, int32_t id, bool variant) {
  const end_message_t end = condition_end_text(id, variant);
  condition_end_t out{{}, end.extra_value, end.extra_flag};
  // Text 0 means no message, yet the extra value and flag are still returned.
  if (end.text == 0) return out;
  message_t message(end.text, 0);
  unit::coloured_name(message, u);
  out.message = to_string_t(message.str());
  return out;
}

void refresh_condition_display(act::order_list_t& orders, unit::unit_t& u, unit::unit_t*) {
  orders.push_back(act::make_unit_order<act::actor_condition_t>(u, nullptr, u.id(), u.sorted_passive_ids(),
                                                                 u.passive_skill_list()));
}

void refresh_condition_display(act::action_t& act, unit::unit_t& u, bool flag) {
  act.push_actor_condition(u.id(), u.sorted_passive_ids(), aura_ids(u), flag);
}

}  // namespace plovik::battle::logic
