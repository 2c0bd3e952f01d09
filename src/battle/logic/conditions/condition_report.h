// The report of a unit's condition changes: the form changes, the sight and
// hug ends, and the end message of each lost condition, through callbacks
// that exist as orders of the list and as suborders of an act action; and the
// refresh of a unit's condition signs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/logic/orders/actor_orders.h"
#include "battle/logic/orders/marker_orders.h"
#include "battle/logic/orders/order_tree.h"
#include "data/records.h"

namespace plovik::battle::unit {
class unit_t;
}
namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

using id_list = std::vector<int32_t>;

// What the transform callback shows of a changed form.
struct transform_report_t {
  int32_t look = 0;
  float scale = 1.0f;
  uint8_t big = 0;
  uint8_t hide_only = 0;
  int32_t second = 0;
  double hp_before = 0.0;
  double hp_now = 0.0;
  double max_hp = 0.0;
  uint8_t in_pinch = 0;
};

struct condition_callbacks_t {
  std::function<void(const act::text_t& message, int32_t extra_value, uint8_t extra_flag)> log;
  std::function<void()> spare;
  std::function<void(const transform_report_t& report)> transform;
  std::function<void(bool holds_now)> sight;
  std::function<void(unit::unit_t& hugged)> end_hug;
  std::function<void(bool on)> aura;
};

// The parts of the report that belong to rules built elsewhere; an empty slot
// does nothing (no hiding look, no tension change, no sight follow-up).
struct condition_report_hooks_t {
  // The hiding look of an enemy: its unit record and second value.
  std::function<std::pair<data::unit_record_t, int32_t>(unit::unit_t& enemy)> hiding_look;
  // The tension update after a form change, with the aura callback.
  std::function<void(unit::unit_t& unit, const std::function<void(bool)>& aura)> update_tension;
  // The player's follow-up in place after its confusion began or ended.
  std::function<void(act::order_list_t& orders, unit::unit_t& player)> player_sight;
};
condition_report_hooks_t& condition_report_hooks();

// The unit's tension aura: kind 2, as strong as its kind-119 passive values together.
act::aura_t aura_of(unit::unit_t& unit);

void report_conditions(unit::unit_t& unit, const id_list& before, const id_list& now, const id_list& skip,
                       bool variant, const condition_callbacks_t& callbacks);
// The turn's form: orders appended to the list.
void report_conditions(act::order_list_t& orders, unit::unit_t& unit, const id_list& before,
                       const id_list& now, const id_list& skip, unit::unit_t* last_actor);
// The act action's form: suborders pushed.
void report_conditions(act::action_t& act, unit::unit_t& unit, const id_list& before, const id_list& now,
                       const id_list& skip, bool variant);

struct condition_end_t {
  act::text_t message;
  int32_t extra_value = 0;
  uint8_t extra_flag = 0;
};
condition_end_t condition_end_message(unit::unit_t& unit, int32_t id, bool variant);

// The unit's condition signs: its kind-95 list and its granted ids.
void refresh_condition_display(act::order_list_t& orders, unit::unit_t& unit, unit::unit_t* last_actor);
void refresh_condition_display(act::action_t& act, unit::unit_t& unit, bool flag);

}  // namespace plovik::battle::logic
