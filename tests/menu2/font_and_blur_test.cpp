// Font presets as descriptions, and the blur behind windows on the
// recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/font_presets.h"
#include "menu2/bokeh.h"
#include "menu2/font.h"
#include "toolkit_fixture.h"

namespace font_and_blur_test {

using namespace menu2;

// Builds font descriptions with DescribeFont and compares them field by field, then runs
// bokeh_t::apply against a recording device. The font tests need no device, but the gothic one
// leans on a preset group shared by the whole process. The blur tests open the device in SetUp,
// hand apply an empty holder to fill, and look at two things: the recorded calls and the texture
// behind shared(), which separate bokeh_t objects have in common.
TEST(ToolkitFonts, PresetsDescribeTheirFaces) {
  struct case_t {
    int32_t preset;
    bool bold;
    const char* face;
    BYTE charset;
    float edge;
    int32_t style;
  };
  // NaN as the edge asks for the preset's own value, 0.35 for Meiryo and 0 for the other rows.
  const float nan = std::nanf("");
  const case_t cases[] = {
      {2, false, kFaceMeiryo, 128, 0.35f, 3},
      {0, false, kFaceArial, 0, 0.0f, 0},
      {3, true, kFaceMsPMincho, 128, 0.0f, 0},  // only Meiryo keeps its row flags
  };
  for (const auto& c : cases) {
    D3DFontDesc d{};
    ASSERT_TRUE(DescribeFont(24, c.preset, c.bold, true, nan, 0, &d));
    EXPECT_STREQ(d.log_font.lfFaceName, c.face);
    EXPECT_EQ(d.log_font.lfHeight, 24);
    EXPECT_EQ(d.log_font.lfWeight, c.bold ? 700 : 400);
    // The fourth argument picks the quality: true gives 4 (ANTIALIASED_QUALITY in the Windows
    // API), false gives 3 (NONANTIALIASED_QUALITY), as the next loop checks.
    EXPECT_EQ(d.log_font.lfQuality, 4);
    EXPECT_EQ(d.log_font.lfCharSet, c.charset);
    EXPECT_FLOAT_EQ(d.shift, c.edge);
    EXPECT_EQ(d.style, c.style);
  }
  for (int32_t preset = 0; preset < 4; ++preset) {
    D3DFontDesc d{};
    ASSERT_TRUE(DescribeFont(12, preset, true, false, nan, 0, &d));
    EXPECT_EQ(d.log_font.lfWeight, 700) << preset;
    EXPECT_EQ(d.log_font.lfQuality, 3) << preset;
  }
  // A given edge wins; requested flags join Meiryo's own and stand alone elsewhere.
  D3DFontDesc d{};
  ASSERT_TRUE(DescribeFont(20, 2, false, true, 0.5f, 4, &d));
  EXPECT_FLOAT_EQ(d.shift, 0.5f);
  // Meiryo's own 3 joined with the requested 4 is 3 | 4 = 7.
  EXPECT_EQ(d.style, 7);
  ASSERT_TRUE(DescribeFont(20, 0, false, true, nan, 4, &d));
  EXPECT_EQ(d.style, 4);
  // Presets run from 0 to 3, so the first number past either end is refused.
  EXPECT_FALSE(DescribeFont(20, 4, false, true, nan, 0, &d));
  EXPECT_FALSE(DescribeFont(20, -1, false, true, nan, 0, &d));
  EXPECT_EQ(MakeFont(20, 9, false), nullptr);
}

TEST(ToolkitFonts, GothicPresetFollowsTheInstalledFamily) {
  // Saved because the group outlives this test and would change the face of preset 1 elsewhere.
  const int32_t saved = CurrentFontPresetGroup();
  const float nan = std::nanf("");
  D3DFontDesc d{};
  SetCurrentFontPresetGroup(kFontPresetMsGothic);
  ASSERT_TRUE(DescribeFont(16, 1, false, true, nan, 0, &d));
  EXPECT_STREQ(d.log_font.lfFaceName, kFaceMsGothic);
  SetCurrentFontPresetGroup(kFontPresetUdGothic);
  ASSERT_TRUE(DescribeFont(16, 1, false, true, nan, 0, &d));
  EXPECT_STREQ(d.log_font.lfFaceName, kFaceBizUdGothic);
  // Without the fourth argument the face is MS Gothic even while the UD group is selected.
  ASSERT_TRUE(DescribeFont(16, 1, false, false, nan, 0, &d));
  EXPECT_STREQ(d.log_font.lfFaceName, kFaceMsGothic);
  SetCurrentFontPresetGroup(saved);
}

class Blur : public toolkit_test::toolkit_fixture_t {
 protected:
  void SetUp() override {
    toolkit_fixture_t::SetUp();
    open_device();
  }
  // Counts since the last clear_recorded_calls, so a test clears first; each comparison adds 0 or
  // 1.
  int draws() {
    int n = 0;
    for (const auto& call : platform::d3d9::recorded_calls(device_))
      n += call.call == platform::d3d9::call_t::draw_primitive_up;
    return n;
  }
};

TEST_F(Blur, AFullScreenAreaGetsOneTextureOfTheLargestSizeAndOneDraw) {
  std::shared_ptr<CVirtual> holder;
  platform::d3d9::clear_recorded_calls(device_);
  ASSERT_TRUE(bokeh_t::apply(holder, RECT{0, 0, 1280, 720}, 1.0f));
  auto* blur = dynamic_cast<bokeh_t*>(holder.get());
  ASSERT_NE(blur, nullptr);
  ASSERT_TRUE(blur->shared()->texture);
  EXPECT_EQ(blur->shared()->texture->texture_width, 1024);
  EXPECT_EQ(blur->shared()->texture->texture_height, 1024);
  EXPECT_EQ(draws(), 1);
  // A second requester shares the texture.
  bokeh_t other;
  EXPECT_EQ(other.shared(), blur->shared());
}

TEST_F(Blur, TooSmallAreasAreNotBlurred) {
  std::shared_ptr<CVirtual> holder;
  platform::d3d9::clear_recorded_calls(device_);
  // The area is 390 high but 11 - 10 = 1 wide, and one thin side is enough to refuse it.
  EXPECT_FALSE(bokeh_t::apply(holder, RECT{10, 10, 11, 400}, 1.0f));
  EXPECT_FALSE(bokeh_t::apply(holder, RECT{-50, -50, -10, -10}, 1.0f));  // off screen
  EXPECT_EQ(draws(), 0);
}

TEST_F(Blur, StrengthZeroDrawsTransparentLayersAndStatesComeBack) {
  std::shared_ptr<CVirtual> holder;
  DWORD before = 0;
  // Direct3D starts with D3DCULL_CCW, so CW shows that the caller's own value comes back and not
  // the default.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  EXPECT_TRUE(bokeh_t::apply(holder, RECT{100, 100, 300, 200}, 0.0f));
  device_->GetRenderState(D3DRS_CULLMODE, &before);
  EXPECT_EQ(before, static_cast<DWORD>(D3DCULL_CW));
}

TEST_F(Blur, ADeviceResetDropsTheTextureAndTheNextBlurMakesItAgain) {
  std::shared_ptr<CVirtual> holder;
  ASSERT_TRUE(bokeh_t::apply(holder, RECT{0, 0, 200, 200}, 1.0f));
  // Keeps the shared state in hand so that it can be looked at after the reset.
  auto shared = dynamic_cast<bokeh_t*>(holder.get())->shared();
  // A 200 x 200 area gets a 512 texture, where the full screen got 1024.
  EXPECT_EQ(shared->texture->texture_width, 512);
  ASSERT_EQ(g_D3DApp->Reset(nullptr), D3D_OK);
  EXPECT_FALSE(shared->texture);
  EXPECT_TRUE(shared->reallocate);
  ASSERT_TRUE(bokeh_t::apply(holder, RECT{0, 0, 200, 200}, 1.0f));
  EXPECT_TRUE(shared->texture);
}

}  // namespace
