// Turning a figure: the facing its holder shows, snapped or turned to, the
// lean of a degree by the screen quarter the figure shows in, and the
// figures that keep their pose and only report the new values.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "battle/interface/actor/actor.h"
#include "core/view/camera_snapshot.h"
#include "operations_fixture.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "support/snapshot_camera.h"

namespace turning_test {

using actor_rows::holder_of;
using plovik::Interface::actor_t;

// A full turn over eight directions, times two: 0.7854 * 2 = 1.5708. Direction 2 is therefore one
// of these, 4 two and 6 three.
constexpr float kHalfPi = 6.2831855f * 0.125f * 2;
constexpr float kDegree = 0.017453292f;
// What a figure's holder leans by before anyone turns it.
constexpr float kHolderLean = 0.017453292f;

float holder_facing(const actor_t& actor) { return actor.puppet->body->holder->facing; }
float holder_lean(const actor_t& actor) { return actor.puppet->body->holder->yaw_offset; }

class Turning : public operations_test::OperationsFixture {
 protected:
  void SetUp() override {
    // The camera snapshot is global, and the tilt depends on it, so each test sets a known view
    // and TearDown gives the old one back to whatever runs next.
    saved_camera_ = plovik::graphic::camera_snapshot;
    // Looking down at the floor's middle from the south: world +x is to the
    // right, +z farther up the screen.
    test_support::place_snapshot_camera({0, 40, -40}, {0, 0, 0});
  }
  void TearDown() override { plovik::graphic::camera_snapshot = saved_camera_; }

 private:
  plovik::graphic::camera_snapshot_t saved_camera_;
};

TEST_F(Turning, TheHolderTakesTheFacingAtOnceWhenSnappedAndReportsTheAngle) {
  const auto model = add(5, actor_rows::kSlime);
  ASSERT_TRUE(model);
  model->facing = 0.25f;  // a figure's own facing is added to every direction
  // The holder may have been snapped while the figure was set up, so only the change from this
  // count matters.
  const int snaps = holder_of(*model).snaps;

  // The last two arguments are the tilt and the snap, in that order: here the figure is snapped
  // but not tilted.
  run(screen().turn_actor(5, 2, false, true));
  EXPECT_FLOAT_EQ(holder_facing(*model), 0.25f + kHalfPi);
  // The value read back leaves out the figure's own 0.25, unlike the holder's facing.
  EXPECT_FLOAT_EQ(model->facing_read_back, kHalfPi);
  EXPECT_EQ(holder_of(*model).snaps, snaps + 1) << "shown at once";
  EXPECT_FLOAT_EQ(holder_lean(*model), kHolderLean) << "no tilt asked";

  run(screen().turn_actor(5, 4, false, false));
  // The holder has its new target facing at once even without a snap; the unchanged count tells
  // the two ways apart.
  EXPECT_FLOAT_EQ(holder_facing(*model), 0.25f + 2 * kHalfPi);
  EXPECT_FLOAT_EQ(model->facing_read_back, 2 * kHalfPi);
  EXPECT_EQ(holder_of(*model).snaps, snaps + 1) << "turned to over the next frames";
}

TEST_F(Turning, ADirectionOutsideTheEightLeavesTheFacingButStillTilts) {
  const auto figure = add(5, actor_rows::kSlime);
  // Direction 6 gives a known facing of three quarter turns, which the invalid directions below
  // must leave alone.
  run(screen().turn_actor(5, 6, false, false));
  const float facing = holder_facing(*figure);
  // 8 is the first value past the range and -1 the last one before it; the others lie far outside
  // on either side.
  for (const int32_t direction : {8, -1, 100, INT32_MIN}) {
    SCOPED_TRACE(direction);
    // Clearing the lean first makes sure that a non-zero value comes from this pass and not from
    // the one before.
    figure->yaw_offset = 0.0f;
    run(screen().turn_actor(5, direction, true, false));
    EXPECT_FLOAT_EQ(holder_facing(*figure), facing);
    EXPECT_FLOAT_EQ(figure->facing_read_back, 3 * kHalfPi);
    EXPECT_NE(figure->yaw_offset, 0.0f) << "the tilt still applies";
    EXPECT_FLOAT_EQ(holder_lean(*figure), figure->yaw_offset);
  }
}

TEST_F(Turning, TheTiltLeansByTheScreenQuarterTheFigureShowsIn) {
  struct quarter_t {
    const char* name;
    float x, z;
    float lean;
  };
  // The sign follows the quarter: with this camera a figure whose x and z have the same sign leans
  // by plus one degree, and one whose signs differ by minus one.
  const quarter_t quarters[] = {{"top right", 10, 10, kDegree},
                                {"bottom left", -10, -10, kDegree},
                                {"top left", -10, 10, -kDegree},
                                {"bottom right", 10, -10, -kDegree}};
  const auto figure = add(5, actor_rows::kSlime);
  const float facing = holder_facing(*figure);
  const float read_back = figure->facing_read_back;
  for (const quarter_t& q : quarters) {
    SCOPED_TRACE(q.name);
    figure->set_base_position({q.x, 0, q.z});
    const int snaps = holder_of(*figure).snaps;
    // Direction 8 is no direction, so the call changes the lean alone and the facing checks below
    // can expect the old values.
    run(screen().turn_actor(5, 8, true, false));
    EXPECT_FLOAT_EQ(figure->yaw_offset, q.lean);
    EXPECT_FLOAT_EQ(holder_lean(*figure), q.lean);
    EXPECT_FLOAT_EQ(holder_facing(*figure), facing) << "only the lean changes";
    EXPECT_FLOAT_EQ(figure->facing_read_back, read_back);
    EXPECT_EQ(holder_of(*figure).snaps, snaps);
  }
  const int snaps = holder_of(*figure).snaps;
  // The figure has not moved since the last pass, so its lean stays the same; the snap is counted
  // even so.
  run(screen().turn_actor(5, 8, true, true));
  EXPECT_EQ(holder_of(*figure).snaps, snaps + 1) << "a snapped tilt shows at once";
}

TEST_F(Turning, ARandomlyFacingOrHuggingFigureOnlyReportsTheNewValues) {
  const auto target = add(9, actor_rows::kSlime, {5, 5});
  const auto hugger = add(5, actor_rows::kSlime, {4, 5});
  hugger->begin_hug(*target, true);
  ASSERT_TRUE(hugger->is_held_by_hug());
  const auto wanderer = add(6, actor_rows::kWanderer, {7, 2});
  // Two different reasons to keep the pose, a hug and a random facing, go through the same checks.
  for (const auto& [unit, figure] : {std::pair{5u, hugger}, std::pair{6u, wanderer}}) {
    SCOPED_TRACE(unit);
    // The position is set only now, after the hug has begun, so that both figures stand in the
    // same quarter and expect the same lean.
    figure->set_base_position({10, 0, 10});  // the top right quarter
    const float facing = holder_facing(*figure);
    const int snaps = holder_of(*figure).snaps;
    run(screen().turn_actor(unit, 2, true, true));
    // The figure records the new direction and lean as usual, but neither the facing nor a snap
    // reaches its holder.
    EXPECT_FLOAT_EQ(figure->facing_read_back, kHalfPi);
    EXPECT_FLOAT_EQ(figure->yaw_offset, kDegree);
    EXPECT_FLOAT_EQ(holder_facing(*figure), facing) << "the figure keeps its pose";
    EXPECT_FLOAT_EQ(holder_lean(*figure), kHolderLean);
    EXPECT_EQ(holder_of(*figure).snaps, snaps);
  }
}

}  // namespace turning_test
