// The act action record: one per resolved use of a skill or item, an order of
// the list that owns the suborders fired at the moments of its animation.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/kind_base.h"
#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/orders/records.h"
#include "data/records.h"

namespace plovik::battle::act {

class unit_t;  // a presentation unit (the presentation's)

// A full copy of one 84-byte effect row.
struct skill_row_copy_t {
  std::array<uint8_t, data::skill_layout::size> bytes{};

  static skill_row_copy_t of(data::skill_record_t row);
  data::skill_record_t view() const { return data::skill_record_t(bytes.data()); }
};

// The target marker's source, for the presentation.
struct aim_t {
  std::shared_ptr<void> object;  // empty: aimed from the user record alone
  uint8_t player_flags = 0;      // the player unit's ally_flags
  unit_id user = 0;
};

// One unit whose fall or result the action shows: a unit of the action or
// one only named in another unit's results (no unit pointer then).
struct hit_entry_t {
  unit_t* unit = nullptr;
  unit_id id = 0;
  int32_t race_id = 0;
  const data::unit_record_t* record = nullptr;
  uint8_t ally_flags = 0;  // bit 0 the player's unit, bit 1 a valet
  int32_t flags = 0;       // the type word; second byte bit 0x04 the fall's result byte
  int32_t first = 0;       // the fall: 1 ordinary, 0x80000000 removed at once
  int32_t second = 0;      // chooses the defeat line
  int32_t third = 0;       // the event the fall raises
  bool shows_something = false;
};

class action_t : public busy_kind_t<action_t> {
 public:
  // Flag bits of the effect row read at construction.
  static constexpr size_t kLivingByte = 77;
  static constexpr uint8_t kLivingBit = 0x10;  // list the living units
  static constexpr size_t kMotionByte = 82;
  static constexpr uint8_t kMotionBits = 0x06;  // the camera may keep off the action
  // The player's passive ability that keeps the camera off such actions.
  static constexpr int32_t kSkipMotionPassive = 29;

  // `skill_override` may be a null view; `aim_source` may be empty.
  action_t(const user_t& user, std::shared_ptr<void> aim_source, uint8_t action_flags,
           data::skill_record_t skill, data::skill_record_t skill_override);

  // The row the flag tests read: the override when present.
  data::skill_record_t tested_row() const { return skill_override ? skill_override : skill.view(); }

  // Appends a new suborder of kind K built from `args`; the caller may finish
  // it through the pointer while the action is being built.
  template <class K, class... Args>
  K* push(Args&&... args) {
    auto made = std::make_unique<K>(std::forward<Args>(args)...);
    K* const suborder = made.get();
    orders.push_back(std::move(made));
    return suborder;
  }
  // Appends a suborder built elsewhere; an empty pointer appends nothing.
  void push(std::unique_ptr<suborder_t> suborder) {
    if (suborder) orders.push_back(std::move(suborder));
  }
  template <int N, class... Args>
  show_log_t<N>* push_show_log(Args&&... args) {
    return push<show_log_t<N>>(std::forward<Args>(args)...);
  }
  actor_condition_so* push_actor_condition(unit_id unit, id_list_t conditions, id_list_t auras, bool flag) {
    return push<actor_condition_so>(unit, std::move(conditions), std::move(auras), flag);
  }
  // The one-unit form of the erasing suborder.
  erase_actors_t* push_erase_actors(unit_id unit, std::shared_ptr<void> object, bool flag, int32_t value) {
    return push<erase_actors_t>(unit, std::move(object), flag, value);
  }

  system_t::implement_t* system = nullptr;
  area4_t player_area;
  skill_row_copy_t skill;
  data::skill_record_t skill_override;
  // Bit 0: reaction voices 12 and 13 play on the second timeline; bit 1:
  // voices 33 and 34 do, and the recovery is not cut to the motion's end.
  uint8_t action_flags = 0;
  user_t user;
  subjects_t subjects;
  // The subjects of result grade 2 or more, filled when the action plays.
  std::vector<subject_t*> target_refs;
  // The units whose falls and results the action shows, filled when it plays.
  std::vector<hit_entry_t> hits;
  // The units a valet flash of the motion flashes: at construction, when the
  // row asks for it, every unit alive then.
  std::vector<unit_id> valets;
  // Units the action touches that are not subjects, by the rules' key.
  std::map<int64_t, std::shared_ptr<unit_t>> side_units;
  std::shared_ptr<aim_t> aim;
  // The display id of the use: a motion id (kind byte 0x23).
  int32_t motion_id = 0;
  // The user's area when the order was made; the resolution moves it to the
  // aimed area once the target row is chosen.
  area4_t origin_area{};
  // A thrown item's flight, made by the resolution; null for other uses.
  std::shared_ptr<flight_t> projectile;
  // Targets counted by the rules; 2 or more picks the motion's many-target parts.
  int32_t target_count = 0;
  // Made when the action plays: its deleter lives with the timeline's type.
  std::unique_ptr<timeline_t, void (*)(timeline_t*)> timeline{nullptr, nullptr};
  std::vector<std::unique_ptr<suborder_t>> orders;
  // Units reported once in this action (a reflecting shield, a unit moved
  // aside), at their area: where the action's hit effect and sound go.
  std::map<unit_id, area4_t> sound_spots;
  uint8_t hit_mark_a = 0;
  uint8_t hit_mark_b = 0;
  // 0 when the player's passive asks to keep the camera off this action.
  uint8_t camera_allowed = 1;
  // Seconds the action keeps the screen after its end.
  double hold_time = 0.0;
  // Filled by the resolution: objects the presentation keeps while it plays
  // (the items a removed enemy leaves).
  std::vector<std::shared_ptr<void>> resolved;
  // Points the rules hand to the effect commands of the motion's effect parts.
  std::vector<horizontal_t<float>> effect_points;
  // The presentation sequence number, given when the action plays.
  int32_t sequence = 0;
};

}  // namespace plovik::battle::act
