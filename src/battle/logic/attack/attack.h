// The attack rule kind (effect code 2): the hit test with its avoid memo,
// the amount of each blow, the damage lines and reactions, and the hooks it
// hands to rules built elsewhere.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "battle/logic/attack/amount.h"
#include "battle/logic/use/action_base.h"

namespace plovik::battle::logic {

// What the attack hands to rules built elsewhere; an empty slot does nothing.
struct attack_hooks_t {
  // A protected unit kept at 1 HP acts at once (the turn's immediate queue).
  std::function<void(unit::unit_t& unit)> act_at_once;
};
attack_hooks_t& attack_hooks();

// The avoid engine's chance test.
bool avoid_chance(double p);

class attack_t : public action_t, public has_is_hit_t, public has_global_before_compute_t {
 public:
  attack_t(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
           data::skill_record_t item);

  bool run(act::subject_t& subject, participant_t& target, participant_list_t& all) override;
  bool is_hit(participant_t& target) override;
  bool before_compute(participant_list_t& all) override;
  bool counts() override { return false; }

  bool strong_hit(participant_t& target, bool normal_attack);
  bool avoids(participant_t& target);

  struct blow_t {
    passive_source_t source;
    bool normal_attack = false;
    bool critical = false;
    bool strong = false;
    bool scaled = false;
    bool reflected = false;
    // The subject is the target's (not the user's, hit by its own blow).
    bool target_subject = true;
    double hp_before = 0.0;
    double amount = 0.0;
  };
  bool deal(act::subject_t& subject, participant_t& victim, participant_t& attacker, const blow_t& blow);

  // The hit reactions, in the order deal runs them.
  void drain_tp(act::subject_t& subject, participant_t& victim, participant_t& attacker, const blow_t& blow);
  void counter(participant_t& victim, participant_t& attacker, double amount);
  void drain_hp(participant_t& victim, participant_t& attacker, const blow_t& blow);
  void check_split(participant_t& victim);
  void check_call(participant_t& victim, participant_t& attacker);

  // The use's floor-object record and first item (none for a plain use).
  data::unit_record_t object_record() const;
  const data::item_t* first_item() const;

  // Byte 32 of the row.
  const uint8_t* params = nullptr;

 private:
  amount_args_t amount_args(participant_t& from, participant_t& target, double target_hp) const;
};

// Shakes conditions off a hit unit (kind 55, condition 0x24000019, a grapple
// partner's kind 73); whether anything was cured.
bool cure_on_hit(act::action_t& act, unit::unit_t& unit, participant_t* victim, const uint8_t* params);
// Kind 81: the race the victim turns into at its HP ratio.
void check_transform(participant_t& victim);

// The evaluator of code 2 for the decisions: 0 a good target, 1 not.
int32_t attack_suits(unit::unit_t& user, unit::unit_t& candidate, data::skill_record_t row);

// The whole HP of a unit limited to its participant's maximum.
double current_hp(participant_t& participant);

// An attack of an effect row outside a use (the turn-end effects): the
// target's avoid test and, when it does not avoid, the amount of one blow,
// without a critical or strong hit. `object` is the record of the floor
// object behind the attack, if any.
std::optional<double> attack_outside_use(participant_t& user, participant_t& target, data::skill_record_t row,
                                         data::unit_record_t object = {});

}  // namespace plovik::battle::logic
