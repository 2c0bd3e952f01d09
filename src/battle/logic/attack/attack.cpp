/*
 * Decides whether a target is struck and carries the blow through to its dealing. In attack_t, run
 * asks is_hit, which remembers the answer of avoids for each unit, then has compute_amount work
 * out the figure; that calls back into strong_hit when the rule and subject are passed. The
 * finished blow goes to deal, aimed at the target or, when reflected, at the user. The
 * participants' shown marks, the subject's hit and critical values and the shared engines carry
 * state between these steps, so their order matters. attack_outside_use takes a shorter path that
 * only returns an amount.
 */
#include "battle/logic/attack/attack.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "battle/logic/ai/decision_log.h"
#include "battle/logic/attack/attack_lines.h"
#include "battle/logic/orders/act_action.h"
#include "battle/logic/relation/relation.h"
#include "battle/unit/unit.h"
#include "data/battle/btText.h"
#include "data/inventory.h"
#include "data/item.h"
#include "plib/string_cast.h"

namespace plovik::battle::logic {
namespace {

enum : int32_t { kLiftPassive = 36, kDodgePassive = 105, kStrongPassive = 21, kStrongCapPassive = 83 };

}  // namespace

// One instance for the whole program, built on the first call; callers change it through the
// reference.
attack_hooks_t& attack_hooks() {
  static attack_hooks_t hooks;
  return hooks;
}

bool avoid_chance(double p) { return dungeon_chance(p, kAvoidEngine); }

double current_hp(participant_t& participant) {
  return participant.unit_ptr ? participant.unit_ptr->clamp_to_hp(participant.hp) : 0.0;
}

// An empty result means there was no blow: no row, no unit, or the target avoided it. That differs
// from a blow of amount 0. Nothing is dealt here.
std::optional<double> attack_outside_use(participant_t& user, participant_t& target, data::skill_record_t row,
                                         data::unit_record_t object) {
  if (!row || !target.unit_ptr) return std::nullopt;
  // The rule has neither action nor use, which avoids can bear because object_record tests the use
  // first.
  attack_t rule(nullptr, &user, nullptr, row, {});
  if (rule.avoids(target)) return std::nullopt;
  amount_args_t args;
  args.user = &user;
  args.source = passive_source_t(user.unit_ptr);
  args.target = &target;
  args.row = row;
  args.object = object;
  args.target_hp = current_hp(target);
  return compute_amount(args).amount;
}

// params points into the row's own bytes and owns nothing, so it is valid only as long as they
// are.
attack_t::attack_t(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                   data::skill_record_t item)
    : action_t(act, user, use, row, item), params(row.data() + 32) {}

data::unit_record_t attack_t::object_record() const {
  // A use a floor object causes carries the object's record as its cause.
  if (!use || !use->cause || use->cause_value == 0) return {};
  return data::find_unit_record(use->cause_value);
}

const data::item_t* attack_t::first_item() const { return use ? use->item_copy.get() : nullptr; }

bool attack_t::is_hit(participant_t& target) {
  // The marks are tested before the memo, so a mark set later overrides a remembered hit. The memo
  // keeps repeated questions about one unit from drawing again.
  if (target.shown_258 || target.shown_259) return false;
  const auto found = memo.find(target.unit_ptr);
  if (found != memo.end()) return found->second;
  const bool hit = !avoids(target);
  memo.emplace(target.unit_ptr, hit);
  return hit;
}

bool attack_t::avoids(participant_t& target) {
  unit::unit_t& unit = *target.unit_ptr;
  // Precedes the flag test: a unit below 1 HP is passed over even by a row that cannot otherwise
  // be avoided.
  if (unit.hp() < 1.0) return true;
  if (params[1] & 0x08) return false;
  if (target.shown_258 || target.shown_259) return true;
  if (!object_record() && unit.has_passive(kLiftPassive)) {
    // Noted for every row that reaches this point, though only rows with bit 0x01 miss because of
    // it.
    target.condition_lift = 1;
    if (params[0] & 0x01) {
      target.shown_258 = 1;
      return true;
    }
  }
  if (unit.has_passive(kDodgePassive)) {
    double s = 0.0;
    unit.for_each_passive(kDodgePassive, [&](data::passive_record_t e) {
      // A row with both bits collects both values of each entry, and the total is drawn once.
      if (params[0] & 0x01) s += rate_a(e);
      if (params[0] & 0x02) s += rate_b(e);
      return false;
    });
    if (s > 0.0 && avoid_chance(s)) {
      target.shown_259 = 1;
      return true;
    }
  }
  // The row's own avoidance comes last and leaves no shown mark; 15 means a chance of 0.15.
  const int32_t c = row_percent(row, 41);
  return c != 0 && c / 100.0 > 0.0 && avoid_chance(c / 100.0);
}

bool attack_t::strong_hit(participant_t& target, bool normal_attack) {
  // Returns before strong_hit_test, so items and floor objects leave the strong engine untouched.
  if (item || object_record()) return false;
  unit::unit_t& tu = *target.unit_ptr;
  const int32_t s = row_percent(row, 40), a = row_percent(row, 41), c = row_percent(row, 42);
  const bool own = own_class(row, *user->unit_ptr);
  double p = 0.0;
  if (s != 0) {
    // 30, 10 and 20 total 60 and give 0.30; 80, 10 and 40 reach 130 and give 80 / 120, about 0.67.
    p = s + a + c < 100 ? s / 100.0 : s / std::max<double>(s + c, 2.2250738585072014e-308);
  } else if (own) {
    const bool rare = (foe_flags(tu) & 0x04) || (ally_flags(tu) & 0x04);
    user->unit_ptr->for_each_passive(kStrongPassive, [&](data::passive_record_t e) {
      if (key(e) != 0 && !normal_attack) return false;
      if (rare && key2(e) == kAnyKey) return false;
      // For rare targets key2 is the chance in ten-thousandths, so 2500 is 0.25. The best entry
      // counts, not the sum.
      const double v = rare ? key2(e) / 10000.0 : double(rate(e, target.rank));
      p = std::max(p, v);
      return false;
    });
  }
  if (p > 0.0 && tu.has_passive(kStrongCapPassive)) {
    bool first = true;
    tu.for_each_passive(kStrongCapPassive, [&](data::passive_record_t e) {
      if (first || rate_a(e) < p) p = rate_a(e);
      first = false;
      return false;
    });
  }
  return strong_hit_test(p, own, normal_attack_row(row));
}

// Always lets the computation go on; its work is the side effect. At most one effect is pushed,
// and a match of kind 59 replaces one of kind 58.
bool attack_t::before_compute(participant_list_t&) {
  if (item) return true;
  unit::unit_t& unit = *user->unit_ptr;
  if (!unit.has_passive(58) && !unit.has_passive(59)) return true;
  const std::array<int32_t, 3> worn = data::bag().equipment_of(unit.race_id());
  int32_t effect = 0;
  double value = 0.0;
  for (int32_t kind : {58, 59})
    unit.for_each_passive(kind, [&](data::passive_record_t e) {
      const int32_t id = static_cast<int32_t>(rate_a(e));
      if (id == 0 || !data::equipment_matches({key(e), key2(e), key3(e)}, worn)) return false;
      effect = id;
      value = std::isnan(rate_b(e)) ? 0.0 : double(rate_b(e));
      return true;
    });
  if (effect != 0) act->push<act::singly_so>(effect, unit.id(), unit.area(), value, false);
  return true;
}

// Leaves rule, subject, scaled and reflected at their defaults, which means no critical or strong
// hit; run fills them in for the user's own blow.
amount_args_t attack_t::amount_args(participant_t& from, participant_t& target, double target_hp) const {
  amount_args_t args;
  args.user = &from;
  args.source = passive_source_t(from.unit_ptr);
  args.target = &target;
  args.row = row;
  args.item = item;
  args.first_item = first_item();
  args.object = object_record();
  args.target_hp = target_hp;
  return args;
}

bool attack_t::run(act::subject_t& subject, participant_t& target, participant_list_t& all) {
  // A failed blow still copies the target's marks to the action, so the miss can be told from a
  // plain one.
  if (subject.hit < 2 || !is_hit(target)) {
    if (target.shown_258) act->hit_mark_a = 1;
    if (target.shown_259) act->hit_mark_b = 1;
    return false;
  }
  unit::unit_t& tu = *target.unit_ptr;
  // A protected npc whose log holds a nonzero hit_ref is left alone, unless it is striking itself.
  if (protected_record(tu.race) && &target != user && is_npc(tu)) {
    const ai_t* log = npc_log(tu);
    if (log && log->hit_ref != 0) return false;
  }
  const double user_hp = current_hp(*user);
  const double target_hp = current_hp(target);
  blow_t blow;
  blow.source = passive_source_t(user->unit_ptr);
  blow.reflected = shielded(target);
  blow.scaled = act->action_flags & 0x04;

  double amount = 0.0;
  bool surrounded = false;
  // Every flagged unit exactly one cell from the target, diagonals included, adds a blow worked
  // out from its own stats: (3, 3) and (4, 2) are neighbours. If there is none, the user's single
  // blow below is used.
  if (params[1] & 0x10) {
    for (participant_t* other : all) {
      unit::unit_t* ou = other->unit_ptr;
      if (!ou || ou == &tu || !(ally_flags(*ou) & 0x02)) continue;
      const h_rect_t<int>& oa = ou->area();
      const h_rect_t<int>& ta = tu.area();
      if (std::max(std::abs(oa.x0 - ta.x0), std::abs(oa.y0 - ta.y0)) != 1) continue;
      amount_args_t args = amount_args(*other, target, target_hp);
      const amount_t part = compute_amount(args);
      amount += part.amount;
      blow.normal_attack = part.normal_attack;
      surrounded = true;
    }
  }
  if (!surrounded) {
    amount_args_t args = amount_args(*user, target, target_hp);
    args.rule = this;
    args.subject = &subject;
    args.scaled = blow.scaled;
    args.reflected = blow.reflected;
    const amount_t made = compute_amount(args);
    amount = made.amount;
    blow.normal_attack = made.normal_attack;
    const data::item_t* first = first_item();
    if (made.critical && (params[1] & 0x80) && first && first->id != 0) {
      message_t message(kCriticalItemLine, 0);
      unit::coloured_name(message, tu).replace_name(first->id);
      push_line(*act, to_string_t(message.str()));
    }
  }
  // Counts blows with a positive amount, before reflection is handled, and stops at INT_MAX
  // instead of overflowing.
  if (amount > 0.0 && is_npc(tu))
    if (ai_t* log = npc_log(tu)) log->hit_mark = log->hit_mark < INT_MAX ? log->hit_mark + 1 : INT_MAX;

  blow.critical = subject.critical;
  blow.strong = subject.hit > 2;
  blow.amount = amount;
  if (blow.reflected) {
    // The blow turns back on the user, whose own subject record shows it.
    act->user.reflected = 1;
    // The amount stays as computed against the original target; only the passives, the HP and the
    // receiver change sides.
    blow.source = passive_source_t(&tu);
    blow.hp_before = user_hp;
    blow.target_subject = false;
    return deal(subject_of(*act, *user->unit_ptr), *user, target, blow);
  }
  blow.hp_before = target_hp;
  blow.target_subject = true;
  return deal(subject, target, *user, blow);
}

}  // namespace plovik::battle::logic
