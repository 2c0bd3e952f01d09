#include "script/message/message_window_draw.h"

#include <gtest/gtest.h>

#include "../../framework/graphics/app_fixture.h"
#include "app/app_globals.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/d3d_texture.h"
#include "script/message/message_window.h"
#include "script/scenario_state.h"

namespace message_window_draw_test {

class MessageWindowDrawTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(1280, 720, true);
    MessageFontHeight = 25;
    Scenario() = ScenarioRunState{};
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    saved_colour_ = WndColor;
  }
  void TearDown() override {
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    Scenario() = ScenarioRunState{};
    WndColor = saved_colour_;
    app_fixture_t::TearDown();
  }
  D3DCOLOR at(const std::vector<D3DCOLOR>& pixels, int x, int y) {
    return pixels[static_cast<size_t>(y) * 1280 + x];
  }

  uint32_t saved_colour_ = 0;
};

TEST_F(MessageWindowDrawTest, ShadowMaskAndWordPlanesOverTheScene) {
  ASSERT_TRUE(BeginMessageTextDraw());
  MessageWindow& window = CurrentWindow();
  ASSERT_TRUE(window.text_texture);
  EXPECT_STREQ(window.text_texture->log_name(""), "MSG");
  const int32_t top = TextTop(0);
  const LONG half = 720 - top;
  // One "glyph": grey in the top half, red in the bottom half.
  const RECT grey = {10, 10, 30, 30};
  const RECT red = {10, 10 + half, 30, 30 + half};
  ASSERT_EQ(window.text_texture->ColorFill(&grey, 0xffc0c0c0u), D3D_OK);
  ASSERT_EQ(window.text_texture->ColorFill(&red, 0xffff0000u), D3D_OK);

  D3D_SetRenderTarget(nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffffffu, 1.0f, 0);
  WndColor = 0x00000000u;  // no window back
  window.line_count = 1;
  window.visibility = 2;
  device_->BeginScene();
  screen_space_states();
  DrawMessageWindows();
  device_->EndScene();
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels();
  ASSERT_EQ(pixels.size(), 1280u * 720u);
  // The 16-bit texture keeps the grey as 24/31 red and blue, 48/63 green:
  // one darkening leaves 255 x 7/31 and 255 x 15/63 of the scene.
  const D3DCOLOR once = 0xff393c39u;
  // The glyph's centre: darkened by the shadow and the mask, then the red added.
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 20, top + 20), 0xffff0e0du));
  // Its upper left edge lies under the mask alone, its lower right corner
  // beyond the glyph under the shadow alone (two pixels right and down).
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 10, top + 10), 0xffff0000u | (once & 0xffff)));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 31, top + 31), once));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 32, top + 32), 0xffffffffu));
  // Elsewhere the scene is untouched.
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 200, top + 100), 0xffffffffu));
}

TEST_F(MessageWindowDrawTest, ACustomTextPositionMovesThePlanesForOneDraw) {
  ASSERT_TRUE(BeginMessageTextDraw());
  MessageWindow& window = CurrentWindow();
  const int32_t top = TextTop(0);
  const LONG half = 720 - top;
  const RECT grey = {10, 10, 30, 30};
  const RECT red = {10, 10 + half, 30, 30 + half};
  ASSERT_EQ(window.text_texture->ColorFill(&grey, 0xffc0c0c0u), D3D_OK);
  ASSERT_EQ(window.text_texture->ColorFill(&red, 0xffff0000u), D3D_OK);
  const float word_x = window.word_plane->x, word_y = window.word_plane->y;
  const float shadow_x = window.shadow_plane->x;

  // At (400, 112) the planes stand at x 400 and y 112 - 4 x 27 / 9 = 100.
  Scenario().text_pos_x = 400;
  Scenario().text_pos_y = 112;
  D3D_SetRenderTarget(nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffffffu, 1.0f, 0);
  WndColor = 0x00000000u;
  window.line_count = 1;
  window.visibility = 2;
  device_->BeginScene();
  screen_space_states();
  DrawMessageWindows();
  device_->EndScene();
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels();
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 420, 120), 0xffff0e0du));
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 431, 131), 0xff393c39u)) << "the shadow two pixels further";
  EXPECT_TRUE(d3dapp_test::near_rgb(at(pixels, 20, top + 20), 0xffffffffu)) << "not at its own place";
  EXPECT_FLOAT_EQ(window.word_plane->x, word_x);
  EXPECT_FLOAT_EQ(window.word_plane->y, word_y);
  EXPECT_FLOAT_EQ(window.shadow_plane->x, shadow_x);
}

TEST_F(MessageWindowDrawTest, TheGradientIsRemadeOnlyWhenItsColourChanges) {
  ApplyDefaultWindowAnchors(0);
  BuildWindowBackPlane(0xff0000ffu);
  MessageWindow& window = CurrentWindow();
  ASSERT_TRUE(window.back_plane);
  auto vertices = [&] {
    const void* data = nullptr;
    UINT count = 0;
    window.back_plane->GetVertices(&data, &count);
    return const_cast<plane_vertex1_t*>(static_cast<const plane_vertex1_t*>(data));
  };
  // A mark in the kept vertices shows whether the strip was made again.
  vertices()[2].color = 0x12345678u;
  BuildWindowBackPlane(0xff0000ffu);
  EXPECT_EQ(vertices()[2].color, 0x12345678u) << "same colour, same place: kept";
  BuildWindowBackPlane(0x800000ffu);
  EXPECT_EQ(vertices()[2].color, 0x800000ffu);
  // A new plane in the window is built whatever the last colour was.
  window.back_plane.reset();
  BuildWindowBackPlane(0x800000ffu);
  ASSERT_TRUE(window.back_plane);
  EXPECT_EQ(vertices()[2].color, 0x800000ffu);
}

TEST_F(MessageWindowDrawTest, UpperWindowGradientEndsAtItsBottom) {
  Scenario().current_window = 1;
  ApplyDefaultWindowAnchors(1);
  BuildWindowBackPlane(0xff0000ffu);
  MessageWindow& window = CurrentWindow();
  ASSERT_TRUE(window.back_plane);
  const void* vertices = nullptr;
  UINT count = 0;
  window.back_plane->GetVertices(&vertices, &count);
  ASSERT_EQ(count, 6u);
  const auto* v = static_cast<const plane_vertex1_t*>(vertices);
  EXPECT_FLOAT_EQ(v[5].y + 0.5f, 243.0f);
  EXPECT_EQ(v[0].color, 0x000000ffu);  // the first pair fades in
  EXPECT_EQ(v[2].color, 0xff0000ffu);
  EXPECT_FLOAT_EQ(v[2].y - v[0].y, 32.0f);
}

}  // namespace
