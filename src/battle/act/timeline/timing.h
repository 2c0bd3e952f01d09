// The times of one action, in seconds from its timeline's base, and the
// selectors by which motion rows name them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plovik::Interface {
struct motion_info_t;
}

namespace plovik::battle::act {

struct timing_t {
  // A motion played before the main one: from `time`, the main motion then
  // lasting `length`.
  struct delay_t {
    double time = 0.0;
    double length = 0.0;
    std::string name;
  };

  timing_t() = default;
  // From the user figure's motion: strike, react and recover at its three
  // marks, finish and end at its total.
  explicit timing_t(const Interface::motion_info_t& motion);

  double strike = 0.0;   // the blow lands (a projectile: arrives)
  double react = 0.0;    // the targets react
  double recover = 0.0;  // the user is free again
  double finish = 0.0;   // the motion ends
  uint8_t flag = 0;      // the motion's marked flag, carried
  double release = 0.0;  // a projectile leaves the user
  double late = 0.0;     // max(react, recover)
  double settle = 0.0;
  double end = 0.0;  // the whole action ends
  double late_gap = 0.0;
  double flight = 0.0;    // a projectile's flight time
  uint8_t no_length = 0;  // the user's main motion gets length 0
  std::shared_ptr<delay_t> delay;
};

// Selector bits: which time an offset counts from.
enum timing_selector_t : int32_t {
  kFromBase = 0x100,
  kFromStrike = 0x200,
  kFromReact = 0x400,
  kFromLate = 0x800,
  kFromRecover = 0x1000,
};

// The time a selector and offset name. One bit: its time plus the offset; no
// bit: finish plus the offset. With a second bit the offset is a time on
// the second bit's scale stretched by the first bit's time: the second
// time, plus (offset - second time) x first time, unless the offset is the
// second time itself.
double time_of(const timing_t& times, int32_t selector, double offset);

}  // namespace plovik::battle::act
