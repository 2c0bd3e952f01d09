#include "puppet/motion/compile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "puppet/holder/holder.h"
#include "puppet/holder/play_times.h"

namespace plovik::puppet {
namespace {

constexpr double kCompileInfinity = std::numeric_limits<double>::infinity();
constexpr double kNamelessHold = 0.5;

// How long the passes of a named segment take: `count` passes from its start
// time, the skipped whole passes taken off as a counted play does.
double pass_time_of(const anime_part_t& part, int32_t count, holder_t* holder) {
  const double length = holder ? holder->variant_length(part.name) : 0.0;
  if (!(part.code & kSegmentStart)) return std::max(count, 0) * length;
  const pass_start_t from = normalise_passes(part.start, count, length);
  if (from.count < 1) return 0.0;
  return (from.count - 1) * length + (length - from.start);
}

int32_t segment_passes(const anime_part_t& part) { return (part.code & kSegmentCount) ? part.count : 1; }

// How far a segment that is not the last moves the clock on.
double step_after(const anime_part_t& part, holder_t* holder) {
  if (part.code & kSegmentDuration) return part.amount;
  if (!(part.code & kSegmentName)) return kNamelessHold;
  return pass_time_of(part, segment_passes(part), holder);
}

// The end of a timeline whose last segment starts at `t`.
double end_of_last(const anime_part_t& last, double t, holder_t* holder) {
  if (last.code & kSegmentDuration) return t + last.amount;
  if (!(last.code & kSegmentCount)) return kCompileInfinity;  // plays for ever
  if (last.code & kSegmentName) return t + pass_time_of(last, last.count, holder);
  return t;
}

}  // namespace

void compile_motion(anime_inf_t& motion, holder_t* holder) {
  if (motion.compiled) return;
  motion.compiled = true;
  const anime_source_t source = motion.source ? std::move(*motion.source) : anime_source_t{};
  motion.source.reset();

  static const std::vector<anime_part_t> kNone;
  const std::vector<anime_part_t>& parts = source.segments ? *source.segments : kNone;
  double t = 0.0;
  bool recorded = false;
  double last = 0.0;
  for (size_t i = 0; i < parts.size(); ++i) {
    const anime_part_t& part = parts[i];
    // Times strictly increase, so that segments run in list order and each
    // has a time of its own.
    if (recorded && !(t > last)) t = std::nextafter(last, kCompileInfinity);
    motion.segments.emplace(t, part);
    last = t;
    recorded = true;
    if (i + 1 < parts.size()) {
      t += step_after(part, holder);
    } else {
      anime_part_t marker;
      marker.code = static_cast<int32_t>(kSegmentEnd);
      // Never before the last segment starts (a damaged table may give a
      // negative or NaN duration).
      const double end = end_of_last(part, t, holder);
      motion.segments.emplace(end >= t ? end : t, marker);
    }
  }

  motion.timing.time_l = source.time_l;
  motion.timing.time_h = source.time_h;
  motion.timing.time_d = std::isnan(source.time_d)
                             ? source.time_h
                             : std::max(source.time_d, std::nextafter(source.time_h, kCompileInfinity));
  motion.timing.total = timeline_end(motion);
  motion.timing.marked = source.marked;
}

double timeline_end(const anime_inf_t& motion) {
  return motion.segments.empty() ? 0.0 : std::prev(motion.segments.end())->first;
}

}  // namespace plovik::puppet
