// The kinds at work: the global steps before the targets, every target in
// turn (guard, hit state, kinds, reports, defeats) and the steps after.
#include <algorithm>

#include "battle/logic/defeat/defeat_accounting.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/relation/relation.h"
#include "battle/logic/resolve/resolution.h"
#include "battle/logic/support/angles.h"
#include "battle/logic/use/skill_rows.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/dungeon.h"
#include "data/queries.h"
#include "data/tables.h"
#include "data/valet.h"
#include "plib/string_cast.h"
#include "stratum/grid/coordinates.h"

namespace plovik::battle::logic {
namespace {

constexpr int32_t kRequiredPassive = 116;
constexpr int32_t kLiftedCondition = 0x24000015;
constexpr int32_t kRememberCap = 4;
// The order matters because states are compared with >=, so kHitHard also counts as affected. 0
// means that no kind took hold.
enum : int32_t { kHitShielded = 1, kHitAffected = 2, kHitHard = 3 };
enum : int32_t { kShown258 = 258, kShown259 = 259, kNotAffectedMessage = 239 };

// The first entry whose value 0 equals the effective row's id supplies the entry a target must
// own. Without a match has_required stays false and hit_state asks for nothing.
void find_required(resolution_t& r) {
  const int32_t mode = r.args.required_mode;
  if (mode != 0 && mode != 1) return;
  if (mode == 0 && !r.user.has_passive(kRequiredPassive)) return;
  const int32_t id = r.effective ? r.effective.id() : 0;
  for (const data::passive_record_t& entry : r.user.passives_of(kRequiredPassive))
    if (entry.value(0) == id) {
      r.required = entry.target();
      r.has_required = true;
      return;
    }
}

// Works out the state a target starts with, before its kinds run. Any accepting kind gives
// kHitAffected, but once a kind with the test flag turns up the tests alone decide. With an
// untested kind, a failed test and then a passed one, the state goes 2, 0, 2; without the last it
// ends at 0.
int32_t hit_state(resolution_t& r, participant_t& target) {
  if (target.guarded || (r.has_required && !has_own_entry(*target.unit_ptr, r.required))) return kHitShielded;
  // Reached only for an unshielded target. throw_item later reads this value and treats the flight
  // as stopped by a unit.
  r.processed = 2;
  int32_t state = 0;
  bool first = true;
  bool first_test = true;
  for (const kind_ptr& kind : r.kinds) {
    if (!filter_accepts(kind->row, *target.unit_ptr)) continue;
    if (first) {
      state = kHitAffected;
      first = false;
    }
    if (!row_flag(kind->row, 81, 0x10)) continue;
    if (first_test) {
      state = 0;
      first_test = false;
    }
    auto* tested = dynamic_cast<has_is_hit_t*>(kind.get());
    // A flagged kind that has no is_hit of its own counts as a hit, and the first hit ends the
    // search.
    if (!tested || tested->is_hit(target)) {
      state = kHitAffected;
      break;
    }
  }
  // Raised only from 0, so an outcome already set by the global steps stands.
  if (r.outcome == 0 && state >= kHitAffected) r.outcome = 2;
  return state;
}

// Turns the target towards the user, measured between the centres of their areas. A negative
// direction leaves it as it was. Storing the facing in the subject also stops later kinds from
// turning it again.
void face_user(resolution_t& r, participant_t& target, act::subject_t& subject) {
  const stratum::float_point_t from = stratum::center_of(target.unit_ptr->area());
  const stratum::float_point_t to = stratum::center_of(r.user.area());
  const int32_t facing = direction_of_f(to.x - from.x, to.y - from.y);
  if (facing < 0) return;
  target.unit_ptr->dir = facing;
  subject.turned = facing;
}

void push_target_message(resolution_t& r, int32_t id, participant_t& target, bool with_item, int timing) {
  message_t message(id, 0);
  unit::coloured_name(message, *target.unit_ptr);
  if (with_item) message.replace_name(r.use.item_id);
  const basic_string_t<char> line = to_string_t(message.str());
  if (line.empty()) return;
  // The timing is a template argument of push_show_log, so the run-time value has to pick a
  // branch; anything but 3 is logged as 4.
  if (timing == 3)
    r.act->push_show_log<3>(line);
  else
    r.act->push_show_log<4>(line);
}

void lift_condition(resolution_t& r, participant_t& target) {
  const unit::passive_change_t removed = target.unit_ptr->remove_passive(kLiftedCondition);
  // Nothing is reported if the removal changed nothing or the unit still has an own entry of the
  // condition.
  if (!removed.changed || has_own_entry(*target.unit_ptr, kLiftedCondition)) return;
  if (resolve_hooks().condition_report)
    resolve_hooks().condition_report(*r.act, *target.unit_ptr, removed.ids_before,
                                     target.unit_ptr->passive_ids());
  target.recheck = 1;
}

// The hook is expected to clear recheck; with no hook it is cleared here, so the mark does not
// linger.
void refresh_signs(resolution_t& r, participant_t& participant) {
  if (!participant.recheck) return;
  if (resolve_hooks().refresh_condition_signs)
    resolve_hooks().refresh_condition_signs(*r.act, participant);
  else
    participant.recheck = 0;
}

// Takes one target through guard, hit state, kinds, messages, condition and unit changes, signs
// and defeat. The order counts: the kinds may alter the subject's hit state, and the later steps
// read what they left behind.
void run_target(resolution_t& r, size_t index, bool user_guarded) {
  participant_t& target = *r.all[index];
  unit::unit_t& unit = *target.unit_ptr;
  // When the user stands on a guard trap, every target with a different area is guarded, so the
  // user can still affect itself. Otherwise each target's own trap decides.
  target.guarded = user_guarded ? (unit.area() != r.user.area() ? 1 : 0) : (target.on_guard_trap() ? 1 : 0);
  // The subject is found again after every step that may append others.
  act::subject_t* subject = &subject_of(*r.act, unit);
  subject->hit = hit_state(r, target);

  if (target.shown_258)
    push_target_message(r, kShown258, target, false, 3);
  else if (target.shown_259)
    push_target_message(r, kShown259, target, false, 3);

  bool ran = false;
  for (const kind_ptr& kind : r.kinds) {
    if (!filter_accepts(kind->row, unit)) continue;
    ran = true;
    // Kinds run for a shielded target too; they receive its state through the subject.
    const bool done = kind->run(*subject, target, r.all);
    subject = &subject_of(*r.act, unit);
    // Only a harmful kind that reports success turns the target, once per use, and never when the
    // target is the user.
    if (done && subject->turned == -1 && &unit != &r.user && data::is_harmful_skill(kind->row))
      face_user(r, target, *subject);
  }
  // hit_state does not return kHitHard, so a value this high was set by a kind.
  if (subject->hit >= kHitHard) r.outcome = 3;
  if (r.user_part->again) r.result = 2;
  if (row_flag(r.effective, 78, 0x02) && subject->hit < kHitAffected && r.use.is_item_use())
    push_target_message(r, kNotAffectedMessage, target, true, 4);
  if (ran && row_flag(r.effective, 79, 0x08) && r.is_player)
    r.user.remembered_targets.insert(static_cast<int32_t>(unit.id()));

  // Comes before the signs are refreshed, because lifting the condition sets the recheck mark that
  // refresh_signs acts on.
  if (target.condition_lift) lift_condition(r, target);
  if ((target.transform_to || target.call_list || target.split_list) && resolve_hooks().replace_units)
    resolve_hooks().replace_units(*r.act, target);
  refresh_signs(r, target);
  refresh_signs(r, *r.user_part);
  // Kept for the end of the use, where the first affected target is passed as the killer if the
  // user itself falls.
  if (!r.first_hit && subject->hit >= kHitAffected) r.first_hit = target.unit;

  subject = &subject_of(*r.act, unit);
  // An ordinary defeat ends the matter here. Only when the defeat slot holds nothing does a
  // defeat_count of 1 or more take the unit off the battle list, with enemies settled by that
  // count.
  if (!settle_defeat(r.defeat, *r.act, subject->defeat, &subject->dead_reason, &r.user, unit,
                     bool(r.use.cause)) &&
      subject->defeat_count >= 1) {
    if (foe_flags(unit) & 0x02) r.defeat.defeated_special = 1;
    const int32_t count = subject->defeat_count;
    r.battle.units.erase(unit.id());
    if (auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit))
      settle_removed_enemy(*r.act, *enemy, count, &r.user);
  }
}


// After a valet fell: the panel of every party valet that is not on the
// floor, then the tracked unit's (or an empty one).
void refresh_valet_panel(resolution_t& r) {
  const data::unit_ref_t& tracked = data::dung2_unit_ref();
  for (size_t i = 0; i < data::party_count(); ++i) {
    const int32_t id = data::party_member(static_cast<int32_t>(i));
    // The tracked unit is passed over because its own panel is pushed after the loop.
    if (id == 0 || id == tracked.id || data::is_valet_active(id)) continue;
    const data::valet_t* valet = data::find_valet(id);
    const data::unit_record_t race = data::find_unit_record(valet ? valet->unit_id : 0);
    // Only a type 1 race supplies a level, raised to at least 1: a default of 12 stays 12, a
    // default of 0 becomes 1, and a missing or other race gives 1.
    const int32_t level = race && race.type() == 1 ? std::max<int32_t>(race.default_level(), 1) : 1;
    r.act->push<act::update_valet_so>(id, 0, level, false);
  }
  if (data::has_unit_ref(tracked))
    r.act->push<act::update_valet_so>(tracked.id, data::packed_field(tracked.packed, 10), data::packed_field(tracked.packed, 0),
                                      false);
  else
    r.act->push<act::update_valet_so>(true);
}

}  // namespace

// Runs each before-step once. A kind that counts lifts the outcome to at least 1, and to 2 when
// its step returns true; the others run for their effect alone. An outcome of 1 stays in place
// through hit_state, which only replaces 0.
void run_global_before(resolution_t& r) {
  r.outcome = 0;
  for (const kind_ptr& kind : r.kinds) {
    auto* before = dynamic_cast<has_global_before_compute_t*>(kind.get());
    if (!before) continue;
    if (before->counts()) {
      if (r.outcome == 0) r.outcome = 1;
      if (before->before_compute(r.all)) r.outcome = 2;
    } else {
      before->before_compute(r.all);
    }
  }
}

void run_targets(resolution_t& r) {
  find_required(r);
  // Read once before the first target, so all targets are judged by the same answer even if a kind
  // moves the user.
  const bool user_guarded = r.user_part->on_guard_trap();
  for (size_t i = 0; i < r.all.size(); ++i) run_target(r, i, user_guarded);
}

// The after-steps can fill defeat slots, so defeats are settled again once all of them have run.
// The user comes after the participants, with the first affected target as killer, or null if
// there was none.
void run_global_after(resolution_t& r) {
  for (const kind_ptr& kind : r.kinds)
    if (auto* after = dynamic_cast<has_global_after_compute_t*>(kind.get()))
      after->after_compute(r.all, true);
  for (participant_t* part : r.all) {
    // A plain search, so a participant without a subject is passed over. Only its first subject is
    // settled.
    for (act::subject_t& subject : r.act->subjects) {
      if (subject.unit_id != part->unit_ptr->id()) continue;
      settle_defeat(r.defeat, *r.act, subject.defeat, &subject.dead_reason, &r.user, *part->unit_ptr,
                    bool(r.use.cause));
      break;
    }
  }
  refresh_signs(r, *r.user_part);
  settle_defeat(r.defeat, *r.act, r.act->user.defeat, &r.act->user.dead_reason, r.first_hit.get(), r.user,
                false);
  // Last, because any of the defeat steps before it, the user's included, may have marked a fallen
  // valet.
  if (r.defeat.valet_fell) refresh_valet_panel(r);
}

}  // namespace plovik::battle::logic
