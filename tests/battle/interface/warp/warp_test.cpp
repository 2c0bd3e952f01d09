// A warp's jump: the figure goes to the destination while an executor lives
// and comes back when it dies, leaving shrinking copies, growing again, lifted
// toward the camera at the destination, shown there when it was hidden; and
// the jump lent to a token through the facade.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../actor/actor_rows.h"
#include "battle/interface/actor/actor.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "battle/interface/warp/executor.h"
#include "core/containers.h"
#include "core/driver/driver.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"
#include "stratum/grid/coordinates.h"

namespace warp_test {

using plovik::driver::node_ptr;
using plovik::Interface::actor_t;
using plovik::Interface::cell_t;
using plovik::Interface::executor_for;
using plovik::Interface::warp_t;
using plovik::puppet::implement_t;

// Sends one actor between two cells by taking and dropping executors. executor_for makes the
// outward jump at once, and releasing the last reference to the executor makes the return jump
// inside that release, so positions can be checked without a frame in between. Scaling, copies and
// hold times do need frames, which the tests step by hand. The warp sees its executor through
// running, which expires with it, and the lent jump ties the same lifetime to a token watched by a
// driver node.
constexpr float kPi = 3.14159265f;
constexpr float kRecordBias = 0.25f;  // the sprite row's base bias
const cell_t kOrigin{2, 3};
const cell_t kDestination{7, 5};

D3DXVECTOR3 world(cell_t cell) { return plovik::stratum::world_of_point(cell); }

class Warp : public ::testing::Test {
 protected:
  void SetUp() override { actor = screen_.add(5, actor_rows::kSprite, kOrigin); }

  plovik::Interface::screen_t& screen() { return screen_.screen(); }
  screen_test::screen_harness_t& harness() { return screen_.harness(); }
  implement_t& figure() { return *actor->puppet->body; }

  // Builds a warp from kOrigin to kDestination whose return facing is 6. The owner must match the
  // unit number of the actor it is used on, or executor_for gives null.
  std::shared_ptr<warp_t> make_warp(int32_t destination_facing, plovik::Interface::unit_id_t owner = 5) {
    auto warp = std::make_shared<warp_t>();
    warp->owner = owner;
    warp->description = std::make_shared<warp_t::description_t>();
    warp->description->origin = kOrigin;
    warp->description->origin_facing = 6;
    warp->description->destination = kDestination;
    warp->description->destination_facing = destination_facing;
    return warp;
  }

  // The figures drawn besides the actor's: the copies the jumps left.
  std::vector<implement_t*> copies() {
    // Walks the core's advancers and keeps the figure bodies that are not the actor's own. The
    // result holds raw pointers, good only until a step removes the copy, and another actor on the
    // screen would be counted too.
    std::vector<implement_t*> found;
    harness().core().advancers->for_each([&](plovik::advancer::node_t& node) {
      auto* body = dynamic_cast<implement_t*>(&node);
      if (body && body != actor->puppet->body) found.push_back(body);
    });
    return found;
  }
  implement_t* copy_at(cell_t cell) {
    // Positions are compared exactly, which works because a copy stays on the point where the
    // figure stood. When two jumps have each left a copy, the cell tells them apart.
    for (implement_t* copy : copies())
      if (copy->position == world(cell)) return copy;
    return nullptr;
  }
  size_t jump_sounds() {
    size_t count = 0;
    // Counts over the whole test, as the list of sounds is not emptied between jumps; a jump out
    // and back adds 2.
    for (const auto& sound : harness().sounds) count += sound.name == "sb036" && sound.volume == 1.0f;
    return count;
  }
  static float opacity(implement_t& body) {
    // The fade is worked out from its factors first, so a hide or show can be read before any
    // frame has run.
    body.evaluate_factors();
    return body.fade;
  }

  actor_rows::actor_screen_t screen_;
  // Declared after screen_, so this reference is dropped before the screen is destroyed.
  std::shared_ptr<actor_t> actor;
};

TEST_F(Warp, TheFigureStandsAtTheDestinationWhileTheExecutorLives) {
  struct case_t {
    int32_t facing;
    float lift;
    float angle;  // NaN: the facing stays
  };
  // Facings count eighths of a turn: 2 is pi / 2 and 7 is -pi / 4. 9 lies outside 0 to 7 and
  // leaves the angle alone. Facing 4 is lifted by 0.5, the others here by 2.0.
  const std::vector<case_t> cases = {
      {4, 0.5f, kPi}, {0, 2.0f, 0.0f}, {2, 2.0f, kPi / 2}, {7, 2.0f, -kPi / 4}, {9, 2.0f, std::nanf("")},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE("facing " + std::to_string(c.facing));
    const float facing_before = figure().holder->facing;
    const std::shared_ptr<warp_t> warp = make_warp(c.facing);
    std::shared_ptr<warp_t::executor_t> executor = executor_for(*warp, *actor);
    ASSERT_TRUE(executor);
    EXPECT_EQ(actor->ground_position(), world(kDestination));
    EXPECT_EQ(figure().position, world(kDestination));
    EXPECT_FLOAT_EQ(figure().base_bias, kRecordBias + c.lift);
    EXPECT_FLOAT_EQ(figure().depth_bias, kRecordBias + c.lift);
    if (std::isnan(c.angle)) {
      EXPECT_EQ(figure().holder->facing, facing_before);
    } else {
      EXPECT_NEAR(figure().holder->facing, c.angle, 1e-6);
      EXPECT_NEAR(actor->facing_read_back, c.angle, 1e-6);
    }

    // This is the only reference, so the return jump has run by the time reset() comes back.
    executor.reset();
    EXPECT_EQ(actor->ground_position(), world(kOrigin));
    EXPECT_FLOAT_EQ(figure().base_bias, kRecordBias) << "the lift goes with the return";
    EXPECT_NEAR(figure().holder->facing, 3 * kPi / 2, 1e-6) << "the origin's facing";
    EXPECT_TRUE(warp->running.expired());
    // Lets the growth and the copies, which take 0.2 s, finish before the next case starts from
    // the origin again.
    harness().steps(2, 0.2);
  }
  EXPECT_EQ(jump_sounds(), 2 * cases.size());
}

TEST_F(Warp, ARandomlyFacingFigureTurnsOnlyItsReadBack) {
  std::shared_ptr<actor_t> wanderer = screen_.add(6, actor_rows::kWanderer, kOrigin);
  const float facing = wanderer->puppet->body->holder->facing;
  const std::shared_ptr<warp_t> warp = make_warp(2, 6);
  const auto executor = executor_for(*warp, *wanderer);
  ASSERT_TRUE(executor);
  // The body keeps its own angle; only the value the actor reports takes the warp's facing, 2 for
  // pi / 2.
  EXPECT_EQ(wanderer->puppet->body->holder->facing, facing);
  EXPECT_NEAR(wanderer->facing_read_back, kPi / 2, 1e-6);
}

TEST_F(Warp, TheCopyShrinksWhileTheFigureGrows) {
  const std::shared_ptr<warp_t> warp = make_warp(4);
  const auto executor = executor_for(*warp, *actor);
  ASSERT_EQ(copies().size(), 1u);
  implement_t* copy = copy_at(kOrigin);
  ASSERT_NE(copy, nullptr) << "the copy stays where the figure stood";
  EXPECT_EQ(copy->scale_x, 1.0f);
  EXPECT_EQ(figure().scale_x, 0.0f);
  // The copy has the bias from before the jump, without the 0.5 that facing 4 adds to the figure
  // at the destination.
  EXPECT_FLOAT_EQ(copy->depth_bias, kRecordBias) << "it draws as the figure drew";

  harness().step(0.1);
  // Both scales run linearly over 0.2 s, so 0.1 s is halfway: the copy falls from 1 to 0.5 as the
  // figure rises from 0 to 0.5.
  EXPECT_FLOAT_EQ(copy->scale_x, 0.5f);
  EXPECT_FLOAT_EQ(copy->scale_y, 0.5f);
  EXPECT_FLOAT_EQ(figure().scale_x, 0.5f);
  // A paused frame moves neither.
  harness().step(0.0);
  EXPECT_FLOAT_EQ(copy->scale_x, 0.5f);
  EXPECT_FLOAT_EQ(figure().scale_x, 0.5f);

  harness().step(0.1);
  EXPECT_TRUE(copies().empty()) << "the copy is gone after 0.2 s";
  EXPECT_EQ(figure().scale_x, 1.0f);
  EXPECT_TRUE(actor->scale_factors.empty()) << "the growth's multiplier went";
}

TEST_F(Warp, AReturnDuringTheGrowthStartsTheCopyAtTheGrownSize) {
  const std::shared_ptr<warp_t> warp = make_warp(4);
  auto executor = executor_for(*warp, *actor);
  harness().step(0.1);
  // Halfway through the growth the figure is at 0.5, and the second copy takes over that size
  // instead of starting at 1.
  executor.reset();
  implement_t* copy = copy_at(kDestination);
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(copy->scale_x, 0.5f);
  EXPECT_EQ(figure().scale_x, 0.0f) << "the figure grows anew at the origin";
  // A leftover multiplier from the first growth would scale the figure a second time, so just the
  // new one may remain.
  EXPECT_EQ(actor->scale_factors.size(), 1u) << "the first growth ended";
  harness().steps(2, 0.1);
  EXPECT_EQ(figure().scale_x, 1.0f);
  EXPECT_TRUE(copies().empty());
}

TEST_F(Warp, AHiddenFigureIsShownWhileAwayAndHiddenAgainOnItsReturn) {
  auto hidden = std::make_shared<int>(0);
  actor->request_hide(hidden, true, false, -1);
  ASSERT_EQ(opacity(figure()), 0.0f);

  const std::shared_ptr<warp_t> warp = make_warp(4);
  auto executor = executor_for(*warp, *actor);
  EXPECT_EQ(opacity(figure()), 1.0f) << "shown at once";
  EXPECT_FALSE(screen().is_actor_busy(5));
  implement_t* left = copy_at(kOrigin);
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(opacity(*left), 0.0f) << "the copy of a hidden figure stays unseen";

  // Lets the first copy and the growth finish, so the return starts from a full-sized, visible
  // figure.
  harness().step(0.2);
  executor.reset();
  implement_t* copy = copy_at(kDestination);
  ASSERT_NE(copy, nullptr);
  std::weak_ptr<double> held;
  {
    // The handles are taken in a block of their own: a shared one kept here would hold the factor
    // alive and the expiry check below would fail.
    const auto factors = copy->fade_factor_handles();
    ASSERT_EQ(factors.size(), 1u);
    EXPECT_EQ(*factors.front(), 1.0);
    held = factors.front();
  }
  harness().step(1.0 / 60);
  EXPECT_EQ(opacity(figure()), 0.0f) << "hidden again at once";
  EXPECT_TRUE(screen().is_actor_busy(5));

  // With the 1/60 s step this makes about 0.27 s, just short of the 0.3 s hold; the next 0.1 s
  // passes it. The copy itself is gone after 0.2 s, so its pointer is not used from here on.
  harness().steps(5, 0.05);
  EXPECT_FALSE(held.expired());
  harness().step(0.1);
  EXPECT_TRUE(held.expired()) << "released after 0.3 s";
  bool waited = false;
  for (const auto& entry : harness().trace)
    waited = waited || (entry.kind == "wait_time_t" && entry.queue == 'b' && entry.finish > entry.start);
  EXPECT_TRUE(waited) << "the hold waits on the second queue";
}

TEST_F(Warp, OneExecutorRunsAtATimeForTheOwnerOnly) {
  std::shared_ptr<actor_t> other = screen_.add(6, actor_rows::kSprite, {4, 4});
  const std::shared_ptr<warp_t> warp = make_warp(2);
  EXPECT_EQ(executor_for(*warp, *other), nullptr);
  EXPECT_EQ(other->ground_position(), world({4, 4}));

  auto first = executor_for(*warp, *actor);
  // A second request while one runs returns the same executor and makes no new jump, so the figure
  // stays away until both holders let go.
  auto second = executor_for(*warp, *actor);
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(jump_sounds(), 1u);
  first.reset();
  EXPECT_EQ(actor->ground_position(), world(kDestination)) << "still held";
  second.reset();
  EXPECT_EQ(actor->ground_position(), world(kOrigin));

  auto again = executor_for(*warp, *actor);
  ASSERT_TRUE(again);
  EXPECT_EQ(actor->ground_position(), world(kDestination));
  // Out, back and out again.
  EXPECT_EQ(jump_sounds(), 3u);

  warp_t bare;
  bare.owner = 5;
  EXPECT_EQ(executor_for(bare, *actor), nullptr) << "no description, no jump";
}

TEST_F(Warp, AnExecutorWhoseFigureIsGoneEndsQuietly) {
  auto executor = executor_for(*make_warp(2), *actor);
  ASSERT_TRUE(executor);
  // Takes the actor off the screen, and the next line drops the test's reference. From there
  // figure() and copies() must not be called, since both go through actor.
  screen_.body().remove_actor(5);
  actor.reset();
  executor.reset();
  // Only the outward jump sounded; the return is skipped when there is no figure to move.
  EXPECT_EQ(jump_sounds(), 1u);
  harness().steps(2, 0.2);
}

TEST_F(Warp, ALentJumpLastsUntilTheTokenIsGone) {
  const std::shared_ptr<warp_t> warp = make_warp(2);
  auto token = std::make_shared<int>(0);
  // Pushing runs the node at once, so the figure has already jumped before any step.
  plovik::driver::push(screen().driver_a(), screen().lend_token(5, warp, token));
  EXPECT_EQ(actor->ground_position(), world(kDestination));
  EXPECT_FALSE(warp->running.expired());
  // A full second passes with the token alive: time alone does not end the jump.
  harness().steps(10, 0.1);
  EXPECT_EQ(actor->ground_position(), world(kDestination));

  token.reset();
  EXPECT_EQ(actor->ground_position(), world(kDestination)) << "until the next live frame";
  // A live frame of zero length is enough, because the watch looks at the token and not at elapsed
  // time.
  harness().step(0.0);
  EXPECT_EQ(actor->ground_position(), world(kOrigin));
  EXPECT_TRUE(warp->running.expired());
  bool watched = false;
  for (const auto& entry : harness().trace)
    watched =
        watched || (entry.kind == "wait_watch_t" && entry.queue == 'b' && entry.finish == harness().now());
  EXPECT_TRUE(watched) << "the token is watched on the second queue";
}

TEST_F(Warp, ALendWithoutAWarpOrForAnotherUnitDoesNothing) {
  const node_ptr none = screen().lend_token(5, nullptr, std::make_shared<int>(0));
  // Without a warp the facade still returns a node that can be pushed, a dummy that finishes
  // without touching the actor.
  ASSERT_NE(dynamic_cast<plovik::driver::dummy_t*>(none.get()), nullptr);
  plovik::driver::push(screen().driver_a(), none);
  harness().step();
  EXPECT_TRUE(none->is_finished());

  const std::shared_ptr<warp_t> warp = make_warp(2, 6);
  const node_ptr lend = screen().lend_token(5, warp, std::make_shared<int>(0));
  plovik::driver::push(screen().driver_a(), lend);
  // The warp belongs to unit 6 but is lent to 5, so no executor is made and the node is finished
  // as soon as it is pushed.
  EXPECT_TRUE(lend->is_finished());
  EXPECT_TRUE(warp->running.expired());
  EXPECT_EQ(actor->ground_position(), world(kOrigin));
  EXPECT_EQ(jump_sounds(), 0u);
}

}  // namespace warp_test
