// The hug pose: where the hugger clings on each side of its target, the jump
// on and off, what a second request, an early release or a restart do to a
// running hug, and the facade commands that start and end one.
#include "battle/interface/hug/hug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/interface/focus/figures_fixture.h"
#include "core/view/camera_snapshot.h"
#include "data/records.h"
#include "support/data_fixture.h"

namespace hug_test {

using plovik::Interface::actor_t;
using hug_t = plovik::Interface::actor_t::hug_t;

constexpr float kPi = 3.14159265f;
constexpr double kFrame = 0.05;

void expect_near(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

class Hug : public figures_test::FiguresFixture {
 protected:
  // One frame's placing: every node of the 3-D layer gets ready to render.
  void place() {
    harness.layer().renders.for_each(
        [](plovik::render::node_t& node) { node.prerender(plovik::graphic::camera_snapshot.device); });
  }
  // Game time, then placing, as a frame runs them.
  void frame(double seconds = kFrame) {
    harness.step(seconds);
    place();
  }
  static D3DXVECTOR3 body_position(const actor_t& actor) { return actor.puppet->body->position; }
  static float holder_facing(const actor_t& actor) { return actor.puppet->body->holder->facing; }
};

TEST(HugArc, ThreePointFitGivesTheUnitJump) {
  const auto arc =
      plovik::Interface::fit_parabola({D3DXVECTOR2(0, 0), D3DXVECTOR2(0.5f, 1), D3DXVECTOR2(1, 0)});
  EXPECT_EQ(arc[3], 1.0f) << "shifted off the zero x";
  for (const float f : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
    const float u = f + arc[3];
    EXPECT_NEAR(arc[0] * u * u + arc[1] * u + arc[2], 4 * f * (1 - f), 1e-5f) << f;
  }
  // Neither of the first two x may be 0 after the shift.
  EXPECT_EQ(plovik::Interface::fit_parabola({D3DXVECTOR2(-1, 1), D3DXVECTOR2(0, 0), D3DXVECTOR2(1, 1)})[3],
            2.0f);
  // Three points on one x admit no parabola.
  const auto none =
      plovik::Interface::fit_parabola({D3DXVECTOR2(1, 0), D3DXVECTOR2(1, 1), D3DXVECTOR2(1, 2)});
  EXPECT_EQ(none[0], 0.0f);
  EXPECT_EQ(none[1], 0.0f);
  EXPECT_EQ(none[2], 0.0f);
}

TEST_F(Hug, TheHuggerClingsOnTheSideItCameFrom) {
  const struct {
    const char* name;
    D3DXVECTOR3 hugger_ground;
    int32_t target_size;
    D3DXVECTOR3 expected;  // body position once holding
    float facing;          // holder facing (yaw + pi)
  } cases[] = {
      // In front, yaw 0: rises 0.05, pulled +0.75 z.
      {"front", {0, 0, 10}, 1, {0, 0.05f, 1.5f + 0.75f}, kPi},
      // Behind, |yaw| = pi: rises 2.0, pulled -0.75 z.
      {"behind", {0, 0, -10}, 1, {0, 2.0f, -1.5f - 0.75f}, 0.0f},
      // Right, yaw pi/2: rises half-way, still in front (under 100 degrees).
      {"right", {10, 0, 0}, 1, {1.5f, 1.025f, 0.75f}, 1.5f * kPi},
      // A size-3 target: 6.5 from its centre (5, 0, -5) before the
      // height and depth pulls.
      {"size 3", {10, 0, 0}, 3, {5 + 6.5f, 1.025f, -5 + 0.75f}, 1.5f * kPi},
  };
  plovik::Interface::unit_id_t next = 10;
  for (const auto& c : cases) {
    auto target = figure(next++, {0, 0, 0}, c.target_size);
    auto hugger = figure(next++, c.hugger_ground);
    hugger->begin_hug(*target, true);
    place();
    expect_near(body_position(*hugger), c.expected, c.name);
    // Facing is an angle: compare on the circle.
    EXPECT_NEAR(std::cos(holder_facing(*hugger)), std::cos(c.facing), 1e-4f) << c.name;
    EXPECT_NEAR(std::sin(holder_facing(*hugger)), std::sin(c.facing), 1e-4f) << c.name;
    EXPECT_TRUE(hugger->is_held_by_hug()) << c.name;
    EXPECT_FALSE(target->is_held_by_hug()) << c.name;
    EXPECT_EQ(hugger->hug.lock()->phase, 1) << c.name;
  }
}

TEST_F(Hug, TheHuggerFollowsItsTargetAndHoldsBodyLook) {
  auto target = figure(1, {0, 0, 0});
  auto hugger = figure(2, {0, 0, 10});
  target->motion_parts.push_back(std::make_shared<int>(0));
  hugger->begin_hug(*target, true);
  EXPECT_TRUE(target->motion_parts.empty());
  auto hug = hugger->hug.lock();
  ASSERT_TRUE(hug);
  EXPECT_TRUE(hug->hold_motion) << "the hold motion runs";

  place();
  move(*target, {5, 0, 0});
  place();
  // The hugger's own ground stays; the side is worked out again from it.
  const float yaw = kPi / 2 - static_cast<float>(std::atan2(10.0, -5.0));  // already inside (-pi, pi)
  const D3DXVECTOR3 expected(5 + 1.5f * std::sin(yaw), 0.05f + std::fabs(yaw) / kPi * 1.95f,
                             1.5f * std::cos(yaw) + 0.75f);
  expect_near(body_position(*hugger), expected, "moved target");
  EXPECT_EQ(hugger->puppet->body->base_bias, 0.0f);
  EXPECT_EQ(hugger->puppet->body->glow_lift, 0.0f);
}

TEST_F(Hug, TheJumpOnFollowsAnArcAndASecondRequestLeavesItAlone) {
  auto target = figure(1, {0, 0, 0});
  auto hugger = figure(2, {0, 3, 10});  // height dropped at the start
  hugger->begin_hug(*target, false);
  auto hug = hugger->hug.lock();
  ASSERT_TRUE(hug);
  EXPECT_EQ(hug->start, D3DXVECTOR3(0, 0, 10));
  const D3DXVECTOR3 goal(0, 0.05f, 2.25f);

  frame(0.15);  // half-way
  expect_near(body_position(*hugger), D3DXVECTOR3(0, 0.025f + 3.0f, 6.125f), "half-way");
  hugger->begin_hug(*target, false);
  EXPECT_EQ(hugger->hug.lock(), hug) << "same target: same hug";
  frame(0.075);  // three quarters: 4 f (1 - f) = 0.75
  expect_near(body_position(*hugger), D3DXVECTOR3(0, 0.0375f + 2.25f, 10 - 7.75f * 0.75f), "three quarters");
  EXPECT_EQ(hug->phase, 0);

  frame(0.1);
  EXPECT_EQ(hug->phase, 1);
  expect_near(body_position(*hugger), goal, "landed");

  // Paused frames add no time.
  harness.step(1.0, false);
  EXPECT_NEAR(hug->timer, 0.325, 1e-9);
}

TEST_F(Hug, AnEarlyReleaseJumpsBackFromWhereTheFigureIsAndPutsItBack) {
  data_test::record_t row(plovik::data::actor_layout{}, 5);
  row.set(plovik::data::actor_layout::figure_kind, 'S').set(plovik::data::actor_layout::base_bias, 0.25f);
  auto target = figure(1, {0, 0, 0});
  auto hugger = figure(2, {0, 0, 10}, 1,
                       plovik::data::actor_record_t(reinterpret_cast<const uint8_t*>(row.bytes().data())));
  ASSERT_EQ(hugger->puppet->body->base_bias, 0.25f);
  hugger->facing_read_back = 0.5f;
  hugger->begin_hug(*target, false);
  auto hug = hugger->hug.lock();
  frame(0.15);
  const D3DXVECTOR3 mid = body_position(*hugger);
  EXPECT_EQ(hugger->puppet->body->base_bias, 0.0f);
  EXPECT_EQ(hugger->puppet->body->lean, 0.01f) << "a hug leaves the lean";

  hugger->end_hug();
  EXPECT_EQ(hug->phase, 2);
  EXPECT_EQ(hug->start, mid);
  EXPECT_FALSE(hug->hold_motion);
  EXPECT_TRUE(hugger->is_held_by_hug()) << "still jumping back";
  hugger->end_hug();
  EXPECT_EQ(hug->phase, 2) << "a second release changes nothing";
  EXPECT_EQ(hug->timer, 0.0);

  frame(0.15);
  const D3DXVECTOR3 own = hugger->figure_position();
  expect_near(body_position(*hugger),
              D3DXVECTOR3(mid.x + (own.x - mid.x) * 0.5f, mid.y + (own.y - mid.y) * 0.5f + 3.0f,
                          mid.z + (own.z - mid.z) * 0.5f),
              "half-way back");

  frame(0.15);  // the jump is over: phase 3 in this placing
  EXPECT_EQ(hug->phase, 3);
  hug.reset();
  harness.step(kFrame);  // finished on the next advance
  EXPECT_TRUE(hugger->hug.expired());
  EXPECT_FALSE(hugger->is_held_by_hug());
  EXPECT_EQ(body_position(*hugger), own);
  EXPECT_EQ(holder_facing(*hugger), 0.5f);
  EXPECT_EQ(hugger->puppet->body->lean, 0.01f);
  EXPECT_EQ(hugger->puppet->body->base_bias, 0.25f) << "the record's again";
  EXPECT_EQ(hugger->puppet->body->glow_lift, 1.0f);
}

TEST_F(Hug, AnotherTargetOrARestartEndsTheRunningHugAtOnce) {
  auto first = figure(1, {0, 0, 0});
  auto second = figure(2, {20, 0, 0});
  auto hugger = figure(3, {0, 0, 10});
  hugger->begin_hug(*first, false);
  std::weak_ptr<hug_t> old = hugger->hug;
  frame(0.15);
  const D3DXVECTOR3 left_at = body_position(*hugger);

  hugger->begin_hug(*second, false);
  EXPECT_TRUE(old.expired()) << "ended at once";
  auto now = hugger->hug.lock();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->target, second.get());
  EXPECT_EQ(now->phase, 0);
  EXPECT_EQ(now->start, D3DXVECTOR3(left_at.x, 0, left_at.z)) << "jumps from where the old hug left it";

  const std::weak_ptr<hug_t> before = now;
  now.reset();
  hugger->restart_hug(*second);
  EXPECT_TRUE(before.expired());
  now = hugger->hug.lock();
  ASSERT_TRUE(now);
  place();
  EXPECT_EQ(now->phase, 1) << "restarts are instant";
}

TEST_F(Hug, TheHeldFigureKnowsTheHugUnlessItPerformsOneItself) {
  auto a = figure(1, {0, 0, 10});
  auto b = figure(2, {0, 0, 0});
  auto c = figure(3, {10, 0, 0});
  auto d = figure(4, {-10, 0, 0});
  a->begin_hug(*b, true);
  const std::shared_ptr<hug_t> held_b = a->hug.lock();
  EXPECT_EQ(b->hug.lock(), held_b);
  EXPECT_FALSE(b->is_held_by_hug());

  // The held figure hugging another lets the first hug go gently.
  b->begin_hug(*c, true);
  EXPECT_EQ(held_b->phase, 2);
  const std::shared_ptr<hug_t> own = b->hug.lock();
  ASSERT_TRUE(own);
  EXPECT_NE(own, held_b);
  EXPECT_TRUE(b->is_held_by_hug());
  EXPECT_EQ(c->hug.lock(), own);

  // Hugged while hugging: it keeps its own.
  d->begin_hug(*b, true);
  EXPECT_EQ(b->hug.lock(), own);
  EXPECT_EQ(d->hug.lock()->target, b.get());
}

TEST_F(Hug, AHugOutlivesNeitherItsHuggerNorStopsWhenTheTargetGoes) {
  auto target = figure(1, {0, 0, 0});
  auto hugger = figure(2, {0, 0, 10});
  hugger->begin_hug(*target, true);
  std::weak_ptr<hug_t> hug = hugger->hug;
  place();

  // The target gone: no more placing, the hug stays until released.
  body().actors.erase(1);
  target.reset();
  const D3DXVECTOR3 held_at = body_position(*hugger);
  frame();
  EXPECT_EQ(body_position(*hugger), held_at);
  ASSERT_FALSE(hug.expired());

  // The hugger gone: the hug ends with it.
  auto puppet = hugger->puppet;
  body().actors.erase(2);
  hugger.reset();
  harness.step(kFrame);
  EXPECT_TRUE(hug.expired());
}

TEST_F(Hug, FacadeCommandsActOnTheFirstUnitsFigureWithTheSecond) {
  auto target = figure(1, {0, 0, 0});
  auto hugger = figure(2, {0, 0, 10});

  run(screen().begin_hug(2, 9, false));
  EXPECT_TRUE(hugger->hug.expired()) << "partner without figure";
  run(screen().begin_hug(2, 2, false));
  EXPECT_TRUE(hugger->hug.expired()) << "a figure cannot hug itself";

  run(screen().begin_hug(2, 1, false));
  auto hug = hugger->hug.lock();
  ASSERT_TRUE(hug);
  EXPECT_EQ(hug->target, target.get());
  EXPECT_EQ(hug->hugger, hugger.get());
  EXPECT_EQ(hug->timer, 0.0);

  run(screen().rehug(2, 1));
  auto again = hugger->hug.lock();
  ASSERT_TRUE(again);
  EXPECT_NE(again, hug);
  EXPECT_EQ(again->timer, 10.0) << "instant";
  hug.reset();

  // Releasing either unit lets go.
  run(screen().end_hug(1));
  EXPECT_EQ(again->phase, 2);
  run(screen().rehug(2, 9));
  EXPECT_EQ(hugger->hug.lock(), again) << "partner without figure";
}

}  // namespace hug_test
