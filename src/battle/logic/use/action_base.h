// The base of the rule kinds (one object per effect row of a use), its three
// mixins, and the small shared operations the kinds call on a use's records:
// gauge changes, the act subject of a unit, the shield test, the hug-partner
// follow step and the record of a moved unit.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "battle/battle_holder.h"
#include "battle/logic/use/participant.h"
#include "battle/rules/use.h"
#include "data/records.h"
#include "stratum/grid/grid_types.h"

namespace plovik::battle::act {
class action_t;
struct subject_t;
}  // namespace plovik::battle::act

namespace plovik::battle::logic {

class action_t {
 public:
  // `item` is the use's primary record when it is an item's own record, else null.
  action_t(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
           data::skill_record_t item);
  virtual ~action_t();
  action_t(const action_t&) = delete;
  action_t& operator=(const action_t&) = delete;

  // Applies the kind to one target; the base does nothing.
  virtual bool apply(act::subject_t& subject, participant_t& target);
  // The resolution's entry for one target; the base applies.
  virtual bool run(act::subject_t& subject, participant_t& target, participant_list_t& all);

  // Passive 101 shields the target from a row with byte 80 bit 5, unless the
  // use's record waives it (byte 79 bit 0) or the target is the user.
  bool shielded(const participant_t& target) const;

  system_t::implement_t* system = nullptr;
  act::action_t* act = nullptr;
  participant_t* user = nullptr;
  use_t* use = nullptr;
  data::skill_record_t row;
  data::skill_record_t item;
};

// A kind with a hit test.
class has_is_hit_t {
 public:
  virtual ~has_is_hit_t();
  virtual bool is_hit(participant_t& target) = 0;
  // A repeated test for the same unit answers as the first did.
  std::map<const unit::unit_t*, bool> memo;
};

// A kind with a step before the targets.
class has_global_before_compute_t {
 public:
  virtual ~has_global_before_compute_t();
  virtual bool before_compute(participant_list_t& all) = 0;
  // Whether the step counts toward the use's outcome.
  virtual bool counts() { return true; }
};

// A kind with a step after the targets.
class has_global_after_compute_t {
 public:
  virtual ~has_global_after_compute_t();
  virtual void after_compute(participant_list_t& all, bool done) = 0;
};

using kind_ptr = std::unique_ptr<action_t>;

// Whether the unit's own passive set holds an entry granted by that condition.
bool has_own_entry(unit::unit_t& unit, int32_t condition_id);

// The unit's subject record in the act action, appended when there is none.
act::subject_t& subject_of(act::action_t& act, unit::unit_t& unit);

// Gauge 0 HP (a value below 1 marks the subject fallen), 1 MP,
// 2 TP, 3 DP: records the change on the subject for the presentation.
void change_gauge(bool flag, double value, double previous, int32_t gauge, act::subject_t& subject,
                  participant_t& participant, double report);
void change_hp(double value, double previous, act::subject_t& subject, participant_t& participant,
               double report);
// Code 21 the unit's HP (true); 22, 23, 24 the player's MP, TP, DP, and 23 a
// valet's turn gauge (false).
bool set_gauge(int32_t code, double value, participant_t& participant);

// Keeps the holder's hug partner beside it; `moved` hears of a partner moved.
using moved_fn = std::function<void(unit::unit_t& unit, const h_rect_t<int>& previous)>;
void follow_hug_partner(unit::unit_t& holder, const moved_fn& moved);
void follow_hug_partner_in_action(act::action_t& act, unit::unit_t& holder);
// Records the moved unit's new area in the act action and in the battle's
// list of placed units.
void note_moved_unit(act::action_t& act, unit::unit_t& unit, const h_rect_t<int>& previous);

}  // namespace plovik::battle::logic
