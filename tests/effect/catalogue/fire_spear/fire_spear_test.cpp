// The fire spear: its path and quad through rise, hold and throw, the
// throw's rings and sounds with and without a trail, the smoke trail's ticks,
// what arrives at the end point, the alone draw, and the volleys' rows
// through their ids.
#include "effect/catalogue/fire_spear/fire_spear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/base/shared_values.h"
#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/render/sprite_sheet.h"
#include "effect/sound/sound_effect.h"
#include "effect/tween/tweens.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/sound/play_sound_effect.h"
#include "support/effect_pictures.h"

namespace fire_spear_test {

using efEffect::CFireSpear;

// Compares each component on its own, so a failure names the axis that is off; the tolerance
// applies per axis and not to the distance.
void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

D3DXVECTOR3 At(const float* p) { return D3DXVECTOR3(p[0], p[1], p[2]); }

bool Contains(const std::vector<std::string>& names, const char* name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Adds the spear pictures and the delayed sound handler to the fire fixture. Spears are made with
// new and live in the effect table, so the tests keep plain pointers and ask live() before relying
// on one after a step that may end it.
class FireSpear : public fire_test::fire_fixture_t {
 protected:
  // The base set-up comes first, since the picture pack is written below its home directory.
  void SetUp() override {
    fire_fixture_t::SetUp();
    ASSERT_TRUE(test_support::mount_effect_pictures(
        home_.path() / "spear.pak",
        {"spear_f", "spear_n", "spear_p", "sword_n", "hit2", "shine_00", "circle_30", "circle_11"}));
    InstallDelayedSounds();
  }
  void TearDown() override {
    // The handler is global, so it is removed before the base fixture is taken down and cannot
    // reach into a later test.
    SetDelayedSoundHandler(nullptr);
    fire_fixture_t::TearDown();
  }

  // A spear of size 5 from the origin over (0, 4, 0) to (6, 0, 8) (its
  // direction (0.6, −0.4, 0.8) scaled), started by a frame of step 0.
  CFireSpear* spear(float fire, int32_t rings, double rise, double hold, double flight, double trail) {
    // The four times are given as the lengths of the rise, the hold and the flight, and then the
    // moment the trail starts; a negative trail means none.
    auto* s = new CFireSpear("spear_n", start_, middle_, end_, 5.0f, fire, rings, rise, hold, flight, trail);
    frames.step(0.0);
    return s;
  }
  static std::string picture_of(const CBillboard& item) {
    if (!item.texture) return {};
    // The texture's name is preferred and its path is the fallback. Either is wrapped in a traced
    // item so that picture() shortens it the same way as for the trace.
    const char* name = item.texture->name ? item.texture->name.get() : item.texture->path.get();
    test_support::traced_item_t traced;
    traced.texture = name ? name : "";
    return picture(traced);
  }
  // The delayed sounds parked in the table, as (name, delay) in slot order.
  static std::vector<std::pair<std::string, double>> parked() {
    std::vector<std::pair<std::string, double>> found;
    // A waiting sound has a negative clock, so its negation is the delay still to run.
    for (const CSoundEffect* s : in_table<CSoundEffect>()) found.emplace_back(s->name, -s->elapsed);
    return found;
  }

  const D3DXVECTOR3 start_{0, 0, 0};
  const D3DXVECTOR3 middle_{0, 4, 0};
  const D3DXVECTOR3 end_{6, 0, 8};
};

TEST_F(FireSpear, RisesHoldsAndIsThrownAndEndsOnTheUpdateReachingItsTotal) {
  // A rise of 0.5 s, a hold of 0.25 s and a flight of 0.25 s put the throw at 0.75 s and the end
  // at 1.0 s.
  CFireSpear* s = spear(0.0f, 0, 0.5, 0.25, 0.25, -1.0);
  EXPECT_EQ(s->pass_id, 2);
  // The spear takes the last slot of the table.
  EXPECT_EQ(s->table_slot, effect_table.slot_count() - 1);
  EXPECT_FLOAT_EQ(s->rise_end, 0.5f);
  EXPECT_FLOAT_EQ(s->throw_start, 0.75f);
  // The direction is the unit vector from the middle point to the end point: (6, -4, 8) divided by
  // its length, the root of 116.
  ExpectNear(s->direction, D3DXVECTOR3(0.6f, -0.4f, 0.8f) / std::sqrt(1.16f));

  CPRSprite* quad = s->spear();
  ASSERT_NE(quad, nullptr);
  EXPECT_FALSE(quad->held());
  EXPECT_EQ(picture_of(*quad), "spear_n");
  // The width is a fixed fraction of the length, so a spear 5 long is about 0.72 wide.
  EXPECT_FLOAT_EQ(quad->base.size[0], 5.0f * 0.14432989f);
  EXPECT_FLOAT_EQ(quad->base.size[1], 5.0f);
  EXPECT_EQ(quad->face_camera, 1);
  EXPECT_EQ(quad->align_to_axis, 0);
  ExpectNear(At(quad->axis), s->direction);
  EXPECT_EQ(quad->opacity_channel.func, TweenEnvelope);
  EXPECT_FLOAT_EQ(quad->opacity_channel.a[0], 0.5f);
  EXPECT_FLOAT_EQ(quad->opacity_channel.b[0], 0.99f);
  EXPECT_EQ(quad->anim.mode, kSpriteLoop);
  EXPECT_EQ(quad->anim.frame_count, 8u);
  EXPECT_DOUBLE_EQ(quad->anim.period, 0.7);
  EXPECT_DOUBLE_EQ(quad->lifetime, 1.0);

  struct point_case_t {
    double step;
    D3DXVECTOR3 at;
  };
  // The steps add up to 0.25, 0.625, 0.75 and 0.875 s, which samples the rise, the hold, the
  // moment of the throw and the flight.
  const point_case_t path[] = {
      {0.25, {0, 2, 0}},   // half-way up
      {0.375, {0, 4, 0}},  // hovering
      {0.125, {0, 4, 0}},  // the throw starts from the middle point
      {0.125, {3, 2, 4}},  // half-way to the end point
  };
  for (const point_case_t& c : path) {
    frames.step(c.step);
    SCOPED_TRACE(s->elapsed);
    ExpectNear(At(quad->current.position), c.at);
    ExpectNear(s->GetPositionAt(s->elapsed), c.at);
    // The quad's own clock drives its opacity and sprite frames, so it has to keep pace with the
    // spear's.
    EXPECT_DOUBLE_EQ(quad->elapsed, s->elapsed);
  }
  // A time past the total is held at the end point and does not run on along the line.
  ExpectNear(s->GetPositionAt(5.0), end_);
  // This brings the clock to 0.999 s, still alive; the next millisecond reaches the total and ends
  // the spear.
  frames.step(0.124);
  ASSERT_TRUE(live(s));
  frames.step(0.001);
  EXPECT_FALSE(live(s));
}

TEST_F(FireSpear, WithoutAHoldTheSpearFliesStraightOnFromItsRise) {
  CFireSpear* s = spear(0.0f, 0, 0.5, 0.0, 0.5, -1.0);
  // With no hold the throw starts as the rise ends, and there must be no division by the empty
  // hold.
  EXPECT_FLOAT_EQ(s->throw_start, s->rise_end);
  ExpectNear(s->GetPositionAt(0.5), middle_);
  // At 0.75 s the flight of 0.5 s is half done, which gives (3, 2, 4).
  ExpectNear(s->GetPositionAt(0.75), middle_ + 0.5f * (end_ - middle_));
}

TEST_F(FireSpear, WhileItsTimeGroupIsHeldTheSpriteSheetStandsStill) {
  CFireSpear* s = spear(0.0f, 0, 0.5, 0.25, 0.25, -1.0);
  frames.step(0.25);
  const double before = s->spear()->elapsed;
  const uint32_t saved = CurrentTimeMask;
  // Masking out the spear's own group is what holds it. The mask is global, so the old value is
  // put back before the later checks.
  CurrentTimeMask = ~s->time_mask;
  s->elapsed += 0.1;
  // The position still moves: 0.35 s of a 0.5 s rise is a height of 2.8, while the sprite clock
  // stays at its earlier value.
  EXPECT_TRUE(s->Update(0.1));
  CurrentTimeMask = saved;
  EXPECT_DOUBLE_EQ(s->spear()->elapsed, before);
  // The spear still stands where its own clock puts it.
  ExpectNear(At(s->spear()->current.position), s->GetPositionAt(0.35));
}

TEST_F(FireSpear, TheThrowPlaysEf037AndAfterRingsEf044WithOneRingBurstPerCount) {
  struct throw_case_t {
    double trail;
    int32_t rings;
    std::vector<std::string> at_throw;
    uint32_t ring_colour;
  };
  const throw_case_t cases[] = {
      {-1.0, 0, {"ef037"}, 0},
      {-1.0, 1, {"ef044", "ef037"}, CFireSpear::kPlainRingColour},
      {-1.0, 3, {"ef044", "ef037"}, CFireSpear::kPlainRingColour},
      {0.9, 2, {"ef044", "ef037"}, CFireSpear::kTrailRingColour},
  };
  for (const throw_case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "trail " << c.trail << ", rings " << c.rings);
    ClearEffects();
    trace.clear();
    sounds.clear();
    CFireSpear* s = spear(0.0f, c.rings, 0.5, 0.25, 0.25, c.trail);
    // This stops at 0.7 s, short of the throw at 0.75 s, to show that neither rings nor sounds
    // come early.
    frames.step(0.7);
    EXPECT_TRUE(sounds.names().empty());
    EXPECT_TRUE(showing("wind_00").empty());
    if (c.trail < 0) {
      EXPECT_TRUE(showing("smoke_00").empty());
    }
    // Clearing here leaves just the throw's items for the counts that follow.
    trace.clear();
    frames.step(0.1);
    ASSERT_TRUE(live(s));
    EXPECT_EQ(sounds.names(), c.at_throw);
    const auto glows = showing("circle_04");
    const auto rings = showing("wind_00");
    ASSERT_EQ(glows.size(), static_cast<size_t>(c.rings));
    // Each burst consists of one glow and five rings, stored one burst after another, hence the
    // index 5 * burst + k below.
    ASSERT_EQ(rings.size(), static_cast<size_t>(5 * c.rings));
    for (int32_t burst = 0; burst < c.rings; ++burst) {
      EXPECT_NEAR(glows[burst].start_delay, 0.1 * burst, 1e-9);
      ExpectNear(At(glows[burst].params.position), middle_);
      EXPECT_EQ(glows[burst].params.colour, 0x646464C8u);
      for (int k = 0; k < 5; ++k) {
        const auto& ring = rings[5 * burst + k];
        // From the first ring to the fifth g runs from 0 to 0.8, so the rings start up to 0.04 s
        // later, lie up to 2 units further along the spear and shrink from 7.5 to 6.9.
        const float g = k / 5.0f;
        EXPECT_NEAR(ring.start_delay, 0.1 * burst + 0.05 * g, 1e-6);
        EXPECT_EQ(ring.params.colour, c.ring_colour);
        EXPECT_EQ(ring.pass, 5);
        EXPECT_DOUBLE_EQ(ring.lifetime, 0.6);
        ExpectNear(At(ring.params.position), middle_ + s->direction * (5.0f * 0.5f * g));
        EXPECT_NEAR(ring.size.a[0], (1.0f - g * 0.1f) * 7.5f, 1e-5f);
        EXPECT_FLOAT_EQ(ring.opacity.b[0], 0.7f);
      }
    }
  }
}

TEST_F(FireSpear, TheTrailStartsWithItsSoundsAndSmokesEightPuffsAlongTheSpearPerTick) {
  // Throw at 0.6 s; the trail from 0.3 s, a tick per 0.15 s while it hovers,
  // per 0.025 s once thrown, counted over the step before the last.
  CFireSpear* s = spear(0.0f, 0, 0.4, 0.2, 0.4, 0.3);
  struct tick_case_t {
    double step;
    size_t ticks;
    std::vector<std::string> sounds;
  };
  // The steps bring the clock to 0.2, 0.33, 0.34 and 0.71 s. The last window reaches below zero
  // and so includes the tick at 0: the ticks at 0, 0.025 and on to 0.325 make 14, or 112 puffs.
  const tick_case_t steps[] = {
      {0.2, 0, {}},                   // before the trail start
      {0.13, 1, {"ef063", "ef064"}},  // 0.33: the tick at 0.15 s, in (0.07, 0.2]
      {0.01, 0, {}},                  // 0.34: none in (0.2, 0.33]
      {0.37, 14, {"ef037"}},          // 0.71, thrown: the 0.025-s ticks in (−0.03, 0.34]
  };
  for (const tick_case_t& c : steps) {
    SCOPED_TRACE(c.step);
    trace.clear();
    sounds.clear();
    frames.step(c.step);
    EXPECT_EQ(sounds.names(), c.sounds);
    const auto puffs = showing("smoke_00");
    ASSERT_EQ(puffs.size(), 8 * c.ticks);
    // The eight puffs of a tick are stored together, so the first of each group stands for the
    // tick.
    for (size_t i = 0; i < puffs.size(); i += 8) {
      // Each tick's puffs lie along the spear from where it was at the tick,
      // already aged to the present.
      const double age = -puffs[i].start_delay;
      // A negative start delay means that the puff is created with part of its life already spent,
      // which keeps the trail even when one long step covers many ticks.
      EXPECT_GT(age, 0.0);
      for (int j = 1; j < 8; ++j) {
        EXPECT_DOUBLE_EQ(-puffs[i + j].start_delay, age);
        // The mask drops the alpha byte and leaves the colour alone to be compared.
        EXPECT_EQ(puffs[i + j].params.colour & 0x00FFFFFFu, 0xC85032u);
      }
    }
  }
  EXPECT_TRUE(live(s));
}

TEST_F(FireSpear, AStepPastTheThrowAndTheEndFiresBothAndWhatArrivesFollowsTheTrail) {
  struct arrival_case_t {
    double trail;
    float fire;
    size_t fires;
    bool shine;
  };
  // The fire size decides whether anything arrives, and the trail decides what: with a trail a
  // real fire, without one a shine hit, and with size zero nothing at all.
  const arrival_case_t cases[] = {
      {0.2, 6.0f, 1, false},   // a fire, a ground glow and the fire sounds
      {-1.0, 2.0f, 0, true},   // a red shine hit and "sb020"
      {-1.0, 0.0f, 0, false},  // nothing
  };
  for (const arrival_case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << "trail " << c.trail << ", fire " << c.fire);
    ClearEffects();
    trace.clear();
    sounds.clear();
    CFireSpear* s = spear(c.fire, 1, 0.5, 0.25, 0.25, c.trail);
    // One update jumps from 0 past the throw at 0.75 s and the end at 1.0 s, so both must be
    // noticed by crossing and not by landing on them.
    frames.step(2.0);
    EXPECT_FALSE(live(s));
    const std::vector<std::string> names = sounds.names();
    EXPECT_TRUE(Contains(names, "ef037"));
    EXPECT_TRUE(Contains(names, "ef044"));
    // The rings belong to the throw and are made even though the spear ends in the same update.
    EXPECT_EQ(showing("wind_00").size(), 5u);
    const auto fires = in_table<efEffect::CFire>();
    ASSERT_EQ(fires.size(), c.fires);
    // Both fire sounds have to be present exactly when a fire was made.
    EXPECT_EQ(Contains(names, "ef704") && Contains(names, "ef703"), c.fires == 1);
    EXPECT_EQ(Contains(names, "sb020"), c.shine);
    EXPECT_EQ(showing("hit2").size(), c.shine ? 12u : 0u);
    if (c.fires == 1) {
      // A fire size of 6 gives a scale of one, so the values below are the medium fire's own,
      // unscaled.
      const efEffect::CFire& fire = *fires[0];
      ExpectNear(fire.position, end_);
      // The medium fire at a sixth of the fire size: flame size, spread and
      // count, colours, pass flag, pace and life of the flames, smoke, rings.
      EXPECT_EQ(
          std::make_tuple(fire.flame_size, fire.flame_spread, fire.flame_limit, fire.smoke_colour,
                          fire.flame_colour, fire.pass_flag, fire.flame_interval, fire.flame_lifetime,
                          fire.smoke_size, fire.ring_size),
          std::make_tuple(0.45f, 9.0f, 13, 0xA0C85032u, 0xC8F0321Fu, uint8_t{1}, 0.035, 1.4, 3.0f, 3.0f));
      const auto glow = showing("circle_11");
      ASSERT_EQ(glow.size(), 1u);
      ExpectNear(At(glow[0].params.position), end_ + D3DXVECTOR3(0, 3, 0));
      EXPECT_EQ(glow[0].params.colour, 0x64C85032u);
      EXPECT_DOUBLE_EQ(glow[0].lifetime, 0.7);
    }
  }
}

TEST_F(FireSpear, DrawsItsQuadWithLightingOffAndTheWorldAtTheIdentityThenPutsTheLightingBack) {
  CFireSpear* s = spear(0.0f, 0, 0.5, 0.25, 0.25, -1.0);
  frames.step(0.25);
  IDirect3DDevice9* device = g_D3DApp->device;
  // Lighting is switched on first, so that a draw which turned it off and forgot it would be
  // caught.
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  D3DXMATRIX moved;
  D3DXMatrixTranslation(&moved, 5, 6, 7);
  // The world matrix is moved both on the device and in the application's copy, so an identity
  // found afterwards can only come from the draw.
  device->SetTransform(D3DTS_WORLD, &moved);
  g_D3DApp->world = moved;
  EXPECT_TRUE(s->Draw());
  DWORD lighting = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
  D3DMATRIX world{};
  device->GetTransform(D3DTS_WORLD, &world);
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Unlike the lighting, the world matrix is not restored. Whatever is drawn next and needs its
  // own matrix has to set it again.
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ((&world._11)[i], (&identity._11)[i]) << i;
    EXPECT_FLOAT_EQ((&g_D3DApp->world._11)[i], (&identity._11)[i]) << i;
  }
}

// ---- the volleys, through their ids ----

struct volley_case_t {
  // One volley as its id should cast it. The arrays of two are indexed by i % 2, so even and odd
  // spears can differ in texture, fire and rings; now lists the sounds played at once, and later
  // those parked with their delays.
  int32_t id;
  int count;
  const char* textures[2];
  float size;
  bool fire[2];
  int32_t rings[2];
  double total;
  std::vector<std::string> now;
  std::vector<std::pair<std::string, double>> later;
};

// Shares the spear fixture and adds one standard request, so the expected positions can be worked
// out by hand from a caster at (1, 0, 2) and a target 10 units away along x.
class SpearVolley : public FireSpear {
 protected:
  static EffectRequest request(int32_t id) {
    EffectRequest r;
    r.effect_id = id;
    r.position[0] = 1, r.position[1] = 0, r.position[2] = 2;
    r.second_position[0] = 11, r.second_position[1] = 0, r.second_position[2] = 2;
    r.size = 4.0f;
    return r;
  }
  // The delay the row gives spear i.
  static double delay_of(int32_t id, int i) {
    // A shuffled set of the multiples of 0.05 from 0 to 0.4, doubled for the fan: spear 4 starts
    // first and spear 0 last, 0.8 s later.
    static const double kFan[9] = {0.4, 0.1, 0.3, 0.2, 0, 0.35, 0.05, 0.25, 0.15};
    if (id == 439) return 2 * kFan[i];
    // The two large volleys release a spear each 0.01 s, so the sixtieth starts at 0.59 s; the
    // other rows start at once.
    return id == 438 || id == 440 ? 0.01 * i : 0.0;
  }
};

TEST_F(SpearVolley, EachRowCastsItsCountOfSpearsWithItsSpacingTexturesFiresRingsAndSounds) {
  const std::vector<std::pair<std::string, double>> rain_later{
      {"ef060", 1.5}, {"ef061", 1.5}, {"ef803", 1.5}};
  const std::vector<std::pair<std::string, double>> volley_later{
      {"ef060", 1.75}, {"ef061", 1.75}, {"ef803", 1.75}, {"sb022", 1.75},
      {"ef060", 2.25}, {"ef061", 2.25}, {"ef803", 2.25}, {"sb022", 2.25}};
  const volley_case_t cases[] = {
      {439, 9, {"spear_f", "spear_f"}, 5, {true, true}, {1, 1}, 2.25, {"ef075", "ef109b"}, {}},
      {448, 1, {"spear_n", "spear_n"}, 3, {false, false}, {0, 0}, 0.6, {}, {}},
      {449, 1, {"sword_n", "sword_n"}, 3, {false, false}, {0, 0}, 0.6, {}, {}},
      {436, 1, {"spear_p", "spear_p"}, 5, {false, false}, {3, 3}, 1.25, {"ef075b", "ef109b"}, {}},
      {438, 30, {"spear_n", "sword_n"}, 5, {true, false}, {1, 0}, 1.7, {"ef075", "ef109b"}, rain_later},
      {440, 60, {"spear_n", "sword_n"}, 5, {true, false}, {1, 0}, 2.0, {"ef075", "ef109b"}, volley_later},
  };
  for (const volley_case_t& c : cases) {
    SCOPED_TRACE(c.id);
    // Spears and parked sounds are both read from the table, so the previous row has to be cleared
    // out.
    ClearEffects();
    sounds.clear();
    const std::vector<CFireSpear*> spears = create<CFireSpear>(request(c.id), c.id);
    ASSERT_EQ(spears.size(), static_cast<size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      SCOPED_TRACE(i);
      const CFireSpear& s = *spears[i];
      EXPECT_NEAR(s.elapsed, -delay_of(c.id, i), 1e-12);
      ASSERT_NE(s.spear(), nullptr);
      EXPECT_EQ(picture_of(*s.spear()), c.textures[i % 2]);
      EXPECT_FLOAT_EQ(s.size, c.size);
      // Where the row allows a fire, its size is the request's size of 4, not the spear's length.
      EXPECT_FLOAT_EQ(s.fire_size, c.fire[i % 2] ? 4.0f : 0.0f);
      EXPECT_EQ(s.ring_count, c.rings[i % 2]);
      EXPECT_NEAR(s.total, c.total, 1e-12);
      // Only the fan trails, from 1.6 s less its delay.
      EXPECT_NEAR(s.trail_start, c.id == 439 ? 1.6 - delay_of(c.id, i) : -1.0, 1e-12);
    }
    EXPECT_EQ(sounds.names(), c.now);
    EXPECT_EQ(parked(), c.later);
  }
}

TEST_F(SpearVolley, SpearsStartHoverAndLandWhereTheirRowPlacesThem) {
  const D3DXVECTOR3 a(1, 0, 2), b(11, 0, 2), h(1, 0, 0);
  // The rain falls round the caster's point; the first two draws place spear
  // 0: the angle, then the square root of the radius.
  smoke_test::replay_t replay = this->replay();
  const auto rain = create<CFireSpear>(request(438), 438);
  ASSERT_EQ(rain.size(), 30u);
  // The two draws must stay in this order. The square root spreads the points evenly over the area
  // of the disc; without it they would crowd round the centre.
  const float theta = replay.r() * 6.2831855f, rho = std::sqrt(replay.r()) * 13.0f;
  ExpectNear(rain[0]->start, a + D3DXVECTOR3(0, 13, 0));
  ExpectNear(rain[0]->middle, a + D3DXVECTOR3((rho + 8) * std::cos(theta), 13, (rho + 8) * std::sin(theta)));
  ExpectNear(rain[0]->end, a + D3DXVECTOR3((rho + 1) * std::cos(theta), 0, (rho + 1) * std::sin(theta)));
  for (const CFireSpear* s : rain) {
    const float out = std::hypot(s->end.x - a.x, s->end.z - a.z);
    // The end lies at rho + 1 with rho in [0, 13), which gives the range from 1 up to 14. The
    // hover point is at rho + 8, always 7 further out on the same bearing.
    EXPECT_GE(out, 1.0f);
    EXPECT_LT(out, 14.0f + 1e-4f);
    EXPECT_NEAR(std::hypot(s->middle.x - a.x, s->middle.z - a.z), out + 7.0f, 1e-4f);
  }

  ClearEffects();
  for (const CFireSpear* s : create<CFireSpear>(request(440), 440)) {
    // Within 14 of the target, hovering 17 beyond it on the caster's side.
    EXPECT_LT(std::hypot(s->end.x - b.x, s->end.z - b.z), 14.0f + 1e-4f);
    ExpectNear(s->start, a);
    // The caster stands on the lower x side of the target, so hovering on that side means 17 less
    // in x and no difference in z.
    EXPECT_NEAR(s->middle.x - s->end.x, -17.0f, 1e-4f);
    EXPECT_NEAR(s->middle.z - s->end.z, 0.0f, 1e-4f);
    EXPECT_GE(s->middle.y - s->end.y, 6.5f);
    EXPECT_LT(s->middle.y - s->end.y, 13.0f);
  }

  ClearEffects();
  const auto fan = create<CFireSpear>(request(439), 439);
  ASSERT_EQ(fan.size(), 9u);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    // Behind the caster by 5, spread over a half circle of radius 6.5 across
    // the line to the target (spear 4 straight behind).
    const float turn = i * 0.3926991f - 1.5707964f;
    // The turn runs from -90 to 90 degrees in steps of 22.5. Spear 4 has turn 0 and v = (1, 0, 0),
    // so it hovers over x = 1 - 6.5 - 5 = -10.5; spear 0 has v = (0, 0, 1) and hovers over (-4,
    // -4.5).
    const D3DXVECTOR3 v(std::cos(turn), 0, -std::sin(turn));
    const D3DXVECTOR3 ground = a - v * 6.5f - h * 5.0f;
    EXPECT_NEAR(fan[i]->middle.x, ground.x, 1e-4f);
    EXPECT_NEAR(fan[i]->middle.z, ground.z, 1e-4f);
    // The height is random within a range, so it is checked by its limits, while the ground point
    // is exact.
    EXPECT_GE(fan[i]->middle.y, 4.5f - 1e-4f);
    EXPECT_LT(fan[i]->middle.y, 6.5f);
    ExpectNear(fan[i]->end, b);
  }

  ClearEffects();
  const auto thrown = create<CFireSpear>(request(448), 448);
  ASSERT_EQ(thrown.size(), 1u);
  // The single thrown spear hovers straight behind the caster, at x = 1 - 5.75 = -4.75.
  EXPECT_NEAR(thrown[0]->middle.x, a.x - 5.75f, 1e-4f);
  EXPECT_NEAR(thrown[0]->middle.z, a.z, 1e-4f);
  EXPECT_GE(thrown[0]->middle.y, 4.5f - 1e-4f);
  EXPECT_LT(thrown[0]->middle.y, 6.5f);
}

TEST_F(SpearVolley, TheImpactBurstIsLiveAndStartsItsPiecesAfterItsDelay) {
  EffectRequest r;
  r.size = 2.0f;
  EXPECT_TRUE(EffectIdLive(437));
  r.effect_id = 437;
  // The id is started with no delay; the returned effect is of no interest here, so it is dropped
  // through the helper.
  DropEffectResult(CreateEffect(r));
  // Twelve inward shards and the twelve upright streaks; two rings a kind.
  EXPECT_EQ(showing("hit2").size(), 24u);
  EXPECT_EQ(showing("circle_11").size(), 2u);
  EXPECT_EQ(showing("circle_30").size(), 2u);
  trace.clear();
  SpawnSpearImpactBurst(D3DXVECTOR3(0, 0, 0), 2.0f, 0.3);
  ASSERT_FALSE(trace.items().empty());
  // The direct call passes a delay of 0.3 s, which each piece must add to its own start time; the
  // small margin allows for rounding.
  for (const auto& item : trace.items()) EXPECT_GE(item.start_delay, 0.3 - 1e-9);
}

TEST_F(SpearVolley, RequestsThatAreNoNumberStillEndEveryVolley) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN in a position or size must not reach the timeline, since a comparison with NaN is false
  // and the spear would never see its end.
  for (int32_t id : {436, 437, 438, 439, 440, 448}) {
    SCOPED_TRACE(id);
    EffectRequest r = request(id);
    r.position[0] = nan;
    r.second_position[2] = std::numeric_limits<float>::infinity();
    r.size = nan;
    DropEffectResult(CreateEffect(r));
  }
  // A missing texture name together with a throw of no length, where the direction cannot be found
  // by dividing by the distance.
  SpawnThrownSpear(nullptr, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 0));
  // Timelines of no positive finite length.
  for (double rise : {-1.0, 0.0, std::numeric_limits<double>::infinity()})
    new CFireSpear("spear_n", start_, middle_, end_, 5.0f, 1.0f, 1, rise, 0.0, 0.0, 0.0);
  frames.step(0.0);
  int n = 0;
  // The limit of 200 frames covers 10 s, well beyond the longest volley of about 3 s, so a spear
  // that never ends fails the test and does not hang it.
  while (!in_table<CFireSpear>().empty() && n < 200) {
    frames.step(0.05);
    ++n;
  }
  EXPECT_TRUE(in_table<CFireSpear>().empty());
}

}  // namespace fire_spear_test
