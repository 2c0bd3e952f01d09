// The line drawer on an offscreen GL device: widths, soft edges, patterns,
// transformed strips cut at the near plane and depth-tested, and the states
// it puts back.
#include <gtest/gtest.h>

#include "../d3d9/d3d9_fixture.h"
#include "platform/d3dx9/d3dx9.h"

namespace d3dx9_test {
namespace {

using d3d9_test::near_color;

constexpr D3DCOLOR kBlack = 0xFF000000u, kRed = 0xFFFF0000u;

class LineTest : public d3d9_test::device_fixture_t {
 protected:
  void SetUp() override {
    open();
    screen_space_states();
    ASSERT_EQ(D3DXCreateLine(device_, &line_), D3D_OK);
  }
  void TearDown() override {
    if (line_) {
      EXPECT_EQ(line_->Release(), 0u);
    }
    device_fixture_t::TearDown();
  }
  void begin_frame() {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
  }
  std::vector<D3DCOLOR> end_frame() {
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return read_pixels();
  }
  int red(const std::vector<D3DCOLOR>& p, UINT x, UINT y) const { return d3d9_test::channel(at(p, x, y), 16); }

  ID3DXLine* line_ = nullptr;
};

TEST_F(LineTest, ScreenStripCoversItsWidthOnly) {
  const D3DXVECTOR2 strip[] = {{8, 20}, {56, 20}, {56, 50}};
  line_->SetWidth(3);
  begin_frame();
  ASSERT_EQ(line_->Draw(strip, 3, kRed), D3D_OK);
  const auto p = end_frame();
  for (UINT y : {19u, 20u, 21u}) EXPECT_TRUE(near_color(at(p, 30, y), kRed)) << y;
  for (UINT y : {17u, 23u}) EXPECT_TRUE(near_color(at(p, 30, y), kBlack)) << y;
  // The second segment runs down the column x = 56.
  for (UINT x : {55u, 56u, 57u}) EXPECT_TRUE(near_color(at(p, x, 35), kRed)) << x;
  EXPECT_TRUE(near_color(at(p, 59, 35), kBlack));
  EXPECT_TRUE(near_color(at(p, 30, 35), kBlack));
}

TEST_F(LineTest, SoftEdgesFadeOverOnePixel) {
  const D3DXVECTOR2 strip[] = {{8, 20}, {56, 20}};
  line_->SetWidth(4);
  line_->SetAntialias(TRUE);
  EXPECT_TRUE(line_->GetAntialias());
  begin_frame();
  ASSERT_EQ(line_->Draw(strip, 2, kRed), D3D_OK);
  const auto p = end_frame();
  // The hard core spans y 18.5..21.5 (rows 19 to 21), the soft bands one
  // pixel beyond it on each side, whose middles are rows 18 and 22.
  for (UINT y : {19u, 20u, 21u}) EXPECT_GT(red(p, 30, y), 240) << y;
  for (UINT y : {18u, 22u}) {
    EXPECT_GT(red(p, 30, y), 60) << y;
    EXPECT_LT(red(p, 30, y), 200) << y;
  }
  EXPECT_LT(red(p, 30, 16), 5);
  EXPECT_LT(red(p, 30, 24), 5);
}

TEST_F(LineTest, PatternDrawsOnlyItsSetBits) {
  // Eight pixels on, eight off, four times along the 32-pixel pattern, each bit 2 pixels.
  const D3DXVECTOR2 strip[] = {{0, 10}, {64, 10}};
  line_->SetPattern(0x0F0F0F0Fu);
  line_->SetPatternScale(2.0f);
  begin_frame();
  ASSERT_EQ(line_->Draw(strip, 2, kRed), D3D_OK);
  const auto p = end_frame();
  for (UINT x = 0; x < 64; ++x) {
    if (x % 8 == 0 || x % 8 == 7) continue;  // run edges
    EXPECT_EQ(red(p, x, 10) > 128, (x / 8) % 2 == 0) << x;
  }
  line_->SetPattern(0);
  begin_frame();
  ASSERT_EQ(line_->Draw(strip, 2, kRed), D3D_OK);
  const auto none = end_frame();
  EXPECT_TRUE(near_color(at(none, 20, 10), kBlack));
}

TEST_F(LineTest, TransformedStripIsCutAtTheNearPlaneAndDepthTested) {
  // Identity: clip space is the input, so x, y in -1..1 span the 64 x 64 view.
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // From x = -0.5 (in front, z 0.5) to x = 0.5 (behind the eye, z -0.5): the
  // part in front ends at x = 0, the screen's column 32.
  const D3DXVECTOR3 cut[] = {{-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f}};
  // A nearer quad over the right half of row 48 hides the second line there.
  const D3DXVECTOR3 hidden[] = {{-0.5f, -0.5f, 0.6f}, {0.5f, -0.5f, 0.6f}};
  line_->SetWidth(3);
  begin_frame();
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  d3d9_test::tl_vertex_t near_quad[4];
  d3d9_test::quad(near_quad, 32, 40, 64, 56, 0xFF0000FFu);
  for (auto& v : near_quad) v.z = 0.2f;
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, near_quad, sizeof near_quad[0]), D3D_OK);
  ASSERT_EQ(line_->DrawTransform(cut, 2, &identity, kRed), D3D_OK);
  ASSERT_EQ(line_->DrawTransform(hidden, 2, &identity, kRed), D3D_OK);
  const auto p = end_frame();
  EXPECT_TRUE(near_color(at(p, 20, 16), kRed));
  EXPECT_TRUE(near_color(at(p, 31, 16), kRed));
  EXPECT_TRUE(near_color(at(p, 36, 16), kBlack));
  EXPECT_TRUE(near_color(at(p, 20, 48), kRed));
  EXPECT_TRUE(near_color(at(p, 44, 48), 0xFF0000FFu));
}

TEST_F(LineTest, ManyTransformedStripsGoOutInOneDrawWithTheSamePixels) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  // Three horizontal two-point strips; the list draws the first and the third.
  const D3DXVECTOR3 strips[] = {{-0.75f, 0.5f, 0.5f},  {0.75f, 0.5f, 0.5f},  {-0.75f, 0.0f, 0.5f},
                                {0.75f, 0.0f, 0.5f},   {-0.75f, -0.5f, 0.5f}, {0.75f, -0.5f, 0.5f}};
  const DWORD listed[] = {0, 2};
  line_->SetWidth(3);
  begin_frame();
  ASSERT_EQ(line_->DrawTransform(strips, 2, &identity, kRed), D3D_OK);
  ASSERT_EQ(line_->DrawTransform(strips + 4, 2, &identity, kRed), D3D_OK);
  const auto separate = end_frame();
  begin_frame();
  const uint64_t draws = platform::d3d9::gl_draw_count(device_);
  ASSERT_EQ(line_->DrawTransformStrips(strips, 2, listed, 2, &identity, kRed), D3D_OK);
  EXPECT_EQ(platform::d3d9::gl_draw_count(device_) - draws, 1u);
  const auto batched = end_frame();
  EXPECT_TRUE(near_color(at(batched, 32, 16), kRed));
  EXPECT_TRUE(near_color(at(batched, 32, 32), kBlack));  // the strip left out
  EXPECT_TRUE(near_color(at(batched, 32, 48), kRed));
  EXPECT_EQ(batched, separate);
  // An empty list draws nothing; a list without points is refused.
  EXPECT_EQ(line_->DrawTransformStrips(strips, 2, listed, 0, &identity, kRed), D3D_OK);
  EXPECT_EQ(line_->DrawTransformStrips(nullptr, 2, listed, 2, &identity, kRed), D3DERR_INVALIDCALL);
  EXPECT_EQ(line_->DrawTransformStrips(strips, 2, listed, 2, nullptr, kRed), D3DERR_INVALIDCALL);
}

TEST_F(LineTest, ABatchAskedAgainInAnotherColourMatchesAFreshDrawing) {
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  D3DXVECTOR3 strips[] = {{-0.75f, 0.5f, 0.5f}, {0.75f, 0.25f, 0.5f}, {-0.5f, -0.5f, 0.5f}, {0.5f, -0.25f, 0.5f}};
  const DWORD listed[] = {0, 1};
  constexpr D3DCOLOR kBlue = 0xFF0000FFu, kFaintGreen = 0x4000FF00u;
  line_->SetWidth(4);
  line_->SetAntialias(TRUE);
  const auto frame_of = [&](D3DCOLOR first, D3DCOLOR second) {
    begin_frame();
    EXPECT_EQ(line_->DrawTransformStrips(strips, 2, listed, 2, &identity, first), D3D_OK);
    if (second) {
      EXPECT_EQ(line_->DrawTransformStrips(strips, 2, listed, 2, &identity, second), D3D_OK);
    }
    return end_frame();
  };
  // Red, then blue over it from the kept triangles; against blue alone
  // (after another drawing, so nothing is kept).
  const auto reused = frame_of(kRed, kBlue);
  const D3DXVECTOR2 other[] = {{0, 0}, {1, 1}};
  ASSERT_EQ(line_->Draw(other, 2, kRed), D3D_OK);
  begin_frame();
  ASSERT_EQ(line_->DrawTransformStrips(strips, 2, listed, 2, &identity, kRed), D3D_OK);
  ASSERT_EQ(line_->Draw(other, 2, kBlack), D3D_OK);  // forgets the batch
  ASSERT_EQ(line_->DrawTransformStrips(strips, 2, listed, 2, &identity, kBlue), D3D_OK);
  const auto fresh = end_frame();
  EXPECT_EQ(reused, fresh);
  EXPECT_TRUE(near_color(at(reused, 32, 20), kBlue));  // clip y 0.375 at x 0
  // Moved points are drawn where they now are, not where the kept batch was.
  frame_of(kFaintGreen, 0);
  strips[0].y = strips[1].y = -0.9f;
  const auto moved = frame_of(kBlue, 0);
  EXPECT_TRUE(near_color(at(moved, 32, 20), kBlack));
  EXPECT_TRUE(near_color(at(moved, 32, 61), kBlue));
}

TEST_F(LineTest, BeginAndEndPutTheCallersStatesBack) {
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  IDirect3DTexture9* texture = make_texture(1, 1, {0xFFFFFFFFu});
  device_->SetTexture(0, texture);
  const D3DXVECTOR2 strip[] = {{8, 8}, {16, 8}};
  begin_frame();
  ASSERT_EQ(line_->Begin(), D3D_OK);
  EXPECT_EQ(line_->Begin(), D3DERR_INVALIDCALL);
  ASSERT_EQ(line_->Draw(strip, 2, kRed), D3D_OK);
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
  ASSERT_EQ(line_->End(), D3D_OK);
  end_frame();
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(FALSE));
  device_->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
  device_->GetFVF(&value);
  EXPECT_EQ(value, d3d9_test::kTlFvf);
  IDirect3DBaseTexture9* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture);
  if (bound) bound->Release();
  device_->SetTexture(0, nullptr);
  texture->Release();
  EXPECT_EQ(line_->End(), D3DERR_INVALIDCALL);
}

}  // namespace
}  // namespace d3dx9_test
