// The battle status indicator: smoke clouds falling around the unit until
// 0.7 s, bubbles rising after, and the colour variants the factory builds;
// the magic square that its holder keeps showing.
#include "effect/catalogue/status/battle_status.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "effect/factory/effect_factory.h"
#include "effect/smoke/smoke.h"
#include "status_fixture.h"

namespace battle_status_test {

using efEffect::CBatStatus;
using efEffect::CMagicSquare;

// Builds battle status indicators and magic squares by constructor, spawn function or factory id,
// then compares the spawn trace and the effect table with expected values. Single updates are
// tested by writing `elapsed` by hand and passing Update the step, so the ticks that fall due lie
// between `elapsed` minus the step and `elapsed`. Whole lives run through `frames` instead,
// starting with a frame of step 0. Random values are checked by taking a replay before the update
// and reading it in the order the effect draws. The fixture clears the effect table at teardown,
// so a test may leave its effects running.
class BattleStatus : public status_test::catalogue_fixture_t {};

TEST_F(BattleStatus, BeforeSevenTenthsASecondATickDropsThreeCloudsFromFiveUnitsUp) {
  const D3DXVECTOR3 p(2, 1, -3);
  auto* status = new CBatStatus(p, 0xA032C832u, 0x7832C832u, 5);
  // The update below covers 0.66 to 0.69 s, which holds just one multiple of 0.04, namely 17 ×
  // 0.04 = 0.68.
  status->elapsed = 0.69;
  trace.clear();
  auto replay = this->replay();
  effect_test::draw_counter_t draws;
  EXPECT_TRUE(status->Update(0.03));  // one tick of 0.04 s (at 0.68)
  // Distance, two angles, fall, scale; then the clouds' own 1 + 3 × 6.
  EXPECT_EQ(draws.draws(), 24);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 3u);
  // The replay has to be read in the effect's own draw order, so each draw gets its own
  // declarator; inside one constructor call the order of evaluation would be unspecified. With
  // every draw at 0.5, d is 2 and the fall is -4.
  const float d = 3.0f - 2.0f * replay.r();
  const float alpha = 6.2831855f * replay.r(), beta = 6.2831855f * replay.r();
  const float fall = -(3.0f + 2.0f * replay.r());
  // The vector built from the two angles has length 1, so d is the true distance from a centre
  // five units above the unit. All three clouds share this point, as it is drawn once per tick.
  const D3DXVECTOR3 at =
      p +
      d * D3DXVECTOR3(std::cos(alpha) * std::cos(beta), std::sin(alpha), std::cos(alpha) * std::sin(beta)) +
      D3DXVECTOR3(0, 5, 0);
  for (const auto& item : items) {
    EXPECT_EQ(picture(item), "smoke_00");
    EXPECT_EQ(item.pass, 2);
    EXPECT_EQ(item.params.colour, 0xA032C832u);
    EXPECT_NEAR(item.params.position[0], at.x, 1e-4);
    EXPECT_NEAR(item.params.position[1], at.y, 1e-4);
    EXPECT_NEAR(item.params.position[2], at.z, 1e-4);
    // The cloud's own sideways speed has no vertical part: the fall is ours.
    EXPECT_NEAR(item.position.a[1], fall, 1e-5);
  }
}

TEST_F(BattleStatus, FromSevenTenthsASecondATickReleasesOneBubbleInTheBubblePass) {
  const D3DXVECTOR3 p(0, 0, 0);
  auto* status = new CBatStatus(p, 0x78000000u, 0xF0000000u, 2);
  // The update covers 0.65 to 0.7 s and its one tick is at 0.68. That tick still gives a bubble,
  // because the phase is chosen by `elapsed` at the update and not by the time of the tick.
  status->elapsed = 0.7;
  trace.clear();
  auto replay = this->replay();
  effect_test::draw_counter_t draws;
  EXPECT_TRUE(status->Update(0.05));
  EXPECT_EQ(draws.draws(), 5);  // distance, two angles, size, rise
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 1u);
  const auto& bubble = items[0];
  EXPECT_EQ(bubble.class_name, "CBBSprite");
  EXPECT_EQ(picture(bubble), "bubble_00");
  EXPECT_EQ(bubble.pass, 2);
  EXPECT_EQ(bubble.lifetime, 1.0);
  EXPECT_EQ(bubble.params.colour, 0xF0000000u);
  // Bubbles start between 2 and 6 units out, around a centre 2.5 above the unit. With every draw
  // at 0.5, d is 4, the size 0.4 and the rise 2.
  const float d = 6.0f - 4.0f * replay.r();
  const float alpha = 6.2831855f * replay.r(), beta = 6.2831855f * replay.r();
  const float b = 0.3f + 0.2f * replay.r();
  const float rise = 1.5f + replay.r();
  const D3DXVECTOR3 q =
      d * D3DXVECTOR3(std::cos(alpha) * std::cos(beta), std::sin(alpha), std::cos(alpha) * std::sin(beta)) +
      D3DXVECTOR3(0, 2.5f, 0);
  EXPECT_NEAR(bubble.params.position[1], q.y, 1e-4);
  EXPECT_EQ(bubble.params.size[0], b);
  EXPECT_EQ(bubble.params.size[1], b);
  // Here the channel holds an absolute height, the start plus the rise, whereas for a cloud the
  // same element is the falling speed itself.
  EXPECT_NEAR(bubble.position.a[1], q.y + rise, 1e-4);
  EXPECT_EQ(bubble.opacity.a[0], 0.1f);
  EXPECT_EQ(bubble.opacity.b[0], 0.7f);
}

TEST_F(BattleStatus, TheIndicatorPlaysItsSoundsAndEndsAtOnePointTwoSeconds) {
  // The recorder must exist before the indicator does, since both sounds are played during
  // construction.
  effect_test::sound_recorder_t sounds;
  auto* status = new CBatStatus(D3DXVECTOR3(0, 0, 0), 0xA032C832u, 0x7832C832u, 5);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef072", "ef098"}));
  EXPECT_EQ(status->assets.textures.size(), 1u);
  EXPECT_EQ(frames_until_gone(status, 0.1), 12);
  // The phase is the update's: 15 smoke ticks (0.04 .. 0.6) in the updates
  // up to 0.6 s, then the ticks 0.64 .. 1.2 of the updates from 0.7 s on
  // are bubbles, 15 of them.
  EXPECT_EQ(traced("smoke_00"), 15u * 3u);
  // The count of 15 includes the tick at 1.2 s, so the last update still releases its bubbles
  // before the indicator ends.
  EXPECT_EQ(traced("bubble_00"), 15u);
}

TEST_F(BattleStatus, ASmokeHeightAboveZeroAddsARingOfSmokeStartedAFifthOfASecondIn) {
  const D3DXVECTOR3 p(1, 0, 1);
  CBatStatus* alone = SpawnBattleStatus(p, 0xA0C83232u, 0.0f, 6.0f, 0x78C83232u, 5);
  ASSERT_NE(alone, nullptr);
  EXPECT_TRUE(in_table<efEffect::CSmoke>().empty());
  EXPECT_EQ(in_table<CBatStatus>().size(), 1u);

  // The height is added to the unit's own y, so 0 + 2 puts the ring at (1, 2, 1). The size of 6
  // becomes the ring's end radius, and the ring takes the indicator's smoke colour.
  CBatStatus* with_smoke = SpawnBattleStatus(p, 0xA0C83232u, 2.0f, 6.0f, 0x78C83232u, 5);
  ASSERT_NE(with_smoke, nullptr);
  EXPECT_EQ(with_smoke->smoke_colour, 0xA0C83232u);
  EXPECT_EQ(with_smoke->bubble_colour, 0x78C83232u);
  const auto smokes = in_table<efEffect::CSmoke>();
  ASSERT_EQ(smokes.size(), 1u);
  EXPECT_EQ(smokes[0]->position, D3DXVECTOR3(1, 2, 1));
  EXPECT_EQ(smokes[0]->scale, 2.0f);
  EXPECT_EQ(smokes[0]->end_radius, 6.0f);
  EXPECT_EQ(smokes[0]->start_radius, 0.0f);
  EXPECT_EQ(smokes[0]->interval, 0.012);
  EXPECT_EQ(smokes[0]->elapsed, 0.2);
  EXPECT_EQ(smokes[0]->colour, 0xA0C83232u);
  // A height that is no number makes no smoke either.
  SpawnBattleStatus(p, 0, std::numeric_limits<float>::quiet_NaN(), 6.0f, 0, 5);
  // The count stays at the one ring made earlier. Every ordered comparison with NaN is false, so
  // the height has to be accepted by a "greater than zero" test; rejecting "zero or less" would
  // let NaN through.
  EXPECT_EQ(in_table<efEffect::CSmoke>().size(), 1u);
}

TEST_F(BattleStatus, TheStatusIdsBuildTheirColourRows) {
  // Colours are alpha, red, green, blue from the top byte down. Id 499 is the one row here whose
  // bubbles go to pass 2.
  const struct {
    int32_t id;
    uint32_t smoke, bubble;
    int32_t pass;
  } cases[] = {
      {492, 0xA032C832u, 0x7832C832u, 5},  // green
      {493, 0xA0C86496u, 0x78C86496u, 5},  // pink
      {495, 0x78FFFFFFu, 0x5AFFFFFFu, 5},  // white
      {498, 0xA0C83232u, 0x78C83232u, 5},  // red
      {499, 0x78000000u, 0xF0000000u, 2},  // black
      {500, 0xA0969632u, 0x78969632u, 5},  // olive
      {496, 0xA0643296u, 0x78643296u, 5},  // a colour pair of the table's own
  };
  EffectRequest request;
  request.size = 3.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // `create` takes the request by value and sets the id on its copy, so the same request serves
    // every row.
    const auto made = create<CBatStatus>(request, c.id);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->smoke_colour, c.smoke);
    EXPECT_EQ(made[0]->bubble_colour, c.bubble);
    EXPECT_EQ(made[0]->bubble_pass, c.pass);
    const auto smokes = in_table<efEffect::CSmoke>();
    ASSERT_EQ(smokes.size(), 1u);
    EXPECT_EQ(smokes[0]->position, D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(smokes[0]->end_radius, 3.0f);
    // `create` returns every indicator in the table, so one left over from this row would break
    // the count of one in the next.
    ClearEffects();
  }
}

TEST_F(BattleStatus, AllStatusesAtSizeZeroAreFiveIndicatorsWithoutSmoke) {
  // Listed in the order the indicators are made, as the table lookup returns them in slot order.
  const uint32_t smoke[] = {0xA032C832u, 0xA0C86496u, 0xA0C86432u, 0x78FFFFFFu, 0xA0C83232u};
  for (float z : {0.0f, 3.0f}) {
    SCOPED_TRACE(z);
    SpawnStatusAll(D3DXVECTOR3(0, 0, 0), z);
    const auto made = in_table<CBatStatus>();
    ASSERT_EQ(made.size(), 5u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(made[i]->smoke_colour, smoke[i]) << i;
    const auto smokes = in_table<efEffect::CSmoke>();
    if (z == 0.0f) {
      EXPECT_TRUE(smokes.empty());
    } else {
      // One dark ring of smoke for all five.
      ASSERT_EQ(smokes.size(), 1u);
      // The shared ring has a colour of its own, not that of any of the five indicators.
      EXPECT_EQ(smokes[0]->colour, 0x78000000u);
      EXPECT_EQ(smokes[0]->position, D3DXVECTOR3(0, 1, 0));
      EXPECT_EQ(smokes[0]->elapsed, 0.2);
    }
    ClearEffects();
  }
}

TEST_F(BattleStatus, TheDarkStatusIsTwoIndicatorsWithSmokeAndFiveSounds) {
  effect_test::sound_recorder_t sounds;
  // Both indicators start with "ef072" and "ef098", but they are made together, so the second pair
  // is suppressed and the list holds six names instead of eight.
  SpawnStatusDark(D3DXVECTOR3(0, 0, 0), 3.0f);
  const auto made = in_table<CBatStatus>();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->bubble_pass, 2);
  EXPECT_EQ(made[1]->bubble_colour, 0x5A643296u);
  EXPECT_EQ(in_table<efEffect::CSmoke>().size(), 2u);
  // A name played again within 0.05 s is not started twice.
  EXPECT_EQ(sounds.names(),
            (std::vector<std::string>{"ef072", "ef098", "ef807z", "ef063", "ef064", "ef103"}));
}

TEST_F(BattleStatus, EveryIdOfTheStatusAndMagicSquareBuildersIsLive) {
  // The seven colours, the table's own pairs, all, the pair of squares and
  // the dark status.
  for (int32_t id : {492, 493, 494, 495, 496, 497, 498, 499, 500, 501, 502, 503, 512, 582})
    EXPECT_TRUE(EffectIdLive(id)) << id;
  // The dark status through its id: two indicators with their smoke.
  EffectRequest request;
  request.size = 3.0f;
  EXPECT_EQ(create<CBatStatus>(request, 582).size(), 2u);
  EXPECT_EQ(in_table<efEffect::CSmoke>().size(), 2u);
}

// Covers the two ways a magic square ends, by its duration or by its holder hiding it, and the
// rings it lays meanwhile.
class MagicSquare : public status_test::catalogue_fixture_t {};

TEST_F(MagicSquare, UnheldItEndsAtItsFirstUpdateAtOrAfterItsDuration) {
  // The arguments after the colour are turn rate, duration and size. Steps of 0.125 are exact in
  // binary, so seven of them give 0.875 s and the eighth lands on 1 s without rounding error.
  auto* square = new CMagicSquare(D3DXVECTOR3(0, 0, 0), 0x506464C8u, 1.0f, 1.0, 2.0f);
  frames.step(0.0);
  frames.run(7, 0.125);
  EXPECT_TRUE(live(square));
  frames.step(0.125);  // 1 s
  EXPECT_FALSE(live(square));
}

TEST_F(MagicSquare, AHolderThatShowsItKeepsItRunningUntilItHidesIt) {
  auto* square = new CMagicSquare(D3DXVECTOR3(0, 0, 0), 0x506464C8u, 1.0f, 1.0, 2.0f);
  square->SetVisible(1);
  frames.step(0.0);
  // Fifty steps of 0.1 s reach five times the duration of 1 s, so having been shown is what keeps
  // the square alive.
  frames.run(50, 0.1);
  EXPECT_TRUE(live(square));
  EXPECT_NEAR(square->elapsed, 5.0, 1e-9);
  square->SetVisible(0);
  frames.step(0.1);
  EXPECT_FALSE(live(square));
}

TEST_F(MagicSquare, EachTenthOfASecondItLaysATurningRingOnTheGround) {
  const D3DXVECTOR3 p(1, 2, 3);
  auto* square = new CMagicSquare(p, 0x286464C8u, -1.0f, 1.0, 2.6f);
  square->elapsed = 0.45;
  effect_test::draw_counter_t draws;
  EXPECT_TRUE(square->Update(0.2));  // ticks at 0.3 and 0.4
  EXPECT_EQ(draws.draws(), 0);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 2u);
  for (const auto& ring : items) {
    EXPECT_EQ(ring.class_name, "CPrimitive");
    EXPECT_EQ(picture(ring), "s_ring0");
    EXPECT_EQ(ring.pass, 5);
    EXPECT_EQ(ring.lifetime, 0.5);
    // The ring lies 0.3 above the square's own height of 2.
    EXPECT_EQ(ring.params.position[1], 2.3f);
    EXPECT_EQ(ring.params.size[0], 2.6f);
    EXPECT_EQ(ring.params.colour, 0x286464C8u);
    // Turning at −1 rad/s from where the square stands.
    EXPECT_EQ(ring.params.rotation, -0.45f);
    // Both rings start at turn rate × `elapsed`, -1 × 0.45, although their ticks are 0.1 s apart.
    // Each then turns a further 0.2 rad the same way.
    EXPECT_EQ(ring.rotation.a[0], -0.45f - 0.2f);
  }
}

TEST_F(MagicSquare, APairIsTwoSquaresTurningOppositeWaysTheLargerFainter) {
  effect_test::sound_recorder_t sounds;
  SpawnMagicSquarePair(D3DXVECTOR3(0, 0, 0), 2.0f);
  EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef805"});
  const auto made = in_table<CMagicSquare>();
  // The larger square comes first. Its alpha is 0x28 (40) against 0x50 (80), half that of the
  // smaller one, with the same red, green and blue.
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->size, 2.6f);
  EXPECT_EQ(made[0]->colour, 0x286464C8u);
  EXPECT_EQ(made[0]->turn_rate, -1.0f);
  EXPECT_EQ(made[1]->size, 2.0f);
  EXPECT_EQ(made[1]->colour, 0x506464C8u);
  EXPECT_EQ(made[1]->turn_rate, 1.0f);
  EXPECT_TRUE(EffectIdLive(512));
}

}  // namespace battle_status_test
