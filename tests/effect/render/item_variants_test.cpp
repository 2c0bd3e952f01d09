// The sheet, afterimage and pixel-plane items: sprite cells by mode and
// progress, the cell mapped into the tweened rectangle, bounded sheets;
// afterimages over a life; a pixel plane's corners with and without
// projection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effect/render/afterimage.h"
#include "effect/render/screen_plane.h"
#include "effect/render/sprite_sheet.h"
#include "effect/tween/easing.h"
#include "effect/tween/tweens.h"
#include "render_fixture.h"

namespace item_variants_test {

using effect_render_test::kCentreX;
using effect_render_test::kCentreY;
using effect_render_test::params_at;

// Checks the item classes that change what a plain billboard shows or where it stands. A sprite
// turns elapsed time into a frame, the frame into a cell of its sheet, and maps that cell into the
// texture rectangle its channels produced. An afterimage emitter, run through the manager, leaves
// plain copies of itself at intervals. A pixel plane builds its quad from pixel sizes and uses the
// camera only if project is set. Sprites and planes are driven directly, with elapsed or current
// set by hand.
class ItemVariantsTest : public effect_render_test::render_fixture_t {};

// Four frames in a row of four cells of a quarter each, one pass a second.
SpriteAnim row_of_four(int32_t mode) { return {mode, 1.0, 0.25f, 0.25f, 4, 1, 4, 0, EaseLinear}; }

// Stands in for an easing gone wrong: frame selection must cope with a progress that no integer
// can hold.
float ease_nan(double) { return std::numeric_limits<float>::quiet_NaN(); }
float ease_infinite(double) { return std::numeric_limits<float>::infinity(); }

TEST_F(ItemVariantsTest, SpriteFramesFollowTheProgressAndTheMode) {
  const struct {
    int32_t mode;
    double elapsed;
    float u0;  // the cell's first u (the top row throughout)
  } cases[] = {
      {kSpriteRestart, 0.0, 0.0f},  {kSpriteRestart, 0.25, 0.25f}, {kSpriteRestart, 0.5, 0.5f},
      {kSpriteRestart, 0.75, 0.75f}, {kSpriteRestart, 1.0, 0.75f},  {kSpriteRestart, 1.5, 0.0f},
      {kSpriteLoop, 1.5, 0.25f},  // trunc(0.5 × 3.5) = 1
      {kSpriteLoop, 1.99, 0.75f}, {kSpriteHold, 1.5, 0.75f},        {kSpriteHold, 7.0, 0.75f},
      {5, 1.5, 0.0f},  // an unknown mode restarts
  };
  for (const auto& c : cases) {
    // The lifetime of 10 keeps the item alive at the latest time tried, 7.0, long after the
    // one-second pass is over.
    CBBSprite sprite(row_of_four(c.mode), params_at(), 0, 10.0);
    sprite.elapsed = c.elapsed;
    ASSERT_TRUE(sprite.Update(0));
    // Half way through its first second the restart mode shows frame 2 (u 0.5), while a loop half
    // way through its second shows frame 1 (0.25). At exactly 1.0 the last frame is still up,
    // since a frame 4 would lie outside the row.
    EXPECT_FLOAT_EQ(sprite.current.uv[0], c.u0) << "mode " << c.mode << " at " << c.elapsed;
    EXPECT_FLOAT_EQ(sprite.current.uv[1], 0.0f);
    EXPECT_FLOAT_EQ(sprite.current.uv[2], c.u0 + 0.25f);
    EXPECT_FLOAT_EQ(sprite.current.uv[3], 0.25f);
  }
}

TEST_F(ItemVariantsTest, TheCellIsMappedIntoTheTweenedRectangleAfreshEachUpdate) {
  // Two columns of halves; frame 0 plus first frame 3 is the second row's
  // second cell.
  const SpriteAnim anim{kSpriteHold, 1.0, 0.5f, 0.5f, 2, 2, 1, 3, EaseLinear};
  BillboardParams p = params_at();
  const float half[4] = {0.5f, 0.5f, 1.0f, 1.0f};
  std::memcpy(p.uv, half, sizeof half);
  CBBSprite sprite(anim, p, 0, 1.0);
  // The second round would catch a cell mapped into the previous result: u would then go from 0.75
  // to 0.75 + 0.5 × 0.25 = 0.875.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(sprite.Update(0));
    // Frame 3 in two columns is column 1 of row 1, so the cell starts at 0.5. Inside the rectangle
    // from 0.5 to 1 that is 0.5 + 0.5 × 0.5 = 0.75.
    EXPECT_FLOAT_EQ(sprite.current.uv[0], 0.75f);
    EXPECT_FLOAT_EQ(sprite.current.uv[1], 0.75f);
    EXPECT_FLOAT_EQ(sprite.current.uv[2], 1.0f);
    EXPECT_FLOAT_EQ(sprite.current.uv[3], 1.0f);
  }
  // The rectangle channel runs first: the cell lands in its result.
  sprite.uv_channel.set(TweenVec4, EaseOne);
  const float whole[4] = {0, 0, 1, 1};
  std::memcpy(sprite.uv_channel.a, whole, sizeof whole);
  ASSERT_TRUE(sprite.Update(0));
  // EaseOne puts the tween at its target, the whole texture, at once, so the cell's own 0.5 comes
  // out unscaled. With the base rectangle it would still be 0.75.
  EXPECT_FLOAT_EQ(sprite.current.uv[0], 0.5f);
  EXPECT_FLOAT_EQ(sprite.current.uv[3], 1.0f);
  // The lifetime still ends it.
  sprite.elapsed = 1.0;
  // Hold mode keeps the last frame but does not prolong the item: elapsed equal to the lifetime
  // ends it.
  EXPECT_FALSE(sprite.Update(0));
}

TEST_F(ItemVariantsTest, SheetsFromBadDataStayOnFiniteCells) {
  const struct {
    const char* name;
    SpriteAnim anim;
    double elapsed;
  } cases[] = {
      {"no columns", {kSpriteLoop, 1.0, 0.25f, 0.25f, 0, 1, 4, 0, EaseLinear}, 0.5},
      {"no frames", {kSpriteHold, 1.0, 0.25f, 0.25f, 4, 1, 0, 0, EaseLinear}, 2.0},
      {"period 0", {kSpriteLoop, 0.0, 0.25f, 0.25f, 4, 1, 4, 0, EaseLinear}, 0.0},
      {"period 0 later", {kSpriteLoop, 0.0, 0.25f, 0.25f, 4, 1, 4, 0, EaseLinear}, 0.5},
      {"negative period", {kSpriteHold, -1.0, 0.25f, 0.25f, 4, 1, 4, 0, EaseLinear}, 0.5},
      {"no easing", {kSpriteLoop, 1.0, 0.25f, 0.25f, 4, 1, 4, 0, nullptr}, 0.5},
      {"NaN progress", {kSpriteLoop, 1.0, 0.25f, 0.25f, 4, 1, 4, 0, ease_nan}, 0.5},
      {"infinite progress held", {kSpriteHold, 1.0, 0.25f, 0.25f, 4, 1, 4, 0, ease_infinite}, 0.5},
      {"infinite progress looped", {kSpriteLoop, 1.0, 0.25f, 0.25f, 4, 1, 4, 0, ease_infinite}, 0.5},
      {"huge frame count", {kSpriteHold, 1.0, 0.25f, 0.25f, 4, 1, 0xFFFFFFFFu, 0xFFFFFFFFu, EaseLinear}, 5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t frame = SpriteFrame(c.anim, c.elapsed);
    // An empty sheet has no valid index, so it must give 0; otherwise the frame has to stay below
    // the count, whatever the easing returned.
    EXPECT_TRUE(c.anim.frame_count == 0 ? frame == 0 : frame < c.anim.frame_count);
    CBBSprite sprite(c.anim, params_at(), 0, 10.0);
    sprite.elapsed = c.elapsed;
    // The result is not checked, as only the rectangle left in current matters here.
    sprite.Update(0);
    for (float v : sprite.current.uv) EXPECT_TRUE(std::isfinite(v));
  }
}

TEST_F(ItemVariantsTest, AWorldSpaceSpriteIsAPassTwoPrimitiveOnItsAxis) {
  CPRSprite sprite(row_of_four(kSpriteHold), params_at(), 7, 9, D3DXVECTOR3(1, 0, 0), 1.0);
  // The class sets the pass itself; neither the 7 nor the 9 passed above ends up in it.
  EXPECT_EQ(sprite.pass, 2);
  EXPECT_EQ(sprite.axis[0], 1.0f);
  EXPECT_EQ(sprite.align_to_axis, 0);
  EXPECT_EQ(sprite.face_camera, 0);
  EXPECT_EQ(sprite.GetFVF(), kPrimitiveFvf);
  sprite.elapsed = 0.5;
  ASSERT_TRUE(sprite.Update(0));
  // Half of the one-second pass is frame 2 of four, so the cell starts at 0.5, as for the
  // camera-facing sprite.
  EXPECT_FLOAT_EQ(sprite.current.uv[0], 0.5f);
}

class AfterimageTest : public ItemVariantsTest {
 protected:
  // The items of pass 0's manager other than `emitter`.
  std::vector<CBillboard*> afterimages(const CBillboard* emitter) {
    std::vector<CBillboard*> out;
    // With no manager for pass 0 the result is simply empty. Slots can be null too, hence the test
    // in the loop. The pointers returned still belong to the manager.
    if (CVertexMgr* m = vertex_mgr_table[0])
      for (CBillboard* item : m->slots)
        if (item && item != emitter) out.push_back(item);
    return out;
  }
};

TEST_F(AfterimageTest, AfterimagesAreLeftAtEachIntervalOverTheLife) {
  const struct {
    double interval;
    size_t count;
  } cases[] = {{0.25, 3}, {0.5, 1}, {1.5, 0}, {0.0, 0}, {-1.0, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.interval);
    // Afterimages of the previous case live for 10 seconds and would otherwise be counted again.
    ClearEffects();
    auto* emitter = new CBBAfter(1.0, params_at(), 0);
    emitter->interval = c.interval;
    emitter->afterimage_lifetime = 10.0;  // outlives the emitter
    ASSERT_NE(AddBillboardToManager(emitter), nullptr);
    size_t most = 0;
    // The first update only starts the emitter, and the other eleven take it to 1.375, past its
    // life of 1. Steps of 0.125 are exact in binary, so the intervals are met without rounding.
    for (int i = 0; i < 12; ++i) {
      UpdateEffects(0.125);
      // No afterimage dies during the loop, so the largest number seen is the number left. An
      // interval of 0.25 gives three, at 0.25, 0.5 and 0.75, because the emitter ends at 1.0
      // before leaving a fourth.
      most = std::max(most, afterimages(emitter).size());
    }
    EXPECT_EQ(most, c.count);
  }
}

TEST_F(AfterimageTest, AnAfterimageStaysWhereItWasLeftAndReplaysTheOtherChannels) {
  D3DTexture* t = texture();
  auto* emitter = new CBBAfter(1.0, params_at(), 0);
  bind(emitter, t);
  emitter->interval = 0.25;
  emitter->afterimage_lifetime = 2.0;
  emitter->position_channel.set(DriftVec3, EaseLinear);
  emitter->position_channel.a[0] = 4.0f;  // four units a second along x
  emitter->size_channel.set(TweenVec2, EaseLinear);
  emitter->size_channel.a[0] = emitter->size_channel.a[1] = 3.0f;
  // Set so that the copy's overtime of 0 below shows the bits being cleared and not merely absent.
  emitter->overtime = kOvertimeSize;
  ASSERT_NE(AddBillboardToManager(emitter), nullptr);
  const uint32_t references = t->ref_count;
  UpdateEffects(0);  // starts it
  UpdateEffects(0.25);
  const auto copies = afterimages(emitter);
  ASSERT_EQ(copies.size(), 1u);
  CBillboard* copy = copies[0];
  // The exact type matters: a copy that was itself an emitter would leave afterimages of its own.
  EXPECT_EQ(typeid(*copy), typeid(CBillboard));
  EXPECT_EQ(copy->lifetime, 2.0);
  EXPECT_EQ(emitter->lifetime, 1.0);
  EXPECT_EQ(copy->overtime, 0u);
  EXPECT_FALSE(copy->kept());
  EXPECT_TRUE(copy->position_channel.empty());
  // The copy holds a texture reference of its own, so the emitter can end first without taking the
  // texture away.
  EXPECT_EQ(t->ref_count, references + 1);
  // Four units a second for 0.25 seconds, fixed as the copy's position; with its position channel
  // emptied, nothing moves it afterwards.
  EXPECT_FLOAT_EQ(copy->current.position[0], 1.0f);
  UpdateEffects(0.25);
  EXPECT_FLOAT_EQ(copy->current.position[0], 1.0f);  // frozen
  EXPECT_FLOAT_EQ(emitter->current.position[0], 2.0f);
  // Its size replays from time 0 over its own two seconds (tweened from 1
  // toward 3; a copy keeps the started mark, so it ages in the frame it was
  // made): 1.5 where the emitter's is 2.
  EXPECT_EQ(copy->elapsed, 0.5);
  EXPECT_FLOAT_EQ(copy->current.size[0], 1.5f);
  EXPECT_FLOAT_EQ(emitter->current.size[0], 2.0f);
}

TEST_F(ItemVariantsTest, APixelPlaneCoversItsPixelsWhateverTheCamera) {
  BillboardParams p = params_at(640, 360, 0.5f, 0x80FF0000);
  p.size[0] = 100;
  p.size[1] = 50;
  C2DPlane plane(1.0, p, kPremultipliedPass);
  for (const D3DXVECTOR3 eye : {D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(30, 40, 50)}) {
    D3D_SetLookAt(eye, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0));
    D3D_UpdateViewMatrices();
    // The order counts: the view matrices are rebuilt from the new eye, and only then does the
    // effect camera take them over.
    effect_camera.Setup();
    BillboardVertex v[4];
    ASSERT_EQ(plane.BuildVertices(v), 4);
    // Sizes are half extents in pixels: 640 - 100 is 540 on the left and 640 + 100 is 740 on the
    // right, whichever eye is set.
    EXPECT_EQ(v[0].x, 540.0f);
    EXPECT_EQ(v[0].y, 310.0f);
    EXPECT_EQ(v[3].x, 740.0f);
    EXPECT_EQ(v[3].y, 410.0f);
    EXPECT_EQ(v[0].z, 0.5f);
    EXPECT_EQ(v[0].rhw, 1.0f);
    // The premultiplied pass applies to planes as well: red FF at alpha 80 is drawn as 80.
    EXPECT_EQ(v[0].diffuse, 0x80800000u);
    EXPECT_EQ(v[0].specular, 0u);
  }
}

TEST_F(ItemVariantsTest, AProjectedPixelPlaneSitsOnItsWorldPointUnscaledByDepth) {
  BillboardParams p = params_at(0, 0, 0);
  p.size[0] = 10;
  p.size[1] = 20;
  C2DPlane plane(1.0, p, 0);
  plane.project = 1;
  // The eye is at z -10, so these depths are 10 and 50. In perspective the second quad would be a
  // fifth of the size; here the corners keep their 10 and 20 pixels.
  for (const float z : {0.0f, 40.0f}) {
    plane.current.position[2] = z;
    BillboardVertex v[4];
    ASSERT_EQ(plane.BuildVertices(v), 4);
    EXPECT_NEAR(v[0].x, kCentreX - 10, 1e-3f);
    EXPECT_NEAR(v[3].y, kCentreY + 20, 1e-3f);
    EXPECT_EQ(v[0].rhw, 1.0f);
  }
  plane.current.position[2] = -30;  // behind the eye
  BillboardVertex v[4];
  // A projected plane has no place on screen for a point behind the eye, so callers must handle a
  // count of 0 and leave the array unread.
  EXPECT_EQ(plane.BuildVertices(v), 0);
}

}  // namespace item_variants_test
