// Motions of a figure: the segments of a motion's timeline, its timing marks,
// a motion's shared definition, the requests parties place on a figure and
// the timeline that runs.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "plib/basic_string.h"

namespace plovik::puppet {

using name_t = plovik::basic_string_t<char>;

class event_t;

// Segment flags.
constexpr int32_t kSegmentDuration = 0x1;
constexpr int32_t kSegmentCount = 0x2;
constexpr int32_t kSegmentStart = 0x4;
constexpr int32_t kSegmentName = 0x8;
// The end marker of a compiled timeline.
constexpr uint32_t kSegmentEnd = 0x80000000u;

// One segment: plays `name` for a duration, a number of passes or forever;
// without a name the figure holds still.
struct anime_part_t {
  int32_t code = 0;
  double amount = 0;  // seconds, with kSegmentDuration
  int32_t count = 0;  // passes, with kSegmentCount
  double start = 0;   // with kSegmentStart
  name_t name;        // with kSegmentName; upper case
};

// The timing of a motion that the presentation reads.
struct motion_timing {
  double time_l = 0;
  double time_h = 0;
  double time_d = 0;
  double total = 0;
  bool marked = false;
};

// A motion's definition as the table gives it, until it is compiled.
struct anime_source_t {
  std::shared_ptr<std::vector<anime_part_t>> segments;
  double time_l = 0;
  double time_h = 0;
  double time_d = std::nan("");
  bool marked = false;
};

// One motion of one table entry, compiled on first use.
struct anime_inf_t {
  anime_inf_t();
  ~anime_inf_t();

  std::unique_ptr<anime_source_t> source;  // released by compilation
  bool compiled = false;
  std::multimap<double, anime_part_t> segments;
  std::multimap<double, std::shared_ptr<event_t>> events;
  motion_timing timing;
  name_t follow_up;
  float bias = std::nanf("");
};

// A request for a motion; the caller holds it, the figure only watches it.
struct passive_t {
  name_t name;
  std::function<void()> call;
  int32_t priority = 0;
  bool loop = false;
  bool random_start = false;
};

// The timeline that runs on a figure: its segments and events still to come
// are those from `next_segment` and `next_event` on.
struct running_t {
  // Whether the timeline has passed every point: it is only held until its
  // end time, or it plays an endless last segment.
  bool passed() const;

  std::shared_ptr<anime_inf_t> timeline;
  std::vector<std::pair<double, const anime_part_t*>> segments;  // in time order
  std::vector<std::pair<double, const event_t*>> events;         // in time order
  size_t next_segment = 0;
  size_t next_event = 0;
  double now = 0;
  double end = 0;
  bool random_start = false;
  bool locked = false;
  // Watched only: a request its caller dropped must be seen dropped.
  std::weak_ptr<passive_t> request;
  bool loop = false;
  // While the start's own advance runs: a looping timeline that ends inside
  // its start restarts at the next step, never within the same start.
  bool starting = false;
};

// The motion state of a figure.
struct motion_state_t {
  struct follow_hold_t {
    std::shared_ptr<passive_t> request;
    double left = 0;
  };
  std::unique_ptr<running_t> running;
  std::unique_ptr<follow_hold_t> follow;
  std::weak_ptr<passive_t> current;
  std::deque<std::weak_ptr<passive_t>> queue;
  bool dirty = false;
  // The motion a direct play replaced, kept until the play has started (a
  // failed one puts it back) and then reused for the next start's buffers.
  std::unique_ptr<running_t> spare;
  // Counts replacements of the running motion, so that work begun on one
  // running motion stops when an event handler replaced it.
  uint64_t generation = 0;
};

// The requests every figure keeps for its whole life: "STAND" whenever
// nothing else is asked for, "BASIC" when "STAND" cannot start.
constexpr int32_t kBasicPriority = -2147483647 - 1;
constexpr int32_t kStandPriority = -2147483647;

}  // namespace plovik::puppet
