/*
 * Tests where a motion's timeline comes from and when its events fire. A lookup prefers the
 * figure's own segments, then those of its kind's default entry, and finally builds a one-segment
 * timeline from the animation of that name. Marks, bias and events stay with the figure's own
 * definition even when the segments are borrowed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "puppet/events/event.h"
#include "puppet/motion/anime.h"
#include "puppet/motion/motion_fixture.h"

namespace plovik::puppet::testing {
namespace {

// An event that notes its key, the owner and the body it fired with.
class noting_event_t : public event_t {
 public:
  struct seen_t {
    int key;
    puppet_t* owner;
    implement_t* body;
  };
  // Keeps a reference to the caller's list, so the list must outlive the event.
  noting_event_t(int key, std::vector<seen_t>& seen) : key_(key), seen_(seen) {}
  void fire(puppet_t* owner, implement_t& body) const override { seen_.push_back({key_, owner, &body}); }

 private:
  int key_;
  std::vector<seen_t>& seen_;
};

// Events at equal times keep their order of insertion, so 1 comes before 3. Key 0 fires on the
// start, 1 and 3 by 0.125, and 2 by 0.375. The end at 0.5 restarts the motion and fires 0 again,
// while 9 at 0.9 lies past the end and never fires.
TEST(MotionTimeline, EventsFireInTimeOrderOncePerRun) {
  motion_body_t fixture;
  std::vector<noting_event_t::seen_t> seen;
  anime_inf_t& cast = define(fixture.entry(), "CAST", {segment(kTimed, "A", 0.5)});
  for (const auto& [time, key] :
       std::vector<std::pair<double, int>>{{0.3, 2}, {0.1, 1}, {0.1, 3}, {0.0, 0}, {0.9, 9}}) {
    cast.events.emplace(time, std::make_shared<noting_event_t>(key, seen));
  }
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}});
  auto owner = reinterpret_cast<puppet_t*>(&fixture);  // only passed through
  body.owner = owner;
  auto request = body.anime_part("CAST", 1, true);
  fixture.step(0.125);
  fixture.step(0.25);
  fixture.step(0.125);  // the end: it starts again
  std::vector<int> keys;
  for (const auto& one : seen) {
    keys.push_back(one.key);
    EXPECT_EQ(one.owner, owner);
    EXPECT_EQ(one.body, &body);
  }
  EXPECT_EQ(keys, (std::vector<int>{0, 1, 3, 2, 0}));
}

TEST(MotionTimeline, MarksOnlyMotionTakesTheKindsSegments) {
  motion_body_t fixture;
  define(fixture.kind_default(), "SLASH", {segment(kTimed, "A", 0.25), segment(kCounted, "B", 0, 1)});
  // The empty list leaves the source without segments, which is what makes the lookup borrow the
  // kind's.
  anime_inf_t& own = define(fixture.entry(), "SLASH", {});
  own.source->time_h = 0.125;
  own.source->time_d = 0.5;
  own.source->marked = true;
  own.bias = 2.0f;
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}, {"B", 0.5}});

  const motion_timing* timing = body.timing_of("SLASH");
  ASSERT_NE(timing, nullptr);
  EXPECT_EQ(timing->time_h, 0.125);
  EXPECT_EQ(timing->time_d, 0.5);
  EXPECT_TRUE(timing->marked);
  // The borrowed segments are measured with this figure's holder: 0.25 for the timed A plus one
  // pass of B at 0.5.
  EXPECT_EQ(timing->total, 0.75);
  EXPECT_EQ(body.motion_length("SLASH"), 0.75);
  EXPECT_EQ(body.timeline("SLASH", false), &own);
  EXPECT_FALSE(fixture.kind_default().motions["SLASH"]->compiled);  // each figure measures its own

  ASSERT_TRUE(body.play_direct("SLASH", false, 0));
  EXPECT_EQ(body.bias, 2.0f);
  fixture.step(0.25);
  EXPECT_EQ(fixture.holder->shown().back(), "B");
}

// Looping and once-only uses need different timelines, so they are cached apart. The looping one
// has just a name and no end, the other adds a count and ends after one pass at 0.75.
TEST(MotionTimeline, UndefinedMotionsGetCachedOneSegmentTimelines) {
  motion_body_t fixture;
  implement_t& body = fixture.make({{"STAND", 1}, {"JUMP", 0.75}});
  anime_inf_t* looping = body.timeline("JUMP", true);
  anime_inf_t* once = body.timeline("JUMP", false);
  ASSERT_NE(looping, nullptr);
  ASSERT_NE(once, nullptr);
  EXPECT_NE(looping, once);
  EXPECT_EQ(body.timeline("JUMP", true), looping);
  EXPECT_EQ(fixture.entry().looping_defaults["JUMP"].get(), looping);
  EXPECT_EQ(fixture.entry().single_defaults["JUMP"].get(), once);
  EXPECT_EQ(looping->segments.begin()->second.code, kSegmentName);
  EXPECT_EQ(once->segments.begin()->second.code, kSegmentName | kSegmentCount);
  EXPECT_EQ(once->timing.total, 0.75);
  EXPECT_EQ(body.motion_length("NONE"), 0.0);  // no such animation either
  // The generated timelines stay out of the table's real definitions, so the name still counts as
  // undefined.
  EXPECT_TRUE(fixture.entry().motions.empty());
}

// Both entries define RUN with different durations, so 2.0 can only come from the figure's own.
TEST(MotionTimeline, TheFiguresOwnSegmentsComeFirst) {
  motion_body_t fixture;
  define(fixture.kind_default(), "RUN", {segment(kTimed, "A", 1.0)});
  define(fixture.entry(), "RUN", {segment(kTimed, "B", 2.0)});
  implement_t& body = fixture.make({{"STAND", 1}, {"A", 1}, {"B", 1}});
  EXPECT_EQ(body.motion_length("RUN"), 2.0);
}

}  // namespace
}  // namespace plovik::puppet::testing
