// The item chain: each statement lands in its field or channel, callables run
// in statement order with one draw each, and a refused item runs none of its
// statements and takes no random draw.
#include "effect/recipes/item_builder.h"

#include <gtest/gtest.h>

#include <vector>

#include "effect/tween/random_points.h"
#include "support/effect_harness.h"

namespace item_builder_test {

using effect_test::draw_counter_t;
using effect_test::seed_engine;

class ItemBuilderTest : public effect_test::effect_fixture_t {};

// One long chain sets a different field or channel with each statement, so a statement that wrote
// to the wrong place would show up in the checks below. The values differ from one another where
// two statements could be confused, such as the two masks.
TEST_F(ItemBuilderTest, StatementsSetTheirFieldsAndChannels) {
  const BillboardParams params = ItemParams(D3DXVECTOR3(1, 2, 3), 4, 5, 0x80FF8040);
  // ItemParams is given neither a pivot nor a texture rectangle, so these two checks pin the
  // defaults it fills in.
  EXPECT_EQ(params.pivot[0], 0.0f);
  EXPECT_EQ(params.uv[2], 1.0f);
  CBillboard* item = a_billboard(2.0, params, 5)
                         .envelope(0.1, 0.7)
                         .size_to(EaseSqrt, 6.0f)
                         .pivot_to(EaseLinear, -1.0f, 1.0f)
                         .colour_to(EaseLinear, 0xFF00FF00u)
                         .rotate_to(EaseSquare, 3.0f)
                         .delay(0.25)
                         .depth(false)
                         .current_alpha(0)
                         .masks(2, 4)
                         .overtime(kOvertimeSize)
                         .item();
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->held());
  EXPECT_EQ(item->opacity_channel.func, TweenEnvelope);
  EXPECT_EQ(item->opacity_channel.ease, EaseLinear);
  EXPECT_FLOAT_EQ(item->opacity_channel.a[0], 0.1f);
  EXPECT_FLOAT_EQ(item->opacity_channel.b[0], 0.7f);
  EXPECT_EQ(item->size_channel.func, TweenVec2);
  EXPECT_EQ(item->size_channel.ease, EaseSqrt);
  // A single size serves both sides, whereas pivot_to below takes its two components separately.
  EXPECT_EQ(item->size_channel.a[0], 6.0f);
  EXPECT_EQ(item->size_channel.a[1], 6.0f);
  EXPECT_EQ(item->pivot_channel.a[0], -1.0f);
  EXPECT_EQ(item->pivot_channel.a[1], 1.0f);
  EXPECT_EQ(item->colour_channel.func, TweenVec4);
  // The packed colour has alpha in its top byte, but the channel holds r, g, b, a as fractions, so
  // 0xFF00FF00 becomes 0, 1, 0, 1 with alpha last.
  EXPECT_EQ(item->colour_channel.a[0], 0.0f);  // r
  EXPECT_EQ(item->colour_channel.a[1], 1.0f);  // g
  EXPECT_EQ(item->colour_channel.a[3], 1.0f);  // a
  EXPECT_EQ(item->rotation_channel.a[0], 3.0f);
  // A delay has no field of its own here: the item's clock starts below zero and has to climb
  // through the delay first.
  EXPECT_EQ(item->elapsed, -0.25);
  EXPECT_EQ(item->depth_test, 0);
  // Only the top byte of the starting colour 0x80FF8040 is replaced; the red, green and blue bytes
  // stay.
  EXPECT_EQ(item->current.colour, 0x00FF8040u);
  EXPECT_EQ(item->time_mask, 2u);
  EXPECT_EQ(item->draw_mask, 4u);
  EXPECT_EQ(item->overtime, kOvertimeSize);

  // The position statements share the position channel: the last one holds.
  CBillboard* flying = a_billboard(1.0, params, 5)
                           .move_to(EaseLinear, D3DXVECTOR3(7, 8, 9))
                           .fly(EaseSqrt, D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(0, -9, 0))
                           .item();
  ASSERT_NE(flying, nullptr);
  EXPECT_EQ(flying->position_channel.func, AccelerateVec3);
  // The 3 comes from the velocity given to fly; the 9 that move_to put in the same place is gone.
  EXPECT_EQ(flying->position_channel.a[2], 3.0f);
  EXPECT_EQ(flying->position_channel.b[1], -9.0f);
  CBillboard* drifting = a_billboard(1.0, params, 5).drift(EaseLinear, D3DXVECTOR3(0, 1, 0)).item();
  ASSERT_NE(drifting, nullptr);
  EXPECT_EQ(drifting->position_channel.func, DriftVec3);
  EXPECT_EQ(drifting->position_channel.a[1], 1.0f);
}

TEST_F(ItemBuilderTest, CallablesRunOnceEachInStatementOrder) {
  std::vector<int> order;
  // Makes a callable that logs its id when it is run, not when it is made. C++ leaves the order in
  // which arguments are evaluated open, but that cannot disturb the log, as building the callables
  // records nothing. The id and value are captured by copy because they are gone once next
  // returns; order outlives the chain and is captured by reference.
  const auto next = [&](int id, float value) {
    return [&order, id, value] {
      order.push_back(id);
      return value;
    };
  };
  CBillboard* item = a_billboard(1.0, ItemParams(D3DXVECTOR3(0, 0, 0), 1, 1, 0xFFFFFFFF), 0)
                         .envelope(next(1, 0.0f), next(2, 0.5f))
                         .size_to(EaseLinear, next(3, 4.0f), next(4, 2.0f))
                         .delay(next(5, 0.5f))
                         .item();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(item->size_channel.a[0], 4.0f);
  EXPECT_EQ(item->size_channel.a[1], 2.0f);
  EXPECT_EQ(item->elapsed, -0.5);

  // With the engine: the draws land in the order the statements are written.
  seed_engine(1, 2, 3, 4);
  // Reads the two fractions this seed yields, then seeds again with the same numbers so that the
  // chain meets the same sequence. The declarators run left to right, so first really is the
  // earlier draw.
  const float first = RandomFraction(), second = RandomFraction();
  seed_engine(1, 2, 3, 4);
  CBillboard* drawn = a_billboard(1.0, ItemParams(D3DXVECTOR3(0, 0, 0), 1, 1, 0xFFFFFFFF), 0)
                          .size_to(EaseLinear, [] { return RandomFraction(); })
                          .rotate_to(EaseLinear, [] { return RandomFraction(); })
                          .item();
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->size_channel.a[0], first);
  EXPECT_EQ(drawn->size_channel.a[1], first);  // one draw serves both sides
  EXPECT_EQ(drawn->rotation_channel.a[0], second);
}

// The arguments are callables so that a refused chain can skip them. Had they been plain values,
// the draws would happen before the chain could refuse, and every later draw from the shared
// engine would shift.
TEST_F(ItemBuilderTest, ARefusedItemTakesNoRandomDraw) {
  const auto random = [] { return RandomFraction(); };
  const auto random_vector = [] { return RandomDirection(); };
  const struct {
    const char* name;
    int32_t pass;
    // The held item's 7 draws are one for envelope, whose first argument is a constant, one for
    // size_to, two each for move_to and fly, as a random direction costs two, and one for delay.
    // The move_to draws count even though fly then overwrites the channel.
    int64_t draws;
  } cases[] = {
      {"a pass without a manager refuses the item", 99, 0},
      {"a negative pass too", -1, 0},
      {"a held item draws once per drawing statement", 3, 1 + 1 + 2 + 2 + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seed_engine(11, 22, 33, 44);
    draw_counter_t counter;
    bool touched = false;
    auto chain = a_billboard(1.0, ItemParams(D3DXVECTOR3(0, 0, 0), 1, 1, 0xFFFFFFFF), c.pass)
                     .texture("no such picture")
                     .envelope(0, random)
                     .size_to(EaseSqrt, random)
                     .move_to(EaseLinear, random_vector)
                     .fly(EaseSqrt, D3DXVECTOR3(0, 0, 0), random_vector)
                     .delay(random)
                     .then([&](CBillboard&) { touched = true; });
    // Only the held case expects draws, so a count above zero doubles as the expected answer to
    // whether the item was accepted.
    EXPECT_EQ(static_cast<bool>(chain), c.draws > 0);
    EXPECT_EQ(touched, c.draws > 0);
    EXPECT_EQ(counter.draws(), c.draws);
    // The item may be looked into only after the chain has tested true, so the refused cases skip
    // this.
    if (chain) {
      EXPECT_EQ(chain.item()->texture, nullptr);  // a missing picture leaves it untextured
    }
  }
}

TEST_F(ItemBuilderTest, ChainsStartFromEachItemKind) {
  const BillboardParams params = ItemParams(D3DXVECTOR3(0, 0, 0), 1, 1, 0xFFFFFFFF);
  const SpriteAnim anim{kSpriteHold, 0.5, 0.5f, 0.5f, 2, 2, 4, 0, EaseLinear};
  CBBSprite* sprite = a_sprite(anim, 2.0, params, 2).envelope(0, 0.5).item();
  ASSERT_NE(sprite, nullptr);
  // The lifetime is the 2.0 passed to a_sprite, not the 0.5 inside the animation record.
  EXPECT_EQ(sprite->lifetime, 2.0);
  EXPECT_EQ(sprite->pass, 2);
  EXPECT_EQ(sprite->anim.frame_count, 4u);
  // A primitive's axis statement runs in its place in the chain.
  std::vector<int> order;
  // The shared size_to has to hand back a chain that still knows its item is a CPrimitive, or the
  // callable taking CPrimitive& and the final assignment would not compile.
  CPrimitive* primitive = a_primitive(1.0, params, 5)
                              .size_to(EaseLinear,
                                       [&] {
                                         order.push_back(1);
                                         return 2.0f;
                                       })
                              .axis([&] {
                                order.push_back(2);
                                return D3DXVECTOR3(1, 0, 0);
                              })
                              .then([](CPrimitive& p) { p.align_to_axis = p.face_camera = 1; })
                              .item();
  ASSERT_NE(primitive, nullptr);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(primitive->axis[0], 1.0f);
  EXPECT_EQ(primitive->face_camera, 1);
}

// The halving truncates: 0xC8 is 200 and gives 100 (0x64), 255 gives 127 (0x7F), and 1 gives 0.
// The odd alphas also show that the bit shifted out does not spill into the red byte, as it would
// if the whole word were shifted without a mask.
TEST(HalfAlphaTest, HalvesOnlyTheAlphaByte) {
  EXPECT_EQ(HalfAlpha(0xC8C85032u), 0x64C85032u);
  EXPECT_EQ(HalfAlpha(0xFF123456u), 0x7F123456u);
  EXPECT_EQ(HalfAlpha(0x01FFFFFFu), 0x00FFFFFFu);
}

}  // namespace item_builder_test
