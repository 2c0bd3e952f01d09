// Explosions: pieces per tick on a growing ring or ball, a burst inside the
// start radius, the end at the duration (at once for none), and the flat
// family's colours and sounds.
#include "effect/smoke/explode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/render/vertex_mgr.h"
#include "effect/smoke/smoke_builders.h"
#include "effect/tween/tweens.h"
#include "smoke_fixture.h"

namespace explode_test {

// Explosions are stepped through the frame clock and judged by the pieces the spawn trace records.
// Each test builds an effect, most of them by a spawner and one by the constructor, then steps by
// 0.0 and by a measured time. Where and how many pieces appear gives the tick length and the
// radius at each tick, and whether the effect is still in the table gives its end. Fields that the
// trace does not show are read from the live items or from the effect itself.
class Explode : public smoke_test::smoke_fixture_t {};

TEST_F(Explode, PiecesPerStepAreFourPerTick) {
  const struct {
    uint8_t solid;
    double step;
    size_t pieces;
  } cases[] = {{0, 0.1, 4}, {0, 0.25, 8}, {1, 0.1, 8}, {1, 0.25, 20}, {0, 0.05, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.solid) << ' ' << c.step);
    trace.clear();
    efEffect::SpawnExplode(D3DXVECTOR3(0, 0, 0), c.solid, 1.0f, 0.0f, 5.0f, 0xFFFFFFFFu, 1, 2.0);
    frames.step(0.0);
    frames.step(c.step);
    EXPECT_EQ(trace.items().size(), c.pieces);
    // With a duration of 2.0 the effect outlives its step, so it is removed here or its later
    // pieces would be counted in the next case.
    ClearEffects();
  }
}

TEST_F(Explode, ARingGrowsFromTheStartToTheEndRadius) {
  const D3DXVECTOR3 p(1, 2, 3);
  auto* effect = efEffect::SpawnExplode(p, 0, 1.0f, 2.0f, 6.0f, 0x80FF0000u, 1, 1.0);
  frames.step(0.0);
  frames.step(0.5);  // ticks at 0.1 … 0.5: ρ = 2 + 4 (j × 0.1 + 0) / 1
  const auto& items = trace.items();
  ASSERT_EQ(items.size(), 20u);
  for (size_t i = 0; i < items.size(); ++i) {
    // The integer division i / 4 puts the four pieces of one tick on one radius. Pieces 0 to 3 use
    // 2, and pieces 16 to 19 use 2 + 4 × 4 × 0.1 = 3.6, so each tick takes the radius from the
    // time before it.
    const float rho = 2.0f + 4.0f * static_cast<float>(i / 4) * 0.1f;
    const float d = horizontal_distance(items[i].params.position, p);
    EXPECT_GT(d, 0.8f * rho - 1e-4f) << i;
    // Pieces scatter by a fifth to either side of the radius: at 3.6 they lie between 2.88 and
    // 4.32. The small margin absorbs float rounding.
    EXPECT_LE(d, 1.2f * rho + 1e-4f) << i;
    EXPECT_EQ(items[i].params.position[1], p.y);
    EXPECT_EQ(items[i].params.size[0], 0.0f);
    EXPECT_EQ(items[i].pass, 5);
  }
  EXPECT_TRUE(live(effect));
  frames.step(0.5);
  EXPECT_FALSE(live(effect));
}

TEST_F(Explode, ABurstStaysInsideTheStartRadiusAndEndsAtItsDuration) {
  const D3DXVECTOR3 p(0, 5, 0);
  for (uint8_t solid : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(solid));
    trace.clear();
    auto* effect =
        efEffect::SpawnExplode(p, solid, 1.0f, 3.0f, efEffect::CExplode::kBurst, 0xFFFFFFFFu, 0, 0.4);
    frames.step(0.0);
    int steps = 0;
    while (live(effect) && steps < 100) {
      frames.step(0.1);
      ++steps;
    }
    EXPECT_EQ(steps, 4);
    // An empty trace would pass the distance loop without checking anything, so it stops the test
    // here.
    ASSERT_FALSE(trace.items().empty());
    bool off_the_plane = false;
    for (const auto& item : trace.items()) {
      const D3DXVECTOR3 q(item.params.position[0], item.params.position[1], item.params.position[2]);
      const D3DXVECTOR3 offset = q - p;
      EXPECT_LE(D3DXVec3Length(&offset), 3.0f + 1e-4f);
      // The flag gathers over all pieces. The flat kind must keep the centre's height exactly on
      // each piece, while for the solid kind one piece off it is enough.
      off_the_plane |= q.y != p.y;
    }
    EXPECT_EQ(off_the_plane, solid != 0);
  }
}

TEST_F(Explode, NoUsableDurationEndsInTheFirstUpdateWithoutPieces) {
  for (double duration : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    auto* effect =
        efEffect::SpawnExplode(D3DXVECTOR3(0, 0, 0), 1, 1.0f, 0.0f, 5.0f, 0xFFFFFFFFu, 0, duration);
    frames.step(0.0);
    // Only addresses are compared, so the question can be asked of an effect that has already
    // gone.
    EXPECT_FALSE(live(effect)) << duration;
  }
  EXPECT_TRUE(trace.items().empty());
}

TEST_F(Explode, PiecesTakeTheMasksTheDepthFlagAndAScaledAlpha) {
  new efEffect::CExplode(D3DXVECTOR3(0, 0, 0), 4.0f, 0, 0xC8112233u, 0x6u, 1, 1.0, 2.0f, 0.0f);
  frames.step(0.0);
  frames.step(0.1);
  ASSERT_EQ(trace.items().size(), 4u);
  // The masks and the depth flag are read from the items themselves, in the manager of pass 5;
  // unused slots are null and skipped.
  for (CBillboard* item : vertex_mgr_table[5]->slots) {
    if (!item) continue;
    EXPECT_EQ(item->time_mask, 0x6u);
    EXPECT_EQ(item->draw_mask, 0x6u);
    EXPECT_EQ(item->depth_test, 1);
  }
  for (const auto& item : trace.items()) {
    // 200 × (100 + w mod 100) / 255.
    const uint32_t alpha = item.params.colour >> 24;
    EXPECT_GE(alpha, 78u);
    EXPECT_LE(alpha, 155u);
    EXPECT_EQ(item.params.colour & 0xFFFFFFu, 0x112233u);
    EXPECT_EQ(item.position.func, DriftVec3);
    // The final size is 0.7 to 1.4 times the piece size of 2.
    EXPECT_GE(item.size.a[0], 1.4f);
    EXPECT_LT(item.size.a[0], 2.8f);
  }
}

TEST_F(Explode, TheFlatFamilyDiffersOnlyInColour) {
  const struct {
    efEffect::CExplode* (*spawn)(const D3DXVECTOR3&, float);
    uint32_t colour;
  } cases[] = {
      {SpawnExplodeYellow, 0xFF969632u}, {SpawnExplodeRed, 0xFFC85032u}, {SpawnExplodePurple, 0xFF643296u}};
  for (const auto& c : cases) {
    effect_test::sound_recorder_t sounds;
    efEffect::CExplode* effect = c.spawn(D3DXVECTOR3(0, 0, 0), 4.0f);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->colour, c.colour);
    EXPECT_EQ(effect->solid, 0);
    EXPECT_EQ(effect->depth, 0);
    EXPECT_EQ(effect->mask, 0xFFFFFFFFu);
    EXPECT_EQ(effect->end_radius, 4.0f);
    EXPECT_EQ(effect->start_radius, 0.0f);
    EXPECT_EQ(effect->piece_size, 3.0f);  // max(2, 3)
    EXPECT_NEAR(effect->duration, 0.4, 1e-6);
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef060", "ef061"}));
    ClearEffects();
  }
  // A big one is capped at 0.8 s with pieces of half its size; a broken size
  // counts as 0 and ends at once.
  efEffect::CExplode* big = SpawnExplodeRed(D3DXVECTOR3(0, 0, 0), 20.0f);
  // The cap is met exactly, and the piece size is max(20 / 2, 3) = 10.
  EXPECT_EQ(big->duration, 0.8);
  EXPECT_EQ(big->piece_size, 10.0f);
  efEffect::CExplode* broken = SpawnExplodeRed(D3DXVECTOR3(0, 0, 0), std::numeric_limits<float>::infinity());
  frames.step(0.0);
  EXPECT_FALSE(live(broken));
}

}  // namespace explode_test
