// The stroke-hit and companion ids through the factory: each row's stroke,
// stretch, colours, circles and companion from the request's position, size,
// second parameter and facing.
#include <gtest/gtest.h>

#include <cmath>

#include "effect/factory/effect_factory.h"
#include "slash_fixture.h"

namespace slash_bindings_test {

// Sends requests through the factory and compares what turns up in the trace and the effect table
// with a row of expected values. The stroke-hit ids share one request, so differences between rows
// come from the id. The companion ids are then requested alone, to check the colour of their burst
// and the delays of what follows. Effects and trace are cleared between ids, because the checks
// count items.
class SlashBindings : public slash_test::slash_fixture_t {};

TEST_F(SlashBindings, TheStrokeHitIdsAreLiveAndBuildTheirRows) {
  // Marks a row without streaks. It works because no row has a stroke of -1 degrees.
  constexpr float kNone = -1;
  const struct {
    int32_t id;
    // Rows with 90 take the stroke from the request's -90 mirrored by its facing. The rows with
    // 180 and 162 get the same request, so their angle is fixed by the id.
    float degrees;  // the stroke on the screen, kNone: no streaks
    float d;
    uint32_t streak;
    // At most one of puffs, shards and bolts is nonzero in a row: that is the companion.
    size_t circles, puffs, shards, bolts;
  } cases[] = {
      {199, 90, 1.0f, 0xC8DC4669, 0, 0, 0, 0},     {200, 90, 1.4f, 0xC8DC4669, 0, 160, 0, 0},
      {201, 90, 3.0f, 0xC8DC4669, 1, 160, 0, 0},   {305, 90, 1.0f, 0xC8DC4669, 0, 0, 0, 0},
      {306, 90, 1.4f, 0xC8DC4669, 0, 160, 0, 0},   {307, 90, 3.0f, 0xC8DC4669, 1, 160, 0, 0},
      {248, 180, 3.0f, 0xC8DC4669, 1, 160, 0, 0},  {268, 180, 3.0f, 0xC8DC4669, 1, 160, 0, 0},
      {269, 180, 3.0f, 0xC8DC4669, 1, 160, 0, 0},  {270, 180, 3.0f, 0xC8DC4669, 1, 160, 0, 0},
      {252, 162, 1.0f, 0xC8DC4669, 0, 0, 0, 0},    {434, 180, 3.0f, 0xC86464C8, 1, 0, 0, 0},
      {308, 90, 1.0f, 0xC85046F0, 0, 0, 0, 0},     {309, 90, 1.4f, 0xC85046F0, 0, 0, 12, 0},
      {310, 90, 3.0f, 0xC85046F0, 1, 0, 12, 0},    {321, 90, 1.0f, 0xC8A0A032, 0, 0, 0, 0},
      {322, 90, 1.4f, 0xC8A0A032, 0, 0, 0, 30},    {323, 90, 3.0f, 0xC8A0A032, 1, 0, 0, 30},
      {590, kNone, 3.0f, 0xC8A0A032, 1, 0, 0, 0},  {591, kNone, 3.0f, 0xC832D732, 1, 0, 0, 0},
      {468, kNone, 3.0f, 0xC8A0A032, 1, 0, 0, 30},
  };
  const D3DXVECTOR3 p(1, 2, 3);
  const float a = 2.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearEffects();
    trace.clear();
    EXPECT_TRUE(EffectIdLive(c.id));
    EffectRequest request;
    request.effect_id = c.id;
    request.position[0] = p.x, request.position[1] = p.y, request.position[2] = p.z;
    request.size = a;
    request.parameter2 = effect_word_t::of_float(-90.0f);
    request.facing[0] = -1.0f;  // mirrors −90° (270°) to 90°
    // These ids spawn their parts directly, and the factory hands back no object.
    EXPECT_EQ(CreateEffect(request), nullptr);
    const auto streaks = showing("spark_ball");
    if (c.degrees == kNone) {
      EXPECT_TRUE(streaks.empty());
    } else {
      ASSERT_EQ(streaks.size(), 3u);
      // The camera looks along −x: the stroke runs in the y/z plane.
      const float theta = c.degrees * 0.01745329f;
      // The streak starts d * 1.5 * a before the target, against the stroke. For d = 3 and a = 2
      // that is 9 units; at 90 degrees it lies along -z.
      const D3DXVECTOR3 start = p - c.d * 1.5f * a * D3DXVECTOR3(0, std::cos(theta), std::sin(theta));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(streaks[0].params.position[k], start[k], 1e-4) << k;
      EXPECT_EQ(streaks[0].params.colour, c.streak);
    }
    ASSERT_EQ(showing("hit1").size(), 2u);
    // The flashes carry the row's streak colour even in rows that have no streaks.
    EXPECT_EQ(showing("hit1")[0].params.colour, c.streak);
    EXPECT_EQ(traced("circle_04"), c.circles);
    EXPECT_EQ(traced("smoke_00"), c.puffs);
    EXPECT_EQ(traced("ice_01"), c.shards);
    EXPECT_EQ(runs().size(), c.bolts);
  }
}

TEST_F(SlashBindings, TheCompanionIdsFollowTheirBurst) {
  EffectRequest request;
  request.size = 2.0f;
  for (int32_t id : {655, 656, 657}) EXPECT_TRUE(EffectIdLive(id)) << id;

  request.effect_id = 655;
  CreateEffect(request);
  ASSERT_EQ(showing("hit2").size(), 12u);
  EXPECT_EQ(showing("hit2")[0].params.colour, 0xC8C83232u);
  const auto puffs = showing("smoke_00");
  ASSERT_EQ(puffs.size(), 160u);
  EXPECT_EQ(puffs[0].params.colour, 0xC8DC4669u);
  EXPECT_NEAR(puffs[0].start_delay, 0.1, 1e-6);  // the table's 0.1 is a float
  // The last step of the spiral lies at 0.975 of its radius 1.5 a.
  const D3DXVECTOR3 last(puffs.back().params.position[0], puffs.back().params.position[1],
                         puffs.back().params.position[2]);
  // The request leaves the position at its default, so the length of the last puff's position is
  // its distance from the centre: 0.975 * 3 = 2.925.
  EXPECT_NEAR(D3DXVec3Length(&last), 0.975f * 3.0f, 1e-4);

  // Two sets of shards, the second a tenth later.
  ClearEffects();
  trace.clear();
  request.effect_id = 656;
  CreateEffect(request);
  EXPECT_EQ(showing("hit2").at(0).params.colour, 0xC85A5AE6u);
  const auto shards = showing("ice_01");
  ASSERT_EQ(shards.size(), 24u);
  for (size_t n = 0; n < 24; ++n) {
    // Shards 0 to 11 start within 0 to 0.2 s and shards 12 to 23 within 0.1 to 0.3 s. The ranges
    // overlap, so the sets are told apart by trace order and not by delay.
    const double from = n < 12 ? 0.0 : 0.1;
    EXPECT_GE(shards[n].start_delay, from) << n;
    EXPECT_LT(shards[n].start_delay, from + 0.2) << n;
  }

  ClearEffects();
  trace.clear();
  request.effect_id = 657;
  CreateEffect(request);
  EXPECT_EQ(showing("hit2").at(0).params.colour, 0xC8FFD700u);
  const auto bolts = runs();
  ASSERT_EQ(bolts.size(), 30u);
  // Elapsed is negative while a bolt waits, so its negation is the delay.
  for (const CLightningRun* bolt : bolts) EXPECT_LT(-bolt->elapsed, 0.3);
}

}  // namespace slash_bindings_test
