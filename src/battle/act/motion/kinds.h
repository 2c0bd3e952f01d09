// The kinds of motion parts a "btMotion" row names by code: the makers the
// table calls, and the parts that only present (sounds, voices, hit marks,
// effects, shakes). The parts that move or animate figures live in parts/.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "battle/act/motion/part.h"
#include "plib/basic_string.h"

namespace plovik::battle::act {

class motion_values_t;

// Flag bits of a row code that the kinds read.
inline constexpr int32_t kPartAtUserArea = 0x200000;  // hit mark: spots at the user's area
inline constexpr int32_t kPartFromOrigin = 0x40000;   // effect: aim from the action's origin area

// The part of a kind (code & 0xff) read from its arguments, or null for a
// code without a kind.
std::shared_ptr<part_t> make_part(int32_t kind, motion_values_t& args, int32_t flags);
// The presentation kinds (3, 4, 5, 9, 15, 17, 19); null for the others.
std::shared_ptr<part_t> make_presentation_part(int32_t kind, motion_values_t& args, int32_t flags);
// The figure kinds (1, 2, 12, 14, 16, 18, 20, 21); null for the others.
std::shared_ptr<part_t> make_figure_part(int32_t kind, motion_values_t& args, int32_t flags);

// A sound; when guard-aware, a guarded or hard-struck target swaps it for
// the guard sound.
class se_t : public part_t {
 public:
  se_t(string_t name, float volume, bool guard_aware)
      : name_(std::move(name)), volume_(volume), guard_aware_(guard_aware) {}
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  string_t name_;
  float volume_;
  bool guard_aware_;
};

// A voice of the user (race 0) or of the first subject of a race.
class voice_t : public part_t {
 public:
  voice_t(int32_t code, int32_t race) : code_(code), race_(race) {}
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  int32_t code_;
  int32_t race_;
};

// The hit mark over the targets.
class hitmark_t : public part_t {
 public:
  hitmark_t(int32_t effect, bool at_user_area) : effect_(effect), at_user_area_(at_user_area) {}
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  int32_t effect_;
  bool at_user_area_;
};

// A travelling effect from the user to the range's points; with its timing
// flag it also sets the action's react, recover and finish times.
class effect_t : public part_t {
 public:
  effect_t(int32_t effect, int32_t range, bool timing, bool from_origin)
      : effect_(effect), range_(range), timing_(timing), from_origin_(from_origin) {}
  bool moves_actor() const override { return timing_; }
  void prepare(context_t& context, action_t& action, double part_time, timing_t& times) override;
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  int32_t effect_;
  int32_t range_;
  bool timing_;
  bool from_origin_;
};

// The camera shakes.
class shake_t : public part_t {
 public:
  shake_t(float strength, double seconds) : strength_(strength), seconds_(seconds) {}
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  float strength_;
  double seconds_;
};

// One effect at the user's figure.
class singly_t : public part_t {
 public:
  explicit singly_t(int32_t effect) : effect_(effect) {}
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;

 private:
  int32_t effect_;
};

// The valets the action lists flash.
class valets_flash_t : public part_t {
 public:
  bool is_valet_flash() const override { return true; }
  void compose(const node_pair_t& nodes, Interface::interface_t& screen, action_t& action, double part_time,
               const timing_t& times, bool has_projectile) override;
};

}  // namespace plovik::battle::act
