// The fire burst: its fall, the split into eight shards where it stops,
// the turned fan, its end, bounds, colours and time group.
#include "effect/catalogue/fire_shots/fire_burst.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effect/base/shared_values.h"
#include "effect/factory/effect_request.h"
#include "effect/render/billboard.h"
#include "fire_shots_fixture.h"

namespace fire_burst_test {

using efEffect::CFireBurst;

constexpr float kPi = 3.14159265f;

// Bursts are driven in two ways here: keep() registers one and lets the frames run it, while a
// burst on the stack is updated by hand and never enters the frame loop.
class FireBurst : public fire_shots_test::fire_shots_fixture_t {
 protected:
  // The angle a shard flies at, from its path.
  static float shard_angle(const CBillboard& shard) {
    // Channel a holds the point the shard flies to, so taking the base position from it gives the
    // flight direction in the x-y plane.
    return std::atan2(shard.position_channel.a[1] - shard.base.position[1],
                      shard.position_channel.a[0] - shard.base.position[0]);
  }
};

TEST_F(FireBurst, AtHeightZeroItSplitsAtItsFirstUpdateFromItsStart) {
  // keep() already runs a frame of step zero, which is enough for a burst at height zero to split,
  // so its head is gone by the next line.
  auto burst = keep(new CFireBurst(D3DXVECTOR3(1, 0, 2), 0xC8C85032u, 0.5f, 0.0, 1.0f, 2.0f));
  EXPECT_EQ(burst->head, nullptr);
  ASSERT_EQ(burst->shards.size(), 8u);
  const float first = shard_angle(*burst->shards[0]);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const CBillboard& shard = *burst->shards[i];
    EXPECT_EQ(shard.base.position[0], 1.0f);
    EXPECT_EQ(shard.base.position[1], 0.0f);
    // The shards lie one unit nearer in z than the position passed in, 2 - 1 = 1.
    EXPECT_EQ(shard.base.position[2], 1.0f);
    EXPECT_DOUBLE_EQ(shard.lifetime, 1.5);
    EXPECT_FLOAT_EQ(shard.base.size[0], 0.6f);
    const float dx = shard.position_channel.a[0] - 1.0f, dy = shard.position_channel.a[1];
    // Each shard covers 30 units in its 1.5 s, which is 20 units a second.
    EXPECT_NEAR(std::hypot(dx, dy), 30.0f, 1e-3);
    // atan2 jumps by a full turn at pi, so the difference is reduced by whole turns first. With
    // the first shard at 0, shard 5 is expected at 5/4 pi but measured at -3/4 pi, and the
    // remainder is still 0.
    EXPECT_NEAR(std::remainder(shard_angle(shard) - first - static_cast<float>(i) * kPi / 4, 2 * kPi), 0.0f,
                1e-4);
  }
  EXPECT_EQ(models().size(), 1u);  // the ring where it split
  EXPECT_EQ(sounds.names(), std::vector<std::string>({"ef064", "ef063", "ef060", "ef061"}));
  // The shards fly 1.5 s, then the burst ends.
  EXPECT_EQ(run_until_done(burst.get(), 0.1), 15);
  EXPECT_TRUE(burst->shards.empty());
}

TEST_F(FireBurst, AStraightDropFallsItsHeightInHeightOverEighteenSecondsThenSplitsThere) {
  auto burst = keep(new CFireBurst(D3DXVECTOR3(0, 9, 0), 0xC86464C8u, 0.5f, 0.0, 1.0f, 1.0f));
  EXPECT_DOUBLE_EQ(burst->flight_time, 0.5);
  EXPECT_NEAR(burst->end.y, 0.0f, 1e-4);
  // Steps of 0.125 are exact in binary, so four of them add up to exactly the flight time of 0.5
  // s. After two, half the height is left: 4.5 of 9.
  frames.run(2, 0.125);
  EXPECT_NEAR(burst->HeadPosition().y, 4.5f, 1e-4);
  EXPECT_TRUE(burst->shards.empty());
  std::vector<EffectBounds> bounds;
  burst->AddBounds(bounds);
  EXPECT_EQ(bounds.size(), 1u);
  frames.step(0.125);
  // The head's last step ends its life without moving it: it splits where
  // its previous step left it.
  const D3DXVECTOR3 last = burst->HeadPosition();
  // At 0.375 s a quarter of the fall remains, 9 * 0.25 = 2.25.
  EXPECT_NEAR(last.y, 2.25f, 1e-4);
  frames.step(0.125);
  EXPECT_EQ(burst->head, nullptr);
  ASSERT_EQ(burst->shards.size(), 8u);
  // The shards start at 2.25 and not at the computed end height of 0, because the split takes the
  // head's last placed position.
  EXPECT_EQ(burst->shards[0]->base.position[1], last.y);
  // AddBounds appends to the vector, so the head's entry has to be removed before the shards are
  // counted.
  bounds.clear();
  burst->AddBounds(bounds);
  EXPECT_EQ(bounds.size(), 8u);
  // From the landing on, each tick puffs at every shard.
  trace.clear();
  // A step of 0.03 s yields one tick, hence one puff for each of the eight shards.
  frames.step(0.03);
  EXPECT_EQ(puffs().size(), 8u);
}

TEST_F(FireBurst, TheFanIsTurnedByAnEighthOfPiOnAboutHalfOfTheBursts) {
  int turned = 0;
  constexpr int kBursts = 64;
  for (int n = 0; n < kBursts; ++n) {
    // A fresh burst on each pass makes its own draw for the turn.
    CFireBurst burst(D3DXVECTOR3(0, 0, 0), 0xC8C85032u, 0.5f, 0.0, 1.0f, 1.0f);
    burst.Update(0.0);
    ASSERT_EQ(burst.shards.size(), 8u);
    const float first = shard_angle(*burst.shards[0]);
    ASSERT_TRUE(std::fabs(first) < 1e-5f || std::fabs(first - kPi / 8) < 1e-5f) << first;
    // The angle is either 0 or pi / 8, about 0.39, so 0.1 separates the two.
    turned += first > 0.1f;
  }
  // A fair choice turns about 32 of 64 with a standard deviation of 4, so the limits of 16 and 48
  // lie four deviations away.
  EXPECT_GT(turned, kBursts / 4);
  EXPECT_LT(turned, 3 * kBursts / 4);
}

TEST_F(FireBurst, ALevelThrowStaysWhereItIsAndSplitsThere) {
  // The height of 3.6 gives 3.6 / 18 = 0.2 s of flight, which the three updates of 0.1 s below
  // outlast.
  CFireBurst burst(D3DXVECTOR3(0, 3.6f, 0), 0xC8C85032u, 0.0f, 0.0, 1.0f, 1.0f);
  EXPECT_EQ(burst.end, burst.start);
  burst.Update(0.0);
  for (int i = 0; i < 3; ++i) {
    // Update does not advance the clock, so the caller adds the step first.
    burst.elapsed += 0.1;
    burst.Update(0.1);
  }
  EXPECT_EQ(burst.shards.size(), 8u);
  EXPECT_EQ(burst.shards[0]->base.position[1], 3.6f);
}

TEST_F(FireBurst, ItsSpawnersGiveTheirColourAndTheirOwnTimeGroupWhenParameterThreeIsSet) {
  const struct {
    fire_burst_t burst;
    uint32_t colour;
  } rows[] = {{fire_burst_t::green, 0xC832C832u},
              {fire_burst_t::red, 0xC8C85032u},
              {fire_burst_t::blue, 0xC86464C8u},
              {fire_burst_t::yellow, 0xC8969632u},
              {fire_burst_t::purple, 0xC8643296u}};
  EffectRequest request;
  // At height zero the burst splits inside keep(), so the items checked at the end of the loop
  // exist by then.
  request.position[1] = 0.0f;
  request.facing[0] = 1.0f;
  request.parameter2 = effect_word_t::of_float(0.5f);
  for (const float third : {0.0f, 1.0f})
    for (const auto& row : rows) {
      SCOPED_TRACE(::testing::Message() << third << ' ' << row.colour);
      request.parameter3 = effect_word_t::of_float(third);
      // The recorder has to be in place before the spawner runs, or it would miss what the burst
      // hands over.
      fire_test::hand_over_recorder_t handed;
      auto burst = keep(SpawnFireBurstOf(row.burst, request));
      // The spawner must leave the global group flag cleared, or effects made afterwards would
      // join the wrong group.
      EXPECT_FALSE(SpawnGroupFlag);
      EXPECT_EQ(burst->colour, row.colour);
      EXPECT_EQ(burst->time_mask, third != 0 ? kEffectGroupSpawned : kEffectGroupOrdinary);
      // What it made when it split joined its group.
      ASSERT_FALSE(handed.items().empty());
      EXPECT_EQ(handed.items().back()->time_mask, burst->time_mask);
    }
}

}  // namespace fire_burst_test
