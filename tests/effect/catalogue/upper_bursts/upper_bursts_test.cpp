// Upper-hit bursts: the ids bound, the star bursts a twinkle volt hit lays
// along parameter 2, the smoke ray fan moved against the facing for sizes
// above 4, the thunder upper hit's bolts and shine ball waiting parameter 3
// while its ring burst keeps its own timing, the flung stones' circles and the
// draws each spawn takes from a seeded engine.
#include "effect/catalogue/upper_bursts/upper_bursts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../thunder/thunder_fixture.h"
#include "effect/catalogue/thunder/thunder.h"
#include "effect/catalogue/upper_hits/upper_hits.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/smoke/smoke.h"

namespace upper_bursts_test {

using efEffect::CSmoke;
using efEffect::CTwinkleBom;

// Spawns upper-hit bursts from a synthetic request and checks the result in two places: the
// effects table, read by type through in_table() and runs(), and the trace of drawn items,
// filtered by picture name through showing(). No test steps time, so every value checked is the
// one set at spawn, and a wait shows up there as a negative elapsed in the table or as a positive
// start_delay in the trace. Tests that loop over cases must clear whichever of the two they read,
// or the last case's effects are counted again. Tests that replay or compare random draws depend
// on the seeded engine.
class UpperBursts : public thunder_test::thunder_fixture_t {
 protected:
  void SetUp() override {
    thunder_fixture_t::SetUp();
    // The tests find rays and stones by picture name, so both pictures have to be mounted before
    // anything spawns.
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "bursts.pak", {"stone_01", "spark_ball"}));
  }
  // The position is fixed at (10, 2, -4) and the tests spell out results from it as literals:
  // 12.0f, for example, is 10 + size 2 times facing 1. Moving the point means reworking those
  // numbers. Only the x component of the facing is set.
  static EffectRequest request(float s, float f, float p2, float p3 = 0.0f) {
    EffectRequest r;
    r.position[0] = 10.0f;
    r.position[1] = 2.0f;
    r.position[2] = -4.0f;
    r.size = s;
    r.facing[0] = f;
    r.parameter2 = effect_word_t::of_float(p2);
    r.parameter3 = effect_word_t::of_float(p3);
    return r;
  }
  std::vector<test_support::traced_item_t> rays() { return showing("spark_ball"); }
  // Keeps the table's order, so two runs can be compared element by element; a test that wants
  // times in order has to sort them itself.
  static std::vector<double> elapsed_of(const auto& effects) {
    std::vector<double> out;
    for (const CEffect* e : effects) out.push_back(e->elapsed);
    return out;
  }
};

TEST_F(UpperBursts, EveryBurstIdIsLive) {
  for (const int32_t id : {130, 131, 132, 133, 134, 135, 136, 150, 151, 152, 153})
    EXPECT_TRUE(EffectIdLive(id)) << id;
}

TEST_F(UpperBursts, TwinkleVoltHitLaysOneStarBurstPerThreeUnitsOfParameter2) {
  const struct {
    float p2;
    // One burst per whole 3 units, clamped at both ends: 2.9 gives 0, 9 gives 3, a negative length
    // gives 0, and 1e5 stops at the cap.
    size_t bursts;
  } cases[] = {{-9.0f, 0}, {0.0f, 0}, {2.9f, 0}, {3.0f, 1}, {9.0f, 3}, {1e5f, kMaxTwinkleBursts}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p2);
    ClearEffects();
    const EffectRequest r = request(2.0f, -1.0f, c.p2);
    efEffect::CLightningVolt* volt = SpawnTwinkleVoltHit(r);
    ASSERT_NE(volt, nullptr);
    EXPECT_TRUE(live(volt));  // registered by its flag
    const auto bursts = in_table<CTwinkleBom>();
    ASSERT_EQ(bursts.size(), c.bursts);
    for (size_t j = 0; j < bursts.size(); ++j) {
      // The bursts divide the full length evenly, the first one on the point itself: length 9 and
      // facing -1 put them at x = 10, 7 and 4. At the cap the gaps widen instead of the trail
      // getting shorter.
      EXPECT_FLOAT_EQ(bursts[j]->position.x, r.position[0] + r.facing[0] * c.p2 * j / bursts.size());
      EXPECT_NEAR(bursts[j]->position.y, r.position[1], 0.1f * r.size);  // e (r − 0.5), e = 0.2 s
      // A negative elapsed holds a burst back, so each one starts 0.04 s after the one before it.
      EXPECT_DOUBLE_EQ(bursts[j]->elapsed, -0.04 * j);
      EXPECT_FLOAT_EQ(bursts[j]->size, 0.2f * r.size);
      EXPECT_FLOAT_EQ(bursts[j]->radius, 0.22f * r.size);
    }
  }
}

TEST_F(UpperBursts, TwinkleVoltHitAtNineSpacesItsBurstsThreeFacingsApart) {
  SpawnTwinkleVoltHit(request(1.0f, 0.5f, 9.0f));
  const auto bursts = in_table<CTwinkleBom>();
  ASSERT_EQ(bursts.size(), 3u);
  for (size_t j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(bursts[j]->position.x - 10.0f, 1.5f * j);
  // Four facing rings: 0, 0.07, 0.15 and 0.22 s late.
  std::vector<double> rings = elapsed_of(in_table<CEffectModel>());
  // Ascending order puts the most delayed ring first, whatever slots the rings took.
  std::sort(rings.begin(), rings.end());
  ASSERT_EQ(rings.size(), 4u);
  EXPECT_NEAR(rings[0], -0.22, 1e-12);
  EXPECT_NEAR(rings[1], -0.15, 1e-12);
  EXPECT_NEAR(rings[2], -0.07, 1e-12);
  EXPECT_NEAR(rings[3], 0.0, 1e-12);
}

TEST_F(UpperBursts, SmokeRaysMoveTwoUnitsAgainstTheFacingPerUnitOfSizeAboveFour) {
  const struct {
    // dx is -2 f (s - 4) once s passes 4, and 0 up to and including 4. Size 7 with facing 1 gives
    // -6, and facing -1 flips it to 6.
    float s, f, dx;
  } cases[] = {
      {2.0f, 1.0f, 0.0f}, {4.0f, 1.0f, 0.0f}, {5.0f, 1.0f, -2.0f}, {7.0f, 1.0f, -6.0f}, {7.0f, -1.0f, 6.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    trace.clear();
    SpawnSmokeRayBurst(request(c.s, c.f, 5.0f));
    const auto fan = rays();
    ASSERT_EQ(fan.size(), static_cast<size_t>(kBurstRays));
    for (const auto& ray : fan) {
      EXPECT_FLOAT_EQ(ray.params.position[0], 10.0f + c.dx);  // scattered in y and z only
      EXPECT_LE(std::hypot(ray.params.position[1] - 2.0f, ray.params.position[2] + 4.0f), 3.0f + 1e-4f);
      // A quarter turn, signed by the facing.
      EXPECT_FLOAT_EQ(ray.params.rotation, c.f * 1.5707964f);
      EXPECT_GE(ray.start_delay, 0.0);
      EXPECT_LT(ray.start_delay, 0.1);
    }
  }
}

TEST_F(UpperBursts, SmokeRayBurstStepsFourSmokesAlongTheFacing) {
  SpawnSmokeRayBurst(request(1.0f, 1.0f, 5.0f));  // e = 2
  const auto smokes = in_table<CSmoke>();
  ASSERT_EQ(smokes.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // With e = 2 the smokes stand at x = 10, 11.2, 12.4 and 13.6, climbing from y = 0, which is 2
    // below the request's point, while their end radii shrink from 1.4 to 0.8. The positive
    // elapsed means they begin 0.2 s into their life rather than late.
    EXPECT_FLOAT_EQ(smokes[i]->position.x, 10.0f + 1.2f * i);
    EXPECT_FLOAT_EQ(smokes[i]->position.y, 0.0f + 0.1f * i);
    EXPECT_FLOAT_EQ(smokes[i]->end_radius, (0.7f - 0.1f * i) * 2.0f);
    EXPECT_DOUBLE_EQ(smokes[i]->elapsed, 0.2);
  }
}

TEST_F(UpperBursts, ThunderUpperHitWaitsParameter3WhileItsRingBurstKeepsItsTiming) {
  std::vector<double> rings_at[2], smoke_at[2], ray_delays[2];
  const float waits[2] = {0.0f, 0.5f};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(waits[k]);
    ClearEffects();
    trace.clear();
    // Both runs must start from the same engine state; otherwise the ray delays would differ
    // through their random draws and the comparison at the end would say nothing about the wait.
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
    SpawnThunderUpperHit(request(2.0f, 1.0f, 10.0f, waits[k]));
    const auto bolts = runs();
    ASSERT_EQ(bolts.size(), 11u);  // eight side bolts, three upright
    for (const CLightningRun* bolt : bolts) EXPECT_DOUBLE_EQ(bolt->elapsed, -waits[k]);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(bolts[i]->depth_test, 0);
    for (size_t i = 8; i < 11; ++i) {
      // The upright bolts end parameter 2 above the point, straight over the start of the side
      // bolts at x = 10 + 2 · 1.
      EXPECT_FLOAT_EQ(bolts[i]->end.y, 2.0f + 10.0f);
      EXPECT_FLOAT_EQ(bolts[i]->end.x, 12.0f);
      EXPECT_EQ(bolts[i]->segment_count, 5);
      EXPECT_DOUBLE_EQ(bolts[i]->lifetime, 0.2);
    }
    // Side bolts rise from S = (Px + s f, Py, Pz − 1), left then right.
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_FLOAT_EQ(bolts[i]->start.x, 12.0f);
      EXPECT_FLOAT_EQ(bolts[i]->start.z, -5.0f);
      EXPECT_EQ(bolts[i]->end.x < 12.0f, i % 2 == 0);
      EXPECT_GT(bolts[i]->end.y, 2.0f);
    }
    for (const auto& glow : showing("shine_00")) EXPECT_DOUBLE_EQ(glow.start_delay, waits[k]);
    // The loop above passes on an empty list, so the glows have to be shown to exist.
    EXPECT_FALSE(showing("shine_00").empty());
    rings_at[k] = elapsed_of(in_table<CEffectModel>());
    smoke_at[k] = elapsed_of(in_table<CSmoke>());
    for (const auto& ray : rays()) ray_delays[k].push_back(ray.start_delay);
  }
  // Two empty lists would compare equal, so the count is pinned before the comparison.
  EXPECT_EQ(rings_at[0].size(), 2u);
  EXPECT_EQ(rings_at[0], rings_at[1]);
  EXPECT_EQ(smoke_at[0], smoke_at[1]);
  EXPECT_EQ(ray_delays[0].size(), static_cast<size_t>(kBurstRays));
  EXPECT_EQ(ray_delays[0], ray_delays[1]);
}

TEST_F(UpperBursts, StonesFlyToUprightCirclesTouchingThePointFromAbove) {
  const float s = 2.0f;
  SpawnStoneBurst(request(s, 1.0f, 0.0f));
  const auto stones = showing("stone_01");
  ASSERT_EQ(stones.size(), static_cast<size_t>(kBurstRays));
  for (const auto& stone : stones) {
    EXPECT_FLOAT_EQ(stone.params.position[0], 10.0f);
    EXPECT_EQ(stone.params.colour, 0xC86464C8u);
    // The end lies on a circle of radius K centred K above P: K = distance
    // from the centre, within 0.8 s ... 1.2 s, in the plane z = Pz.
    const float dx = stone.position.a[0] - 10.0f;
    const float dy = stone.position.a[1] - 2.0f;
    EXPECT_FLOAT_EQ(stone.position.a[2], -4.0f);
    // A circle of radius K whose lowest point is P satisfies dx² + (dy - K)² = K², which reduces
    // to dx² + dy² = 2 K dy. An end at dx = 2, dy = 2 gives K = 8 / 4 = 2, inside the 1.6 to 2.4
    // allowed for size 2.
    const float k = (dx * dx + dy * dy) / (2.0f * dy);
    EXPECT_GE(k, 0.8f * s - 1e-3f);
    EXPECT_LE(k, 1.2f * s + 1e-3f);
    EXPECT_GE(stone.params.size[0], 0.1f * s);
    EXPECT_LT(stone.params.size[0], 0.2f * s);
    EXPECT_LT(stone.start_delay, 0.2);
  }
  EXPECT_EQ(in_table<CSmoke>().size(), 1u);
}

TEST_F(UpperBursts, SpawnsTakeTheirDrawsFromTheSeededEngine) {
  // Rays take seven draws for their record and one for their delay; stones
  // three and three.
  const struct {
    void (*spawn)(const EffectRequest&);
    // Twelve items times the draws of each, 96 for rays and 72 for stones. The total leaves no
    // room for draws by the rings or smokes, and one extra draw would shift every random value
    // after it.
    int64_t draws;
  } cases[] = {{SpawnRingRayBurst, 12 * 8},
               {SpawnRingRayBurstBack, 12 * 8},
               {SpawnSmokeRayBurst, 12 * 8},
               {SpawnStoneBurst, 12 * 6}};
  for (const auto& c : cases) {
    // Built anew for each case, so it counts that spawn alone.
    effect_test::draw_counter_t draws;
    c.spawn(request(1.5f, 1.0f, 4.0f));
    EXPECT_EQ(draws.draws(), c.draws);
  }
}

TEST_F(UpperBursts, TheFirstRayOfARingBurstReplaysTheEngine) {
  const float s = 2.0f, f = 0.5f;
  SpawnRingRayBurst(request(s, f, 0.0f));
  smoke_test::replay_t again = replay();
  const float theta = f * 0.43633232f;
  // These lines must take their draws in the spawn's own order, since each value depends on its
  // place in the sequence. Here theta is about 0.218, so the length falls between about 1.64 and
  // 2.66.
  const float length = (1.0f - 0.4f * theta) * (1.6f + again.r()) * 1.6f * 0.35f * s;
  const float width = (0.002f + 0.018f * again.r()) * length;
  const double lifetime = 0.4 + 0.1 * again.t();
  // The value goes unused but the draw must still be taken, or rho would receive the pivot's
  // number and everything after it would be off by one.
  again.r();  // pivot
  const float rho = 3.0f * again.r();
  const float phi = 6.2831855f * again.r();
  // The remainder keeps alpha within 160 to 239.
  const uint32_t alpha = again.w() % 80u + 160u;
  const double delay = 0.2 * again.t();
  const auto fan = rays();
  ASSERT_EQ(fan.size(), static_cast<size_t>(kBurstRays));
  EXPECT_FLOAT_EQ(fan[0].size.a[1], length);
  EXPECT_FLOAT_EQ(fan[0].size.a[0], width);
  EXPECT_DOUBLE_EQ(fan[0].lifetime, lifetime);
  // The scatter is centred 1.5 facings ahead of the point, at x = 10.75 here.
  EXPECT_FLOAT_EQ(fan[0].params.position[0], 10.0f + 1.5f * f + rho * std::cos(phi));
  EXPECT_FLOAT_EQ(fan[0].params.position[1], 2.3f);
  EXPECT_EQ(fan[0].params.colour, alpha << 24 | 0xFFFFFFu);
  EXPECT_DOUBLE_EQ(fan[0].start_delay, delay);
  // Two rings, the second 0.07 s late, three times the size.
  const auto rings = in_table<CEffectModel>();
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_DOUBLE_EQ(rings[1]->elapsed, -0.07);
  EXPECT_EQ(in_table<CSmoke>().size(), 1u);
}

TEST_F(UpperBursts, TheBackRingBurstTurnsItsRaysTo115DegreesAndMakesNoSmoke) {
  const struct {
    void (*spawn)(const EffectRequest&);
    // The angles are 25 and 115 degrees in radians, a quarter turn apart; the facing of -1 used
    // below negates both.
    float angle;
    size_t smokes;
  } cases[] = {{SpawnRingRayBurst, 0.43633232f, 1}, {SpawnRingRayBurstBack, 2.0071287f, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    ClearEffects();
    trace.clear();
    c.spawn(request(2.0f, -1.0f, 0.0f));
    EXPECT_EQ(in_table<CSmoke>().size(), c.smokes);
    EXPECT_EQ(in_table<CEffectModel>().size(), 2u);
    const auto fan = rays();
    ASSERT_EQ(fan.size(), static_cast<size_t>(kBurstRays));
    for (const auto& ray : fan) {
      EXPECT_FLOAT_EQ(ray.params.rotation, -c.angle);
      EXPECT_FLOAT_EQ(ray.params.position[1], 2.3f);
      // The centre is 10 - 1.5 = 8.5. This fan scatters in x and z at a fixed height, unlike the
      // smoke ray fan, which scatters in y and z.
      EXPECT_LE(std::hypot(ray.params.position[0] - 8.5f, ray.params.position[2] + 4.0f), 3.0f + 1e-4f);
    }
  }
}

TEST_F(UpperBursts, BadRequestsMakeBoundedBursts) {
  // NaN fails every ordered comparison, and 1e30 is far beyond any integer count, so a burst or
  // segment number derived from these has to be bounded before it drives a loop.
  for (const float bad : {std::nanf(""), -1e30f, 1e30f}) {
    ClearEffects();
    // The bad value serves as both length and wait.
    EffectRequest r = request(2.0f, 1.0f, bad, bad);
    SpawnThunderUpperHit(r);
    SpawnTwinkleVoltHit(r);
    SpawnSmokeRayBurst(r);
    EXPECT_LE(in_table<CTwinkleBom>().size(), static_cast<size_t>(kMaxTwinkleBursts));
    for (const CLightningRun* bolt : runs()) EXPECT_LE(bolt->segment_count, kBoltMaxSegments);
  }
}

}  // namespace upper_bursts_test
