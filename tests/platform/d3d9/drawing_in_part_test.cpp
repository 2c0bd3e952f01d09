// A frame that differs from the one before within a small area is drawn there
// alone over the picture the back buffer kept: what it shows is what drawing
// it whole shows, a mark that moves leaves nothing behind, and a frame that
// changes much is drawn whole.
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

}  // namespace drawing_in_part_test
}  // namespace d3d9_test
