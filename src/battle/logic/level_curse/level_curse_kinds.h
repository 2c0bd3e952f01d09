// The kinds that change a unit's level, seal or unseal worn equipment, and identify the bag's items.
#pragma once

#include <cstdint>

#include "battle/logic/use/action_base.h"

namespace plovik::battle {
struct rules_table_t;
}

namespace plovik::battle::logic {

// Raises or lowers the target's level by the row's change for the target's side.
class level_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(participant_t& target) override;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Seals or unseals what the target wears, or (with a chance) unseals one
// sealed, worn piece of the bag.
class curse_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(participant_t& target) override;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Identifies every unidentified entry of the bag, or (with a chance) one of them.
class appraise_t : public action_t, public has_is_hit_t {
 public:
  using action_t::action_t;
  bool is_hit(participant_t& target) override;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// The answers of the prechecks and of the chance test.
inline constexpr int32_t kCheckPassed = 0;
inline constexpr int32_t kCheckFailed = 1;

// The level change the row gives the target's side: +32 for a unit without
// foe flags, +36 for an ordinary opponent, +40 for a boss.
int32_t level_change_for(const participant_t& target, data::skill_record_t row);
// 0 when the target's level may move by the row's change, 1 when not.
int32_t level_change_allowed(const participant_t& target, data::skill_record_t row);

// 0 when the curse may touch the target, 1 when not.
int32_t curse_precheck(const participant_t& target, data::skill_record_t row);
// Some piece of the bag is worn and sealed.
bool bag_has_sealed_worn();

// 0 when the appraisal may go ahead, 1 when not.
int32_t appraise_precheck(const participant_t& target, data::skill_record_t row);
// Some bag entry is empty or not identified.
bool bag_has_unidentified();

// The chance test of the curse and appraisal rows (+52; unset always
// succeeds): 0 success, 1 failure. The draw is on the dungeon record's engine
// for the target's rank.
int32_t row_chance(data::skill_record_t row, const participant_t& target);

// Whether a curse row is worth using on the target, and the decisions'
// verdict of it: 0 a good target, 2 not.
bool curse_helps(unit::unit_t& target, data::skill_record_t row);
int32_t curse_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);

// The kind for a row of effect code 8, 9 or 36; null for any other code.
kind_ptr make_level_curse_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                               data::skill_record_t item);

// Installs the curse's verdict for the decisions.
void register_level_curse(rules_table_t& rules);

}  // namespace plovik::battle::logic
