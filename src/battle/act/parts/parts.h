// The figure parts' classes and what several of them share: the figure
// groups the row code's flag bits choose, and the end bases of the step and
// user-move parts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/act/motion/part.h"
#include "battle/logic/orders/records.h"

namespace plovik::battle::act {

class motion_values_t;

// Flag bits of a row code that choose figures.
inline constexpr int32_t kUserGroupBit = 0x200000;
inline constexpr int32_t kSubjectGroupBit = 0x400000;
inline constexpr int32_t kStrongSubjectsBit = 0x10000;  // with kSubjectGroupBit

// The figures a step, alpha or scale part works on.
struct figure_groups_t {
  bool user = false;
  bool weak_subjects = false;    // result grade below 2
  bool strong_subjects = false;  // result grade 2 or more

  // Step: the user also whenever the subject bit is clear.
  static figure_groups_t for_step(int32_t flags);
  // Alpha and scale: a code without the user and subject bits takes all.
  static figure_groups_t for_fade(int32_t flags);
  bool takes(const subject_t& subject) const { return subject.hit < 2 ? weak_subjects : strong_subjects; }
  bool any_subjects() const { return weak_subjects || strong_subjects; }
};

// The time an end base names: the step's scale or the user move's.
double step_end_base(const timing_t& times, int32_t base);
double move_end_base(const timing_t& times, int32_t base);

// A wait of `seconds` chained after `node`; a time that is no number waits
// nothing and answers the node itself.
node_ptr wait_after(Interface::interface_t& screen, const node_ptr& node, double seconds);

// The first cell of an area, as the screen's cells.
inline horizontal_t<int> first_cell(const area4_t& area) { return {area.x0, area.y0}; }

class step_t final : public part_t {
 public:
  step_t(motion_values_t& args, int32_t flags);
  bool moves_actor() const override { return true; }
  void prepare(context_t& context, action_t& action, double part_time, timing_t& times) override;
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  float hop_;
  double out_time_;
  double time_;
  int32_t end_base_;
  float distance_;
  figure_groups_t groups_;
};

class damage_t final : public part_t {
 public:
  explicit damage_t(motion_values_t& args);
  bool is_damage() const override { return true; }
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  bool use_targets_;
};

// The figure part; the screen's warp description is Interface::warp_t.
class warp_t final : public part_t {
 public:
  explicit warp_t(motion_values_t& args);
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  int32_t phase_;
};

class user_move_t final : public part_t {
 public:
  explicit user_move_t(motion_values_t& args);
  bool moves_actor() const override { return true; }
  void prepare(context_t& context, action_t& action, double part_time, timing_t& times) override;
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  int32_t end_base_;
  double time_;
  bool trail_;
};

class blow_t final : public part_t {
 public:
  // The bump runs this many cells past its cell; also a factor of the
  // flight time.
  static constexpr double kBumpCells = 0.9;
  // The bump holds this long beyond its flight time; also the pause a crash
  // adds to the chain.
  static constexpr double kBumpHold = 0.15;

  explicit blow_t(motion_values_t& args);
  void prepare(context_t& context, action_t& action, double part_time, timing_t& times) override;
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

  // The flight time of a segment from `a` to `b` pushed in `direction`.
  double flight_time(horizontal_t<int> a, horizontal_t<int> b, int32_t direction) const;

 private:
  struct segment_t;
  double cells(horizontal_t<int> a, horizontal_t<int> b) const;
  double chain_time(subject_t& subject) const;
  int32_t run_segment(Interface::interface_t& screen, const node_ptr& node, const segment_t& segment) const;

  float time_per_cell_;
  bool face_push_;
  bool cube_root_;
};

class alpha_t final : public part_t {
 public:
  alpha_t(motion_values_t& args, int32_t flags);
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  double level_;
  double end_time_;
  double rise_time_;
  double fall_time_;
  figure_groups_t groups_;
};

class recipro_t final : public part_t {
 public:
  explicit recipro_t(motion_values_t& args);
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  int32_t point_kind_;
  double out_time_;
  double hold_time_;
  double return_time_;
  float dx_;
  float dz_;
};

class scale_t final : public part_t {
 public:
  scale_t(motion_values_t& args, int32_t flags);
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  double target_;
  double duration_;
  double grow_time_;
  double shrink_time_;
  figure_groups_t groups_;
};

// The unit ids of the user, when chosen, then of every subject of a chosen
// group, in subject order.
void chosen_units(const action_t& action, const figure_groups_t& groups, std::vector<unit::unit_id_t>& out);

}  // namespace plovik::battle::act
