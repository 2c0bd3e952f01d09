// Orders and suborders that carry a changed number to the screen: HP, TP,
// DP and level changes, floating HP numbers and the valet panels.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "battle/logic/orders/kind_base.h"
#include "battle/logic/orders/records.h"
#include "battle/unit/unit_types.h"

namespace plovik::battle::act {

// The smallest int32_t marks an unset whole number, so 0 and -1 stay usable as real values.
inline constexpr int32_t kUnsetValue = static_cast<int32_t>(0x80000000u);
// NaN is unequal to everything, itself included, so test for it with std::isnan; a comparison with
// == doesn't find it.
inline constexpr double kUnsetAmount = std::numeric_limits<double>::quiet_NaN();
using speech_lines_t = std::vector<unit::reaction_t>;

// An HP change aimed at one unit. It copies the unit's area and side from the snapshot, so these
// stay as they were when the snapshot was taken.
class change_hp_t : public toppable_kind_t<change_hp_t>, public has_target_t {
 public:
  change_hp_t(form_t form, const unit_snapshot_t& unit, const hp_delta_t& hp, bool pop, double delay = 0.0);

  hp_delta_t hp;
  area4_t area;
  uint8_t is_player;
  uint8_t is_valet;
  uint8_t pop;
  double delay;
};

// Holds an hp_pop_t built from five values of the hp_delta_t, without the player and valet flags
// that change_hp_t carries.
class pop_hp_t : public toppable_kind_t<pop_hp_t>, public has_target_t {
 public:
  pop_hp_t(form_t form, const unit_snapshot_t& unit, const hp_delta_t& hp, bool pop, double delay);

  hp_pop_t hp;
  area4_t area;
  // Set from a bool, so it is 0 or 1 despite its width.
  int32_t zero_is_loss;  // the pop flag the maker was given
  double delay;
};

class change_tp_t : public toppable_kind_t<change_tp_t>, public has_target_t {
 public:
  change_tp_t(form_t form, unit_id unit, int32_t value, int32_t maximum);

  int32_t value;
  int32_t maximum;
};

// Carries no unit id, unlike the HP and TP orders.
class change_dp_t : public toppable_kind_t<change_dp_t> {
 public:
  change_dp_t(form_t form, int32_t value) : toppable_kind_t(std::move(form)), value(value) {}

  int32_t value;
};

class change_lv_t : public toppable_kind_t<change_lv_t>, public has_target_t {
 public:
  change_lv_t(form_t form, const unit_snapshot_t& unit, int32_t level, double hp_after, double hp_maximum,
              int32_t gained, int32_t footer_mode, bool with_sound);

  int32_t level;
  double hp_after;
  double hp_maximum;
  int32_t pop;  // levels gained; the sign pops only above 0
  area4_t area;
  int32_t footer_mode;
  uint8_t is_player;
  uint8_t is_valet;
  uint8_t with_sound;
};

class change_valet_turn_t : public toppable_kind_t<change_valet_turn_t> {
 public:
  change_valet_turn_t(form_t form, int32_t valet, int32_t current, int32_t maximum)
      : toppable_kind_t(std::move(form)), valet(valet), current(current), maximum(maximum) {}

  int32_t valet;
  // No constructor argument sets it; it stays 0 unless the maker assigns it afterwards.
  int32_t linked = 0;
  int32_t current;
  int32_t maximum;
};

// Keeps ally_flags whole instead of splitting them into is_player and is_valet as change_hp_t
// does; a value of 3 has both bits set.
class show_hp_t : public suborder_kind_t<show_hp_t> {
 public:
  show_hp_t(const unit_snapshot_t& unit, double hp_after, double hp_maximum, int32_t footer_mode,
            bool at_base = false)
      : flags(unit.ally_flags),
        unit(unit.id),
        hp_after(hp_after),
        hp_maximum(hp_maximum),
        footer_mode(footer_mode),
        at_base(at_base ? 1 : 0) {}

  uint8_t flags;  // ally_flags: bit 0 the player's gauge, bit 1 a valet's
  unit_id unit;
  double hp_after;
  double hp_maximum;
  int32_t footer_mode;
  uint8_t at_base;  // played at the start of the action instead of its end
};

class show_dp_t : public suborder_kind_t<show_dp_t> {
 public:
  explicit show_dp_t(int32_t value) : value(value) {}
  int32_t value;
};

class show_levelup_t : public suborder_kind_t<show_levelup_t> {
 public:
  // Here footer_mode comes before gained, while change_lv_t takes gained first. Both are int32_t,
  // so arguments copied from one call to the other in the same order still compile but end up
  // swapped.
  show_levelup_t(const unit_snapshot_t& unit, int32_t level, double hp_after, double hp_maximum,
                 int32_t footer_mode, int32_t gained, bool with_sound)
      : flags(unit.ally_flags),
        unit(unit.id),
        area(unit.area),
        level(level),
        hp_after(hp_after),
        hp_maximum(hp_maximum),
        footer_mode(footer_mode),
        pop(gained),
        with_sound(with_sound ? 1 : 0) {}

  uint8_t flags;
  unit_id unit;
  area4_t area;
  int32_t level;
  double hp_after;
  double hp_maximum;
  int32_t footer_mode;
  int32_t pop;
  uint8_t with_sound;
};

class show_valet_turn_t : public suborder_kind_t<show_valet_turn_t> {
 public:
  show_valet_turn_t(int32_t valet, int32_t current, int32_t maximum)
      : valet(valet), current(current), maximum(maximum) {}
  int32_t valet;
  // Left at 0 by the constructor, as in change_valet_turn_t.
  int32_t linked = 0;
  int32_t current;
  int32_t maximum;
};

// What the user spent on a use; unset members change nothing.
class show_consumed_t : public suborder_kind_t<show_consumed_t> {
 public:
  // Starts with all amounts unset, so the maker assigns just what was spent. A tp of 0 is a real
  // value of zero, while kUnsetValue leaves TP alone.
  explicit show_consumed_t(unit_id unit) : unit(unit) {}

  unit_id unit;
  double hp = kUnsetAmount;
  int32_t mp = kUnsetValue;
  int32_t tp = kUnsetValue;
  int32_t dp = kUnsetValue;
  double hp_maximum = kUnsetAmount;
  int32_t mp_maximum = kUnsetValue;
  int32_t tp_maximum = kUnsetValue;
  int32_t dp_maximum = kUnsetValue;
  std::shared_ptr<speech_lines_t> lines;  // null when the user says nothing
};

class update_valet_so : public suborder_kind_t<update_valet_so> {
 public:
  // Leaves valet, current and maximum at 0 and alternative unset, so only the immediate flag is
  // chosen.
  explicit update_valet_so(bool immediate) : immediate(immediate ? 1 : 0) {}
  update_valet_so(int32_t valet, int32_t current, int32_t maximum, bool immediate)
      : valet(valet), current(current), maximum(maximum), immediate(immediate ? 1 : 0) {}
  // Needs all five arguments. With four, as in (1, 2, 3, 4), the overload above is chosen and the
  // 4 turns into an immediate of 1.
  update_valet_so(int32_t valet, int32_t current, int32_t maximum, int32_t alternative, bool immediate)
      : valet(valet),
        current(current),
        maximum(maximum),
        alternative(alternative),
        immediate(immediate ? 1 : 0) {}

  int32_t valet = 0;
  int32_t current = 0;
  int32_t maximum = 0;
  int32_t alternative = kUnsetValue;
  // Has no default, so a new constructor must set it.
  uint8_t immediate;
};

class add_valet_cockpit_t : public suborder_kind_t<add_valet_cockpit_t> {
 public:
  // The two HP values are doubles between whole numbers, and int arguments convert silently, so a
  // wrong order still compiles.
  add_valet_cockpit_t(int32_t valet, int32_t level, double hp, double hp_maximum, int32_t current,
                      int32_t maximum)
      : valet(valet), level(level), hp(hp), hp_maximum(hp_maximum), current(current), maximum(maximum) {}

  int32_t valet;
  int32_t level;
  double hp;
  double hp_maximum;
  int32_t current;
  int32_t maximum;
};

}  // namespace plovik::battle::act
