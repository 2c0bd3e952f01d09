// The strike sweep (a fan of running bolts, then three bolts sweeping a line)
// and the railgun (bursts of running bolts, a scrolling beam hanging to the
// side it faces, rings along its axis for 90 % of its life).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effect/catalogue/thunder/thunder.h"
#include "effect/factory/effect_factory.h"
#include "effect/meshes/mesh_effect.h"
#include "thunder_fixture.h"

namespace sweep_railgun_test {

// Spawns the strike sweep and the railgun from requests and checks the bolts, beam, rings and
// sounds they produce. Both create their running bolts within the spawning call and give later
// ones a negative elapsed time as a delay, so bolts can be examined before a frame runs. The sweep
// comes back unregistered and its holder must register or delete it, whereas the railgun is in the
// effect table from the start. Rings, by contrast, appear only as frames step the railgun.
class StrikeSweep : public thunder_test::thunder_fixture_t {
 protected:
  // The length travels in parameter2 as a float stored in a word, and it settles both how far the
  // sweep runs and how long it lives.
  static EffectRequest sweep_request(float length) {
    EffectRequest request;
    request.effect_id = 103;
    request.position[0] = 2;
    request.position[2] = 3;
    request.size = 2.0f;
    request.parameter2 = effect_word_t::of_float(length);
    return request;
  }
};

TEST_F(StrikeSweep, TheFanOpensAlongTheFacingAndTheSweepRunsTheLine) {
  auto* sweep = SpawnLightningStrike(sweep_request(50.0f), 0);
  ASSERT_NE(sweep, nullptr);
  EXPECT_FALSE(sweep->registered());  // the caller holds it
  const auto bolts = runs();
  // The order matters below: indices 0 to 5 are the fan and 6 to 8 the sweep.
  ASSERT_EQ(bolts.size(), 9u);
  // The fan: pairs mirrored across the facing (+z), 0.02 s apart, 4 s to 6 s
  // times the turned direction long.
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    const CLightningRun* b = bolts[static_cast<size_t>(n)];
    // Pairs share k, so the indices give 1, 1, 2, 2, 3, 3 and angles of 22.5, 45 and 67.5 degrees;
    // even indices lean to −x and odd ones to +x.
    const int k = n / 2 + 1;
    const float a = static_cast<float>(k) * 3.1415927f / 8.0f;
    const D3DXVECTOR3 d = b->end - b->start;
    EXPECT_NEAR(d.y, 0.0f, 1e-5f);
    EXPECT_GT(d.z, 0.0f);
    EXPECT_EQ(d.x > 0, n % 2 == 1);
    // The turned direction is stretched by 1.7 along the facing and so is not of unit length.
    // Dividing by its length, about 1.39 at 45 degrees, leaves the random factor, which runs from
    // 8 to 12 at size 2.
    const float unit = std::hypot(std::sin(a), 1.7f * std::cos(a));
    const float f = std::hypot(d.x, d.z) / unit;
    EXPECT_GE(f, 8.0f - 1e-4f);
    EXPECT_LT(f, 12.0f);
    // The pairs start at 0, −0.02 and −0.04.
    EXPECT_DOUBLE_EQ(b->elapsed, -0.02 * (k - 1));
    EXPECT_EQ(b->depth_test, 0);
    EXPECT_FLOAT_EQ(b->half_width, 0.4f);
    EXPECT_EQ(b->segment_count, 6);
  }
  // The sweep: 0.02 ℓ seconds along the facing, ℓ / 2 segments.
  for (size_t n = 6; n < 9; ++n) {
    const CLightningRun* b = bolts[n];
    // The line starts at z = 3 and runs 50 along +z. The same 50 gives a life of 1 s and 25
    // segments.
    EXPECT_NEAR(b->end.z, 53.0f, 1e-4f);
    EXPECT_NEAR(b->end.x, 2.0f, 1e-4f);
    EXPECT_EQ(b->segment_count, 25);
    EXPECT_DOUBLE_EQ(b->lifetime, 1.0);
    EXPECT_FLOAT_EQ(b->tail_fraction, 5.0f);
    EXPECT_FLOAT_EQ(b->half_width, n == 6 ? 0.7f : 0.3f);
  }
  // The sweep was never registered here, so the test frees it.
  delete sweep;
}

TEST_F(StrikeSweep, AHeldSweepLivesItsLengthAndReportsItsQuadAtTwiceItsHeight) {
  EXPECT_TRUE(EffectIdLive(103));
  CEffect* made = CreateEffect(sweep_request(50.0f));
  auto* sweep = dynamic_cast<efEffect::CLightningVolt*>(made);
  ASSERT_NE(sweep, nullptr);
  ASSERT_FALSE(sweep->registered());
  sweep->Register(kRegisterPassOrder);  // as a holder would
  // A step of 0 lets the sweep start before time passes; the next takes it to half its life.
  frames.step(0.0);
  frames.step(0.5);
  std::vector<EffectBounds> bounds;
  sweep->AddBounds(bounds);
  ASSERT_EQ(bounds.size(), 1u);
  const EffectBounds quad = sweep->bounds_quad->GetBounds();
  EXPECT_FLOAT_EQ(bounds[0].bottom - bounds[0].top, 2.0f * (quad.bottom - quad.top));
  EXPECT_EQ(frames_until_gone(sweep, 0.1), 6);  // 1 s in all
}

TEST_F(StrikeSweep, ASweepOfNoLengthIsOverAtOnce) {
  // At 0.02 s per unit these lengths mean lives of 0, −0.4 s and not-a-number. The last is a case
  // of its own because every ordered comparison with it is false.
  for (float length : {0.0f, -20.0f, std::nanf("")}) {
    SCOPED_TRACE(length);
    auto* sweep = SpawnLightningStrike(sweep_request(length), 1);
    ASSERT_NE(sweep, nullptr);
    EXPECT_EQ(frames_until_gone(sweep, 0.1), 0);  // gone in its starting frame
    ClearEffects();
  }
}

class Railgun : public thunder_test::thunder_fixture_t {
 protected:
  // The lifetime is packed as a float and the look as an integer, each in its own parameter word.
  static EffectRequest rail_request(float lifetime, float facing, int32_t look) {
    EffectRequest request;
    request.effect_id = 104;
    request.position[0] = 1;
    request.position[1] = 2;
    request.position[2] = 3;
    request.size = 2.0f;
    request.facing[0] = facing;
    request.parameter2 = effect_word_t::of_float(lifetime);
    request.parameter3 = effect_word_t::of_int(look);
    return request;
  }
};

TEST_F(Railgun, BurstsOfSixBoltsEveryFifthOfASecondForNinetyPercentOfItsLife) {
  // The count is the number of whole 0.2 s intervals in 90 % of the life, but at least one: 1 s
  // gives 0.9 / 0.2, so 4, and 2 s gives 9. A life of 1e5 s would ask for 450000 bursts, which the
  // limit holds down because the bolts are all made up front.
  const struct {
    float lifetime;
    size_t bursts;
  } cases[] = {{0.1f, 1}, {0.0f, 1}, {1.0f, 4}, {2.0f, 9}, {1e5f, kRailgunBurstLimit}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lifetime);
    auto* rail = SpawnRailgun(rail_request(c.lifetime, 1.0f, 0));
    ASSERT_NE(rail, nullptr);
    const auto bolts = runs();
    ASSERT_EQ(bolts.size(), 6 * c.bursts);
    // The last bolt of a burst trails its start by 0.04 s, so with four bursts it waits 0.64 s.
    EXPECT_DOUBLE_EQ(bolts.back()->elapsed, -(0.04 + 0.2 * static_cast<double>(c.bursts - 1)));
    ClearEffects();
  }
}

TEST_F(Railgun, TheBeamHangsToTheSideItFaces) {
  // The sign of the facing sets rotation and pivot, while the look chooses the beam picture and
  // the first two sounds; the other five sounds are shared.
  const struct {
    float facing;
    float rotation, pivot;
    int32_t look;
    const char* beam;
    std::vector<std::string> sounds;
  } cases[] = {
      {-1.0f, 1.5707964f, 1.0f, 0, "beam_02", {"ef925b", "ef077c", "ef048", "ef082", "ef153", "ef810", "ef931"}},
      {1.0f, -1.5707964f, -1.0f, 1, "beam_00", {"ef925c", "ef077d", "ef048", "ef082", "ef153", "ef810", "ef931"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.facing);
    trace.clear();
    sounds.clear();
    EXPECT_TRUE(EffectIdLive(104));
    auto* rail = dynamic_cast<efEffect::CRailgun*>(CreateEffect(rail_request(1.0f, c.facing, c.look)));
    ASSERT_NE(rail, nullptr);
    EXPECT_TRUE(rail->registered());
    // The beam is placed 1 nearer along z than the request, 2 instead of 3.
    EXPECT_EQ(rail->position, D3DXVECTOR3(1, 2, 2));
    EXPECT_FLOAT_EQ(rail->beam_length, 150.0f);
    EXPECT_FLOAT_EQ(rail->bounds_quad->base.pivot[0], c.pivot);
    const auto beams = showing(c.beam);
    ASSERT_EQ(beams.size(), 1u);
    EXPECT_FLOAT_EQ(beams[0].params.rotation, c.rotation);
    // The texture repeats with the beam's length relative to its size, 18.75 times here, so a
    // longer beam shows more repeats instead of a stretched picture.
    EXPECT_FLOAT_EQ(beams[0].params.uv[3], 150.0f / 2.0f * 0.25f);
    EXPECT_FLOAT_EQ(beams[0].uv.a[1], -5.0f);
    EXPECT_EQ(sounds.names(), c.sounds);
    // The bolts run towards the side the beam hangs to, −x for a negative facing.
    for (const CLightningRun* b : runs()) EXPECT_EQ(b->end.x < b->start.x, c.facing < 0);
    ClearEffects();
  }
}

TEST_F(Railgun, RingsFireAlongTheAxisEveryTwentiethOfASecondUntilNinetyPercent) {
  // Built directly and not through the spawner, the railgun brings no bolts, which leaves its
  // rings alone to be counted.
  auto* rail = new efEffect::CRailgun(D3DXVECTOR3(0, 0, 0), 1.0f, 0, 1.0, -1.0f, 150.0f);
  frames.step(0.0);
  frames.step(0.33);
  // At 0.33 s the ticks from 0.05 to 0.30 are due, and each adds one circle picture and one mesh.
  EXPECT_EQ(showing("circle_02").size(), 6u);
  const auto models = in_table<CEffectModel>();
  ASSERT_EQ(models.size(), 6u);
  EXPECT_FLOAT_EQ(models[0]->axis[0], -1.0f);
  EXPECT_EQ(models[0]->align_to_axis, 1);
  EXPECT_EQ(models[0]->base.last_colour, 0x64C86432u);
  frames.step(0.33);
  frames.step(0.33);
  // This frame ends at 0.99 s, yet its last ring belongs to the tick at 0.90.
  EXPECT_EQ(showing("circle_02").size(), 18u);  // 6 + 7 + 5: none after 0.9 s
  frames.step(0.33);
  // The fourth step takes the clock to 1.32 s, past the life of 1 s.
  EXPECT_FALSE(live(rail));
}

}  // namespace sweep_railgun_test
