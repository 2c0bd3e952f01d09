/*
 * Checks the blend presets against expected tables by applying each one and reading the states
 * back from the device. Capturing goes the other way: it reads the device and yields either the
 * shared preset record that matches or a new record numbered -1. Presets 0 and 1 hold the same
 * states, so a capture reports 1 for both. The last tests cover comparison of records by their
 * states and the default records.
 */
#include "core/graphic/blend.h"

#include <gtest/gtest.h>

#include "../../framework/graphics/graphics_fixture.h"

namespace blend_test {

using namespace plovik::graphic;

// A row's position in the table is its preset number.
struct blend_row_t {
  DWORD src, dest, op;
};
// The preset table as the drawing code relies on it.
constexpr blend_row_t kPresets[kBlendPresetCount] = {
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
    {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD},
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD},
    {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DBLENDOP_ADD},
    {D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD},
    {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD},
    {D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT},
};

// The operation comes before the factors here, unlike in blend_row_t, so rows cannot be copied
// between the two tables.
struct blend_ex_row_t {
  DWORD separate, op, src, dest, alpha_op, alpha_src, alpha_dest;
};
constexpr blend_ex_row_t kExPresets[kBlendExPresetCount] = {
    {FALSE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, D3DBLEND_ONE,
     D3DBLEND_ZERO},
    {FALSE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, D3DBLEND_ONE,
     D3DBLEND_ZERO},
    {FALSE, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, D3DBLEND_ONE, D3DBLEND_ZERO},
    {TRUE, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, D3DBLEND_ZERO,
     D3DBLEND_DESTALPHA},
    {FALSE, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_INVDESTCOLOR, D3DBLENDOP_ADD, D3DBLEND_ONE,
     D3DBLEND_ZERO},
    {TRUE, D3DBLENDOP_ADD, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, D3DBLENDOP_ADD, D3DBLEND_INVSRCALPHA,
     D3DBLEND_ONE},
};

class BlendTest : public graphics_test::app_fixture_t {
 protected:
  void SetUp() override { open(); }
  // A refused read fails the test but still returns 0, so the comparison that follows runs on a
  // defined value.
  DWORD rs(D3DRENDERSTATETYPE state) {
    DWORD v = 0;
    EXPECT_EQ(device_->GetRenderState(state, &v), D3D_OK);
    return v;
  }
  DWORD tss(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD v = 0;
    EXPECT_EQ(device_->GetTextureStageState(stage, type, &v), D3D_OK);
    return v;
  }
};

TEST_F(BlendTest, EachPresetSetsItsThreeStates) {
  for (int i = 0; i < kBlendPresetCount; ++i) {
    SCOPED_TRACE(i);
    // The number stored in a record has to equal its index, since apply_blend_preset takes the
    // index while captures report the stored number.
    EXPECT_EQ(blend_presets[i]->preset, i);
    apply_blend_preset(i);
    EXPECT_EQ(rs(D3DRS_SRCBLEND), kPresets[i].src);
    EXPECT_EQ(rs(D3DRS_DESTBLEND), kPresets[i].dest);
    EXPECT_EQ(rs(D3DRS_BLENDOP), kPresets[i].op);
  }
}

TEST_F(BlendTest, EachExtendedPresetSetsItsStateBlock) {
  for (int i = 0; i < kBlendExPresetCount; ++i) {
    SCOPED_TRACE(i);
    const blend_ex_row_t& row = kExPresets[i];
    EXPECT_EQ(blend_ex_presets[i]->preset, i);
    apply_blend_ex(*blend_ex_presets[i]);
    EXPECT_EQ(rs(D3DRS_SEPARATEALPHABLENDENABLE), row.separate);
    EXPECT_EQ(rs(D3DRS_BLENDOP), row.op);
    EXPECT_EQ(rs(D3DRS_SRCBLEND), row.src);
    EXPECT_EQ(rs(D3DRS_DESTBLEND), row.dest);
    EXPECT_EQ(rs(D3DRS_BLENDOPALPHA), row.alpha_op);
    EXPECT_EQ(rs(D3DRS_SRCBLENDALPHA), row.alpha_src);
    EXPECT_EQ(rs(D3DRS_DESTBLENDALPHA), row.alpha_dest);
    // Opaque white. Preset 5 mixes the colour with it in stage 1.
    EXPECT_EQ(rs(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
    EXPECT_EQ(tss(2, D3DTSS_COLOROP), DWORD{D3DTOP_DISABLE});
    EXPECT_EQ(tss(2, D3DTSS_ALPHAOP), DWORD{D3DTOP_DISABLE});
    EXPECT_EQ(tss(1, D3DTSS_RESULTARG), D3DTA_CURRENT);
    // Preset 5 multiplies the target by the source colour, so stage 1 first fades that colour
    // towards white by its alpha. A colour of 0.2 at alpha 0.25 gives 0.2 × 0.25 + 1 × 0.75 = 0.8,
    // and at alpha 0 the result is white, which leaves the target unchanged.
    if (i == 5) {
      EXPECT_EQ(tss(1, D3DTSS_COLOROP), DWORD{D3DTOP_BLENDCURRENTALPHA});
      EXPECT_EQ(tss(1, D3DTSS_COLORARG1), D3DTA_CURRENT);
      EXPECT_EQ(tss(1, D3DTSS_COLORARG2), D3DTA_TFACTOR);
      EXPECT_EQ(tss(1, D3DTSS_ALPHAOP), DWORD{D3DTOP_SELECTARG1});
      EXPECT_EQ(tss(1, D3DTSS_ALPHAARG1), D3DTA_CURRENT);
    } else {
      // A disabled stage ignores its arguments when drawing. The checks still pin them, because
      // these are the values preset 5 departs from.
      EXPECT_EQ(tss(1, D3DTSS_COLOROP), DWORD{D3DTOP_DISABLE});
      EXPECT_EQ(tss(1, D3DTSS_COLORARG1), D3DTA_TEXTURE);
      EXPECT_EQ(tss(1, D3DTSS_COLORARG2), D3DTA_CURRENT);
      EXPECT_EQ(tss(1, D3DTSS_ALPHAOP), DWORD{D3DTOP_DISABLE});
      EXPECT_EQ(tss(1, D3DTSS_ALPHAARG1), D3DTA_TEXTURE);
    }
  }
}

// The holders are compared by pointer, so a capture that matches a preset must return the shared
// record itself and not an equal copy.
TEST_F(BlendTest, CaptureSharesTheFirstMatchingPresetFromOneUp) {
  for (int i = 0; i < kBlendPresetCount; ++i) {
    SCOPED_TRACE(i);
    apply_blend_preset(i);
    std::shared_ptr<const raw_blend_t> holder;
    ASSERT_TRUE(capture_blend(holder));
    // Preset 0 has preset 1's values and is never the result.
    EXPECT_EQ(holder, blend_presets[i == 0 ? 1 : i]);
  }
  for (int i = 0; i < kBlendExPresetCount; ++i) {
    SCOPED_TRACE(i);
    apply_blend_ex(*blend_ex_presets[i]);
    std::shared_ptr<const raw_blend_ex_t> holder;
    ASSERT_TRUE(capture_blend_ex(holder));
    EXPECT_EQ(holder, blend_ex_presets[i == 0 ? 1 : i]);
    EXPECT_EQ(holder->preset, i == 0 ? 1 : i);
  }
}

TEST_F(BlendTest, AnUnusualCaptureIsNumberedMinusOneAndAppliesBackExactly) {
  // This combination appears in no row of kPresets, so the capture cannot fall back on a shared
  // record.
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MIN);
  // Starts out holding a valid record, to show that a capture replaces what the holder had.
  std::shared_ptr<const raw_blend_t> holder = default_blend();
  ASSERT_TRUE(capture_blend(holder));
  EXPECT_EQ(holder->preset, -1);
  // Moves the device to other values first; otherwise the reads below would pass even if
  // apply_blend did nothing.
  apply_blend_preset(2);
  apply_blend(*holder);
  EXPECT_EQ(rs(D3DRS_SRCBLEND), DWORD{D3DBLEND_DESTCOLOR});
  EXPECT_EQ(rs(D3DRS_DESTBLEND), DWORD{D3DBLEND_ZERO});
  EXPECT_EQ(rs(D3DRS_BLENDOP), DWORD{D3DBLENDOP_MIN});

  // Preset 5 is the one that uses stage 1, so the last check can tell that texture stage states
  // are put back along with the render states.
  apply_blend_ex(*blend_ex_presets[5]);
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);  // one field off a preset
  std::shared_ptr<const raw_blend_ex_t> ex;
  ASSERT_TRUE(capture_blend_ex(ex));
  EXPECT_EQ(ex->preset, -1);
  EXPECT_EQ(ex->texture_factor, 0x80FFFFFFu);
  // Preset 1 disables stage 1 and sets the factor to 0xFFFFFFFF, so both values checked below have
  // to come from the captured record.
  apply_blend_ex(*blend_ex_presets[1]);
  apply_blend_ex(*ex);
  EXPECT_EQ(rs(D3DRS_TEXTUREFACTOR), 0x80FFFFFFu);
  EXPECT_EQ(tss(1, D3DTSS_COLOROP), DWORD{D3DTOP_BLENDCURRENTALPHA});
}

TEST_F(BlendTest, RecordsCompareByStateBlockOnly) {
  raw_blend_ex_t a = *blend_ex_presets[1];
  // With the number changed to -1 the record still equals preset 0, so same_states ignores the
  // number. One differing stage state is then enough to make it false.
  a.preset = -1;
  EXPECT_TRUE(a.same_states(*blend_ex_presets[0]));
  a.stage2_alpha_op = D3DTOP_MODULATE;
  EXPECT_FALSE(a.same_states(*blend_ex_presets[1]));
}

TEST(BlendDefaults, AreStaticRecordsNumberedOne) {
  EXPECT_EQ(default_blend()->preset, 1);
  EXPECT_EQ(default_blend()->src, DWORD{D3DBLEND_SRCALPHA});
  EXPECT_EQ(default_blend()->dest, DWORD{D3DBLEND_INVSRCALPHA});
  EXPECT_EQ(default_blend()->op, DWORD{D3DBLENDOP_ADD});
  EXPECT_EQ(default_blend_ex()->preset, 1);
  EXPECT_TRUE(default_blend_ex()->same_states(*blend_ex_presets[1]));
  // Shared without ownership: the same record every time.
  EXPECT_EQ(default_blend().get(), default_blend().get());
  // The default extended record equals preset 1 in its states but is a separate object, so it has
  // to be recognised with same_states and not by comparing pointers.
  EXPECT_NE(default_blend_ex().get(), blend_ex_presets[1].get());
}

}  // namespace
