// The figure table as its source describes it: figures with their motions,
// segments, marks and events, before they are written as the game's document.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "puppet/motion/anime.h"

namespace content {

// Segment code flags, as the game reads them.
using plovik::puppet::kSegmentCount;
using plovik::puppet::kSegmentDuration;
using plovik::puppet::kSegmentName;
using plovik::puppet::kSegmentStart;

struct puppet_segment_t {
  int32_t code = 0;
  double duration = 0, start = 0;
  int32_t count = 0;
  std::string name;
};

struct puppet_event_t {
  int32_t kind = 0;  // 0 sound, 1 callback, 2 smoke
  double time = 0;
  std::string sound;
  double volume = 1.0;
  int32_t key = 0;   // a callback's key, a smoke's attachment index
  double value = 0;  // a callback's value, a smoke's size factor
  bool small = false;
};

struct puppet_motion_t {
  std::string name;
  std::vector<puppet_segment_t> segments;
  std::vector<puppet_event_t> events;
  std::optional<double> l, h, d, p;
  std::string follow_up;
  // Written as the bare segment array when nothing else is given.
  bool plain() const { return events.empty() && !l && !h && !d && !p && follow_up.empty(); }
};

struct puppet_figure_t {
  char kind = 's';
  std::string name;
  std::vector<std::string> locaters;
  std::vector<int32_t> shadow_points;
  std::vector<puppet_motion_t> motions;
  int line = 0;
};

// The document of the figures: kinds in the order of their first figure,
// figures in source order.
std::vector<uint8_t> WritePuppetDocument(const std::vector<puppet_figure_t>& figures);

}  // namespace content
