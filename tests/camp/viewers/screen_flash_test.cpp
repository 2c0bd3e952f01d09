/*
 * Checks the full-screen flash: its fade, its end, its independence from other flashes and the
 * device state it leaves behind. flash_screen() hands the flash to the camp's `owned` list, so the
 * tests hold weak pointers and read an expired one as the flash having ended. Time reaches a flash
 * through the camp's advancers, while drawing comes from a separate top-level callback, so a test
 * moves one without the other. Drawing is judged by the calls recorded on the device, which are
 * cleared just before the part under test.
 */
#include "camp/viewers/screen_flash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../../core/graphic/device_snapshot.h"
#include "../camp_fixture.h"
#include "app/frame/main_loop.h"

namespace screen_flash_test {

using camp_test::camp_fixture_t;
using camp_test::system_t;
using platform::d3d9::call_t;
using plovik::camp::solid_flash_t;

class ScreenFlash : public camp_fixture_t {
 protected:
  void SetUp() override {
    camp_fixture_t::SetUp();
    camp = start();
    ASSERT_NE(camp, nullptr);
  }

  // One frame of the camp's core: running, and advancing unless suspended.
  void frame(double step, bool advancing = true) {
    plovik::inputter::state_t state;
    state.running = true;
    state.advancing = advancing;
    state.elapsed = step;
    // A suspended frame passes elapsed time with a step of 0, while the scene still counts as
    // running.
    state.step = advancing ? step : 0;
    camp->advancers->advance_all(state);
  }

  // Counts since the recorded calls were last cleared, so a test clears them before the drawing it
  // wants to measure.
  size_t draws() {
    const auto calls = platform::d3d9::recorded_calls(device_);
    return static_cast<size_t>(std::count_if(
        calls.begin(), calls.end(), [](const auto& c) { return c.call == call_t::draw_primitive_up; }));
  }

  system_t* camp = nullptr;
};

// The alpha is the starting alpha times 1 - t / 0.5, cut to a whole number, and the other channels
// stay as they are. For 0x80FF0000 after 0.25 s that is 128 x 0.5 = 64, or 0x40; an alpha of 0
// stays 0.
TEST_F(ScreenFlash, FadesFromItsColourOverHalfASecond) {
  struct case_t {
    uint32_t colour;
    std::vector<double> steps;
    uint32_t drawn;
  } cases[] = {
      {0xFFFFFFFFu, {}, 0xFFFFFFFFu},
      {0xFFFFFFFFu, {0.125}, 0xBFFFFFFFu},         // 255 x 0.75 = 191.25
      {0xFFFFFFFFu, {0.125, 0.125}, 0x7FFFFFFFu},  // 127.5 truncated
      {0xFFFFFFFFu, {0.49}, 0x05FFFFFFu},          // 5.1
      {0x80FF0000u, {0.25}, 0x40FF0000u},          // the colour's own alpha is where it starts
      {0x00123456u, {0.1}, 0x00123456u},
  };
  for (const case_t& c : cases) {
    std::weak_ptr<solid_flash_t> flash = plovik::camp::flash_screen(*camp);
    ASSERT_FALSE(flash.expired());
    // The colour is replaced before the first frame, so the fade starts from the new alpha.
    flash.lock()->colour = c.colour;
    for (double step : c.steps) frame(step);
    ASSERT_FALSE(flash.expired());
    EXPECT_EQ(flash.lock()->current_colour(), c.drawn) << std::hex << c.colour << " after " << c.steps.size();
    // Ends this case's flash, so that it does not go on advancing beside the next one.
    camp->owned->clear();
  }
}

TEST_F(ScreenFlash, EndsOnTheFrameItsTimeIsUpAndIsNeverDrawnAgain) {
  RunTopLevelDrawCallbacks();  // drops entries ended before
  const size_t lists_before = TopLevelDrawCallbackCount();
  std::weak_ptr<solid_flash_t> flash = plovik::camp::flash_screen(*camp);  // the caller's handle goes at once
  ASSERT_FALSE(flash.expired());
  EXPECT_EQ(TopLevelDrawCallbackCount(), lists_before + 1);

  platform::d3d9::clear_recorded_calls(device_);
  RunTopLevelDrawCallbacks();
  ASSERT_EQ(draws(), 1u);
  const auto calls = platform::d3d9::recorded_calls(device_);
  const auto draw = std::find_if(calls.begin(), calls.end(),
                                 [](const auto& c) { return c.call == call_t::draw_primitive_up; });
  // The recorded arguments are the primitive type, the number of primitives and the vertex stride:
  // a fan of two triangles, so four corners, at 20 bytes a vertex.
  EXPECT_EQ(draw->a, static_cast<DWORD>(D3DPT_TRIANGLEFAN));
  EXPECT_EQ(draw->b, 2u);
  EXPECT_EQ(draw->c, 20u);

  frame(0.3);
  EXPECT_FALSE(flash.expired());
  // The limit is inclusive: 0.3 + 0.2 reaches 0.5 and ends the flash on this frame, not on the
  // next.
  frame(0.2);  // 0.5 reached
  EXPECT_TRUE(flash.expired());
  platform::d3d9::clear_recorded_calls(device_);
  RunTopLevelDrawCallbacks();
  EXPECT_EQ(draws(), 0u);
  // The ended flash's entry leaves the list when the callbacks run, so the count is taken after
  // that call.
  EXPECT_EQ(TopLevelDrawCallbackCount(), lists_before);
}

TEST_F(ScreenFlash, StaysOpaqueWhileTheSceneIsSuspendedAndSeveralFadeOnTheirOwn) {
  std::weak_ptr<solid_flash_t> first = plovik::camp::flash_screen(*camp);
  // 0.8 s of suspended time is longer than a whole fade, yet the flash must keep its full alpha.
  frame(0.4, false);
  frame(0.4, false);
  ASSERT_FALSE(first.expired());
  EXPECT_EQ(first.lock()->current_colour(), 0xFFFFFFFFu);
  frame(0.25);
  std::weak_ptr<solid_flash_t> second = plovik::camp::flash_screen(*camp);
  // The first flash reaches 0.25 + 0.25 = 0.5 s and ends, while the second is halfway: 127.5 is
  // cut to 127, or 0x7F.
  frame(0.25);
  EXPECT_TRUE(first.expired());
  ASSERT_FALSE(second.expired());
  EXPECT_EQ(second.lock()->current_colour(), 0x7FFFFFFFu);
  // The camp's core ending takes its flashes with it.
  camp->owned->clear();
  EXPECT_TRUE(second.expired());
}

TEST_F(ScreenFlash, PutsBackEveryDeviceStateItsDrawingChanged) {
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* buffer = nullptr;
  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
  // Real bindings, a stream offset of 8 and a mix of states give the comparison something to lose;
  // with nothing bound, a binding dropped by the flash would go unnoticed.
  device_->SetTexture(0, texture);
  device_->SetStreamSource(0, buffer, 8, 16);
  device_->SetIndices(indices);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device_->SetRenderState(D3DRS_ALPHAREF, 0x40);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  // Taken after the setup and before the flash exists, so that any difference comes from the
  // flash.
  const graphic_test::snapshot_t before = graphic_test::take_snapshot(device_);

  plovik::camp::flash_screen(*camp);
  platform::d3d9::clear_recorded_calls(device_);
  RunTopLevelDrawCallbacks();
  graphic_test::expect_same(before, graphic_test::take_snapshot(device_));
  // Shows that the snapshot really holds the bound texture, so the match above is not one of two
  // empty bindings.
  EXPECT_EQ(before.texture, texture);

  // The last things put back: the index buffer, the stream, the texture and
  // then the vertex format.
  std::vector<call_t> tail;
  for (const auto& c : platform::d3d9::recorded_calls(device_)) tail.push_back(c.call);
  // Fewer than four calls would put end() - 4 before the start of the vector.
  ASSERT_GE(tail.size(), 4u);
  tail.erase(tail.begin(), tail.end() - 4);
  EXPECT_EQ(tail, (std::vector<call_t>{call_t::set_indices, call_t::set_stream_source, call_t::set_texture,
                                       call_t::set_fvf}));

  // The device holds references to bound resources, so they are unbound before the test gives up
  // its own.
  device_->SetTexture(0, nullptr);
  device_->SetStreamSource(0, nullptr, 0, 0);
  device_->SetIndices(nullptr);
  texture->Release();
  buffer->Release();
  indices->Release();
}

}  // namespace
