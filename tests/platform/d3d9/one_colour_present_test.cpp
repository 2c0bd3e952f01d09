// A back buffer whose last write was a clear of all of it is presented by
// clearing the window (when that shows the same picture); anything written into it since (a draw, a part clear,
// a lock, a fill, a copy) makes the present copy it again.
#include <functional>
#include <ostream>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace one_colour_present_test {

// Checks when a present of the back buffer may be replaced by a plain clear of the window. Setup
// turns frame reuse off and clears the whole back buffer to black, so each test starts from a
// one-colour picture. The tests then draw, clear, lock, fill or copy, and compare a GL counter
// around the present to learn which path it took. The parameterised cases vary what was written,
// while the later tests vary the present's rectangles and check that the back buffer keeps its
// pixels.
class OneColourPresent : public device_fixture_t {
 public:
  void SetUp() override {
    open();
    // Each present here is counted in GL: repeated frames are presented anew.
    platform::d3d9::set_frame_reuse(device_, false);
    screen_space_states();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
  }

  // Returns a reference the caller must release. A failed call is recorded by EXPECT and leaves
  // the result null.
  IDirect3DSurface9* back_buffer() {
    IDirect3DSurface9* surface = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    return surface;
  }

  void quad(float left, float top, float right, float bottom) {
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    draw_quad(left, top, right, bottom, 0xFF20A040);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  // The blue used here differs from the black of the setup, so a clear that misses part of the
  // buffer leaves two colours in it. The depth value goes unused unless `flags` asks for it.
  void clear(DWORD count, const D3DRECT* rects, DWORD flags = D3DCLEAR_TARGET) {
    ASSERT_EQ(device_->Clear(count, rects, flags, 0xFF3050A0, 1.0f, 0), D3D_OK);
  }

  // True when this present cleared the window instead of copying.
  bool present_clears(const RECT* source = nullptr, const RECT* destination = nullptr) {
    // The counter runs over the device's life, so only its growth across this one present tells
    // which path was taken.
    const uint64_t before = platform::d3d9::gl_presents_by_clear(device_);
    EXPECT_EQ(device_->Present(source, destination, nullptr, nullptr), D3D_OK);
    return platform::d3d9::gl_presents_by_clear(device_) > before;
  }

  // The case lambdas are not members of the fixture and reach the device through here.
  IDirect3DDevice9* device() { return device_; }
};

// `after_the_clear` runs on the black buffer the setup left; `clears` is whether the next present
// should be a window clear.
struct case_t {
  const char* name;
  std::function<void(OneColourPresent&)> after_the_clear;
  bool clears;
  friend void PrintTo(const case_t& c, std::ostream* os) { *os << c.name; }
};

class OneColourPresentAfter : public OneColourPresent, public ::testing::WithParamInterface<case_t> {};

TEST_P(OneColourPresentAfter, CopiesUnlessNothingButAWholeClearWasWritten) {
  GetParam().after_the_clear(*this);
  EXPECT_EQ(present_clears(), GetParam().clears);
}

const D3DRECT kCorner{0, 0, 16, 16};

INSTANTIATE_TEST_SUITE_P(
    Cases, OneColourPresentAfter,
    ::testing::Values(
        case_t{"nothing", [](OneColourPresent&) {}, true},
        case_t{"a quad", [](OneColourPresent& t) { t.quad(4, 4, 20, 20); }, false},
        case_t{"a quad then a whole clear",
               [](OneColourPresent& t) {
                 t.quad(4, 4, 20, 20);
                 t.clear(0, nullptr);
               },
               true},
        case_t{"a quad then a whole depth clear",
               [](OneColourPresent& t) {
                 t.quad(4, 4, 20, 20);
                 // Only depth is cleared, so the quad's colour is still in the buffer.
                 t.clear(0, nullptr, D3DCLEAR_ZBUFFER);
               },
               false},
        case_t{"a part clear", [](OneColourPresent& t) { t.clear(1, &kCorner); }, false},
        case_t{"a clear in a smaller viewport",
               [](OneColourPresent& t) {
                 // Clear is confined to the viewport: x and y from 8 to 40 turn blue and the rest
                 // stays black.
                 const D3DVIEWPORT9 small{8, 8, 32, 32, 0.0f, 1.0f};
                 t.device()->SetViewport(&small);
                 t.clear(0, nullptr);
               },
               false},
        case_t{"a clear inside the scissor box",
               [](OneColourPresent& t) {
                 // With the scissor test on, a clear without rectangles stops at x = 40.
                 const RECT box{0, 0, 40, 64};
                 t.device()->SetScissorRect(&box);
                 t.device()->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
                 t.clear(0, nullptr);
               },
               false},
        case_t{"a lock that writes",
               [](OneColourPresent& t) {
                 IDirect3DSurface9* surface = t.back_buffer();
                 D3DLOCKED_RECT locked;
                 const RECT row{0, 0, 8, 1};
                 ASSERT_EQ(surface->LockRect(&locked, &row, 0), D3D_OK);
                 // The locked area starts at the row's first pixel, so this writes pixel (3, 0),
                 // and one changed pixel is enough to need a copy.
                 static_cast<D3DCOLOR*>(locked.pBits)[3] = 0xFFFFFFFF;
                 ASSERT_EQ(surface->UnlockRect(), D3D_OK);
                 surface->Release();
               },
               false},
        case_t{"a fill of a corner",
               [](OneColourPresent& t) {
                 IDirect3DSurface9* surface = t.back_buffer();
                 const RECT corner{0, 0, 4, 4};
                 ASSERT_EQ(t.device()->ColorFill(surface, &corner, 0xFFFF0000), D3D_OK);
                 surface->Release();
               },
               false},
        case_t{"a copy into it",
               [](OneColourPresent& t) {
                 IDirect3DSurface9* target = nullptr;
                 ASSERT_EQ(t.device()->CreateRenderTarget(16, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                                          FALSE, &target, nullptr),
                           D3D_OK);
                 ASSERT_EQ(t.device()->ColorFill(target, nullptr, 0xFF00FF00), D3D_OK);
                 IDirect3DSurface9* surface = t.back_buffer();
                 // Source and destination are both 16 by 16, so this is an unscaled copy into part
                 // of the buffer.
                 const RECT into{8, 8, 24, 24};
                 ASSERT_EQ(t.device()->StretchRect(target, nullptr, surface, &into, D3DTEXF_POINT), D3D_OK);
                 surface->Release();
                 target->Release();
               },
               false},
        case_t{"a drawn back buffer, then a whole clear of another target",
               [](OneColourPresent& t) {
                 t.quad(4, 4, 20, 20);
                 IDirect3DSurface9* target = nullptr;
                 ASSERT_EQ(t.device()->CreateRenderTarget(64, 64, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0,
                                                          FALSE, &target, nullptr),
                           D3D_OK);
                 IDirect3DSurface9* surface = t.back_buffer();
                 ASSERT_EQ(t.device()->SetRenderTarget(0, target), D3D_OK);
                 // This clear is whole, but of the other surface. What is known about the back
                 // buffer must not change with it, since the quad is still there.
                 t.clear(0, nullptr);
                 ASSERT_EQ(t.device()->SetRenderTarget(0, surface), D3D_OK);
                 surface->Release();
                 target->Release();
               },
               false}),
    [](const ::testing::TestParamInfo<case_t>& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "a quad" becomes "a_quad".
      for (const char* c = info.param.name; *c; ++c)
        name += (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ? *c : '_';
      return name;
    });

TEST_F(OneColourPresent, OnlyAnUnscaledPictureThatFillsTheWindowOrIsAsBlackAsItsBars) {
  const RECT part{0, 0, 48, 48}, inset{8, 8, 56, 56}, larger{0, 0, 128, 128};
  clear(0, nullptr);
  // 48 by 48 goes to 48 by 48, so nothing is scaled, but an 8 pixel border of the window is left
  // outside the picture.
  EXPECT_FALSE(present_clears(&part, &inset)) << "the bars around it are black, the picture is not";
  EXPECT_FALSE(present_clears(nullptr, &larger)) << "scaled";
  EXPECT_TRUE(present_clears());
  EXPECT_TRUE(present_clears()) << "still one colour: nothing was written since";
  // In black, picture and bars are the same colour, so one clear of the window gives both.
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  EXPECT_TRUE(present_clears(&part, &inset)) << "black picture, black bars";
  // Colour alone does not decide: a scaled present is copied even when all of it would be black.
  EXPECT_FALSE(present_clears(nullptr, &inset)) << "scaled";
}

// The pixels of the back buffer are what they were: the present reads them,
// it does not change them.
TEST_F(OneColourPresent, TheBackBufferKeepsItsPixels) {
  clear(0, nullptr);
  EXPECT_TRUE(present_clears());
  const auto pixels = read_pixels();
  // Opposite corners are compared with no tolerance, so a present that altered the buffer's colour
  // there would show.
  EXPECT_TRUE(near_color(at(pixels, 0, 0), 0xFF3050A0, 0));
  EXPECT_TRUE(near_color(at(pixels, kWidth - 1, kHeight - 1), 0xFF3050A0, 0));
  quad(4, 4, 20, 20);
  // The earlier present by clear must not stick: the quad drawn since has to reach the window by a
  // copy.
  EXPECT_FALSE(present_clears());
  EXPECT_TRUE(near_color(at(read_pixels(), 10, 10), 0xFF20A040));
}

}  // namespace one_colour_present_test
}  // namespace d3d9_test
