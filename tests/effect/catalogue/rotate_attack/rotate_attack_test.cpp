// The rotate attack (funnel rings, rotating hit, streak bursts until its
// duration less the tail) and its three factory spawners.
#include "effect/catalogue/rotate_attack/rotate_attack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../rotate_hits/rotate_fixture.h"
#include "effect/catalogue/rotate_hits/rotate_hit.h"
#include "effect/catalogue/thunder_beam/thunder_beam.h"
#include "effect/factory/builder_registry.h"
#include "effect/meshes/mesh_effect.h"
#include "effect/sound/sound_effect.h"
#include "effect/tween/tweens.h"
#include "framework/sound/play_sound_effect.h"

namespace rotate_attack_test {

using efEffect::CRotateAttack;
using efEffect::CRotateHit;

// An attack builds two funnel rings and a rotating hit when it is made, then throws streak bursts
// as it is updated until its duration less a tail of 0.3 s. The tests inspect the parts right
// after construction, then step frames to count bursts and find the end. The spawner test covers
// what a larger composite adds, including sounds that play later. For those the fixture installs
// the delayed sound handler after the base setup and removes it before the base teardown.
class RotateAttack : public rotate_test::rotate_fixture_t {
 protected:
  void SetUp() override {
    rotate_fixture_t::SetUp();
    InstallDelayedSounds();
    // The attack's streaks and the sweeping beam name these two pictures, which the base fixture
    // does not mount.
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "attack.pak", {"hit2", "beam_00"}));
  }
  void TearDown() override {
    // The handler goes first, so that no delayed sound can reach it while the base fixture is
    // being taken down.
    SetDelayedSoundHandler(nullptr);
    rotate_fixture_t::TearDown();
  }
  // Streak bursts made so far (twelve "hit2" shards each).
  size_t bursts() { return traced("hit2") / 12; }
};

TEST_F(RotateAttack, MakesTwoFunnelsTurningOppositeWaysAndAShorterRotatingHit) {
  const D3DXVECTOR3 p(1, 2, 3);
  // The three colours differ, so a mix-up would show: the funnels must carry the second and the
  // hit the third.
  auto* attack = new CRotateAttack(p, 0xC8000001u, 0x80FF4000u, 0xC8000003u, 1.3, 6.0f, 9.0f);
  EXPECT_TRUE(attack->registered());
  EXPECT_EQ(attack->pass_id, 16);
  std::vector<CEffectModel*> funnels;
  for (CEffectModel* m : models())
    if (m->model.segments() == 12u) funnels.push_back(m);
  ASSERT_EQ(funnels.size(), 2u);
  // Two full turns a second for the whole life: 4π × 1.3 is about 16.34 radians. The second funnel
  // gets the same angle with the opposite sign.
  const float turn = static_cast<float>(4.0 * 3.14159265358979 * 1.3);
  const struct {
    D3DXVECTOR3 scale;
    float turn;
  } want[] = {{{6, 9, 6}, turn}, {{9, 6, 9}, -turn}};
  for (size_t i = 0; i < 2; ++i) {
    const CEffectModel& ring = *funnels[i];
    EXPECT_EQ(ring.pass_id, 5);
    EXPECT_DOUBLE_EQ(ring.lifetime, 1.3);
    expect_vec(ring.base.position, p);
    expect_vec(ring.base.scale, want[i].scale);
    expect_vec(ring.channels.scale.a, want[i].scale);
    EXPECT_EQ(ring.channels.rotation.func, TweenFloat);
    EXPECT_NEAR(ring.channels.rotation.a[0], want[i].turn, 1e-4);
    EXPECT_EQ(ring.base.first_colour, 0x00FF4000u) << "the rim is clear";
    EXPECT_EQ(ring.base.last_colour, 0x80FF4000u);
    EXPECT_FLOAT_EQ(ring.channels.opacity.a[0], 0.1f);
    EXPECT_FLOAT_EQ(ring.channels.opacity.b[0], 0.9f);
  }
  const auto hits = in_table<CRotateHit>();
  ASSERT_EQ(hits.size(), 1u);
  // The hit ends with the bursts, not with the funnels: 1.3 less the tail of 0.3 leaves 1.0 s.
  EXPECT_NEAR(hits[0]->duration, 1.0, 1e-12);
  EXPECT_EQ(hits[0]->size, 9.0f);
  EXPECT_EQ(hits[0]->colour, 0xC8000003u);
}

TEST_F(RotateAttack, BurstsEveryTenthUntilTheDurationLessTheTail) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A duration of 1.3 leaves 1.0 s for bursts, so ten at 0.1 s apart and 60 further frames. At 0.3
  // or less nothing is left and the attack ends at its first update, as it must for NaN, which
  // would otherwise never compare as finished.
  const struct {
    double duration;
    size_t bursts;
    int frames;  // steps of 1/60 s after the first update
  } cases[] = {{1.3, 10, 60}, {0.3, 0, 0}, {0.1, 0, 0}, {nan, 0, 0}};
  for (const auto& c : cases) {
    ClearEffects();
    trace.clear();
    auto* attack = new CRotateAttack(D3DXVECTOR3(0, 0, 0), 0xC8C83232u, 0xC8C84132u, 0xC8C83232u, c.duration,
                                     3.0f, 9.0f);
    // The limit of 200 frames turns an attack that never ends into a failed comparison instead of
    // an endless loop.
    const int frames = frames_until_gone(attack, 1.0 / 60.0, 200);
    EXPECT_EQ(bursts(), c.bursts) << c.duration;
    EXPECT_EQ(frames, c.frames) << c.duration;
  }
}

TEST_F(RotateAttack, TheDoubleAddsALargerAttackAndTheBeamASweep) {
  const D3DXVECTOR3 p(0, 1, 0);
  const float s = 14.0f;
  SpawnRotateAttackBeam(p, s);
  const auto attacks = in_table<CRotateAttack>();
  ASSERT_EQ(attacks.size(), 2u);
  EXPECT_FLOAT_EQ(attacks[0]->size, s / 3.0f);
  // At size 14 the attacks measure about 4.67 and 9.8, and their hits 14 and 21. The smaller
  // attack is made first, which the indices rely on.
  EXPECT_FLOAT_EQ(attacks[1]->size, 0.7f * s);
  EXPECT_EQ(attacks[0]->duration, attacks[1]->duration);
  const auto hits = in_table<CRotateHit>();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_FLOAT_EQ(hits[0]->size, s);
  EXPECT_FLOAT_EQ(hits[1]->size, 1.5f * s);
  const auto beams = in_table<efEffect::CThunderBeam>();
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_FLOAT_EQ(beams[0]->radius, 20.0f);
  EXPECT_DOUBLE_EQ(beams[0]->duration, 1.0);
  // Two orange flashes, the second late, and a white one.
  const auto rings = showing("circle_11");
  ASSERT_EQ(rings.size(), 2u);
  EXPECT_EQ(rings[0].start_delay, 0.0);
  EXPECT_DOUBLE_EQ(rings[1].start_delay, 0.08);
  EXPECT_EQ(rings[1].params.colour, 0x64C86432u);
  EXPECT_EQ(showing("circle_04").size(), 1u);
  // At once, then "ef810" at 0.3 s and at 0.6 s.
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef060", "ef073", "ef704", "ef810", "ef933", "ef146b",
                                                      "ef153", "ef931", "ef803"}));
  // Clearing leaves only the late sounds to be seen. Forty steps of 1/60 s reach about 0.67 s,
  // past both delays.
  sounds.clear();
  frames.step(0.0);
  frames.run(40, 1.0 / 60.0);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef810", "ef810"}));
}

TEST_F(RotateAttack, EveryAttackIdIsLive) {
  for (int32_t id : {182, 240, 241, 242}) EXPECT_TRUE(EffectIdLive(id)) << id;
  EffectRequest request;
  request.size = 6.0f;
  // Two attacks from one request show that this id makes the double.
  EXPECT_EQ(create<CRotateAttack>(request, 241).size(), 2u);
}

}  // namespace rotate_attack_test
