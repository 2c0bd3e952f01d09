// Elemental rows: the row's spacing (never below 4) and its pairs' sizes and
// delays along the world x axis whatever the camera, kinds outside the
// table spawning nothing, the row sounds of each set and count, what the
// factory's eighteen spells make, and the triple circle flash.
#include "effect/catalogue/element_rows/element_rows.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "../charm_seals/seals_fixture.h"
#include "effect/catalogue/fire/fire_bombs.h"
#include "effect/catalogue/wind/wind.h"
#include "effect/factory/effect_factory.h"

namespace element_rows_test {

using efEffect::CFire;
using efEffect::CWindSonic;

// Spawns rows either straight through SpawnElementRow, which takes a set, size, kind and count, or
// through CreateEffect with a spell id, then reads back what was left behind. Fires and wind
// sonics are found in the effect table, other pictures in the trace, and sounds in the recorder in
// playing order. These stores keep their contents between spawns, so a looped test empties the
// ones it compares before the next case.
class ElementRows : public seals_test::seals_fixture_t {
 protected:
  // Turns literals into strings so that whole sound lists compare by content and order, not by
  // pointer.
  static std::vector<std::string> names_of(std::initializer_list<const char*> names) {
    return std::vector<std::string>(names.begin(), names.end());
  }
};

TEST_F(ElementRows, ARowOfSevenStandsAlongWorldXSpacedByTheSizeButNeverBelowFour) {
  struct case_t {
    float s;
    float g;
    D3DXVECTOR3 eye;
  };
  // Sizes 2 and 3.99 fall under the floor and still stand 4 apart; 4 sits on it, and 10 spaces by
  // itself. The eye moves between cases while the expected positions take no account of it.
  const case_t cases[] = {{2.0f, 4.0f, {0, 10, -20}},
                          {3.99f, 4.0f, {25, 3, 8}},
                          {4.0f, 4.0f, {0, 10, -20}},
                          {10.0f, 10.0f, {-30, 40, 5}}};
  const D3DXVECTOR3 p(1, 2, 3);
  // The three arrays share one index: the centre first, then pairs going outward with the +x side
  // before the -x side. A change in spawn order would break these checks even if the row looked
  // the same.
  const float out[] = {0, 1, -1, 2, -2, 3, -3};
  const float scale[] = {1.0f, 0.9f, 0.9f, 0.8f, 0.8f, 0.7f, 0.7f};
  const double delay[] = {0, 0.18, 0.18, 0.36, 0.36, 0.54, 0.54};
  for (const case_t& c : cases) {
    ClearEffects();
    look(c.eye, p);
    DropEffectResult(CreateEffect(request_of(620, p, c.s)));
    const auto fires = in_table<CFire>();
    ASSERT_EQ(fires.size(), 7u) << c.s;
    for (size_t i = 0; i < 7; ++i) {
      const CFire& f = *fires[i];
      // The fire's size follows the raw S, not the floored gap. At S = 2 the centre is 0.8 × 1 × 2
      // + 0.1 = 1.7 wide though its neighbours stand 4 away; at S = 10 the outer pair is 0.8 × 0.7
      // × 10 + 0.1 = 5.7.
      const float x = 0.8f * scale[i] * c.s + 0.1f;
      EXPECT_FLOAT_EQ(f.position.x, p.x + out[i] * c.g) << c.s << " " << i;
      EXPECT_EQ(f.position.y, p.y);
      EXPECT_EQ(f.position.z, p.z);
      // A delay is held as negative elapsed time, so the outermost pair starts at -0.54 and has to
      // count up to zero first.
      EXPECT_DOUBLE_EQ(f.elapsed, -delay[i]);
      EXPECT_FLOAT_EQ(f.smoke_size, x);
      EXPECT_FLOAT_EQ(f.ring_size, x);
      EXPECT_FLOAT_EQ(f.flame_size, x / 7.0f);
      EXPECT_FLOAT_EQ(f.flame_spread, 3.0f * x);
      EXPECT_EQ(f.flame_limit, 10);
      EXPECT_EQ(f.smoke_colour, 0xA0C85032u);
      EXPECT_EQ(f.flame_colour, 0xC8F0321Fu);
      EXPECT_EQ(f.pass_flag, 1);
      EXPECT_DOUBLE_EQ(f.flame_interval, 0.035);
      EXPECT_DOUBLE_EQ(f.flame_lifetime, 1.4);
    }
  }
  // S = 10: the outermost pair 30 units out.
  EXPECT_FLOAT_EQ(in_table<CFire>()[6]->position.x, p.x - 30.0f);
}

TEST_F(ElementRows, KindsOutsideTheTableAndKindFourSpawnNothing) {
  // Kind 4 is a gap among the small numbers, and the two integer extremes would expose a range
  // check that wraps.
  for (const int32_t kind : {4, 9, 7, -1, INT_MIN, INT_MAX}) {
    ClearEffects();
    trace.clear();
    sounds.clear();
    effect_test::draw_counter_t draws;
    // Set 1 with count 3 does play row sounds for a valid kind, so the silence expected here shows
    // that a bad kind stops the sounds as well as the shapes.
    SpawnElementRow(D3DXVECTOR3(0, 0, 0), 1, 2.0f, kind, 3);
    EXPECT_TRUE(effect_table.empty()) << kind;
    EXPECT_TRUE(trace.items().empty()) << kind;
    EXPECT_TRUE(sounds.names().empty()) << kind;
    EXPECT_EQ(draws.draws(), 0) << kind;
  }
}

TEST_F(ElementRows, EachSetPlaysItsRowSoundsForTheCount) {
  struct case_t {
    int32_t set, count;
    std::vector<std::string> row;
  };
  // Within a set, a higher count extends the shorter list instead of replacing it. Set 5 is silent
  // even at count 3, like 0 and 8 on either side of the sets that have sounds.
  const case_t cases[] = {
      {1, 1, {}},
      {1, 2, names_of({"ef704"})},
      {1, 3, names_of({"ef704", "ef703", "ef077"})},
      {2, 3, names_of({"ef933", "ef060", "ef061", "ef082", "ef077"})},
      {3, 3, names_of({"ef121", "ef077"})},
      {4, 2, names_of({"ef153", "ef931", "ef930b"})},
      {4, 3, names_of({"ef153", "ef931", "ef930b", "ef803"})},
      {5, 3, {}},
      {6, 3, names_of({"ef073", "ef810", "ef803", "ef806", "ef077"})},
      {7, 2, names_of({"ef806", "ef803"})},
      {7, 3, names_of({"ef806", "ef803", "ef382"})},
      {0, 3, {}},
      {8, 3, {}},
  };
  for (const case_t& c : cases) {
    ClearEffects();
    sounds.clear();
    // Kind stays 0 while the set varies, so the same two fire sounds lead each expected list and
    // the remainder depends on set and count alone.
    SpawnElementRow(D3DXVECTOR3(0, 0, 0), c.set, 2.0f, 0, c.count);
    // The centre's fire sounds, then the row's; the pairs' wait their delays.
    std::vector<std::string> expected = names_of({"ef063", "ef064"});
    expected.insert(expected.end(), c.row.begin(), c.row.end());
    EXPECT_EQ(sounds.names(), expected) << c.set << " " << c.count;
    // Count picks the number of pairs around the centre: 1 gives none, 2 gives two pairs (5
    // fires), 3 gives three (7 fires).
    EXPECT_EQ(in_table<CFire>().size(), c.count == 3 ? 7u : c.count == 2 ? 5u : 1u);
  }
  // "ef077" at 90 %, quieter than "ef703" at 100 %.
  ClearEffects();
  sounds.clear();
  SpawnElementRow(D3DXVECTOR3(0, 0, 0), 1, 2.0f, 0, 3);
  const auto& plays = sounds.plays();
  // Stops the test before plays[3] and plays[4] are read from a shorter list; the two centre
  // sounds and "ef704" fill indices 0 to 2.
  ASSERT_EQ(plays.size(), 5u);
  EXPECT_EQ(plays[3].name, "ef703");
  EXPECT_LT(plays[4].volume, plays[3].volume);
}

TEST_F(ElementRows, TheFactorySpellsRunTheirKindAtTheirStrength) {
  struct case_t {
    int32_t id;
    size_t fires, sonics;
    std::vector<std::string> sounds;
  };
  // Ids run in threes, one kind per triple, at counts 1, 2 and 3. That is why the fires and sonics
  // go 1, 5, 7 and the sounds grow down a triple.
  const case_t cases[] = {
      {618, 1, 0, names_of({"ef063", "ef064"})},
      {619, 5, 0, names_of({"ef063", "ef064", "ef704"})},
      {620, 7, 0, names_of({"ef063", "ef064", "ef704", "ef703", "ef077"})},
      {592, 0, 0, names_of({"ef105"})},
      {593, 0, 0, names_of({"ef105", "ef933"})},
      {594, 0, 0, names_of({"ef105", "ef933", "ef060", "ef061", "ef082", "ef077"})},
      // The ice shot has only the crystal group's own sounds.
      {621, 0, 0, names_of({"ef376", "ef051"})},
      {622, 0, 0, names_of({"ef376", "ef051", "ef806", "ef803"})},
      {623, 0, 0, names_of({"ef376", "ef051", "ef806", "ef803", "ef382"})},
      {624, 0, 0, names_of({"ef153", "ef931"})},
      {625, 0, 0, names_of({"ef153", "ef931", "ef930b"})},
      {626, 0, 0, names_of({"ef153", "ef931", "ef930b", "ef803"})},
      {627, 0, 0, names_of({"ef060", "ef061"})},
      {628, 0, 0, names_of({"ef060", "ef061", "ef073", "ef810", "ef803", "ef806"})},
      {629, 0, 0, names_of({"ef060", "ef061", "ef073", "ef810", "ef803", "ef806", "ef077"})},
      {630, 0, 1, names_of({"ef933", "ef810"})},
      {631, 0, 5, names_of({"ef933", "ef810", "ef121"})},
      {632, 0, 7, names_of({"ef933", "ef810", "ef121", "ef077"})},
  };
  for (const case_t& c : cases) {
    ClearEffects();
    trace.clear();
    sounds.clear();
    ASSERT_TRUE(EffectIdLive(c.id)) << c.id;
    // These spells hand nothing back: their effects already belong to the table, so the caller has
    // nothing to release.
    EXPECT_EQ(CreateEffect(request_of(c.id, D3DXVECTOR3(0, 0, 0), 2.0f)), nullptr);
    EXPECT_EQ(in_table<CFire>().size(), c.fires) << c.id;
    EXPECT_EQ(in_table<CWindSonic>().size(), c.sonics) << c.id;
    EXPECT_EQ(sounds.names(), c.sounds) << c.id;
    // Fails when the trace, the fires and the sonics are all empty. Kinds with neither fires nor
    // sonics must therefore have traced something.
    EXPECT_FALSE(trace.items().empty() && c.fires == 0 && c.sonics == 0) << c.id << " made nothing";
  }
  // The single wind shot: 1.1 S + 0.3 at 0.6 opacity, with its trail.
  ClearEffects();
  // Made afresh because the loop ends on 632, which leaves seven sonics. With S = 2 the size is
  // 1.1 × 2 + 0.3 = 2.5, and the alpha is 0.6 × 255 = 153.
  DropEffectResult(CreateEffect(request_of(630, D3DXVECTOR3(0, 0, 0), 2.0f)));
  const auto sonics = in_table<CWindSonic>();
  ASSERT_EQ(sonics.size(), 1u);
  EXPECT_FLOAT_EQ(sonics[0]->size, 2.5f);
  EXPECT_EQ(sonics[0]->alpha, 153);
  EXPECT_EQ(sonics[0]->trail, 1);
}

TEST_F(ElementRows, TheTripleFlashShowsThreeWhiteCirclesThenThreeFainter) {
  const float s = 3.0f;
  ASSERT_TRUE(EffectIdLive(579));
  DropEffectResult(CreateEffect(request_of(579, D3DXVECTOR3(1, 2, 3), s)));
  const auto white = items_of("circle_02");
  const auto faint = items_of("circle_11");
  ASSERT_EQ(white.size(), 3u);
  ASSERT_EQ(faint.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The step is a third of the 0.13 s lifetime, so the white circles overlap. The first faint
    // one starts at 0.104, before the first white one has ended.
    const double d = 0.043333333 * static_cast<double>(i);
    EXPECT_DOUBLE_EQ(white[i].start_delay, d);
    EXPECT_DOUBLE_EQ(faint[i].start_delay, 0.104 + d);
    EXPECT_DOUBLE_EQ(white[i].lifetime, 0.13);
    EXPECT_EQ(white[i].params.colour, 0xFFFFFFFFu);
    EXPECT_EQ(faint[i].params.colour, 0xA0FFFFFFu);
    EXPECT_FLOAT_EQ(faint[i].params.size[1], s);
    EXPECT_EQ(faint[i].pass, 5);
    EXPECT_FLOAT_EQ(faint[i].opacity.a[0], 0.2f);
    EXPECT_FLOAT_EQ(faint[i].opacity.b[0], 0.9f);
  }
  // The last fades out at about 0.32 s.
  EXPECT_NEAR(faint[2].start_delay + faint[2].lifetime, 0.32, 0.001);
}

}  // namespace element_rows_test
