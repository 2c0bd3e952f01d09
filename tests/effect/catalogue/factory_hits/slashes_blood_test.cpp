// The cross slash lays its three slash pairs across the camera's horizontal
// view; the blood splashes are sprite-sheet items in pass 2 starting at
// their frames; the skill circles are at least 3 wide with rings four times
// as high, in the colour of their kind.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/catalogue/factory_hits/factory_hits.h"
#include "effect/catalogue/status/skill_circle.h"
#include "effect/render/sprite_sheet.h"
#include "effect/render/vertex_mgr.h"
#include "hits_fixture.h"

namespace slashes_blood_test {

// Each test spawns effects and reads what they made from the fixture's trace, which lists items in
// creation order, so an index alone says which block an item belongs to. State the trace lacks,
// such as sprite frames and circle fields, is read from the live objects in the pass manager or
// effect table. Cases share one fixture, so trace, sounds and effects have to be cleared between
// them before counts mean anything. Where random draws matter, the engine is reseeded and a replay
// takes the same draws in the same order.
class Slashes : public hits_fixture::hits_fixture_t {};

// Only the horizontal part of the view may turn the offset: the raised eye at (0, 8, -10) expects
// the same o as the level one at (0, 0, -10). Straight down has no horizontal part at all, and
// there the expected offset is again that of looking along +z.
TEST_F(Slashes, TheCrossSlashLiesAcrossTheHorizontalView) {
  const float a = 0.5f, s = 2.0f;
  // The offset leans 0.4 pi (72 degrees) back from the slash angle: a = 0.5 gives b = -0.757, so o
  // is about (-0.82, 0.87, 0) when looking along +z, with length 0.6 × 2 = 1.2.
  const float b = a - 1.2566371f;
  const struct {
    const char* name;
    D3DXVECTOR3 eye;
    D3DXVECTOR3 offset;  // o
  } cases[] = {
      {"looking along +z", {0, 0, -10}, {0.6f * s * std::sin(b), 0.6f * s * std::cos(b), 0}},
      {"from above and behind", {0, 8, -10}, {0.6f * s * std::sin(b), 0.6f * s * std::cos(b), 0}},
      {"looking along +x", {-10, 0, 0}, {0, 0.6f * s * std::cos(b), -0.6f * s * std::sin(b)}},
      {"looking straight down", {0, 10, 0}, {0.6f * s * std::sin(b), 0.6f * s * std::cos(b), 0}},
  };
  const D3DXVECTOR3 p(1, 2, 3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The camera has to be set before the request, because the slash places are worked out from
    // the view while the effect is created.
    look(c.eye, D3DXVECTOR3(0, 0, 0));
    trace.clear();
    effect_test::draw_counter_t draws;
    EffectRequest q = request(595, s);
    q.parameter2 = effect_word_t::of_float(a);
    CreateEffect(q);
    // Only the eight shards draw, seven values each, so slashes, flash and shine balls must stay
    // free of random values or this count of 56 changes.
    EXPECT_EQ(draws.draws(), 8 * 7);
    // Slash pairs (12), shards (8), a one-ring flash (8), four shine balls (12).
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), 40u);
    for (int half = 0; half < 2; ++half) {
      for (int place = 0; place < 3; ++place) {
        // Places 0, 1 and 2 become p - o, p and p + o, so the middle pair sits on the request
        // position whatever the camera does.
        const D3DXVECTOR3 at = p + static_cast<float>(place - 1) * c.offset;
        for (int i = 0; i < 2; ++i) {
          // The halves follow each other as blocks of six, with two slashes at each place: half 1,
          // place 2, slash 1 is item 6 + 4 + 1 = 11, the last before the shards.
          const auto& slash = items[static_cast<size_t>(6 * half + 2 * place + i)];
          SCOPED_TRACE(testing::Message() << "half " << half << " place " << place << " pair " << i);
          EXPECT_NEAR(slash.params.position[0], at.x, 1e-4f);
          EXPECT_NEAR(slash.params.position[1], at.y, 1e-4f);
          EXPECT_NEAR(slash.params.position[2], at.z, 1e-4f);
          // The second half lies at the same three places turned by half a turn, so that each
          // slash has a counterpart pointing the other way.
          EXPECT_FLOAT_EQ(slash.params.rotation, half ? a + 3.1415927f : a);
          EXPECT_FLOAT_EQ(slash.params.pivot[1], -2.0f - 0.1f * static_cast<float>(i));
          EXPECT_DOUBLE_EQ(slash.start_delay, 0.02 * i);
          // s' = 3, w = 0.2 × 3 × 1.2.
          EXPECT_FLOAT_EQ(slash.params.size[0], 0.72f / 3.0f);
          EXPECT_FLOAT_EQ(slash.params.size[1], 3.0f);
          EXPECT_FLOAT_EQ(slash.size.a[0], 0.72f);
        }
      }
    }
    // Shards, flash and shine wait until at least 0.2 s, well after the later slash of each pair
    // has started at 0.02 s.
    for (size_t i = 12; i < 40; ++i) EXPECT_GE(items[i].start_delay, 0.2) << i;
    // The four shine balls: 1.65 s and 2.2 s at p − o, then at p + o.
    const D3DXVECTOR3 shine_at[4] = {p - c.offset, p - c.offset, p + c.offset, p + c.offset};
    const float shine_size[4] = {1.65f * s, 2.2f * s, 1.65f * s, 2.2f * s};
    for (size_t k = 0; k < 4; ++k) {
      // The shine balls begin at item 12 + 8 + 8 = 28 with three items each, so k picks items 28,
      // 31, 34 and 37. The item checked is 0.6 of its ball's size: 1.65 × 2 = 3.3 gives 1.98.
      const auto& glow = items[28 + 3 * k];
      EXPECT_NEAR(glow.params.position[0], shine_at[k].x, 1e-4f) << k;
      EXPECT_NEAR(glow.params.position[2], shine_at[k].z, 1e-4f) << k;
      EXPECT_FLOAT_EQ(glow.params.size[0], 0.6f * shine_size[k]) << k;
    }
    ClearEffects();
  }
}

// Twelve splashes per id share size, turn and timing rules; the ids differ in how often the early
// frame is used and in the extra wide splash of id 174.
TEST_F(Slashes, BloodSplashesStartAtTheirFrames) {
  provide_pictures({"blood_00"});
  const struct {
    int32_t id;
    int every;  // frame 4 for every `every`-th splash, else 12
    size_t items;
  } cases[] = {{173, 4, 12}, {174, 2, 13}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ClearEffects();
    trace.clear();
    // Without the reseed, the second id would go on from where the first left the engine, and the
    // replay below would no longer match its draws.
    effect_test::seed_engine(kSeed[0], kSeed[1], kSeed[2], kSeed[3]);
    CreateEffect(request(c.id, 2.0f));
    const auto& items = trace.items();
    ASSERT_EQ(items.size(), c.items);
    ASSERT_NE(vertex_mgr_table[2], nullptr);
    std::vector<const CBBSprite*> sprites;
    // The trace holds no sprite-sheet data, so the sprites come from the pass 2 slots. This pairs
    // sprite i with item i, which needs slots filled in creation order; a billboard of another
    // class becomes null and stops the test below.
    for (const CBillboard* item : vertex_mgr_table[2]->slots)
      if (item) sprites.push_back(dynamic_cast<const CBBSprite*>(item));
    ASSERT_EQ(sprites.size(), c.items);
    hits_fixture::replay_t replay = this->replay();
    for (size_t i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      // Size is drawn before rotation for each splash, and swapping the two would mismatch both. A
      // draw of 0.5 gives z = 0.45 × 2 = 0.9, growing to 1.8.
      const float z = (0.3f + 0.3f * replay.r()) * 2.0f;
      const float rotation = 6.2831855f * replay.r();
      EXPECT_EQ(items[i].pass, 2);
      EXPECT_NE(items[i].texture.find("blood_00"), std::string::npos);
      EXPECT_FLOAT_EQ(items[i].params.size[0], z);
      EXPECT_FLOAT_EQ(items[i].params.rotation, rotation);
      EXPECT_FLOAT_EQ(items[i].size.a[0], 2 * z);
      EXPECT_EQ(items[i].params.pivot[1], 0.9f);
      EXPECT_EQ(items[i].pivot.a[1], 1.1f);
      EXPECT_DOUBLE_EQ(items[i].start_delay, 0.005 * static_cast<double>(i));
      ASSERT_NE(sprites[i], nullptr);
      // With every = 4, splashes 0, 4 and 8 start at frame 4; with every = 2, all the even ones
      // do.
      EXPECT_EQ(sprites[i]->anim.first_frame, i % static_cast<size_t>(c.every) == 0 ? 4u : 12u);
      EXPECT_EQ(sprites[i]->anim.mode, kSpriteHold);
      EXPECT_EQ(sprites[i]->anim.frame_count, 4u);
      EXPECT_EQ(sprites[i]->anim.columns, 4u);
    }
    if (c.items == 13) {
      // The burst's wide splash from frame 0, without delay or pivot change.
      EXPECT_FLOAT_EQ(items[12].params.size[0], 1.8f);
      EXPECT_FLOAT_EQ(items[12].size.a[0], 3.6f);
      EXPECT_EQ(items[12].params.rotation, 0.0f);
      EXPECT_EQ(items[12].start_delay, 0.0);
      EXPECT_TRUE(items[12].pivot.empty());
      EXPECT_EQ(sprites[12]->anim.first_frame, 0u);
    }
  }
}

class SkillCircles : public hits_fixture::hits_fixture_t {};

// The minimum must also catch NaN, for which every ordered comparison is false: taking the size
// only when it is greater than 3 gives 3 for NaN, whereas replacing it only when it is less than 3
// would let NaN through.
TEST_F(SkillCircles, AtLeastThreeWideWithRingsFourTimesAsHigh) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float size, expected;
  } cases[] = {{2.0f, 3.0f}, {0.0f, 3.0f}, {-5.0f, 3.0f}, {3.0f, 3.0f}, {5.0f, 5.0f}, {nan, 3.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    ClearEffects();
    sounds.clear();
    efEffect::CSkill* circle = SpawnSkillCircleKind(D3DXVECTOR3(1, 0, 2), 2, c.size);
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->size, c.expected);
    EXPECT_EQ(circle->ring_height, 4 * c.expected);
    EXPECT_EQ(circle->time_scale, 1.2);
    EXPECT_EQ(circle->colour, 0xC86464C8u);
    EXPECT_EQ(circle->position, D3DXVECTOR3(1, 0, 2));
    EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef802"}));
  }
  // Through the factory: id 510 reads the kind from parameter 1.
  const struct {
    int32_t kind;
    uint32_t colour;
  } kinds[] = {{1, 0xC8C85032}, {2, 0xC86464C8}, {3, 0xA064FA14}, {4, 0xC8969632}, {5, 0xC8643296},
               {6, 0xC8C86432}, {7, 0xC86464C8}, {0, 0xC8FFFFFF}, {8, 0xC8FFFFFF}, {-1, 0xC8FFFFFF}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    ClearEffects();
    // Size 2 is below the minimum on purpose, so the factory path is shown to apply it too: width
    // 3 and rings 12 high.
    EffectRequest q = request(510, 2.0f);
    // Kinds 2 and 7 share a colour, and kinds outside 1 to 7 fall back to white at the same alpha
    // as most rows.
    q.parameter1 = k.kind;
    CreateEffect(q);
    const auto circles = in_table<efEffect::CSkill>();
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0]->colour, k.colour);
    EXPECT_EQ(circles[0]->size, 3.0f);
    EXPECT_EQ(circles[0]->ring_height, 12.0f);
  }
  // Id 511: the blue one, at time scale 1.
  ClearEffects();
  sounds.clear();
  // A size above 3 passes through unchanged, so the rings are 4 × 4 = 16 high.
  CreateEffect(request(511, 4.0f));
  const auto blue = in_table<efEffect::CSkill>();
  ASSERT_EQ(blue.size(), 1u);
  EXPECT_EQ(blue[0]->colour, 0x006464C8u);
  EXPECT_EQ(blue[0]->time_scale, 1.0);
  EXPECT_EQ(blue[0]->size, 4.0f);
  EXPECT_EQ(blue[0]->ring_height, 16.0f);
  EXPECT_EQ(sounds.names(), (std::vector<std::string>{"ef107"}));
}

}  // namespace slashes_blood_test
