// The act action record: one per resolved use of a skill or item, an order of
// the list that owns the suborders fired at the moments of its animation.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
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

class action_t : public busy_kind_t<action_t> {
 public:
  // Flag bits of the effect row read at construction.
  static constexpr size_t kLivingByte = 77;
  static constexpr uint8_t kLivingBit = 0x10;  // list the living units
  static constexpr size_t kMotionByte = 82;
  static constexpr uint8_t kMotionBits = 0x06;  // the motion may be skipped
  // The player's passive ability that skips such motions.
  static constexpr int32_t kSkipMotionPassive = 29;

  // `row_override` may be a null view; `aim_source` may be empty.
  action_t(const user_t& user, std::shared_ptr<void> aim_source, bool option, data::skill_record_t row,
           data::skill_record_t row_override);

  // The row the flag tests read: the override when present.
  data::skill_record_t tested_row() const { return row_override ? row_override : row.view(); }

  // Appends a new suborder of kind K built from `args`; the caller may finish
  // it through the pointer while the action is being built.
  template <class K, class... Args>
  K* push(Args&&... args) {
    auto made = std::make_unique<K>(std::forward<Args>(args)...);
    K* const suborder = made.get();
    suborders.push_back(std::move(made));
    return suborder;
  }
  // Appends a suborder built elsewhere; an empty pointer appends nothing.
  void push(std::unique_ptr<suborder_t> suborder) {
    if (suborder) suborders.push_back(std::move(suborder));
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
  skill_row_copy_t row;
  data::skill_record_t row_override;
  uint8_t option = 0;
  user_t user;
  // A deque: a subject keeps its address while later ones are appended.
  std::deque<subject_t> subjects;
  std::vector<std::shared_ptr<void>> shown;   // the presentation's
  std::vector<std::shared_ptr<void>> hidden;  // the presentation's
  std::vector<unit_id> living_units;
  std::map<unit_id, std::shared_ptr<void>> figures;  // the presentation's
  std::shared_ptr<aim_t> aim;
  int32_t words[4] = {0, 0, 0, 0};
  std::unique_ptr<timeline_t, void (*)(timeline_t*)> timeline{nullptr, nullptr};
  std::vector<std::unique_ptr<suborder_t>> suborders;
  double extra_delay = 0.0;
  std::map<unit_id, area4_t> reported;
  uint8_t hit_mark_a = 0;
  uint8_t hit_mark_b = 0;
  uint8_t motion_flag = 1;
  std::vector<std::shared_ptr<void>> resolved;  // filled by the resolution for the presentation
  int32_t presentation_value = 0;
  // A thrown item's flight, made by the resolution; null for other uses.
  std::shared_ptr<flight_t> flight;
};

}  // namespace plovik::battle::act
