/*
 * Checks how CBalloon objects are created, laid out, listed and drawn, using a frame picture
 * installed by the shared fixture and a callback that logs what it is told. The first group of
 * tests reads box fields, callback order, recorded draw calls and device states; the second
 * renders to a small back buffer and reads pixels. A test installs the frame before it makes a
 * framed balloon, since creation returns null without one. The callback log is declared before the
 * balloons that use it, because destroying a balloon calls back once more and the log must still
 * exist.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "balloon_fixture.h"

namespace balloon_test_cases {

using namespace plovik::balloon;
using balloon_test::balloon_fixture_t;
using balloon_test::cell_color;

// What a callback saw: (balloon, code) in order, and the last point.
struct callback_log_t {
  // The order of entries is part of what the tests compare. A stored pointer may outlive its
  // balloon, so it serves as an identity only.
  std::vector<std::pair<CBalloon*, int>> calls;
  POINT point{-1, -1};
  // With -1 the callback answered 0 to every code the tests meet. A test sets one code here to
  // refuse creation or to take over the drawing.
  int refuse_code = -1;        // the code answered with 1
  CBalloon* victim = nullptr;  // destroyed by the first draw callback
};

// The call is logged before anything else happens, so a destroy call nested in the delete below
// lands after the draw call that caused it. user_data must point to a callback_log_t, as it is
// cast without a check.
int record_callback(CBalloon* balloon, int code, POINT* point, void* user_data) {
  auto* log = static_cast<callback_log_t*>(user_data);
  log->calls.emplace_back(balloon, code);
  // Not every code brings a point, so the last one received is kept.
  if (point) log->point = *point;
  if (code == CBalloon::kCallbackDraw && log->victim) {
    CBalloon* victim = log->victim;
    // Cleared so that the next balloon's draw callback does not delete the same object again. The
    // delete itself re-enters this function with the destroy code.
    log->victim = nullptr;
    delete victim;
  }
  // A 1 for the created code makes creation fail; a 1 for the draw code tells Draw that the
  // drawing has been replaced.
  return code == log->refuse_code ? 1 : 0;
}

class BalloonTest : public balloon_fixture_t {
 protected:
  void SetUp() override {
    balloon_fixture_t::SetUp();
    open();
  }
};

// The box is centred on the anchor and ends one cell above it. Content 100 wide plus two 8-pixel
// cells is 116, so left is 200 - 58 = 142 and right 258; bottom is 300 - 8 = 292, and the height
// of 40 + 24 puts top at 228.
TEST_F(BalloonTest, AFramedBalloonTakesItsCellsFromTheFrameImage) {
  install_frame(8);  // 32 x 32: cells of 8 x 8
  callback_log_t log;
  std::unique_ptr<CBalloon> balloon(CBalloon::CreateFramed(200, 300, 100, 40, record_callback, &log, 0));
  ASSERT_NE(balloon, nullptr);
  EXPECT_EQ(balloon->frame, frame_);  // shared through the texture cache
  // One reference stays outside the balloon and the balloon adds the second; the count must fall
  // back to 1 when it is destroyed.
  EXPECT_EQ(frame_->ref_count, 2u);
  EXPECT_EQ(balloon->line_height, 1);
  EXPECT_EQ(balloon->box.left, 142);
  EXPECT_EQ(balloon->box.top, 228);
  EXPECT_EQ(balloon->box.right, 258);
  EXPECT_EQ(balloon->box.bottom, 292);
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].second, CBalloon::kCallbackCreated);

  // SetSize lays the box out again around the same anchor: 20 + 16 = 36 wide gives 18 on each
  // side, and 10 + 24 = 34 is the height. It makes no callback, since the log holds just one more
  // call after the destruction.
  balloon->SetSize(20, 10);
  EXPECT_EQ(balloon->content_width, 20);
  EXPECT_EQ(balloon->box.left, 200 - 18);
  EXPECT_EQ(balloon->box.bottom, 300 - 8);
  EXPECT_EQ(balloon->box.top, 300 - 8 - 34);

  // The callback names the balloon being destroyed: compared by address only.
  const auto address = reinterpret_cast<std::uintptr_t>(balloon.get());
  balloon.reset();
  EXPECT_EQ(frame_->ref_count, 1u);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(log.calls[1].first), address);
  EXPECT_EQ(log.calls[1].second, CBalloon::kCallbackDestroy);
}

TEST_F(BalloonTest, CreationFailsWithoutAFrameOrWhenTheCallbackRefuses) {
  // The list size is taken first and compared later, so the test does not depend on the list being
  // empty at the start.
  const size_t listed = CBalloon::List().size();
  callback_log_t log;
  // No "balloon" picture anywhere: nothing is made and the callback is never called.
  EXPECT_EQ(CBalloon::CreateFramed(10, 10, 5, 5, record_callback, &log, 0), nullptr);
  EXPECT_EQ(CBalloon::CreateText(10, 10, "ab"), nullptr);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_EQ(CBalloon::List().size(), listed);

  install_frame(8);
  // Refusal comes after construction: the balloon exists when it reports created, so it must also
  // report destroy, leave the list and give back its frame reference before null is returned.
  log.refuse_code = CBalloon::kCallbackCreated;
  EXPECT_EQ(CBalloon::CreateFramed(10, 10, 5, 5, record_callback, &log, 0), nullptr);
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0].second, CBalloon::kCallbackCreated);
  EXPECT_EQ(log.calls[1].second, CBalloon::kCallbackDestroy);
  EXPECT_EQ(CBalloon::List().size(), listed);
  EXPECT_EQ(frame_->ref_count, 1u);
}

TEST_F(BalloonTest, EveryBalloonIsListedFromConstructionToDestruction) {
  auto a = std::make_unique<CBalloon>();
  auto b = std::make_unique<CBalloon>();
  auto c = std::make_unique<CBalloon>();
  EXPECT_EQ(a->frame_color, 0xFFFFFFFFu);
  EXPECT_EQ(a->text_threshold, 0.0);
  // Gives the index in the list, or -1 when absent. It compares addresses without following them,
  // so it can also be asked about a balloon that is already gone.
  auto position = [](CBalloon* balloon) {
    int i = 0;
    for (CBalloon* listed : CBalloon::List()) {
      if (listed == balloon) return i;
      ++i;
    }
    return -1;
  };
  EXPECT_LT(position(a.get()), position(b.get()));
  EXPECT_LT(position(b.get()), position(c.get()));
  CBalloon* gone = b.get();
  b.reset();
  EXPECT_EQ(position(gone), -1);
  // With the middle balloon gone its neighbours are adjacent, so removal closes the gap and keeps
  // the order of the rest.
  EXPECT_EQ(position(a.get()) + 1, position(c.get()));
}

TEST_F(BalloonTest, DrawAllSkipsHiddenAndDrawnBalloonsAndKeepsListOrder) {
  install_frame(8);
  callback_log_t log;
  std::vector<std::unique_ptr<CBalloon>> balloons;
  for (int i = 0; i < 4; ++i)
    balloons.emplace_back(CBalloon::CreateFramed(100 + 50 * i, 400, 10, 10, record_callback, &log, 0));
  // Balloon 1 is hidden and balloon 3 already carries the drawn flag, which leaves 0 and 2 for
  // DrawAll.
  balloons[1]->flags |= kBalloonHidden;
  balloons[3]->Draw();  // its owner drew it this frame
  // Drops the four created calls and those of the direct Draw, so the comparison covers DrawAll
  // alone.
  log.calls.clear();

  CBalloon::DrawAll();
  std::vector<std::pair<CBalloon*, int>> expected;
  for (int i : {0, 2}) {
    expected.emplace_back(balloons[i].get(), CBalloon::kCallbackDraw);
    expected.emplace_back(balloons[i].get(), CBalloon::kCallbackDrawn);
  }
  EXPECT_EQ(log.calls, expected);
  // Drawn balloons are not drawn again until the frame clears the flag.
  log.calls.clear();
  CBalloon::DrawAll();
  EXPECT_TRUE(log.calls.empty());
  CBalloon::ClearDrawnFlags();
  CBalloon::DrawAll();
  // Three balloons with a draw and a drawn code each make six calls.
  EXPECT_EQ(log.calls.size(), 6u);  // 0, 2 and 3; the hidden one stays listed but undrawn
  EXPECT_EQ(balloons[1]->flags & kBalloonDrawn, 0u);
}

// A callback that answers 1 to the draw code has done the drawing itself: Draw returns 1 and
// issues no draw call, yet sets the drawn flag so that DrawAll will not draw the balloon a second
// time.
TEST_F(BalloonTest, ACallbackThatReplacesTheDrawingStillMarksTheBalloonDrawn) {
  install_frame(8);
  callback_log_t log;
  std::unique_ptr<CBalloon> balloon(CBalloon::CreateFramed(300, 300, 10, 10, record_callback, &log, 0));
  log.refuse_code = CBalloon::kCallbackDraw;
  log.calls.clear();
  platform::d3d9::clear_recorded_calls(device_);
  EXPECT_EQ(balloon->Draw(), 1);
  EXPECT_NE(balloon->flags & kBalloonDrawn, 0u);
  EXPECT_EQ(draw_count(), 0u);
  ASSERT_EQ(log.calls.size(), 1u);  // no code 2 after a replaced drawing
}

TEST_F(BalloonTest, FramePartsAndTailAreDrawnUnlessSwitchedOff) {
  install_frame(8);
  std::unique_ptr<CBalloon> balloon(CBalloon::CreateFramed(300, 300, 40, 20, nullptr, nullptr, 0));
  struct case_t {
    int32_t no_tail;
    uint32_t flags;
    size_t draws;
  };
  // Nine frame parts and one tail make 10 draws. no_tail removes one, while kBalloonNoFrame
  // removes the tail along with the frame.
  for (const case_t& c : {case_t{0, 0, 10}, case_t{1, 0, 9}, case_t{0, kBalloonNoFrame, 0}}) {
    balloon->no_tail = c.no_tail;
    balloon->flags = c.flags;
    platform::d3d9::clear_recorded_calls(device_);
    balloon->Draw();
    EXPECT_EQ(draw_count(), c.draws) << c.no_tail << " " << c.flags;
  }
}

TEST_F(BalloonTest, DrawingSetsItsStatesAndPutsTheSavedOnesBack) {
  install_frame(8);
  std::unique_ptr<CBalloon> balloon(CBalloon::CreateFramed(300, 300, 40, 20, nullptr, nullptr, 0));
  // The values are picked to be recognisable afterwards, such as 77 for the alpha reference.
  // Blending starts off and the filter starts linear, so the later checks can tell that drawing
  // changed them.
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER);
  device_->SetRenderState(D3DRS_ALPHAREF, 77);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);

  CBalloon::DrawAll();
  EXPECT_EQ(render_state(D3DRS_ZENABLE), DWORD{TRUE});
  EXPECT_EQ(render_state(D3DRS_ZWRITEENABLE), DWORD{FALSE});
  EXPECT_EQ(render_state(D3DRS_ZFUNC), DWORD{D3DCMP_ALWAYS});
  EXPECT_EQ(render_state(D3DRS_ALPHATESTENABLE), DWORD{FALSE});
  EXPECT_EQ(render_state(D3DRS_ALPHAFUNC), DWORD{D3DCMP_NEVER});
  EXPECT_EQ(render_state(D3DRS_ALPHAREF), 77u);
  // Not put back: blending, filters and addressing as the balloon left them.
  EXPECT_EQ(render_state(D3DRS_ALPHABLENDENABLE), DWORD{TRUE});
  EXPECT_EQ(render_state(D3DRS_SRCBLEND), DWORD{D3DBLEND_SRCALPHA});
  EXPECT_EQ(render_state(D3DRS_DESTBLEND), DWORD{D3DBLEND_INVSRCALPHA});
  EXPECT_EQ(sampler_state(D3DSAMP_MINFILTER), DWORD{D3DTEXF_POINT});
  EXPECT_EQ(sampler_state(D3DSAMP_MAGFILTER), DWORD{D3DTEXF_POINT});
  EXPECT_EQ(sampler_state(D3DSAMP_ADDRESSU), DWORD{D3DTADDRESS_CLAMP});
  EXPECT_EQ(sampler_state(D3DSAMP_ADDRESSV), DWORD{D3DTADDRESS_CLAMP});
  EXPECT_NE(balloon->flags & kBalloonDrawn, 0u);
}

// Clamping applies to the drawing and not to the stored box. The box is 84 + 16 = 100 wide around
// 1270, so it runs from 1220 to 1320; drawn, it moves left by 40 to end at 1280, and the text
// origin is 1180 + 8 = 1188.
TEST_F(BalloonTest, ABalloonPastTheSceneEdgeIsDrawnInsideAndKeepsItsBox) {
  install_frame(8);
  SceneRect = RECT{0, 60, 1280, 780};
  callback_log_t log;
  std::unique_ptr<CBalloon> balloon(CBalloon::CreateFramed(1270, 400, 84, 40, record_callback, &log, 0));
  const RECT stored = balloon->box;
  ASSERT_EQ(stored.right, 1270 + 50);
  balloon->Draw();
  // The text origin of the drawn box: one cell in from a box whose right is the scene's.
  EXPECT_EQ(log.point.x, 1280 - 100 + 8);
  EXPECT_EQ(log.point.y, stored.top + 8);
  EXPECT_EQ(balloon->box.left, stored.left);
  EXPECT_EQ(balloon->box.right, stored.right);

  // Without the clamp the origin follows the stored box: 1220 + 8 = 1228.
  balloon->flags |= kBalloonUnclamped;
  balloon->Draw();
  EXPECT_EQ(log.point.x, stored.left + 8);
}

TEST_F(BalloonTest, ABalloonDestroyedByACallbackDuringDrawAllIsPassedOver) {
  install_frame(8);
  callback_log_t log;
  std::unique_ptr<CBalloon> first(CBalloon::CreateFramed(100, 400, 10, 10, record_callback, &log, 0));
  // A raw pointer, because the callback deletes this balloon; a smart pointer here would delete it
  // twice.
  CBalloon* second = CBalloon::CreateFramed(200, 400, 10, 10, record_callback, &log, 0);
  std::unique_ptr<CBalloon> third(CBalloon::CreateFramed(300, 400, 10, 10, record_callback, &log, 0));
  log.calls.clear();
  // The first balloon's draw callback destroys the second while DrawAll is walking the list. The
  // walk must finish the first, skip the dead entry and still reach the third.
  log.victim = second;
  CBalloon::DrawAll();
  std::vector<std::pair<CBalloon*, int>> expected = {
      {first.get(), CBalloon::kCallbackDraw},  {second, CBalloon::kCallbackDestroy},
      {first.get(), CBalloon::kCallbackDrawn}, {third.get(), CBalloon::kCallbackDraw},
      {third.get(), CBalloon::kCallbackDrawn},
  };
  EXPECT_EQ(log.calls, expected);
}

// Real pixels: the frame cells land where the layout says.
class BalloonPixelsTest : public balloon_fixture_t {
 protected:
  void SetUp() override {
    balloon_fixture_t::SetUp();
    open(false, 320, 240);
    // Lighting and culling are switched off so that neither can change or remove the quads whose
    // colours are read back.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  }

  std::vector<D3DCOLOR> frame_pixels() { return back_buffer(&width_); }

  // Pixels are stored row by row, and width_ is filled in by frame_pixels(), which therefore has
  // to run before this.
  D3DCOLOR at(const std::vector<D3DCOLOR>& pixels, int x, int y) const {
    return pixels[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)];
  }

  void draw(CBalloon* balloon) {
    // Clearing to black makes untouched pixels compare equal to 0, as the pixels read back carry
    // no alpha. A failed ASSERT leaves this helper only, not the calling test.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    balloon->Draw();
    ASSERT_EQ(device_->EndScene(), D3D_OK);
  }

  UINT width_ = 0;
};

// The box spans 120 to 200 across and 128 to 192 down. Each sample lies a few pixels inside its
// part: left + 2 and right - 3 fall in the 8-pixel edge cells, while + 40 and + 30 fall in the
// stretched middle. cell_color takes the column first, and column 3 holds the tail.
TEST_F(BalloonPixelsTest, NinePartsAndATailBelowOrAboveTheBox) {
  install_frame(8);
  SceneRect = RECT{0, 0, 320, 240};
  std::unique_ptr<CBalloon> balloon(CBalloon::CreateFramed(160, 200, 64, 40, nullptr, nullptr, 0));
  ASSERT_NE(balloon, nullptr);
  const RECT box = balloon->box;  // 80 x 64 above the anchor
  ASSERT_EQ(box.left, 120);
  ASSERT_EQ(box.top, 128);
  draw(balloon.get());
  auto pixels = frame_pixels();
  const D3DCOLOR rgb = 0xFFFFFFu;
  EXPECT_EQ(at(pixels, box.left + 2, box.top + 2), cell_color(0, 0) & rgb);
  EXPECT_EQ(at(pixels, box.right - 3, box.top + 2), cell_color(2, 0) & rgb);
  EXPECT_EQ(at(pixels, box.right - 3, box.bottom - 3), cell_color(2, 2) & rgb);
  EXPECT_EQ(at(pixels, box.left + 2, box.bottom - 3), cell_color(0, 2) & rgb);
  EXPECT_EQ(at(pixels, box.left + 40, box.top + 2), cell_color(1, 0) & rgb);
  EXPECT_EQ(at(pixels, box.left + 2, box.top + 30), cell_color(0, 1) & rgb);
  EXPECT_EQ(at(pixels, box.left + 40, box.top + 30), cell_color(1, 1) & rgb);
  // The tail hangs below the box: the lower of its two cells outside it.
  EXPECT_EQ(at(pixels, 160, box.bottom + 4), cell_color(3, 1) & rgb);
  EXPECT_EQ(at(pixels, 160, box.top - 4), 0u);

  // Forced up: turned over and drawn above the box.
  balloon->flags |= kBalloonTailUp;
  draw(balloon.get());
  pixels = frame_pixels();
  EXPECT_EQ(at(pixels, 160, box.top - 5), cell_color(3, 1) & rgb);
  EXPECT_EQ(at(pixels, 160, box.bottom + 4), 0u);
}

TEST_F(BalloonPixelsTest, TheFrameColourTintsAndTheSceneClampMovesTheDrawing) {
  install_frame(8);
  SceneRect = RECT{0, 0, 320, 240};
  // The box is 80 wide around 310, from 270 to 350, so drawing shifts it left by 30 to run from
  // 240 to 320.
  std::unique_ptr<CBalloon> balloon(CBalloon::CreateFramed(310, 200, 64, 40, nullptr, nullptr, 0));
  ASSERT_GT(balloon->box.right, 320);
  // The frame colour multiplies the picture's colours, so each expected cell colour is masked down
  // to its blue byte.
  balloon->frame_color = 0xFF000000u | 0x0000FFu;  // keeps only blue
  draw(balloon.get());
  const auto pixels = frame_pixels();
  // The right edge cell sits against the scene's right edge.
  EXPECT_EQ(at(pixels, 317, 128 + 30), cell_color(2, 1) & 0x0000FFu);
  EXPECT_EQ(at(pixels, 320 - 80 + 2, 128 + 30), cell_color(0, 1) & 0x0000FFu);
}

}  // namespace
