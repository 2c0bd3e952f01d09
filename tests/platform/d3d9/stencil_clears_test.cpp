// Real pixels from the GL device: a stencil clear that would change nothing
// is left out, and every clear after stencil writes still reaches them; depth
// and stencil tests that cannot change a pixel are left off without changing
// what is drawn.
#include <functional>
#include <ostream>
#include <string>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace stencil_clears_test {

class StencilClears : public device_fixture_t {
 public:
  void SetUp() override {
    open();
    screen_space_states();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
  }

  // Writes `ref` into the stencil wherever the quad lands, colour untouched.
  void mark(float left, float top, float right, float bottom, DWORD ref) {
    device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device_->SetRenderState(D3DRS_STENCILREF, ref);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    draw_quad(left, top, right, bottom, 0xFFFFFFFF);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  }

  // Writes 1 into the right half of the stencil through vertices the device
  // transforms (identity matrices: the coordinates are the clip space's).
  void mark_transformed() {
    struct vertex_t {
      float x, y, z;
    };
    const vertex_t v[4] = {{0, 1, 0.5f}, {1, 1, 0.5f}, {0, -1, 0.5f}, {1, -1, 0.5f}};
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    for (D3DTRANSFORMSTATETYPE type : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
      device_->SetTransform(type, &identity);
    device_->SetFVF(D3DFVF_XYZ);
    device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    device_->SetRenderState(D3DRS_STENCILREF, 1);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    device_->SetFVF(kTlFvf);
  }

  IDirect3DDevice9* device() { return device_; }
  void quad_at(float left, float top, float right, float bottom) {
    draw_quad(left, top, right, bottom, 0xFFFFFFFF);
  }
  void end_scene() { ASSERT_EQ(device_->EndScene(), D3D_OK); }

  void clear_stencil(DWORD value, const D3DRECT* rect = nullptr) {
    ASSERT_EQ(device_->Clear(rect ? 1 : 0, rect, D3DCLEAR_STENCIL, 0, 1.0f, value), D3D_OK);
  }

  // The picture of where the stencil holds `value`: 'x' there, '.' elsewhere,
  // one character per 16 x 16 block (its centre pixel), rows top-down.
  std::string where_stencil_is(DWORD value) {
    device_->SetViewport(&full_);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    device_->SetRenderState(D3DRS_STENCILREF, value);
    draw_quad(0, 0, 64, 64, 0xFFFF0000);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    const auto pixels = read_pixels();
    std::string picture;
    for (UINT y = 8; y < kHeight; y += 16) {
      for (UINT x = 8; x < kWidth; x += 16) picture += near_color(at(pixels, x, y), 0xFFFF0000) ? 'x' : '.';
      picture += '\n';
    }
    return picture;
  }

  const D3DVIEWPORT9 full_{0, 0, kWidth, kHeight, 0.0f, 1.0f};
};

constexpr const char* kEverywhere = "xxxx\nxxxx\nxxxx\nxxxx\n";

// Each case starts from a stencil cleared to 0 everywhere, writes 1 somewhere
// (or not), clears again, and reads back where the stencil is 0.
struct clear_case_t {
  const char* name;
  std::function<void(StencilClears&)> steps;
  const char* zero_after;
  friend void PrintTo(const clear_case_t& c, std::ostream* os) { *os << c.name; }
};

class StencilClearsAfterWrites : public StencilClears, public ::testing::WithParamInterface<clear_case_t> {};

TEST_P(StencilClearsAfterWrites, LeaveWhatTheyCover) {
  clear_stencil(0);
  clear_stencil(0);  // nothing to do: the first one stands
  GetParam().steps(*this);
  EXPECT_EQ(where_stencil_is(0), GetParam().zero_after);
}

const D3DRECT kTopHalf{0, 0, 64, 32};
const D3DRECT kBottomHalf{0, 32, 64, 64};

INSTANTIATE_TEST_SUITE_P(
    Cases, StencilClearsAfterWrites,
    ::testing::Values(clear_case_t{"WholeClearAfterAWrite",
                                   [](StencilClears& t) {
                                     t.mark(16, 16, 48, 48, 1);
                                     t.clear_stencil(0);
                                   },
                                   kEverywhere},
                      clear_case_t{"PartClearLeavesTheWriteOutsideIt",
                                   [](StencilClears& t) {
                                     t.mark(0, 0, 64, 64, 1);
                                     t.clear_stencil(0, &kTopHalf);
                                   },
                                   "xxxx\nxxxx\n....\n....\n"},
                      clear_case_t{"PartClearThenWholeClear",
                                   [](StencilClears& t) {
                                     t.mark(0, 0, 64, 64, 1);
                                     t.clear_stencil(0, &kTopHalf);
                                     t.clear_stencil(0);
                                   },
                                   kEverywhere},
                      clear_case_t{"OtherValueInAPartThenWholeClear",
                                   [](StencilClears& t) {
                                     t.clear_stencil(1, &kBottomHalf);
                                     t.clear_stencil(0, &kTopHalf);
                                     t.clear_stencil(0);
                                   },
                                   kEverywhere},
                      // Writes bounded by the viewport or the scissor box: a clear of the
                      // other half may be left out, one of their own half may not.
                      clear_case_t{"WriteInAViewportClearedOutsideIt",
                                   [](StencilClears& t) {
                                     const D3DVIEWPORT9 bottom{0, 32, 64, 32, 0.0f, 1.0f};
                                     t.device()->SetViewport(&bottom);
                                     t.mark(0, 0, 64, 64, 1);
                                     t.device()->SetViewport(&t.full_);
                                     t.clear_stencil(0, &kTopHalf);
                                   },
                                   "xxxx\nxxxx\n....\n....\n"},
                      clear_case_t{"WriteInAViewportClearedInsideIt",
                                   [](StencilClears& t) {
                                     const D3DVIEWPORT9 bottom{0, 32, 64, 32, 0.0f, 1.0f};
                                     t.device()->SetViewport(&bottom);
                                     t.mark(0, 0, 64, 64, 1);
                                     t.device()->SetViewport(&t.full_);
                                     t.clear_stencil(0, &kBottomHalf);
                                   },
                                   kEverywhere},
                      clear_case_t{"WriteInAScissorBoxClearedInsideIt",
                                   [](StencilClears& t) {
                                     const RECT box{40, 0, 64, 64};
                                     t.device()->SetScissorRect(&box);
                                     t.device()->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
                                     t.mark(0, 0, 64, 64, 1);
                                     t.device()->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
                                     const D3DRECT right{32, 0, 64, 64};
                                     t.clear_stencil(0, &right);
                                   },
                                   kEverywhere},
                      // The write reaches the stencil through a failing depth test, as
                      // the toolkit marks its windows.
                      clear_case_t{"WriteOnDepthFailure",
                                   [](StencilClears& t) {
                                     t.device()->SetRenderState(D3DRS_ZENABLE, TRUE);
                                     t.device()->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
                                     t.device()->SetRenderState(D3DRS_STENCILENABLE, TRUE);
                                     t.device()->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
                                     t.device()->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE);
                                     t.device()->SetRenderState(D3DRS_STENCILREF, 1);
                                     t.quad_at(0, 0, 32, 64);
                                     t.device()->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
                                     t.device()->SetRenderState(D3DRS_ZENABLE, FALSE);
                                     const D3DRECT right{32, 0, 64, 64};
                                     t.clear_stencil(0, &right);
                                   },
                                   "..xx\n..xx\n..xx\n..xx\n"},
                      // A draw held back in the batch when the clear comes still counts.
                      clear_case_t{"WriteOfABatchedQuad",
                                   [](StencilClears& t) {
                                     t.mark(0, 0, 32, 32, 1);
                                     t.quad_at(32, 32, 64, 64);
                                     t.clear_stencil(0);
                                   },
                                   kEverywhere},
                      // A clear after writes is made where they reached: all of the
                      // quads of one batch, and anywhere for vertices the device
                      // transforms.
                      clear_case_t{"WritesFarApartInOneBatch",
                                   [](StencilClears& t) {
                                     t.mark(0, 0, 16, 16, 1);
                                     t.mark(48, 48, 64, 64, 1);
                                     t.clear_stencil(0);
                                   },
                                   kEverywhere},
                      clear_case_t{"WriteOfATransformedQuadUncleared",
                                   [](StencilClears& t) { t.mark_transformed(); },
                                   "xx..\nxx..\nxx..\nxx..\n"},
                      clear_case_t{"WriteOfATransformedQuad",
                                   [](StencilClears& t) {
                                     t.mark_transformed();
                                     t.clear_stencil(0);
                                   },
                                   kEverywhere},
                      // A second depth-stencil surface in between: the first one's clear
                      // is still known afterwards only if nothing wrote to it.
                      clear_case_t{"WriteAfterTheSurfaceWasSwapped",
                                   [](StencilClears& t) {
                                     IDirect3DSurface9* ours = nullptr;
                                     IDirect3DSurface9* other = nullptr;
                                     ASSERT_EQ(t.device()->GetDepthStencilSurface(&ours), D3D_OK);
                                     ASSERT_EQ(t.device()->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8,
                                                                                     D3DMULTISAMPLE_NONE, 0,
                                                                                     FALSE, &other, nullptr),
                                               D3D_OK);
                                     t.device()->SetDepthStencilSurface(other);
                                     t.clear_stencil(0);
                                     t.device()->SetDepthStencilSurface(ours);
                                     t.mark(0, 0, 64, 32, 1);
                                     t.device()->SetDepthStencilSurface(other);
                                     t.clear_stencil(0);
                                     t.device()->SetDepthStencilSurface(ours);
                                     t.clear_stencil(0);
                                     other->Release();
                                     ours->Release();
                                   },
                                   kEverywhere}),
    [](const ::testing::TestParamInfo<clear_case_t>& info) { return std::string(info.param.name); });

// The stencil work of the toolkit's frame: clear, mark, clear. The clear that
// repeats the previous frame's last one costs no GL call; one after a write
// is made.
TEST_F(StencilClears, OnlyAClearThatChangesSomethingReachesGl) {
  clear_stencil(0);
  uint64_t before = platform::d3d9::gl_call_count(device_);
  clear_stencil(0);
  EXPECT_EQ(platform::d3d9::gl_call_count(device_), before);
  // A draw whose stencil states write nothing leaves it known.
  device_->SetRenderState(D3DRS_STENCILWRITEMASK, 0);
  mark(0, 0, 64, 64, 1);
  device_->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFF);
  platform::d3d9::gl_draw_count(device_);
  before = platform::d3d9::gl_call_count(device_);
  clear_stencil(0);
  EXPECT_EQ(platform::d3d9::gl_call_count(device_), before);
  mark(0, 0, 8, 8, 1);
  platform::d3d9::gl_draw_count(device_);
  before = platform::d3d9::gl_call_count(device_);
  clear_stencil(0);
  EXPECT_GT(platform::d3d9::gl_call_count(device_), before);
  // Another value is a change.
  before = platform::d3d9::gl_call_count(device_);
  clear_stencil(2);
  EXPECT_GT(platform::d3d9::gl_call_count(device_), before);
  EXPECT_EQ(where_stencil_is(2), kEverywhere);
}

// Every pixel a quad off the pixel grid wrote is cleared again, and a clear
// of colour and stencil together still fills all of the colour.
TEST_F(StencilClears, AClearAfterWritesReachesEveryPixelTheyReached) {
  clear_stencil(0);
  mark(7.25f, 9.5f, 20.75f, 30.5f, 1);
  mark(40, 3, 61, 17, 1);
  clear_stencil(0);
  EXPECT_EQ(where_stencil_is(0), kEverywhere);
  const auto pixels = read_pixels();
  int wrong = 0;
  for (UINT y = 0; y < kHeight; ++y)
    for (UINT x = 0; x < kWidth; ++x) wrong += !near_color(at(pixels, x, y), 0xFFFF0000, 0);
  EXPECT_EQ(wrong, 0) << "pixels whose stencil the clear left at 1";

  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  mark(8, 8, 16, 16, 1);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF0000FF, 1.0f, 0), D3D_OK);
  end_scene();
  const auto cleared = read_pixels();
  EXPECT_TRUE(near_color(at(cleared, 60, 60), 0xFF0000FF, 0));
  EXPECT_TRUE(near_color(at(cleared, 12, 12), 0xFF0000FF, 0));
}

// Depth and stencil states that can change no pixel are left off in GL; the
// states next to them that do change pixels still do.
struct test_states_case_t {
  const char* name;
  DWORD z_func, z_write;
  DWORD stencil_func, stencil_pass, write_mask;
  bool second_quad_shows;  // a quad at z 0.5, depth LESS, stencil EQUAL 0
  friend void PrintTo(const test_states_case_t& c, std::ostream* os) { *os << c.name; }
};

class TestsThatChangeNothing : public StencilClears,
                               public ::testing::WithParamInterface<test_states_case_t> {};

TEST_P(TestsThatChangeNothing, DrawAsWithTheTestsOn) {
  const auto& c = GetParam();
  clear_stencil(0);
  // First quad, z 0.2: green, under the states of the case.
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_ZFUNC, c.z_func);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, c.z_write);
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device_->SetRenderState(D3DRS_STENCILFUNC, c.stencil_func);
  device_->SetRenderState(D3DRS_STENCILPASS, c.stencil_pass);
  device_->SetRenderState(D3DRS_STENCILWRITEMASK, c.write_mask);
  device_->SetRenderState(D3DRS_STENCILREF, 1);
  tl_vertex_t v[4];
  quad(v, 0, 0, 64, 64, 0xFF00FF00);
  for (auto& p : v) p.z = 0.2f;
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK);
  // Second quad, z 0.5, red: behind any depth the first wrote, and kept out
  // by any stencil it wrote.
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device_->SetRenderState(D3DRS_STENCILWRITEMASK, 0xFF);
  device_->SetRenderState(D3DRS_STENCILREF, 0);
  quad(v, 16, 16, 48, 48, 0xFFFF0000);
  for (auto& p : v) p.z = 0.5f;
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK);
  end_scene();
  const auto pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 4, 4), 0xFF00FF00));
  EXPECT_TRUE(near_color(at(pixels, 32, 32), c.second_quad_shows ? 0xFFFF0000 : 0xFF00FF00));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TestsThatChangeNothing,
    ::testing::Values(test_states_case_t{"NeitherWrites", D3DCMP_ALWAYS, FALSE, D3DCMP_ALWAYS,
                                         D3DSTENCILOP_KEEP, 0xFF, true},
                      test_states_case_t{"DepthWritten", D3DCMP_ALWAYS, TRUE, D3DCMP_ALWAYS,
                                         D3DSTENCILOP_KEEP, 0xFF, false},
                      test_states_case_t{"StencilWritten", D3DCMP_ALWAYS, FALSE, D3DCMP_ALWAYS,
                                         D3DSTENCILOP_REPLACE, 0xFF, false},
                      test_states_case_t{"StencilMaskClosed", D3DCMP_ALWAYS, FALSE, D3DCMP_ALWAYS,
                                         D3DSTENCILOP_REPLACE, 0, true},
                      test_states_case_t{"DepthTestedAndWritten", D3DCMP_LESS, TRUE, D3DCMP_ALWAYS,
                                         D3DSTENCILOP_KEEP, 0xFF, false}),
    [](const ::testing::TestParamInfo<test_states_case_t>& info) { return std::string(info.param.name); });

}  // namespace stencil_clears_test
}  // namespace d3d9_test
