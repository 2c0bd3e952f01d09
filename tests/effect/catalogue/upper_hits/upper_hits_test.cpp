// Upper hits: star bursts that throw 20 sparks per tick only from 0.6 T on,
// the fountain and smoke of the blow, the trail of bursts whose parameter b
// runs 0, 0.1, ... to 1 along the arc of each variant, the rays of the first
// quarter second, and the factory ids that build them.
#include "effect/catalogue/upper_hits/upper_hits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "effect/base/effect_table.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/frame/effect_frame.h"
#include "effect/smoke/smoke.h"
#include "effect/tween/tweens.h"
#include "plib/archive.h"
#include "plib/resource_path.h"
#include "plib/xorshift.h"
#include "support/effect_harness.h"
#include "support/effect_pictures.h"
#include "support/effect_spawn_trace.h"
#include "support/pak_mount.h"

void register_effect_catalogue();

namespace upper_hits_test {

using efEffect::CTwinkleBom;
using efEffect::CUpperHitEx;
using efEffect::CUpperHitEx2;
using test_support::traced_item_t;

constexpr uint32_t kSeed[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x3C6EF372u};
constexpr float kFifthPi = 0.62831855f;

class UpperHits : public effect_test::effect_fixture_t {
 protected:
  // The pictures the upper hits name, as tiny white squares in a mounted
  // archive, so that the items carry their names.
  void SetUp() override {
    effect_fixture_t::SetUp();
    InstallFolderTables();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "upper.pak",
        {"explo_00", "ball_02", "circle_11", "circle_04", "spark_ball", "smoke"}));
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
  }
  void TearDown() override {
    ClearEffects();
    UnmountPakArchives();
    CloseArchiveEvents();
    effect_fixture_t::TearDown();
  }
  static constexpr const char* kPictures[] = {"explo_00",  "ball_02",    "circle_11",
                                              "circle_04", "spark_ball", "smoke"};
  // The picture of an item, by short name ("" for none or another).
  static std::string picture(const traced_item_t& item) {
    std::string best;
    for (const char* name : kPictures)
      if (item.texture.find(name) != std::string::npos && std::string(name).size() > best.size()) best = name;
    return best;
  }
  // The table's effects of type T, in slot order.
  template <class T>
  static std::vector<T*> live() {
    return effect_test::effects_in_table<T>();
  }
  std::vector<traced_item_t> textured(const std::string& name) {
    std::vector<traced_item_t> out;
    for (const traced_item_t& item : trace.items())
      if (picture(item) == name) out.push_back(item);
    return out;
  }
  static D3DXVECTOR3 at(const float* p) { return D3DXVECTOR3(p[0], p[1], p[2]); }

  test_support::effect_spawn_trace_t trace;
};

TEST_F(UpperHits, AStarBurstShowsTwoGlowsUntilSixTenthsThenTwentySparksPerTick) {
  const D3DXVECTOR3 p(1, 2, 3);
  const float s = 2.0f, radius = 3.0f;
  effect_test::draw_counter_t draws;
  auto* bom = new CTwinkleBom(p, 0x80C84146u, radius, 1.0, s);
  // Steps of 1/8 s against ticks of 0.15 T (0.15 as a float, a hair over
  // 0.15): ticks fall in the updates ending at 0.25, 0.375, 0.5, 0.625, 0.875
  // (the fifth tick is just past 0.75) and 1.0; sparks only from 0.625 on.
  const struct {
    double step;
    size_t new_items;
    int64_t draws;
  } frames_of[] = {{0.0, 2, 2},     {0.125, 0, 0}, {0.125, 0, 0},   {0.125, 0, 0},  {0.125, 0, 0},
                   {0.125, 20, 80}, {0.125, 0, 0}, {0.125, 20, 80}, {0.125, 20, 80}};
  size_t seen = 0;
  for (size_t f = 0; f < std::size(frames_of); ++f) {
    SCOPED_TRACE(f);
    ASSERT_EQ(live<CTwinkleBom>().size(), 1u);
    draws.reset();
    frames.step(frames_of[f].step);
    EXPECT_EQ(trace.items().size() - seen, frames_of[f].new_items);
    EXPECT_EQ(draws.draws(), frames_of[f].draws);
    seen = trace.items().size();
  }
  EXPECT_TRUE(live<CTwinkleBom>().empty());  // ended at 1.0 ≥ 0.9 T
  (void)bom;

  const auto& items = trace.items();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(picture(items[i]), "explo_00");
    EXPECT_EQ(items[i].lifetime, 1.0);
    EXPECT_EQ(items[i].params.size[0], s / 2);
    EXPECT_EQ(items[i].size.a[0], s);
    EXPECT_EQ(items[i].opacity.a[0], 0.2f);
    EXPECT_EQ(items[i].opacity.b[0], 0.7f);
  }
  EXPECT_NE(items[0].params.rotation, items[1].params.rotation);
  for (size_t i = 2; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    const traced_item_t& spark = items[i];
    EXPECT_EQ(picture(spark), "ball_02");
    EXPECT_EQ(spark.lifetime, 0.6);
    EXPECT_EQ(spark.params.colour, 0x80C84146u);
    // From 0.5 ρ u to 0.9 ρ u: the end is 1.8 times as far out, within 0.9 R.
    const D3DXVECTOR3 from = at(spark.params.position) - p;
    const D3DXVECTOR3 to = at(spark.position.a) - p;
    EXPECT_NEAR(to.x, 1.8f * from.x, 1e-4);
    EXPECT_NEAR(to.y, 1.8f * from.y, 1e-4);
    EXPECT_NEAR(to.z, 1.8f * from.z, 1e-4);
    EXPECT_LE(D3DXVec3Length(&to), 0.9f * radius + 1e-4f);
    const float z = spark.size.a[0];
    EXPECT_EQ(spark.params.size[0], z / 2);
    EXPECT_GE(z, 0.05f * s);
    EXPECT_LT(z, 0.4f * s);
  }
}

TEST_F(UpperHits, AStarBurstOfABadDurationEndsAtOnceWithoutSparks) {
  for (double duration : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(duration);
    trace.clear();
    new CTwinkleBom(D3DXVECTOR3(0, 0, 0), 0x80FFFFFFu, 1.0f, duration, 1.0f);
    frames.step(0.0);
    frames.step(10.0);
    EXPECT_TRUE(live<CTwinkleBom>().empty());
    for (const traced_item_t& item : trace.items()) EXPECT_EQ(picture(item), "explo_00");
  }
}

// The blow itself: the impact ring, the fountain in the variant's colours,
// the smoke (rising only), the sounds, and ten draws per particle.
TEST_F(UpperHits, TheBlowLaysItsRingFountainSmokeAndSounds) {
  const struct {
    const char* name;
    std::function<CEffect*(const D3DXVECTOR3&, float)> make;
    float ring_size;
    uint32_t ring, fountain;
    float h;                      // the fountain's unit, per unit of size
    float smoke_y, smoke_radius;  // 0: no smoke
    std::vector<std::string> sounds;
  } cases[] = {
      {"rising orange",
       [](const D3DXVECTOR3& p, float s) { return new CUpperHitEx(1.0f, s, p, 1, 1); },
       3,
       0xC8C86432u,
       0xC86432u,
       0.25f,
       0.125f,
       1.0f,
       {"ef073", "ef060", "ef061", "ef064", "ef933"}},
      {"falling violet",
       [](const D3DXVECTOR3& p, float s) { return new CUpperHitEx(1.0f, s, p, 0, 0); },
       3,
       0xC8643296u,
       0x643296u,
       0.25f,
       0,
       0,
       {"ef073", "ef060", "ef061", "ef064", "ef933"}},
      {"straight blue",
       [](const D3DXVECTOR3& p, float s) { return new CUpperHitEx2(s, p, 1); },
       10,
       0xC86464C8u,
       0x6464C8u,
       0.5f,
       1.0f / 3.0f,
       2.0f,
       {"ef073", "ef060", "ef061", "ef803", "ef064", "ef077"}},
  };
  const D3DXVECTOR3 p(2, 1, -1);
  const float s = 4.0f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    trace.clear();
    effect_test::sound_recorder_t sounds;
    effect_test::draw_counter_t draws;
    c.make(p, s);
    EXPECT_EQ(draws.draws(), 240);
    EXPECT_EQ(sounds.names(), c.sounds);
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), 25u);
    EXPECT_EQ(picture(items[0]), "circle_11");
    EXPECT_EQ(items[0].params.colour, c.ring);
    EXPECT_EQ(items[0].size.a[0], c.ring_size * s);
    EXPECT_EQ(items[0].lifetime, 0.7);
    const float h = c.h * s;
    for (size_t i = 1; i < items.size(); ++i) {
      EXPECT_EQ(picture(items[i]), "ball_02");
      EXPECT_EQ(items[i].params.colour & 0xFFFFFFu, c.fountain);
      EXPECT_GE(items[i].params.colour >> 24, 140u);
      EXPECT_LT(items[i].params.colour >> 24, 255u);
      EXPECT_EQ(items[i].params.position[1], p.y);
      EXPECT_EQ(items[i].position.func, AccelerateVec3);
      EXPECT_EQ(items[i].position.b[1], -15.0f * h);
      EXPECT_GE(items[i].lifetime, 0.8);
      EXPECT_LT(items[i].lifetime, 1.2);
    }
    const auto smokes = live<efEffect::CSmoke>();
    if (c.smoke_radius == 0) {
      EXPECT_TRUE(smokes.empty());
    } else {
      ASSERT_EQ(smokes.size(), 1u);
      EXPECT_EQ(smokes[0]->elapsed, 0.2);
      EXPECT_EQ(smokes[0]->end_radius, c.smoke_radius * s);
      EXPECT_NEAR(smokes[0]->position.y, p.y + c.smoke_y * s, 1e-6);
      EXPECT_EQ(smokes[0]->interval, 0.012);
    }
    ClearEffects();
  }
}

// The first fountain particle replayed from the seed: distance, angle,
// lifetime, size, alpha; then k, α, β, g and the rise of its velocity.
TEST_F(UpperHits, TheFountainDrawsInTheOrderOfItsParticleSetUp) {
  plovik::Xorshift::xorshift_t<128> replay{kSeed[0], kSeed[1], kSeed[2], kSeed[3]};
  auto r = [&] { return static_cast<float>(replay.next()) / 4294967296.0f; };
  const float s = 2.0f, f = 0.5f, h = s / 4, two_pi = 6.2831855f;
  const float rho = r() * (s / 2);
  const float phi = two_pi * r();
  const double lifetime = 0.8 + 0.4 * (static_cast<double>(replay.next()) / 4294967296.0);
  const float z = h * (0.15f + 0.35f * r());
  const uint32_t alpha = replay.next() % 115u + 140u;
  const float k = 1.8f - 1.4f * r();
  const float a = two_pi * r();
  const float b = two_pi * r();
  const float g = (1.0f + r()) * h;
  const float vy = (-(7.0f + 7.0f * r()) * h + k * std::sin(a)) * h;  // falling: σ = −1

  new CUpperHitEx(f, s, D3DXVECTOR3(0, 0, 0), 0, 1);
  const traced_item_t& first = trace.items().at(1);
  EXPECT_NEAR(first.params.position[0], rho * std::cos(phi), 1e-6);
  EXPECT_NEAR(first.params.position[2], rho * std::sin(phi), 1e-6);
  EXPECT_EQ(first.lifetime, lifetime);
  EXPECT_EQ(first.params.size[0], z);
  EXPECT_EQ(first.params.size[1], z);
  EXPECT_EQ(first.params.colour, alpha << 24 | 0xC86432u);
  EXPECT_NEAR(first.position.a[0], (s * f * 1.0f + k * g * std::cos(a) * std::cos(b)) * h, 1e-5);
  EXPECT_NEAR(first.position.a[1], vy, 1e-5);
  EXPECT_NEAR(first.position.a[2], k * g * std::cos(a) * std::sin(b) * h, 1e-5);
  EXPECT_EQ(first.opacity.a[0], 0.0f);
  EXPECT_EQ(first.opacity.b[0], 0.7f);
}

struct trail_case_t {
  const char* name;
  std::function<CEffect*(const D3DXVECTOR3&, float)> make;
  // Where the burst of trail parameter b goes, its size, and the rays' base
  // angle.
  std::function<D3DXVECTOR3(const D3DXVECTOR3&, float, float)> burst_at;
  float base, shrink;
  uint32_t burst_colour, ray_colour;
  float ray_angle;
};

const trail_case_t kTrails[] = {
    {"rising, facing 1", [](const D3DXVECTOR3& p, float s) { return new CUpperHitEx(1.0f, s, p, 1, 1); },
     [](const D3DXVECTOR3& p, float s, float b) {
       return D3DXVECTOR3(p.x + s * 0.55f * b, p.y + 1.5f * s * std::sqrt(b), p.z);
     },
     0.75f, 0.4f, 0x80C84146u, 0xC84146u, 0.34906584f},
    {"falling violet, facing 0",
     [](const D3DXVECTOR3& p, float s) { return new CUpperHitEx(0.0f, s, p, 0, 0); },
     [](const D3DXVECTOR3& p, float s, float b) {
       return D3DXVECTOR3(p.x, p.y - 1.5f * s * std::sqrt(b), p.z);
     },
     0.75f, 0.4f, 0x80964B96u, 0x964B96u, 0.0f},
    {"falling, facing -1", [](const D3DXVECTOR3& p, float s) { return new CUpperHitEx(-1.0f, s, p, 0, 1); },
     [](const D3DXVECTOR3& p, float s, float b) {
       return D3DXVECTOR3(p.x - s * 1.5f * b, p.y - 1.5f * s * std::sqrt(b), p.z);
     },
     0.75f, 0.4f, 0x80C84146u, 0xC84146u, -2.4434609f},
    {"straight orange", [](const D3DXVECTOR3& p, float s) { return new CUpperHitEx2(s, p, 0); },
     [](const D3DXVECTOR3& p, float s, float b) { return D3DXVECTOR3(p.x, p.y + 3.0f * s * b, p.z); }, 1.5f,
     0.8f, 0x80C84146u, 0xC84146u, 0.0f},
};

// One step of 0.7 s: the trail's ticks run b = 0, 0.1, ..., 1 and the effect
// ends with the burst at b = 1; the rays of that first step still go out.
TEST_F(UpperHits, OneLongStepLaysTheWholeTrailAndStillShootsItsRays) {
  const D3DXVECTOR3 p(1, 0, 2);
  const float s = 2.0f;
  for (const trail_case_t& c : kTrails) {
    SCOPED_TRACE(c.name);
    trace.clear();
    c.make(p, s);
    frames.step(0.0);
    trace.clear();
    frames.step(0.7);
    EXPECT_TRUE(live<efEffect::CUpperHit>().empty());
    const auto bursts = live<CTwinkleBom>();
    ASSERT_EQ(bursts.size(), 11u);
    for (size_t i = 0; i < bursts.size(); ++i) {
      SCOPED_TRACE(i);
      const float b = 0.1f * static_cast<float>(i);
      const D3DXVECTOR3 want = c.burst_at(p, s, b);
      EXPECT_NEAR(bursts[i]->position.x, want.x, 1e-4);
      EXPECT_NEAR(bursts[i]->position.y, want.y, 1e-4);
      EXPECT_EQ(bursts[i]->position.z, p.z);
      const float g = s * (c.base - c.shrink * b);
      EXPECT_NEAR(bursts[i]->size, g, 1e-5);
      EXPECT_NEAR(bursts[i]->radius, 1.1f * g, 1e-5);
      EXPECT_EQ(bursts[i]->duration, 0.4);
      EXPECT_EQ(bursts[i]->colour, c.burst_colour);
    }
    const auto rays = textured("spark_ball");
    EXPECT_GE(rays.size(), 69u);
    EXPECT_LE(rays.size(), 70u);
    for (const traced_item_t& ray : rays) {
      EXPECT_EQ(ray.params.colour & 0xFFFFFFu, c.ray_colour);
      EXPECT_GE(ray.params.colour >> 24, 160u);
      EXPECT_LT(ray.params.colour >> 24, 240u);
      EXPECT_LE(std::fabs(ray.params.rotation - c.ray_angle), kFifthPi + 1e-5f);
      EXPECT_EQ(at(ray.params.position), p);
    }
    ClearEffects();
  }
}

// Frames of 1/16 s: rays only while the time before the step is under a
// quarter second; the trail ends in the update whose b first reaches 1.
TEST_F(UpperHits, FrameByFrameRaysStopAfterAQuarterSecondAndTheTrailEndsAtBOne) {
  auto* hit = new CUpperHitEx(1.0f, 2.0f, D3DXVECTOR3(0, 0, 0), 1, 1);
  frames.step(0.0);
  trace.clear();
  const float s = 2.0f;
  int steps = 0;
  size_t rays_at_quarter = 0;
  while (!live<CUpperHitEx>().empty() && steps < 40) {
    frames.step(0.0625);
    ++steps;
    if (steps == 4) rays_at_quarter = textured("spark_ball").size();
  }
  (void)hit;
  EXPECT_GE(rays_at_quarter, 24u);
  EXPECT_LE(rays_at_quarter, 25u);
  EXPECT_EQ(textured("spark_ball").size(), rays_at_quarter);
  // The ticks of the ninth update (0.5 to 0.5625 s) have b = 2 (0.5 + 0) = 1.
  EXPECT_EQ(steps, 9);
  // The bursts still live (each lasts 0.36 s), b from each one's size: the
  // last tick's b = 1 is laid once and none goes past it.
  const auto bursts = live<CTwinkleBom>();
  ASSERT_GE(bursts.size(), 5u);
  int at_one = 0;
  for (const CTwinkleBom* burst : bursts) {
    const float b = (0.75f - burst->size / s) / 0.4f;
    EXPECT_LE(b, 1.0f + 1e-5f);
    if (b >= 1.0f - 1e-5f) ++at_one;
    EXPECT_NEAR(burst->position.x, s * 0.55f * b, 1e-4);
  }
  EXPECT_EQ(at_one, 1);
}

TEST_F(UpperHits, TheFactoryIdsBuildTheirVariantsFromTheRequest) {
  effect_bindings_scope_t scope;
  register_effect_catalogue();
  const struct {
    int32_t id;
    uint8_t rising, colour_flag;
  } cases[] = {{131, 1, 1}, {133, 0, 1}, {156, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(EffectIdLive(c.id));
    EffectRequest request;
    request.effect_id = c.id;
    request.position[0] = 3.0f;
    request.facing[0] = -0.5f;
    request.size = 2.5f;
    auto* hit = dynamic_cast<CUpperHitEx*>(CreateEffect(request));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->rising, c.rising);
    EXPECT_EQ(hit->colour_flag, c.colour_flag);
    EXPECT_EQ(hit->facing, -0.5f);
    EXPECT_EQ(hit->size, 2.5f);
    EXPECT_EQ(hit->position, D3DXVECTOR3(3, 0, 0));
    ClearEffects();
  }
}

// The straight upper hits: two "circle_11" (the second 0.08 s late) and a
// "circle_04" in the dress's colours first, the hit decorations, then the
// CUpperHitEx2 of the dress's colour flag, whose own ring comes last of all
// the rings; the factory's ids 587 and 637 build them from position and size.
TEST_F(UpperHits, TheStraightUpperHitsAreDressedInTheirColours) {
  effect_bindings_scope_t scope;
  register_effect_catalogue();
  const struct {
    int32_t id;
    void (*spawn)(const D3DXVECTOR3&, float);
    uint32_t ring, own_ring;
    uint8_t colour_flag;
  } cases[] = {{587, SpawnUpperHitEx2Orange, 0x64C86432u, 0xC8C86432u, 0},
               {637, SpawnUpperHitEx2Blue, 0x646464C8u, 0xC86464C8u, 1}};
  const D3DXVECTOR3 p(1, 2, 3);
  const float s = 1.5f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    for (bool by_id : {false, true}) {
      SCOPED_TRACE(by_id);
      trace.clear();
      effect_test::sound_recorder_t sounds;
      if (by_id) {
        ASSERT_TRUE(EffectIdLive(c.id));
        EffectRequest request;
        request.effect_id = c.id;
        request.position[0] = p.x;
        request.position[1] = p.y;
        request.position[2] = p.z;
        request.size = s;
        EXPECT_EQ(CreateEffect(request), nullptr);
      } else {
        c.spawn(p, s);
      }
      const auto& items = trace.items();
      ASSERT_GT(items.size(), 28u);
      for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(picture(items[i]), "circle_11");
        EXPECT_EQ(items[i].params.colour, c.ring);
        EXPECT_EQ(items[i].size.a[0], 3 * s);
        EXPECT_EQ(items[i].lifetime, 0.4);
        EXPECT_EQ(at(items[i].params.position), p);
      }
      EXPECT_EQ(items[0].start_delay, 0.0);
      EXPECT_EQ(items[1].start_delay, 0.08);
      EXPECT_EQ(picture(items[2]), "circle_04");
      EXPECT_EQ(items[2].params.colour, 0x64FFFFFFu);
      EXPECT_EQ(items[2].size.a[0], 6 * s);
      // The upper hit's own ring follows the decorations, then its fountain.
      const traced_item_t& own = items[items.size() - 25];
      EXPECT_EQ(picture(own), "circle_11");
      EXPECT_EQ(own.params.colour, c.own_ring);
      EXPECT_EQ(own.size.a[0], 10 * s);
      const auto hits = live<CUpperHitEx2>();
      ASSERT_EQ(hits.size(), 1u);
      EXPECT_EQ(hits[0]->colour_flag, c.colour_flag);
      EXPECT_EQ(hits[0]->size, s);
      EXPECT_EQ(hits[0]->position, p);
      EXPECT_EQ(sounds.names(),
                (std::vector<std::string>{"ef073", "ef060", "ef061", "ef803", "ef064", "ef077"}));
      ClearEffects();
    }
  }
}

}  // namespace upper_hits_test
