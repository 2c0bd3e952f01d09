// Held items: advanced by their owner until their update ends them, reported
// through the AddBounds forms (whole, shrunk, doubled width or height; the
// single and the list form), deleted with their owner.
#include "effect/shapes/held_item.h"

#include <gtest/gtest.h>

#include <vector>

#include "effect/render/billboard.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "support/effect_harness.h"

namespace held_item_test {

// Covers three layers: reshaping a rectangle, the holders that own billboards and age them, and an
// effect that reports its quad through the base class. The holders are stepped by hand with chosen
// times, then asked to append their bounds to a vector. Rectangles are compared field by field
// with exact float equality, so the expected values are either whole numbers or derived from the
// item's own GetBounds.
bool same(const EffectBounds& a, const EffectBounds& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(BoundsForms, TheBoundsFormsReshapeTheRectangleAboutItsCentre) {
  // The rectangle is 10 wide and 20 high about (15, 30). Shrinking takes a fifth off each side, so
  // left goes from 10 to 12 and top from 20 to 24; doubling the width moves left to 5 and right to
  // 25 and leaves top and bottom alone.
  const EffectBounds rect{10, 20, 20, 40};
  const struct {
    bounds_form_t form;
    EffectBounds expected;
  } cases[] = {
      {bounds_form_t::whole, {10, 20, 20, 40}},
      {bounds_form_t::shrunk, {12, 24, 18, 36}},
      {bounds_form_t::double_width, {5, 20, 25, 40}},
      {bounds_form_t::double_height, {10, 10, 20, 50}},
  };
  for (const auto& c : cases) {
    const EffectBounds got = ShapeBounds(rect, c.form);
    EXPECT_TRUE(same(got, c.expected)) << static_cast<int>(c.form) << ": " << got.left << ' ' << got.top
                                       << ' ' << got.right << ' ' << got.bottom;
  }
}

class HeldItem : public effect_test::effect_fixture_t {
 protected:
  static constexpr float kAt[3] = {1, 2, 3};
};

TEST_F(HeldItem, ABoundsQuadIsAWhiteUntexturedPassFiveQuadNoManagerHolds) {
  held_item_t quad(MakeBoundsQuad(0.5, kAt, 2.0f));
  ASSERT_TRUE(quad);
  EXPECT_EQ(quad->pass, 5);
  EXPECT_EQ(quad->texture, nullptr);
  EXPECT_EQ(quad->base.colour, 0xFFFFFFFFu);
  EXPECT_EQ(quad->base.size[0], 2.0f);
  EXPECT_EQ(quad->base.uv[2], 1.0f);
  EXPECT_FALSE(quad->held());
}

TEST_F(HeldItem, AdvancingAgesTheItemAndDeletesItWhenItsUpdateEnds) {
  held_item_t quad(MakeBoundsQuad(0.5, kAt, 1.0f));
  quad->size_channel.set(TweenVec2, EaseLinear);
  quad->size_channel.a[0] = quad->size_channel.a[1] = 3.0f;
  EXPECT_TRUE(quad.advance(0.0));
  EXPECT_TRUE(quad.advance(0.25));
  EXPECT_EQ(quad->elapsed, 0.25);
  EXPECT_FLOAT_EQ(quad->current.size[0], 2.0f);  // halfway from 1 to 3
  std::vector<EffectBounds> out;
  quad.add_bounds(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(same(out[0], quad->GetBounds()));
  EXPECT_FALSE(quad.advance(0.25));  // reaches its lifetime: ended and deleted
  EXPECT_FALSE(quad);
  out.clear();
  // Once its item has ended, the holder appends nothing, so it can still be asked.
  quad.add_bounds(out);
  EXPECT_TRUE(out.empty());
}

TEST_F(HeldItem, AnItemStillWaitingForItsStartIsLeftOutWhenAskedSo) {
  held_item_t quad(MakeBoundsQuad(0.5, kAt, 1.0f));
  // A negative elapsed time stands for a start still 0.1 s away; the last argument of add_bounds
  // decides whether such an item is left out.
  quad->elapsed = -0.1;
  std::vector<EffectBounds> out;
  quad.add_bounds(out, bounds_form_t::double_width, true);
  EXPECT_TRUE(out.empty());
  quad.add_bounds(out, bounds_form_t::double_width, false);
  EXPECT_EQ(out.size(), 1u);
}

TEST_F(HeldItem, TheListFormReportsTheLiveItemsInOrder) {
  held_items_t list;
  list.push(MakeBoundsQuad(0.1, kAt, 1.0f));
  // The null takes slot 1, so the next item lands at index 2. Slots do not close up when an item
  // ends, which keeps list[2] valid below.
  list.push(nullptr);
  const float far[3] = {5, 0, 0};
  list.push(MakeBoundsQuad(1.0, far, 1.0f));
  list.advance(0.0);
  list.advance(0.2);  // past the first one's lifetime: it ends
  EXPECT_FALSE(list[0]);
  EXPECT_TRUE(list.any());
  std::vector<EffectBounds> out;
  list.add_bounds(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(same(out[0], list[2]->GetBounds()));
}

class quad_effect_t : public CBoundsQuadEffect {
 public:
  quad_effect_t() : CBoundsQuadEffect(5) {}
  bool Update(double) override { return true; }
};

TEST_F(HeldItem, TheSingleFormEffectReportsItsQuadInItsForm) {
  quad_effect_t effect;
  std::vector<EffectBounds> out;
  effect.AddBounds(out);
  EXPECT_TRUE(out.empty());
  effect.bounds_quad.reset(MakeBoundsQuad(1.0, kAt, 1.0f));
  effect.bounds_form = bounds_form_t::shrunk;
  // Going through a base reference shows that a caller knowing only CEffect also gets the quad in
  // its chosen form.
  CEffect& base = effect;
  base.AddBounds(out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(same(out[0], ShapeBounds(effect.bounds_quad->GetBounds(), bounds_form_t::shrunk)));
}

}  // namespace held_item_test
