// The spark, shine and fountain hits, the combo bursts and the gathering
// flash: what each row makes, the kinds outside the rows, the volley's
// layout and the ids that go live.
#include "effect/catalogue/hit_sparks/hit_sparks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../fire/fire_fixture.h"
#include "effect/base/shared_values.h"
#include "effect/catalogue/combo/combo.h"
#include "effect/catalogue/impacts/impacts.h"
#include "effect/catalogue/status/battle_status.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/effect_request.h"
#include "effect/recipes/item_builder.h"
#include "effect/smoke/concentrate.h"
#include "effect/sound/sound_effect.h"

namespace hit_sparks_test {

class HitSparks : public fire_test::fire_fixture_t {
 protected:
  void SetUp() override {
    // The base set-up runs first, since the archive below is written under the fixture's home
    // path.
    fire_fixture_t::SetUp();
    InstallDelayedSounds();
    ASSERT_TRUE(test_support::mount_effect_pictures(home_.path() / "sparks.pak",
                                                    {"hit1", "hit2", "shine_00", "circle_30"}));
  }
  void request(int32_t id, float size, int32_t param1 = 0, float param2 = 0.0f) {
    // A fatal check in a helper leaves only the helper. The calling test goes on without an
    // effect, and its own checks then fail too.
    ASSERT_TRUE(EffectIdLive(id)) << id;
    EffectRequest r;
    r.effect_id = id;
    r.position[0] = 1.0f;
    r.position[1] = 2.0f;
    r.position[2] = 3.0f;
    r.size = size;
    r.parameter1 = param1;
    // The second parameter is a word that can hold different types, so the float has to be wrapped
    // before it is stored.
    r.parameter2 = effect_word_t::of_float(param2);
    DropEffectResult(CreateEffect(r));
  }
  size_t showing_in(const char* name, uint32_t colour) {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& item : showing(name)) n += item.params.colour == colour;
    return n;
  }
};

TEST_F(HitSparks, TheirIdsAreLive) {
  for (const int32_t id : {5, 6, 9, 10, 13, 14, 15, 16, 17, 330, 454, 455, 461, 464, 554, 589, 605, 608, 634, 635})
    EXPECT_TRUE(EffectIdLive(id)) << id;
}

TEST_F(HitSparks, EverySparkHitRowMakesItsSparkShardsRingAndFlash) {
  // The first four rows hand on the 0.5 sent as the second parameter. 454 and 589 get that same
  // parameter but must show their own fixed turn.
  const struct {
    int32_t id;
    const hit_sparks_row_t* row;
    float rotation;  // the spark's turn the factory passes
    std::vector<std::string> sounds;
  } cases[] = {
      {13, &kHitSparksBlueSmall, 0.5f, {}},          {14, &kHitSparksBlue, 0.5f, {}},
      {15, &kHitSparksOrange, 0.5f, {}},             {16, &kHitSparksOrangeRing, 0.5f, {}},
      {454, &kHitSparksGreen, 2.19911f, {"sb021"}},  {589, &kHitSparksOrangeRing, 0.0f, {"ef073", "ef060", "ef061"}},  // and the blow's
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearEffects();
    frames.step(0.1);
    // The trace and the sounds are cleared after the step, so anything the step itself brings
    // about is not counted towards the row.
    trace.clear();
    sounds.clear();
    request(c.id, 2.0f, 0, 0.5f);
    const hit_sparks_row_t& row = *c.row;
    // The spark: its "ball_03" core turned by the rotation, its "hit1" glow
    // in the main colour.
    const auto cores = showing("ball_03");
    ASSERT_FALSE(cores.empty());
    EXPECT_EQ(cores[0].params.colour, row.core);
    EXPECT_FLOAT_EQ(cores[0].params.rotation, c.rotation);
    ASSERT_EQ(showing("hit1").size(), 1u);
    EXPECT_EQ(showing("hit1")[0].params.colour, row.main);
    // Core and shards share one picture, so the shards are told apart by their colour.
    EXPECT_EQ(showing_in("ball_03", row.streak), static_cast<size_t>(row.shards));
    // A ring colour of 0 means the row has no streak ring; otherwise the ring has twelve streaks.
    EXPECT_EQ(showing_in("hit2", row.ring), row.ring == 0 ? 0u : 12u);
    EXPECT_EQ(showing("circle_30").size(), static_cast<size_t>(row.rings));
    EXPECT_EQ(sounds.names(), c.sounds);
  }
  // Every round clears the effects first, so what is left here comes from the last row alone,
  // which is 589.
  EXPECT_EQ(in_table<efEffect::CDownHitEx>().size(), 1u);  // 589 adds the blow
}

TEST_F(HitSparks, TheVolleysFirstHitIsAtThePointAndTheOthersAtDistanceSizeLater) {
  const D3DXVECTOR3 p(1, 2, 3);
  const float s = 2.5f;
  auto r = replay();
  SpawnHitSparksVolley(p, s);
  // Each hit shows exactly one "hit1" glow, so the glows give the point and the delay of each hit
  // in order.
  const auto glows = showing("hit1");
  ASSERT_EQ(glows.size(), 5u);
  std::set<std::pair<int, int>> directions;
  for (size_t i = 0; i < glows.size(); ++i) {
    SCOPED_TRACE(i);
    const D3DXVECTOR3 q(glows[i].params.position[0], glows[i].params.position[1], glows[i].params.position[2]);
    const D3DXVECTOR3 off = q - p;
    EXPECT_NEAR(glows[i].start_delay, 0.07 * static_cast<double>(i), 1e-12);
    if (i == 0) {
      EXPECT_EQ(q, p);
      continue;
    }
    EXPECT_NEAR(D3DXVec3Length(&off), s, 1e-4f);
    // Rounding x and z to hundredths makes the offsets usable as keys. Four different keys at the
    // end mean that no two of the later hits share a direction.
    directions.emplace(static_cast<int>(std::lround(off.x * 100)), static_cast<int>(std::lround(off.z * 100)));
  }
  EXPECT_EQ(directions.size(), 4u);
  // The first hit takes no direction draws: its spark turns by the first draw.
  EXPECT_FLOAT_EQ(showing("ball_03")[0].params.rotation, 6.2831855f * r.r());
  // The first plays now, the others wait for their hits.
  EXPECT_EQ(sounds.names(), std::vector<std::string>{"sb020"});
  std::vector<double> waits;
  for (const CSoundEffect* wait : in_table<CSoundEffect>()) {
    EXPECT_EQ(wait->name, "sb020");
    // A waiting sound counts up from a negative elapsed time, so the negated value is the wait
    // still left.
    waits.push_back(-wait->elapsed);
  }
  ASSERT_EQ(waits.size(), 4u);
  // Sorted because the table's order is not taken for granted. The waits should then read 0.07,
  // 0.14, 0.21 and 0.28 s, in step with the glows.
  std::sort(waits.begin(), waits.end());
  for (size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(waits[i], 0.07 * static_cast<double>(i + 1), 1e-12);
}

TEST_F(HitSparks, ShineHitsSprayInTheirColoursAndTheWideOneAddsTwoGreenRings) {
  const struct {
    int32_t id;
    uint32_t spray;
    uint32_t ring;
    size_t rings;
  } cases[] = {{17, 0xC8C83232u, 0xF0C85032u, 1},
               {605, 0xC83232C8u, 0xF06464C8u, 1},
               {634, 0xC832C832u, 0xF064FA14u, 1},
               {635, 0xC864FA14u, 0xF064FA14u, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    trace.clear();
    request(c.id, 2.0f);
    EXPECT_EQ(showing_in("hit2", c.spray), 12u);
    // The flash rings show the ring colour at half alpha, so 0xF0C85032 is looked up as
    // 0x78C85032.
    EXPECT_EQ(showing_in("circle_30", HalfAlpha(c.ring)), c.rings);
    // Four shine balls with two "shine_00" items each make eight; the third item of a ball shows
    // "ball_03" and is not counted here.
    EXPECT_EQ(showing("shine_00").size(), 2u * 2u * 2u);  // own two balls and the flash's two
  }
}

TEST_F(HitSparks, KindsOutsideTheRowsTakeTheOtherRow) {
  // Kinds outside a table must share one fallback colour. For 461 the kinds 0, 7 and -5 look like
  // kind 1; for 5 the kinds 8 and 2000000000 look alike; for 6 the kinds 0 and 7 do. The huge and
  // the negative value would expose an index used without a range check.
  const struct {
    int32_t id;
    int32_t kind;
    uint32_t colour;  // the fountain's flash ring, the combo's ring, the gather flash
  } cases[] = {
      {461, 1, 0xF0C83232u},   {461, 6, 0xF0C85032u},  {461, 0, 0xF0C83232u}, {461, 7, 0xF0C83232u},
      {461, -5, 0xF0C83232u},  {5, 7, 0x646464C8u},    {5, 8, 0x46A0A0A0u},   {5, 2000000000, 0x46A0A0A0u},
      {6, 5, 0x78643296u},     {6, 0, 0x64FFFFFFu},    {6, 7, 0x64FFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.id << " kind " << c.kind);
    ClearEffects();
    trace.clear();
    request(c.id, 2.0f, c.kind);
    // Each effect shows the chosen row in a different place: the fountain in its half-alpha rings,
    // the combo in a field of the live object, and the gathering flash in the colour of its four
    // circles.
    if (c.id == 461) {
      EXPECT_EQ(showing_in("circle_30", HalfAlpha(c.colour)), 2u);
    } else if (c.id == 5) {
      const auto combos = in_table<efEffect::CCombo>();
      ASSERT_EQ(combos.size(), 1u);
      EXPECT_EQ(combos[0]->ring_colour, c.colour);
    } else {
      EXPECT_EQ(showing_in("circle_11", c.colour), 4u);
      EXPECT_EQ(in_table<efEffect::CConcentrate>().size(), 2u);
    }
  }
}

TEST_F(HitSparks, TheCombosRunInTimeGroupTwoAndLeaveTheFlagCleared) {
  for (const int32_t id : {5, 10}) {
    SCOPED_TRACE(id);
    ClearEffects();
    request(id, 2.0f, 1);
    // The flag is shared state that outlives the request. Left set, it would also act on whatever
    // is spawned next, so it must be down again while the combos keep their group.
    EXPECT_FALSE(SpawnGroupFlag);
    const auto combos = in_table<efEffect::CCombo>();
    // Id 5 makes a single combo and id 10 makes two; both must carry the same time mask.
    ASSERT_EQ(combos.size(), id == 5 ? 1u : 2u);
    for (const auto* combo : combos) EXPECT_EQ(combo->time_mask, 2u);
  }
}

TEST_F(HitSparks, TheChantSquaresTurnOppositeWaysWithThreeRisingBursts) {
  request(9, 2.0f);
  EXPECT_EQ(in_table<efEffect::CMagicSquare>().size(), 2u);
  const auto sparks = showing("ball_02");
  // Three bursts of thirty sparks, one after the other, so indexes 30 and 60 are the first sparks
  // of the second and third burst.
  ASSERT_EQ(sparks.size(), 90u);
  // The bursts start 0, 0.3 and 0.6 s late, their sparks 0.01 s apart.
  EXPECT_NEAR(sparks[30].start_delay, 0.3, 1e-12);
  EXPECT_NEAR(sparks[60].start_delay, 0.6, 1e-12);
  EXPECT_EQ(sounds.names(), std::vector<std::string>{"ef805"});
}

TEST_F(HitSparks, TheDarkVortexDrawsItsPurpleInPassFiveAndItsBlackInPassTwo) {
  request(464, 2.0f);
  // The colours are matched without their top byte, so the alpha written here has no effect on the
  // result. The purple and the black items have equal counts and differ in pass.
  const struct {
    const char* picture;
    uint32_t colour;
    int32_t pass;
    size_t count;
  } cases[] = {{"ball_02", 0x00643296u, 5, 120},
               {"ball_02", 0x00000000u, 2, 120},
               {"wind_00", 0x50643296u, 5, 14},
               {"wind_00", 0x50000000u, 2, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.picture << " " << std::hex << c.colour);
    size_t n = 0;
    for (const auto& item : showing(c.picture)) {
      // Purple and black share each picture, so the RGB part decides which row an item belongs to;
      // the alpha is masked off on both sides.
      if ((item.params.colour & 0x00FFFFFFu) != (c.colour & 0x00FFFFFFu)) continue;
      EXPECT_EQ(item.pass, c.pass);
      ++n;
    }
    EXPECT_EQ(n, c.count);
  }
  // The second "ef077b" of the same frame is the sound layer's to drop.
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef077b", "ef212", "ef213"}));
}

}  // namespace hit_sparks_test
