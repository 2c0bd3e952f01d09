// The kinds that move units a step at a time: walking, dashing, knocking back, swapping, repositioning
// valets.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "battle/logic/use/action_base.h"
#include "battle/rules/walk.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::logic {

// Walks the user forward up to P1 cells, passing companions it may pass, and
// keeps a walk record in the user's participant (walk_record_t: the distance,
// the start and where the companions it passed were put) for the controller
// to walk.
class walk_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// Rushes the user forward up to P1 cells, stopping before the aim area or
// where it may not stand.
class dash_t : public action_t, public has_global_before_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
};

// Pushes each hit target P2 cells away; units in the way are pushed along
// and everyone that crashes takes collision damage.
class knockback_t : public action_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  void after_compute(participant_list_t& all, bool done) override;

 private:
  void knock(unit::unit_t& target, act::subject_t& subject, const std::vector<unit::unit_t*>& fallen);
  // Deals the collision damage to the unit, with its log line and report.
  void collide(unit::unit_t& unit);
};

// The user and an adjacent target change places.
class swap_t : public action_t {
 public:
  using action_t::action_t;
  bool apply(act::subject_t& subject, participant_t& target) override;
};

// Where repos_valet_t puts one companion.
struct valet_place_t {
  int32_t facing = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Rearranges the player's companions around the player: by the saved
// formation, or on the cells of the row's range in an order of the player's facing.
class repos_valet_t : public action_t, public has_global_before_compute_t, public has_global_after_compute_t {
 public:
  using action_t::action_t;
  bool before_compute(participant_list_t& all) override;
  bool apply(act::subject_t& subject, participant_t& target) override;
  void after_compute(participant_list_t& all, bool done) override;

  std::map<unit::unit_id_t, valet_place_t> destinations;
};

// The kind for a row of effect code 20, 21, 49, 51 or 55; null for any other code.
kind_ptr make_movement_kind(act::action_t* act, participant_t* user, use_t* use, data::skill_record_t row,
                            data::skill_record_t item);

// Fills the rules-table entries and the decisions' verdicts this folder serves.
void register_movement(rules_table_t& rules);

// ---- Shared with the decisions and the tests ----

// What stopped a pushed unit: a unit, the wall, or nothing.
struct push_stop_t {
  unit::unit_t* unit = nullptr;
  bool wall = false;
  explicit operator bool() const { return unit || wall; }
};

// The outcome of one push: its facing, the units it pushed (the target
// first) with the cells they started on, and what stopped each.
struct push_result_t {
  int32_t facing = -1;
  std::vector<unit::unit_t*> pushed;
  std::map<unit::unit_t*, cell_t> start;
  std::map<unit::unit_t*, push_stop_t> stopped;
};

// Moves the target (and whatever it runs into) away from the user as the
// row says; the fallen units count as alive while it runs.
push_result_t simulate_push(system_t::implement_t& battle, unit::unit_t& user, unit::unit_t& target,
                            data::skill_record_t row, const std::vector<unit::unit_t*>& fallen);

// Collision damage of a unit with that maximum HP at that rate: rounded to
// the nearest (ties to even), held within 1..2147483647.
int32_t collision_amount(double max_hp, double rate);

// The indices of the points, nearest (squared distance) to `from` first;
// a point whose distance is NaN (an unset coordinate) comes after every
// number. Equal distances keep their order.
std::vector<size_t> nearest_first(std::span<const horizontal_t<float>> points, horizontal_t<float> from);

// The swap's destinations of the user and the target, per axis.
std::pair<cell_t, cell_t> swap_destinations(const unit::unit_t& user, const unit::unit_t& target);

// The cells the repositioning row would send the user's companions to
// (by unit id); false when it would move nobody.
bool valet_destinations(const skill_row_t& request, std::vector<cell_t>& destinations, unit::unit_t& user);

// Usefulness for the decisions: 1 when the push would move anything (a valet user only), else 0.
int32_t knockback_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);
// 0 when the swap could be made, else 2.
int32_t swap_worth(unit::unit_t& user, unit::unit_t& target, data::skill_record_t row);

}  // namespace plovik::battle::logic
