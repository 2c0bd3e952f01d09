// The particle spawners: an aura particle's motion from its draws, the ring
// variants, the index and kind tables (an index outside the table takes index
// 0's colour), the wind ring's spin and the flame particle.
#include "effect/catalogue/particles/particles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "../hit_blocks/blocks_fixture.h"
#include "effect/render/primitive.h"
#include "effect/render/state_scopes.h"
#include "effect/tween/easing.h"
#include "effect/tween/random_points.h"
#include "effect/tween/tweens.h"

namespace particles_test {

using blocks_test::replay_t;
using blocks_test::turn;
using effect_test::draw_counter_t;

class Particles : public blocks_test::blocks_fixture_t {
 protected:
  // Each coordinate is nonzero, so a position measured from the origin instead of from this point
  // would fail the checks.
  const D3DXVECTOR3 p{4.0f, 1.0f, -2.0f};
};

// What one aura particle draws, replayed.
struct aura_draws_t {
  // In the checks, z is the starting size and rho the starting rotation. q is the horizontal
  // drift, brake the negative factor that turns q into an opposing acceleration, and up the upward
  // acceleration before it is divided by the squared life.
  float z, rho;
  D3DXVECTOR3 q;
  float brake, up;

  // Reads the numbers in the order the spawner uses them, seven in all. Each draw has its own
  // statement, so reordering these lines would give every later field a number meant for another.
  static aura_draws_t take(replay_t& e, float s) {
    aura_draws_t d;
    // This draw sets none of the fields checked here, but it must still be consumed or all the
    // following values would shift by one.
    e.r();
    d.z = (0.8f + 0.2f * e.r()) * s;
    d.rho = turn(e);
    const float m = 5.0f * e.r();
    const float phi = turn(e);
    // Polar form: q has length m * s and points along phi in the ground plane, with no vertical
    // part.
    d.q = D3DXVECTOR3(m * s * std::cos(phi), 0, m * s * std::sin(phi));
    d.brake = -(1.3f + 0.3f * e.r());
    d.up = (7.5f + 4.5f * e.r()) * s;
    return d;
  }
};

TEST_F(Particles, AnAuraParticleDriftsOutIsBrakedAndRises) {
  const float s = 2.0f;
  const double life = 1.5;
  draw_counter_t draws;
  CBillboard* item = SpawnAuraParticle(p, s, 0x646464C8u, 0x32000000u, 2, life);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(draws.draws(), 7);
  EXPECT_EQ(item->depth_test, 1);
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 1u);
  const auto& t = items[0];
  // The replay starts again at the first number the spawner took, so it can be read after the
  // spawn.
  replay_t e = replay();
  const aura_draws_t d = aura_draws_t::take(e, s);
  const float l = 1.5f;
  EXPECT_EQ(picture(t), "ball_02");
  EXPECT_EQ(t.pass, 2);
  EXPECT_EQ(t.lifetime, life);
  EXPECT_EQ(t.params.size[0], d.z);
  EXPECT_EQ(t.params.rotation, d.rho);
  EXPECT_EQ(t.params.colour, 0x646464C8u);
  EXPECT_EQ(t.position.func, AccelerateVec3);
  EXPECT_EQ(t.position.ease, EaseLinear);
  // Distances over the whole life become rates by dividing by l, and accelerations by dividing by
  // l * l. With s = 2 and l = 1.5 the upward rate is 2 / 1.5, about 1.33, and the upward
  // acceleration is (15 + 9r) / 2.25 for a draw r.
  EXPECT_FLOAT_EQ(t.position.a[0], d.q.x / l);
  EXPECT_FLOAT_EQ(t.position.a[1], s / l);
  EXPECT_FLOAT_EQ(t.position.a[2], d.q.z / l);
  EXPECT_FLOAT_EQ(t.position.b[0], d.brake * d.q.x / (l * l));
  EXPECT_FLOAT_EQ(t.position.b[1], d.up / (l * l));
  EXPECT_FLOAT_EQ(t.position.b[2], d.brake * d.q.z / (l * l));
  EXPECT_FLOAT_EQ(t.size.a[0], 1.6f * d.z);
  float end[4];
  UnpackColor(0x32000000u, end);
  EXPECT_EQ(t.colour.func, TweenVec4);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(t.colour.a[k], end[k]);
  EXPECT_EQ(t.opacity.a[0], 0.2f);
  EXPECT_EQ(t.opacity.b[0], 0.6f);
}

// Passes 99 and -1 are refused with a null result. The numbers that fill the record are drawn
// before the refusal: three of the aura particle's seven, one of the wind ring's three. The motion
// draws that would follow are never made.
TEST_F(Particles, ARefusedParticleTakesOnlyTheDrawsOfItsRecord) {
  draw_counter_t draws;
  EXPECT_EQ(SpawnAuraParticle(p, 1, 0xFFFFFFFFu, 0, 99, 1.0), nullptr);
  EXPECT_EQ(draws.draws(), 3);
  draws.reset();
  EXPECT_EQ(SpawnWindPrimitive(p, 0xFFFFFFFFu, 1, 2, -1, 1.0), nullptr);
  EXPECT_EQ(draws.draws(), 1);
  EXPECT_TRUE(trace.items().empty());
}

// One particle that a ring puts at each of its points: starting colour, the colour its tween ends
// on, and pass. Lists of these must be in spawn order, because the items are matched by position.
struct glow_t {
  uint32_t start, end;
  int32_t pass;
};

// Checks a ring's items against a replay: per point one angle, then per glow
// one particle.
void expect_ring(const std::vector<test_support::traced_item_t>& items, const D3DXVECTOR3& centre,
                 float radius, float h, float s, const std::vector<glow_t>& glows, replay_t e) {
  ASSERT_EQ(items.size(), 10 * glows.size());
  size_t i = 0;
  for (int point = 0; point < 10; ++point) {
    // The angle is drawn once per point, ahead of its glows, so glows of one point share a
    // position but differ in size and motion. With two glows a point uses 1 + 2 * 7 = 15 draws.
    const float a = turn(e);
    for (const glow_t& g : glows) {
      SCOPED_TRACE(testing::Message() << "point " << point << " colour " << std::hex << g.start);
      const auto& t = items[i++];
      const aura_draws_t d = aura_draws_t::take(e, s);
      EXPECT_FLOAT_EQ(t.params.position[0], centre.x + radius * std::cos(a));
      EXPECT_FLOAT_EQ(t.params.position[1], centre.y + h);
      EXPECT_FLOAT_EQ(t.params.position[2], centre.z + radius * std::sin(a));
      EXPECT_EQ(t.params.size[0], d.z);
      EXPECT_EQ(t.params.colour, g.start);
      EXPECT_EQ(t.pass, g.pass);
      EXPECT_EQ(t.lifetime, 1.0);
      float end[4];
      UnpackColor(g.end, end);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(t.colour.a[k], end[k]);
    }
  }
}

TEST_F(Particles, AuraRingsGiveTheirGlowsAtTenPoints) {
  const struct {
    const char* name;
    void (*spawn)(const D3DXVECTOR3&, float, float);
    float h;
    std::vector<glow_t> glows;
  } cases[] = {
      {"red", SpawnAuraRingRed, 0.0f, {{0x3CC85032u, 0u, 5}}},
      {"particles", SpawnAuraParticles, 0.6f, {{0x646464C8u, 0x32000000u, 2}, {0x1E6464C8u, 0u, 5}}},
      {"blue", SpawnAuraRingBlue, 0.0f, {{0x506464C8u, 0u, 5}}},
      {"particles, blue",
       SpawnAuraParticlesBlue,
       0.6f,
       {{0x643232C8u, 0x32000000u, 2}, {0x1E3232C8u, 0u, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty trace and draws that start over, since the check counts all traced
    // items and replays from the first number.
    fresh();
    c.spawn(p, 3.0f, 0.7f);
    expect_ring(trace.items(), p, 3.0f, c.h, 0.7f, c.glows, replay());
  }
}

// One table for both one-glow rings: the kind and the index pick colour and
// pass; an index outside 0..7 takes index 0's colour, never a row past the
// table.
TEST_F(Particles, AKindOrAnIndexPicksColourAndPass) {
  // Kinds without a row of their own, negative ones included, fall back to this colour in pass 5.
  // An index outside its range falls back to index 0's colour instead, so the two spawners differ
  // here.
  const uint32_t white = 0x32FFFFFFu;
  const auto by_kind = SpawnAuraParticlesByKind;
  const auto by_index = SpawnAuraParticlesByIndex;
  const struct {
    const char* name;
    void (*spawn)(const D3DXVECTOR3&, int, float, float);
    int value;
    uint32_t colour;
    int32_t pass;
  } cases[] = {
      {"kind 1", by_kind, 1, 0x3CC85032u, 5},
      {"kind 2", by_kind, 2, 0x503232C8u, 5},
      {"kind 3", by_kind, 3, 0x3232C832u, 5},
      {"kind 4", by_kind, 4, 0x32969632u, 5},
      {"kind 5", by_kind, 5, 0x46643296u, 5},
      {"kind 6", by_kind, 6, 0x3CC86432u, 5},
      {"kind 7", by_kind, 7, 0x503232C8u, 5},
      {"kind 12: dark, pass 2", by_kind, 12, 0x3C000000u, 2},
      {"kind 8: white", by_kind, 8, white, 5},
      {"kind 11", by_kind, 11, white, 5},
      {"kind 13", by_kind, 13, white, 5},
      {"kind 0", by_kind, 0, white, 5},
      {"kind -1", by_kind, -1, white, 5},
      {"kind INT_MIN", by_kind, INT_MIN, white, 5},
      {"index 0", by_index, 0, 0x00000000u, 5},
      {"index 1", by_index, 1, 0xB43232C8u, 5},
      {"index 5: pass 2", by_index, 5, 0x64000000u, 2},
      {"index 7", by_index, 7, 0x78C85032u, 5},
      {"index -1", by_index, -1, 0x00000000u, 5},
      {"index 8", by_index, 8, 0x00000000u, 5},
      {"index INT_MIN", by_index, INT_MIN, 0x00000000u, 5},
      {"index INT_MAX", by_index, INT_MAX, 0x00000000u, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    c.spawn(p, c.value, 2.0f, 1.0f);
    expect_ring(trace.items(), p, 2.0f, 0.0f, 1.0f, {{c.colour, 0u, c.pass}}, replay());
  }
}

TEST_F(Particles, AWindRingSpinsOneWayAtItsDrawnSpeed) {
  // Several rings, so that both directions of spin occur.
  replay_t e = replay();
  // Counting both directions keeps the test from passing when the draws happen to give only one
  // sign.
  int forward = 0, backward = 0;
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    draw_counter_t draws;
    CPrimitive* ring = SpawnWindPrimitive(p, 0x80FFFFFFu, 1.5f, 1.5f, 2, 2.0);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(draws.draws(), 3);
    // The same replay runs on through all eight rings, so the three reads here must stay in step
    // with the three draws of each spawn.
    const float rho = turn(e);
    // The lowest bit of a raw draw picks the direction: odd spins forward, even backward. The next
    // draw sets the speed, so r = 0.5 gives 0.75 either way.
    const float sign = (e.w() & 1u) ? 1.0f : -1.0f;
    const float speed = sign * (0.5f + 0.5f * e.r());
    (sign > 0 ? forward : backward)++;
    EXPECT_EQ(ring->base.rotation, rho);
    EXPECT_EQ(ring->rotation_channel.func, DriftFloat);
    EXPECT_EQ(ring->rotation_channel.ease, EaseLinear);
    EXPECT_EQ(ring->rotation_channel.a[0], speed);
    // Equal sizes: it keeps its size.
    EXPECT_EQ(ring->size_channel.a[0], 1.5f);
    EXPECT_EQ(ring->size_channel.a[1], 1.5f);
    EXPECT_EQ(ring->size_channel.ease, EaseSqrt);
    // The ring is oriented by the vertical axis rather than turned towards the camera.
    EXPECT_EQ(ring->align_to_axis, 1);
    EXPECT_EQ(ring->face_camera, 0);
    EXPECT_EQ(ring->axis[1], 1.0f);
    EXPECT_EQ(ring->depth_test, 1);
    EXPECT_EQ(ring->pass, 2);
  }
  EXPECT_GT(forward, 0);
  EXPECT_GT(backward, 0);
}

TEST_F(Particles, AFlameParticleRisesByItsSecondSize) {
  const float a = 1.2f, b = 3.0f;
  const double life = 0.8;
  draw_counter_t draws;
  CBillboard* item = SpawnFlameParticle(p, 0xC0FF8040u, a, b, life);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(draws.draws(), 8);
  replay_t e = replay();
  e.r();
  const float z = (0.4f + 0.2f * e.r()) * a;
  const float m = 5.0f * e.r();
  const float phi = turn(e);
  const D3DXVECTOR3 q(m * a * std::cos(phi), 0, m * a * std::sin(phi));
  const float brake = -(1.3f + 0.3f * e.r());
  const float up = (2.0f + 0.5f * e.r()) * a;
  // Drawn in its own statement because C++ leaves the evaluation order of function arguments
  // unspecified; two draws inside one call could swap the angles.
  const float alpha = turn(e);
  const D3DXVECTOR3 d = UnitDirection(alpha, turn(e));
  const float l = 0.8f;
  EXPECT_EQ(item->pass, 5);
  EXPECT_EQ(item->base.size[0], z);
  EXPECT_EQ(item->base.colour, 0xC0FF8040u);
  EXPECT_EQ(item->depth_test, 1);
  EXPECT_EQ(item->position_channel.func, AccelerateVec3);
  // The sideways rate adds a random unit direction, scaled by a, to the drift q. Only q appears in
  // the braking terms below, and the direction's vertical part is not used.
  EXPECT_FLOAT_EQ(item->position_channel.a[0], (q.x + a * d.x) / l);
  // Here the factor 0.8 and the life of 0.8 cancel, so the rate equals b, 3. With another life
  // they would not.
  EXPECT_FLOAT_EQ(item->position_channel.a[1], 0.8f * b / l);
  EXPECT_FLOAT_EQ(item->position_channel.a[2], (q.z + a * d.z) / l);
  EXPECT_FLOAT_EQ(item->position_channel.b[0], brake * q.x / (l * l));
  EXPECT_FLOAT_EQ(item->position_channel.b[1], up / (l * l));
  EXPECT_FLOAT_EQ(item->size_channel.a[0], 2.4f * z);
  ASSERT_EQ(trace.items().size(), 1u);
  EXPECT_EQ(picture(trace.items()[0]), "smoke_00");
}

}  // namespace particles_test
