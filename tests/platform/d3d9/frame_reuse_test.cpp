// A frame whose calls repeat the frame before's is not drawn again: Present
// shows the picture the back buffer kept. Any change (a vertex, a state, a
// texture's pixels, a draw more, a read-back, a Reset) makes the frame drawn,
// and what it shows is what drawing it gives.
#include <cstring>
#include <functional>
#include <ostream>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace frame_reuse_test {

using platform::d3d9::frames_reused;
using platform::d3d9::gl_draw_count;

constexpr D3DCOLOR kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF;

// The scene: a textured quad on the left, a plain one on the right.
struct scene_t {
  D3DCOLOR right = kBlue;
  DWORD texture_op = D3DTOP_SELECTARG1;
  bool extra_quad = false;
};

class FrameReuse : public device_fixture_t {
 protected:
  void SetUp() override {
    open();
    screen_space_states();
    texture_ = make_texture(2, 2, {kRed, kRed, kRed, kRed});
    ASSERT_NE(texture_, nullptr);
  }
  void TearDown() override {
    if (texture_) texture_->Release();
    device_fixture_t::TearDown();
  }

  void draw_scene(const scene_t& s, const std::function<void()>& between = {}) {
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetTexture(0, texture_);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, s.texture_op);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    draw_quad(0, 0, 32, 64, kGreen);
    if (between) between();
    device_->SetTexture(0, nullptr);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    draw_quad(32, 0, 64, 64, s.right);
    if (s.extra_quad) draw_quad(8, 8, 16, 16, kWhite);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }
  // Draws and presents; true when the present showed the kept picture.
  bool frame(const scene_t& s = scene_t(), const std::function<void()>& between = {}) {
    const uint64_t before = frames_reused(device_);
    draw_scene(s, between);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    return frames_reused(device_) > before;
  }
  void fill_texture(D3DCOLOR colour) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture_->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
    ASSERT_EQ(texture_->UnlockRect(0), D3D_OK);
  }
  // The left and right halves' colours after the frames.
  void expect_halves(D3DCOLOR left, D3DCOLOR right) {
    const std::vector<D3DCOLOR> pixels = read_pixels();
    EXPECT_TRUE(near_color(at(pixels, 4, 40), left, 0));
    EXPECT_TRUE(near_color(at(pixels, 48, 40), right, 0));
  }

  IDirect3DTexture9* texture_ = nullptr;
};

TEST_F(FrameReuse, AFrameRepeatingTheOneBeforeIsShownAgainWithoutDrawing) {
  EXPECT_FALSE(frame());  // the texture was filled in this frame
  EXPECT_FALSE(frame());
  EXPECT_FALSE(frame());  // the first repeat is drawn: it starts the run
  const uint64_t draws = gl_draw_count(device_);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(frame()) << i;
  EXPECT_EQ(gl_draw_count(device_), draws);
  expect_halves(kRed, kBlue);
}

// A reused frame is not even copied to the window while the window still
// shows it; once the window may have lost it (exposed, resized) or the
// picture goes elsewhere, the kept picture is copied there again.
TEST_F(FrameReuse, TheKeptPictureIsCopiedAgainOnlyWhereTheWindowMayHaveLostIt) {
  using platform::d3d9::presents_left_out;
  for (int i = 0; i < 3; ++i) frame();
  const uint64_t left_out = presents_left_out(device_);
  EXPECT_TRUE(frame());
  EXPECT_EQ(presents_left_out(device_), left_out + 1);
  ++window_.get()->exposures;
  EXPECT_TRUE(frame());
  EXPECT_EQ(presents_left_out(device_), left_out + 1);
  EXPECT_TRUE(frame());
  EXPECT_EQ(presents_left_out(device_), left_out + 2);
  const RECT half{0, 0, kWidth / 2, kHeight / 2};
  draw_scene({});
  EXPECT_EQ(device_->Present(nullptr, &half, nullptr, nullptr), D3D_OK);
  EXPECT_EQ(presents_left_out(device_), left_out + 2);
  expect_halves(kRed, kBlue);
}

// A still screen whose mark blinks now and then: the frame after a change
// shows the changed picture again without drawing it, and a screen that
// keeps changing is drawn every frame.
TEST_F(FrameReuse, AfterOneChangedFrameTheStillScreenIsReusedAtOnce) {
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(frame());
  // (A read-back counts as a change of the frame it falls in: the pictures
  // are read once the frames are over.)
  for (const D3DCOLOR mark : {kWhite, kBlue, kWhite}) {
    EXPECT_FALSE(frame({mark}));
    const uint64_t draws = gl_draw_count(device_);
    EXPECT_TRUE(frame({mark}));
    EXPECT_EQ(gl_draw_count(device_), draws);
  }
  expect_halves(kRed, kWhite);
  for (const D3DCOLOR moving : {kBlue, kWhite, kBlue, kWhite, kGreen}) EXPECT_FALSE(frame({moving}));
  expect_halves(kRed, kGreen);
}

TEST_F(FrameReuse, TurnedOffEveryFrameIsDrawn) {
  platform::d3d9::set_frame_reuse(device_, false);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(frame()) << i;
  expect_halves(kRed, kBlue);
}

// After a run of repeated frames, a frame with one change.
struct change_t {
  const char* name;
  std::function<void(FrameReuse&)> before;  // between the last present and the frame
  scene_t scene;
  D3DCOLOR left, right;  // what the frame shows
  friend void PrintTo(const change_t& c, std::ostream* os) { *os << c.name; }
};

class FrameReuseChange : public FrameReuse, public ::testing::WithParamInterface<change_t> {
 public:
  static void fill(FrameReuse& t, D3DCOLOR colour) { static_cast<FrameReuseChange&>(t).fill_texture(colour); }
  static void reset(FrameReuse& t) {
    auto& self = static_cast<FrameReuseChange&>(t);
    ASSERT_EQ(self.device_->Reset(&self.presentation_), D3D_OK);
    self.screen_space_states();
  }
};

TEST_P(FrameReuseChange, IsDrawnAndShowsTheChange) {
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(frame());
  if (GetParam().before) GetParam().before(*this);
  EXPECT_FALSE(frame(GetParam().scene));
  expect_halves(GetParam().left, GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameReuseChange,
    ::testing::Values(change_t{"a vertex colour", {}, {kWhite}, kRed, kWhite},
                      change_t{"a texture stage state", {}, {kBlue, D3DTOP_SELECTARG2}, kGreen, kBlue},
                      change_t{"one more draw", {}, {kBlue, D3DTOP_SELECTARG1, true}, kRed, kBlue},
                      change_t{"the texture's pixels",
                               [](FrameReuse& t) { FrameReuseChange::fill(t, kWhite); },
                               {},
                               kWhite,
                               kBlue},
                      change_t{"a Reset", &FrameReuseChange::reset, {}, kRed, kBlue}),
    [](const ::testing::TestParamInfo<change_t>& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (c == ' ' || c == '\'') c = '_';
      return name;
    });

TEST_F(FrameReuse, ADrawHeldBackSeesTheTextureAsItWasBeforeALaterLock) {
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(frame());
  // The textured quad is held back when the lock comes: it must still be
  // drawn with the red pixels, and a quad drawn after with the white ones.
  EXPECT_FALSE(frame({}, [this] {
    fill_texture(kWhite);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    draw_quad(16, 0, 32, 64, kGreen);
  }));
  const std::vector<D3DCOLOR> pixels = read_pixels();
  EXPECT_TRUE(near_color(at(pixels, 4, 40), kRed, 0));
  EXPECT_TRUE(near_color(at(pixels, 20, 40), kWhite, 0));
}

TEST_F(FrameReuse, AReadBackInAFrameGetsItDrawn) {
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_TRUE(frame());
  std::vector<D3DCOLOR> seen;
  EXPECT_FALSE(frame({kWhite}, [&] { seen = read_pixels(); }));
  // The read came after the first quad, which must be in the back buffer.
  EXPECT_TRUE(near_color(at(seen, 4, 40), kRed, 0));
  expect_halves(kRed, kWhite);
}

TEST_F(FrameReuse, DrawingIntoATargetItDidNotClearIsNeverReused) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
  // Each frame adds a little red to what the target holds.
  auto accumulate = [&](bool clear) {
    device_->SetRenderTarget(0, surface);
    if (clear) device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->SetTexture(0, nullptr);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    draw_quad(0, 0, 64, 64, 0xFF100000);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderTarget(0, back);
  };
  device_->SetRenderTarget(0, surface);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  device_->SetRenderTarget(0, back);
  bool reused = false;
  for (int i = 0; i < 5; ++i) reused |= frame({}, [&] { accumulate(false); });
  EXPECT_FALSE(reused);
  EXPECT_TRUE(near_color(at(read_pixels(surface), 10, 10), 0xFF500000, 0));
  for (int i = 0; i < 4; ++i) reused |= frame({}, [&] { accumulate(true); });
  EXPECT_TRUE(reused);
  EXPECT_TRUE(near_color(at(read_pixels(surface), 10, 10), 0xFF100000, 0));
  back->Release();
  surface->Release();
  target->Release();
}

// A vertex buffer written again with the bytes it holds (a plane transformed
// anew where nothing moved) leaves the frame reusable; other bytes get the
// frame drawn, and a draw made before the write still shows the old ones.
TEST_F(FrameReuse, AVertexBufferRewrittenWithTheSameBytesKeepsTheFrameReused) {
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(
      device_->CreateVertexBuffer(4 * sizeof(tl_vertex_t), 0, kTlFvf, D3DPOOL_MANAGED, &buffer, nullptr),
      D3D_OK);
  auto write = [&](D3DCOLOR colour) {
    tl_vertex_t v[4];
    quad(v, 16, 0, 32, 64, colour);
    void* locked = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &locked, 0), D3D_OK);
    std::memcpy(locked, v, sizeof v);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
  };
  auto draw = [&] {
    device_->SetTexture(0, nullptr);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device_->SetStreamSource(0, buffer, 0, sizeof(tl_vertex_t));
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  };
  auto middle = [&] { return at(read_pixels(), 20, 40); };
  for (int i = 0; i < 3; ++i) frame({}, [&] { write(kGreen), draw(); });
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(frame({}, [&] { write(kGreen), draw(); })) << i;
  EXPECT_TRUE(near_color(middle(), kGreen, 0));

  EXPECT_FALSE(frame({}, [&] { write(kWhite), draw(); }));
  EXPECT_TRUE(near_color(middle(), kWhite, 0));
  for (int i = 0; i < 3; ++i) frame({}, [&] { write(kWhite), draw(); });
  ASSERT_TRUE(frame({}, [&] { write(kWhite), draw(); }));
  // Held back when the write comes, the draw must still be white.
  EXPECT_FALSE(frame({}, [&] { draw(), write(kGreen); }));
  EXPECT_TRUE(near_color(middle(), kWhite, 0));
  EXPECT_FALSE(frame({}, [&] { draw(); }));
  EXPECT_TRUE(near_color(middle(), kGreen, 0));
  expect_halves(kRed, kBlue);
  buffer->Release();
}

// A copy out of the back buffer into a texture drawn later in the frame (a
// blurred backdrop behind a menu) is a call of the frame: the same frame is
// reused, a changed one copies and shows the change.
TEST_F(FrameReuse, ACopyOfTheBackBufferDrawnAgainIsPartOfTheFrame) {
  IDirect3DTexture9* copy = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &copy,
                                   nullptr),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(copy->GetSurfaceLevel(0, &level), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
  // After the scene, the left half's middle copied and drawn over the right
  // half's top.
  auto drawn = [&](const scene_t& s) {
    const uint64_t before = frames_reused(device_);
    draw_scene(s);
    const RECT from{8, 24, 24, 40};
    EXPECT_EQ(device_->StretchRect(back, &from, level, nullptr, D3DTEXF_POINT), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetTexture(0, copy);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    draw_quad(40, 0, 56, 16, kWhite);
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    return frames_reused(device_) > before;
  };
  for (int i = 0; i < 3; ++i) drawn({});
  const uint64_t draws = gl_draw_count(device_);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(drawn({})) << i;
  EXPECT_EQ(gl_draw_count(device_), draws);
  EXPECT_TRUE(near_color(at(read_pixels(), 48, 8), kRed, 0));
  EXPECT_TRUE(near_color(at(read_pixels(), 48, 40), kBlue, 0));

  const scene_t green_left{kBlue, D3DTOP_SELECTARG2};
  EXPECT_FALSE(drawn(green_left));
  EXPECT_TRUE(near_color(at(read_pixels(), 48, 8), kGreen, 0));
  EXPECT_TRUE(near_color(at(read_pixels(), 4, 40), kGreen, 0));
  back->Release();
  level->Release();
  copy->Release();
}

}  // namespace frame_reuse_test
}  // namespace d3d9_test
