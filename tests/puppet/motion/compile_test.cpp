/*
 * Runs compile_motion on hand-made segment lists and checks the timeline that comes out: a start
 * time for each segment, then an end marker. A fake holder supplies the animation lengths for
 * segments that have no duration of their own. The source is consumed by the first compile and the
 * result is kept in the motion, so a later compile with another holder leaves the times as they
 * were.
 */
#include "puppet/motion/compile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "puppet/motion/anime.h"
#include "puppet/motion/motion_fixture.h"

namespace plovik::puppet::testing {
namespace {

// Serves both as the end time of a timeline that never finishes and as the upward direction for
// std::nextafter.
constexpr double kEndlessTime = std::numeric_limits<double>::infinity();
constexpr int32_t kNamedOnly = kSegmentName;

// Collects the keys in the container's order. Equal times stay separate entries: the
// damaged-duration row expects 0 twice, once for the segment and once for the end marker.
std::vector<double> entry_times(const anime_inf_t& motion) {
  std::vector<double> times;
  for (const auto& [time, part] : motion.segments) times.push_back(time);
  return times;
}

TEST(MotionCompile, SegmentTimesAndEnd) {
  // These lengths feed the untimed rows. B counted twice adds 2 * 0.4 = 0.8 to the 0.3 of the
  // timed A before it, while B without a count adds one pass of 0.4.
  fake_holder_t holder({{"A", 0.3}, {"B", 0.4}, {"C", 1.0}});
  // The smallest double above 0. A segment that lasts no time still pushes the next one to this
  // value, so two segments never share a start and their order survives. An end marker gets no
  // such push and may share the last start.
  const double after_zero = std::nextafter(0.0, kEndlessTime);
  struct row_t {
    const char* what;
    std::vector<anime_part_t> parts;
    std::vector<double> times;  // every entry, the end marker last
  } rows[] = {
      {"timed then counted", {segment(kTimed, "A", 0.3), segment(kCounted, "B", 0, 2)}, {0, 0.3, 0.3 + 0.8}},
      {"one pass when no count", {segment(kNamedOnly, "B"), segment(kTimed, "A", 0.25)}, {0, 0.4, 0.65}},
      {"a nameless segment holds 0.5 s", {segment(0), segment(kSegmentCount)}, {0, 0.5, 0.5}},
      {"a nameless timed one holds its time",
       {segment(kSegmentDuration, nullptr, 0.2), segment(kCounted, "A", 0, 1)},
       {0, 0.2, 0.5}},
      {"an endless last segment", {segment(kNamedOnly, "A")}, {0, kEndlessTime}},
      {"a nameless last segment holds for ever", {segment(0)}, {0, kEndlessTime}},
      {"times strictly increase",
       {segment(kTimed, "A", 0), segment(kTimed, "B", 0.1)},
       {0, after_zero, after_zero + 0.1}},
      // From 2.5 passes on, 3 counted: the rest of the third pass.
      {"a start skips whole passes", {segment(kCounted | kSegmentStart, "C", 0, 3, 2.5)}, {0, 0.5}},
      {"a start at the largest double plays nothing",
       {segment(kCounted | kSegmentStart, "C", 0, 3, std::numeric_limits<double>::max()),
        segment(kTimed, "A", 1)},
       {0, after_zero, after_zero + 1}},
      {"a missing animation lasts 0",
       {segment(kCounted, "NONE", 0, 4), segment(kTimed, "A", 1)},
       {0, after_zero, after_zero + 1}},
      {"no segment: no entry at all", {}, {}},
      {"a damaged duration never ends before the start", {segment(kTimed, "A", -1.0)}, {0, 0}},
      {"nor does a NaN one", {segment(kTimed, "A", std::nan(""))}, {0, 0}},
      {"a NaN step still keeps the order",
       {segment(kTimed, "A", std::nan("")), segment(kTimed, "B", 1)},
       {0, after_zero, after_zero + 1}},
  };
  for (const auto& row : rows) {
    anime_inf_t motion;
    motion.source = std::make_unique<anime_source_t>();
    motion.source->segments = std::make_shared<std::vector<anime_part_t>>(row.parts);
    compile_motion(motion, &holder);
    const auto times = entry_times(motion);
    ASSERT_EQ(times.size(), row.times.size()) << row.what;
    for (size_t i = 0; i < times.size(); ++i)
      EXPECT_DOUBLE_EQ(times[i], row.times[i]) << row.what << " #" << i;
    // A motion without segments has no end marker either, and std::prev on an empty container
    // would be undefined.
    if (!row.times.empty()) {
      EXPECT_EQ(static_cast<uint32_t>(std::prev(motion.segments.end())->second.code), kSegmentEnd)
          << row.what;
    }
    // The total is the end marker's time, which is infinity for an endless motion and 0 when there
    // are no entries.
    EXPECT_EQ(motion.timing.total, row.times.empty() ? 0.0 : row.times.back()) << row.what;
    EXPECT_EQ(motion.source, nullptr) << row.what;
    EXPECT_TRUE(motion.compiled);
  }
}

// L and H pass through unchanged, while D is settled against H. With H at 0.5, a D of 0.3 or of
// exactly 0.5 becomes the next double above 0.5, and a NaN D takes H itself. The marked flag has
// no influence on this.
TEST(MotionCompile, TimingMarks) {
  const double nan = std::nan("");
  const double after_half = std::nextafter(0.5, kEndlessTime);
  struct row_t {
    double l, h, d;
    bool marked;
    double want_d;
  } rows[] = {
      {0.2, 0.7, nan, true, 0.7},         // no D: D is H
      {0.0, 0.5, 0.9, true, 0.9},         // D after H
      {0.0, 0.5, 0.3, true, after_half},  // D never before H
      {0.0, 0.5, 0.5, false, after_half},
  };
  for (const auto& row : rows) {
    anime_inf_t motion;
    motion.source = std::make_unique<anime_source_t>();
    motion.source->segments = std::make_shared<std::vector<anime_part_t>>(1, segment(kTimed, "A", 1.5));
    motion.source->time_l = row.l;
    motion.source->time_h = row.h;
    motion.source->time_d = row.d;
    motion.source->marked = row.marked;
    // No holder is needed here, because the one segment brings its own duration of 1.5.
    compile_motion(motion, nullptr);
    EXPECT_EQ(motion.timing.time_l, row.l);
    EXPECT_EQ(motion.timing.time_h, row.h);
    // The comparison is exact, since the expected D can differ from H by a single step of a
    // double.
    EXPECT_EQ(motion.timing.time_d, row.want_d) << row.d;
    EXPECT_EQ(motion.timing.total, 1.5);
    EXPECT_EQ(motion.timing.marked, row.marked);
  }
}

// The two holders disagree on the length of A. The 0.4 in the result shows that the second call
// measured nothing again, and the nameless last segment puts the end at infinity.
TEST(MotionCompile, CompiledOnceAgainstTheFirstHolder) {
  fake_holder_t first({{"A", 0.4}});
  fake_holder_t second({{"A", 9.0}});
  anime_inf_t motion;
  motion.source = std::make_unique<anime_source_t>();
  motion.source->segments =
      std::make_shared<std::vector<anime_part_t>>(std::vector{segment(kCounted, "A", 0, 1), segment(0)});
  compile_motion(motion, &first);
  compile_motion(motion, &second);
  EXPECT_EQ(entry_times(motion), (std::vector<double>{0, 0.4, kEndlessTime}));
}

}  // namespace
}  // namespace plovik::puppet::testing
