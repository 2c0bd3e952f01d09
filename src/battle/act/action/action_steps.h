// The builder's state while one action is built, and the steps that have
// files of their own: the hit list and the falls, the camera, the closing
// waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "battle/act/timeline/timeline.h"
#include "battle/act/timeline/timing.h"
#include "battle/logic/orders/act_action.h"

namespace plovik::battle::act {

struct motion_t;

// Skill-row bytes the builder reads.
inline constexpr size_t kVoiceByte = 76;
inline constexpr size_t kMarkedCameraByte = 77;
inline constexpr size_t kReleaseByte = 78;
inline constexpr size_t kResultShowByte = 79;
inline constexpr size_t kOpeningByte = 81;
inline constexpr size_t kCameraByte = 82;
inline constexpr size_t kFrameByte = 83;

// A motion that plays without turning, without timing and with a throw's
// sound; the motion row a thrown item flies by.
inline constexpr int32_t kUnturnedMotion = 0x23000005;
inline constexpr int32_t kThrowMotion = 0x23000003;
inline constexpr int32_t kStrikeMotion = 0x23000001;
// btUnit byte 70 bit 0x20: the unit speaks its reaction lines.
inline constexpr uint8_t kLinesBit = 0x20;

struct build_t {
  build_t(action_t& action, context_t& context);

  // Byte `index` (76 to 83) of the action's own skill row, and of the row in
  // effect (the override when there is one).
  uint8_t skill(size_t index) const;
  uint8_t row(size_t index) const;
  // Byte `index` (68 to 73) of the user's unit record; 0 without a record.
  uint8_t user_byte(size_t index) const;
  bool user_silent() const;
  // The node of a half at `t`.
  node_ptr a_at(double t) { return timeline->a.at(t); }
  node_ptr b_at(double t) { return timeline->b.at(t); }
  // The present base nodes.
  const node_ptr& b1() const { return timeline->a.base(); }
  const node_ptr& b2() const { return timeline->b.base(); }

  action_t& action;
  context_t& context;
  Interface::interface_t& screen;
  timeline_t* timeline = nullptr;
  timing_t times;
  std::shared_ptr<int32_t> token;  // lives until the closing callback at end
  const motion_t* motion = nullptr;
  const motion_t* projectile_row = nullptr;
  area4_t facing{};
  // Which camera case the opening took: the action framed (2), a marked
  // subject looked at (4).
  int32_t camera_case = 0;
};

// Byte `index` (68 to 73) of a unit record; 0 without one.
uint8_t unit_byte(const data::unit_record_t* record, size_t index);

// The units the action shows, into `action.hits`; the subjects of grade 2
// and above into `action.target_refs`.
void collect_hits(action_t& action);
// The area the camera and the context remember: the player unit's after the
// action.
area4_t facing_area(const action_t& action);

// The opening camera move (its case into `camera_case`), and the camera's
// follow of the strike.
void aim_camera(build_t& build);
void follow_camera(build_t& build);

// The defeat lines, the falls and the closing line of the hit list.
void show_defeats(build_t& build);

// The context's token released, the skip block, the closing gates.
void close_action(build_t& build);

}  // namespace plovik::battle::act
