// A frame that differs from the one before within a small area is drawn there
// alone over the picture the back buffer kept: what it shows is what drawing
// it whole shows, a mark that moves leaves nothing behind, and a frame that
// changes much is drawn whole.
#include <algorithm>
#include <ostream>
#include <vector>

#include "d3d9_fixture.h"

namespace d3d9_test {
namespace drawing_in_part_test {

using platform::d3d9::frames_drawn_in_part;

constexpr D3DCOLOR kBlue = 0xFF0000FF, kGreen = 0xFF00FF00, kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000;

struct mark_t {
  float x = 40, y = 40;
  D3DCOLOR colour = kWhite;
  float size = 6;
};

class DrawingInPart : public device_fixture_t {
 protected:
  void SetUp() override {
    open();
    screen_space_states();
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }

  // A cleared background, a panel on the left half, a half-transparent
  // veil over all and the mark.
  void frame(const mark_t& mark) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    draw_quad(0, 0, kWidth / 2, kHeight, kGreen);
    draw_quad(0, 0, kWidth, kHeight, 0x40FF0000);
    draw_quad(mark.x, mark.y, mark.x + mark.size, mark.y + mark.size, mark.colour);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }

  // The picture a device drawing every frame whole shows for the last frame.
  std::vector<D3DCOLOR> drawn_whole(const mark_t& mark) {
    platform::d3d9::set_frame_reuse(device_, false);
    frame(mark);
    return read_pixels();
  }
};

TEST_F(DrawingInPart, AMarkThatBlinksAndMovesIsDrawnInPartAndLeavesNothingBehind) {
  std::vector<mark_t> marks;
  for (int i = 0; i < 12; ++i) {
    mark_t m;
    m.colour = i % 2 ? kWhite : kRed;
    m.x = 4.0f + 5.0f * static_cast<float>(i);  // crosses from the panel to the right half
    m.y = 20.0f + static_cast<float>(i % 3);
    marks.push_back(m);
  }
  for (const mark_t& m : marks) frame(m);
  // The first frames are drawn whole: the first has nothing before it, and
  // the next ones show that the screen changes little.
  EXPECT_GE(frames_drawn_in_part(device_), marks.size() - 3);
  const std::vector<D3DCOLOR> shown = read_pixels();
  const std::vector<D3DCOLOR> expected = drawn_whole(marks.back());
  ASSERT_EQ(shown.size(), expected.size());
  size_t wrong = 0;
  for (size_t i = 0; i < shown.size(); ++i) wrong += !near_color(shown[i], expected[i], 0);
  EXPECT_EQ(wrong, 0u) << "pixels that differ from the frame drawn whole";
}

// Draws that lie wholly outside the damage are not given to the driver: the
// panel (a batch of its own, the blending state set between) is left out of
// each frame drawn in part while the mark blinks on the right half.
TEST_F(DrawingInPart, ADrawOutsideTheDamageIsLeftOutOfAFrameDrawnInPart) {
  auto panel_and_mark = [this](D3DCOLOR colour) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    draw_quad(0, 0, kWidth / 4, kHeight, kGreen);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    draw_quad(48, 40, 54, 46, colour);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  };
  for (int i = 0; i < 4; ++i) panel_and_mark(i % 2 ? kWhite : kRed);
  const uint64_t in_part = frames_drawn_in_part(device_);
  const uint64_t draws = platform::d3d9::gl_draw_count(device_);
  for (int i = 0; i < 4; ++i) panel_and_mark(i % 2 ? kWhite : kRed);
  EXPECT_EQ(frames_drawn_in_part(device_) - in_part, 4u);
  EXPECT_EQ(platform::d3d9::gl_draw_count(device_) - draws, 4u) << "one draw, the mark's, a frame";
  const std::vector<D3DCOLOR> shown = read_pixels();
  platform::d3d9::set_frame_reuse(device_, false);
  const uint64_t whole_draws = platform::d3d9::gl_draw_count(device_);
  panel_and_mark(kWhite);
  EXPECT_EQ(platform::d3d9::gl_draw_count(device_) - whole_draws, 2u);
  const std::vector<D3DCOLOR> expected = read_pixels();
  ASSERT_EQ(shown.size(), expected.size());
  size_t wrong = 0;
  for (size_t i = 0; i < shown.size(); ++i) wrong += !near_color(shown[i], expected[i], 0);
  EXPECT_EQ(wrong, 0u) << "pixels that differ from the frame drawn whole";
}

TEST_F(DrawingInPart, AFrameThatChangesMuchIsDrawnWhole) {
  mark_t small, large;
  large.x = large.y = 0;
  large.size = kWidth;
  for (int i = 0; i < 3; ++i) frame(small);
  const uint64_t in_part = frames_drawn_in_part(device_);
  for (int i = 0; i < 4; ++i) {
    large.colour = i % 2 ? kWhite : kRed;
    frame(large);
  }
  EXPECT_EQ(frames_drawn_in_part(device_), in_part);
  const std::vector<D3DCOLOR> shown = read_pixels();
  const std::vector<D3DCOLOR> expected = drawn_whole(large);
  EXPECT_TRUE(near_color(at(shown, 1, 1), at(expected, 1, 1), 0));
}

// Menus that blur what lies under them, as the game's do: each window
// copies the back buffer under it into one shared render-target texture and
// draws it back as shifted, partly transparent copies; an entry of the lower
// window glows over its blur and a stripe under the windows moves now and
// then. Drawn in part, the captures are taken again only within the damage.
class BlurredMenu : public DrawingInPart {
 protected:
  void SetUp() override {
    DrawingInPart::SetUp();
    ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                     D3DPOOL_DEFAULT, &capture_, nullptr),
              D3D_OK);
    ASSERT_EQ(capture_->GetSurfaceLevel(0, &capture_level_), D3D_OK);
    for (DWORD state : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER})
      device_->SetSamplerState(0, static_cast<D3DSAMPLERSTATETYPE>(state), D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  }
  void TearDown() override {
    if (capture_level_) capture_level_->Release();
    if (capture_) capture_->Release();
    DrawingInPart::TearDown();
  }

  struct look_t {
    D3DCOLOR glow = 0x40FFFFFF;
    int glowing = 1;  // the entry that glows
    float stripe = 20;
  };

  // As the game's blur does: the area under the window and a margin round
  // it captured, drawn back shifted within the window (the margin keeps the
  // filtered taps on captured texels).
  void blurred_window(const RECT& window) {
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    const RECT area{std::max<LONG>(window.left - 4, 0), std::max<LONG>(window.top - 4, 0),
                    std::min<LONG>(window.right + 4, kWidth), std::min<LONG>(window.bottom + 4, kHeight)};
    const RECT into{0, 0, area.right - area.left, area.bottom - area.top};
    ASSERT_EQ(device_->StretchRect(back, &area, capture_level_, &into, D3DTEXF_LINEAR), D3D_OK);
    back->Release();
    device_->SetTexture(0, capture_);
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    device_->SetScissorRect(&window);
    const float u1 = static_cast<float>(into.right) / kWidth, v1 = static_cast<float>(into.bottom) / kHeight;
    struct tap_t {
      float dx, dy;
      D3DCOLOR colour;
    };
    for (const tap_t& t :
         {tap_t{0, 0, 0xFFB2B2B2}, tap_t{-1.5f, -1.5f, 0x3FFFFFFF}, tap_t{1.5f, 1.5f, 0x3FFFFFFF},
          tap_t{0, 2.5f, 0x1FFFFFFF}, tap_t{2.5f, 0, 0x1FFFFFFF}}) {
      tl_vertex_t v[4];
      quad(v, static_cast<float>(area.left) + t.dx, static_cast<float>(area.top) + t.dy,
           static_cast<float>(area.right) + t.dx, static_cast<float>(area.bottom) + t.dy, t.colour, 0, 0, u1,
           v1);
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(tl_vertex_t)), D3D_OK);
    }
    device_->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    device_->SetTexture(0, nullptr);
  }

  void menu_frame(const look_t& look) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    for (int i = 0; i < 8; ++i)  // a background with edges for the blur to soften
      draw_quad(static_cast<float>(i * 8), 0, static_cast<float>(i * 8 + 4), kHeight, i % 2 ? kGreen : kRed);
    draw_quad(0, look.stripe, kWidth, look.stripe + 3, kWhite);
    blurred_window(RECT{8, 4, 40, 22});
    blurred_window(RECT{6, 28, 58, 60});
    for (int entry = 0; entry < 3; ++entry) {
      const float top = 32.0f + 9.0f * static_cast<float>(entry);
      draw_quad(12, top, 52, top + 6, 0x80202020);
      if (entry == look.glowing) draw_quad(11, top - 1, 53, top + 7, look.glow);
    }
    if (thumbnail_level_) {
      // The whole picture scaled into a thumbnail, as a save takes it.
      IDirect3DSurface9* back = nullptr;
      ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
      const RECT into{1, 2, 1 + kThumbnailWidth, 2 + kThumbnailHeight};
      ASSERT_EQ(device_->StretchRect(back, nullptr, thumbnail_level_, &into, D3DTEXF_LINEAR), D3D_OK);
      back->Release();
    }
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  }

  // The first `frames` looks shown with frames reused and drawn in part, then
  // the last of them drawn whole: how many were drawn in part, and how many
  // pixels of `target` (the back buffer when null) differ between the two.
  struct run_t {
    uint64_t in_part = 0;
    size_t wrong = 0;
  };
  run_t drawn_in_part_against_whole(const std::vector<look_t>& looks, size_t frames,
                                    IDirect3DSurface9* target = nullptr) {
    run_t run;
    platform::d3d9::set_frame_reuse(device_, true);
    const uint64_t in_part = frames_drawn_in_part(device_);
    for (size_t i = 0; i < frames && !HasFatalFailure(); ++i) menu_frame(looks[i]);
    run.in_part = frames_drawn_in_part(device_) - in_part;
    const std::vector<D3DCOLOR> shown = read_pixels(target);
    platform::d3d9::set_frame_reuse(device_, false);
    menu_frame(looks[frames - 1]);
    const std::vector<D3DCOLOR> expected = read_pixels(target);
    EXPECT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < std::min(shown.size(), expected.size()); ++i)
      run.wrong += !near_color(shown[i], expected[i], 0);
    return run;
  }

  IDirect3DTexture9* capture_ = nullptr;
  IDirect3DSurface9* capture_level_ = nullptr;
  static constexpr LONG kThumbnailWidth = 23, kThumbnailHeight = 19;
  IDirect3DSurface9* thumbnail_level_ = nullptr;  // taken after the menu when set
};

TEST_F(BlurredMenu, AGlowingEntryDrawnInPartShowsWhatTheMenuDrawnWholeShows) {
  std::vector<look_t> looks;
  for (int i = 0; i < 16; ++i) {
    look_t look;
    look.glow = static_cast<D3DCOLOR>(0x20 + 0x18 * (i % 8)) << 24 | 0xFFFFFF;
    look.glowing = i < 10 ? 1 : 2;         // the glow moves to the next entry
    look.stripe = i == 6 ? 44.0f : 20.0f;  // once, the stripe moves under the lower window
    looks.push_back(look);
  }
  // Reading the picture back makes the next frame drawn whole, so each run
  // is read once, at its end: just after the stripe moved, and back, after
  // the glow moved, and at the end.
  for (size_t frames : {size_t{7}, size_t{8}, size_t{12}, looks.size()}) {
    SCOPED_TRACE(frames);
    const run_t run = drawn_in_part_against_whole(looks, frames);
    if (HasFatalFailure()) return;
    // The first two frames, the stripe's and the glow's moves are drawn whole.
    EXPECT_GE(run.in_part, (frames - 1) / 2);
    EXPECT_EQ(run.wrong, 0u) << "pixels that differ from the menu drawn whole";
  }
}

// The windows capture what lies under them before their entries are drawn:
// while only an entry's glow changes, no capture reads the back buffer again,
// and each goes from its keep to the shared texture alone. Once the stripe
// under the lower window moves, that window's capture is taken again.
TEST_F(BlurredMenu, ACaptureReadsTheBackBufferOnlyWhereWhatLiesUnderItChanged) {
  look_t look;
  auto copies_a_frame = [&](size_t frames) {
    const uint64_t in_part = frames_drawn_in_part(device_);
    const uint64_t blits = platform::d3d9::gl_blit_count(device_);
    for (size_t i = 0; i < frames && !HasFatalFailure(); ++i) {
      look.glow = static_cast<D3DCOLOR>(0x20 + 0x18 * (i % 8)) << 24 | 0xFFFFFF;
      menu_frame(look);
    }
    EXPECT_EQ(frames_drawn_in_part(device_) - in_part, frames);
    return static_cast<double>(platform::d3d9::gl_blit_count(device_) - blits) / static_cast<double>(frames);
  };
  for (int i = 0; i < 4; ++i) menu_frame(look);
  EXPECT_EQ(copies_a_frame(6), 2.0) << "only each window's keep copied into the shared texture";
  // Then a mark under the upper window blinks before the windows capture,
  // the lower one first: the upper capture differs each frame and is taken
  // again; the lower one, which the mark misses, is not, though the upper
  // window's blur then reaches into it (the first frames, whose lists differ
  // from the menu's, are drawn whole). The picture is the one drawn whole.
  D3DCOLOR mark = kWhite;
  auto blinking_mark = [&] {
    mark = mark == kWhite ? kRed : kWhite;
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    draw_quad(20, 10, 30, 13, mark);
    blurred_window(RECT{6, 28, 58, 60});
    blurred_window(RECT{8, 4, 40, 22});
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  };
  for (int i = 0; i < 3 && !HasFatalFailure(); ++i) blinking_mark();
  const uint64_t in_part = frames_drawn_in_part(device_);
  const uint64_t blits = platform::d3d9::gl_blit_count(device_);
  for (int i = 0; i < 4 && !HasFatalFailure(); ++i) blinking_mark();
  EXPECT_EQ(frames_drawn_in_part(device_) - in_part, 4u);
  EXPECT_EQ(platform::d3d9::gl_blit_count(device_) - blits, 4u * 3) << "the upper capture taken again";
  const std::vector<D3DCOLOR> shown = read_pixels();
  platform::d3d9::set_frame_reuse(device_, false);
  mark = mark == kWhite ? kRed : kWhite;  // the same mark again
  blinking_mark();
  const std::vector<D3DCOLOR> expected = read_pixels();
  ASSERT_EQ(shown.size(), expected.size());
  size_t wrong = 0;
  for (size_t i = 0; i < shown.size(); ++i) wrong += !near_color(shown[i], expected[i], 0);
  EXPECT_EQ(wrong, 0u) << "pixels that differ from the frame drawn whole";
}

// The thumbnail taken each frame from the whole picture, scaled: drawn in
// part, only its pixels that sample the damage are taken again, and it
// holds what the thumbnail of the menu drawn whole holds.
TEST_F(BlurredMenu, AThumbnailOfAFrameDrawnInPartIsTheThumbnailOfTheFrameDrawnWhole) {
  IDirect3DTexture9* thumbnail = nullptr;
  ASSERT_EQ(device_->CreateTexture(32, 24, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                   &thumbnail, nullptr),
            D3D_OK);
  ASSERT_EQ(thumbnail->GetSurfaceLevel(0, &thumbnail_level_), D3D_OK);
  std::vector<look_t> looks;
  for (int i = 0; i < 12; ++i) {
    look_t look;
    look.glow = static_cast<D3DCOLOR>(0x20 + 0x18 * (i % 8)) << 24 | 0xFFFFFF;
    look.glowing = i < 8 ? 1 : 2;
    looks.push_back(look);
  }
  for (size_t frames : {size_t{6}, looks.size()}) {
    SCOPED_TRACE(frames);
    const run_t run = drawn_in_part_against_whole(looks, frames, thumbnail_level_);
    if (HasFatalFailure()) break;
    EXPECT_GE(run.in_part, 3u);
    EXPECT_EQ(run.wrong, 0u) << "thumbnail pixels that differ from the menu's drawn whole";
  }
  thumbnail_level_->Release();
  thumbnail_level_ = nullptr;
  thumbnail->Release();
}

}  // namespace drawing_in_part_test
}  // namespace d3d9_test
