// The overlays' drawers on the recording device: one draw per drawer over
// every visible strip or quad, nothing for points off the scene, the depth
// states of each drawer, the area frame's passes, a missing frame picture,
// and the line width after a device reset.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../framework/graphics/app_fixture.h"
#include "core/general/draw_state.h"
#include "core/layer3d/published_frame.h"
#include "support/floor_art.h"
#include "stratum/overlay/area_frame.h"
#include "stratum/overlay/base_box.h"
#include "stratum/overlay/overlay_cache.h"
#include "stratum/overlay/sight_sets.h"

namespace overlay_draw_test {

using namespace plovik::stratum;
using platform::d3d9::call_t;
using platform::d3d9::recorded_call_t;

// Room 1 is 3 x 3 at x 1..3, y 1..3; a passage runs east from (4, 2).
const std::vector<std::string_view> kFloor = {
    "#########", "#111#####", "#111....#", "#111#####", "#########",
};

constexpr UINT kWidth = 320, kHeight = 180;

class OverlayDrawTest : public d3dapp_test::app_fixture_t {
 protected:
  void SetUp() override {
    open(kWidth, kHeight);
    ASSERT_TRUE(floor_->build(kFloor));
    look_at(D3DXVECTOR3(0, 0, 0));
  }
  void TearDown() override {
    floor_.reset();  // the radar textures go before the device
    app_fixture_t::TearDown();
  }
  implement_t& floor() { return *floor_->stratum.implementation(); }

  // Publishes a frame seen from 60 above and 30 south of `target`.
  void look_at(const D3DXVECTOR3& target) {
    D3DXMATRIX view, projection, combined;
    const D3DXVECTOR3 eye(target.x, target.y + 60, target.z - 30), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0471976f, 16.0f / 9.0f, 1.0f, 1000.0f);
    D3DXMatrixMultiply(&combined, &view, &projection);
    publish(combined);
  }
  static void publish(const D3DXMATRIX& view_projection) {
    plovik::core::layer3d::publish_frame(view_projection, D3DVIEWPORT9{0, 0, kWidth, kHeight, 0.0f, 1.0f});
  }

  // The calls `node` makes when drawn.
  std::vector<recorded_call_t> draw(plovik::draw::node_t& node) {
    platform::d3d9::clear_recorded_calls(device_);
    plovik::draw::state_t state(plovik::draw::root);
    node.draw(state);
    const auto calls = platform::d3d9::recorded_calls(device_);
    return {calls.begin(), calls.end()};
  }
  static size_t count(const std::vector<recorded_call_t>& calls, call_t kind) {
    size_t n = 0;
    for (const recorded_call_t& c : calls) n += c.call == kind;
    return n;
  }
  // The value `state` had at each draw of `kind`, from the sets before it
  // (`initial` when none came).
  static std::vector<DWORD> state_at_draws(const std::vector<recorded_call_t>& calls, call_t kind,
                                           D3DRENDERSTATETYPE state, DWORD initial) {
    std::vector<DWORD> out;
    DWORD value = initial;
    for (const recorded_call_t& c : calls) {
      if (c.call == call_t::set_render_state && c.a == static_cast<DWORD>(state)) value = c.b;
      if (c.call == kind) out.push_back(value);
    }
    return out;
  }
  DWORD render_state(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    device_->GetRenderState(state, &value);
    return value;
  }

  std::unique_ptr<floor_art::floor_t> floor_ = std::make_unique<floor_art::floor_t>();
};

TEST_F(OverlayDrawTest, EachDrawerDrawsEveryVisibleStripInOneDraw) {
  auto grid = floor().grid_lines();
  auto marks = floor().cell_marks(std::vector<grid_point_t>{{1, 1}, {2, 2}, {3, 3}, {5, 2}}, 0xFFFF8000u);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  const std::vector<implement_t::base_line_t<0>*> overlays = {grid.get(), marks.get()};
  for (auto* overlay : overlays) {
    const auto first = draw(overlay->first);
    EXPECT_EQ(overlay->visible.size(), overlay->strip_count());  // all on screen
    EXPECT_GT(overlay->strip_count(), 3u);
    EXPECT_EQ(count(first, call_t::draw_primitive_up), 1u);
    EXPECT_EQ(state_at_draws(first, call_t::draw_primitive_up, D3DRS_ZENABLE, D3DZB_FALSE),
              std::vector<DWORD>{D3DZB_TRUE});
    EXPECT_EQ(state_at_draws(first, call_t::draw_primitive_up, D3DRS_ZWRITEENABLE, TRUE),
              std::vector<DWORD>{FALSE});
    const auto second = draw(overlay->second);
    EXPECT_EQ(count(second, call_t::draw_primitive_up), 1u);
    EXPECT_EQ(state_at_draws(second, call_t::draw_primitive_up, D3DRS_ZENABLE, D3DZB_TRUE),
              std::vector<DWORD>{D3DZB_FALSE});
  }
  // The caller's states come back.
  EXPECT_EQ(render_state(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE));
  EXPECT_EQ(render_state(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
}

TEST_F(OverlayDrawTest, PointsOffTheSceneDrawNothingThatFrame) {
  auto marks = floor().cell_marks(std::vector<grid_point_t>{{1, 1}, {2, 2}}, 0xFFFF8000u);
  auto boxes = floor().cell_boxes(std::vector<grid_point_t>{{1, 1}, {2, 2}});
  EXPECT_EQ(count(draw(marks->first), call_t::draw_primitive_up), 1u);
  EXPECT_EQ(count(draw(boxes->first), call_t::draw_indexed_primitive_up), 1u);
  // A frame looking a thousand units east: the floor lies in front, far left
  // of the scene.
  look_at(D3DXVECTOR3(1000, 0, 0));
  EXPECT_TRUE(draw(marks->first).empty());
  EXPECT_TRUE(draw(marks->second).empty());
  EXPECT_TRUE(draw(boxes->first).empty());
  EXPECT_TRUE(marks->visible.empty());
  EXPECT_TRUE(boxes->indices.empty());
  // Looking away: everything behind the eye.
  D3DXMATRIX away;
  D3DXMatrixIdentity(&away);
  away._44 = -1.0f;  // w < 0 everywhere
  publish(away);
  EXPECT_TRUE(draw(marks->first).empty());
  // Back on the floor, the next frame draws again.
  look_at(D3DXVECTOR3(0, 0, 0));
  EXPECT_EQ(count(draw(marks->first), call_t::draw_primitive_up), 1u);
}

TEST_F(OverlayDrawTest, AStripWithOnePointOnTheSceneIsDrawn) {
  // Cell (3, 2)'s square spans world x -9.5..-5.5, cell (7, 2)'s 10.5..14.5.
  // Clip space is world x moved by `shift` (the scene holds -1 <= x < 1),
  // with the squares' world z -4.5..-0.5 brought in front of the eye.
  auto marks = floor().cell_marks(std::vector<grid_point_t>{{3, 2}, {7, 2}}, 0xFFFF8000u);
  const auto shifted = [](float shift) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, shift, 0, 0.5f);
    m._33 = 0.1f;
    return m;
  };
  publish(shifted(0));
  EXPECT_TRUE(draw(marks->first).empty());
  publish(shifted(6));  // only the square's east side, x 0.5, lands on the scene
  EXPECT_EQ(count(draw(marks->first), call_t::draw_primitive_up), 1u);
  EXPECT_EQ(marks->visible, std::vector<DWORD>{0});
  publish(shifted(-11.5f));  // the second square's west side at x -1: the scene's left edge belongs to it
  draw(marks->first);
  EXPECT_EQ(marks->visible, std::vector<DWORD>{1});
  publish(shifted(6.5f));  // the first square's east side at x 1: the right edge does not
  EXPECT_TRUE(draw(marks->first).empty());
}

TEST_F(OverlayDrawTest, BoxesDrawOneIndexedListPerDrawerWithThePulsedAlpha) {
  auto boxes = floor().cell_boxes(std::vector<grid_point_t>{{1, 1}, {2, 2}, {3, 3}});
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  const auto first = draw(boxes->first);
  EXPECT_EQ(count(first, call_t::draw_indexed_primitive_up), 1u);
  EXPECT_EQ(boxes->vertices.size(), 12u);
  EXPECT_EQ(boxes->indices.size(), 18u);
  EXPECT_EQ(boxes->indices[3], 2u);  // (0, 1, 2), (2, 3, 0)
  EXPECT_EQ(boxes->indices[6], 4u);
  for (const auto& v : boxes->vertices) {
    EXPECT_EQ(v.color, 0x5FFF4000u);
    EXPECT_EQ(v.rhw, 1.0f);
  }
  EXPECT_EQ(state_at_draws(first, call_t::draw_indexed_primitive_up, D3DRS_ALPHATESTENABLE, TRUE),
            std::vector<DWORD>{FALSE});
  EXPECT_EQ(state_at_draws(first, call_t::draw_indexed_primitive_up, D3DRS_CULLMODE, D3DCULL_CCW),
            std::vector<DWORD>{D3DCULL_NONE});
  draw(boxes->second);
  EXPECT_EQ(boxes->vertices[0].color, 0x20FF4000u);
  EXPECT_EQ(render_state(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(TRUE));
  EXPECT_EQ(render_state(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
}

TEST_F(OverlayDrawTest, TheAreaFrameDrawsOpaqueThenSoftTexelsBelowAndOneFaintQuadAbove) {
  auto frame = floor().area_frame(grid_rect_t{1, 1, 4, 4});
  const std::string picture =
      write_file("frame.bmp", d3dapp_test::bmp32(4, 4, d3dapp_test::solid(4, 4, 0x80FFFFFFu)));
  frame->texture = plovik::graphic::make_file_texture(picture.c_str(), 1);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS);
  const auto lo = draw(frame->lo);
  ASSERT_EQ(count(lo, call_t::draw_indexed_primitive_up), 2u);
  EXPECT_EQ(state_at_draws(lo, call_t::draw_indexed_primitive_up, D3DRS_ALPHAFUNC, D3DCMP_ALWAYS),
            (std::vector<DWORD>{D3DCMP_GREATER, D3DCMP_LESSEQUAL}));
  EXPECT_EQ(state_at_draws(lo, call_t::draw_indexed_primitive_up, D3DRS_ZWRITEENABLE, TRUE),
            (std::vector<DWORD>{TRUE, FALSE}));
  EXPECT_EQ(state_at_draws(lo, call_t::draw_indexed_primitive_up, D3DRS_ALPHAREF, 0),
            (std::vector<DWORD>{96, 96}));
  EXPECT_EQ(state_at_draws(lo, call_t::draw_indexed_primitive_up, D3DRS_ALPHATESTENABLE, FALSE),
            (std::vector<DWORD>{TRUE, TRUE}));
  for (const recorded_call_t& c : lo)
    if (c.call == call_t::draw_indexed_primitive_up) {
      EXPECT_EQ(c.b, 4u) << "two quads, four triangles";
    }
  const auto hi = draw(frame->hi);
  ASSERT_EQ(count(hi, call_t::draw_indexed_primitive_up), 1u);
  EXPECT_EQ(state_at_draws(hi, call_t::draw_indexed_primitive_up, D3DRS_ZENABLE, D3DZB_TRUE),
            std::vector<DWORD>{D3DZB_FALSE});
  EXPECT_EQ(render_state(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_ALWAYS));
  IDirect3DBaseTexture9* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);  // the stage is put back
  if (bound) bound->Release();
  frame.reset();
}

TEST_F(OverlayDrawTest, AMissingFramePictureIsLoggedOnceAndNothingIsDrawn) {
  auto frame = floor().area_frame(grid_rect_t{1, 1, 2, 2});
  frame->texture = plovik::graphic::make_file_texture((home_.path() / "no_such.png").string().c_str(), 1);
  EXPECT_TRUE(draw(frame->lo).empty());
  EXPECT_TRUE(draw(frame->hi).empty());
  EXPECT_EQ(log_.count("the area frame's picture battle\\waku02b could not be loaded"), 1u);
}

TEST_F(OverlayDrawTest, LinesFollowTheSceneScaleThroughADeviceReset) {
  auto grid = floor().grid_lines();
  auto sight = floor().sight_line({1, 2}, 2, 0xFFFFFF00u);
  draw(grid->first);
  draw(sight->first);
  ASSERT_NE(grid->line, nullptr);
  ASSERT_NE(sight->line, nullptr);
  const float scale = static_cast<float>(SceneScale);
  EXPECT_FLOAT_EQ(grid->line->GetWidth(), scale);
  EXPECT_FLOAT_EQ(sight->line->GetWidth(), 3 * scale);
  EXPECT_TRUE(sight->line->GetAntialias());
  D3DPRESENT_PARAMETERS bigger = g_D3DApp->presentation;
  bigger.BackBufferWidth = 2 * kWidth;
  bigger.BackBufferHeight = 2 * kHeight;
  ASSERT_EQ(g_D3DApp->Reset(&bigger), D3D_OK);
  ASSERT_NE(SceneScale, scale);
  EXPECT_FLOAT_EQ(grid->line->GetWidth(), static_cast<float>(SceneScale));
  EXPECT_FLOAT_EQ(sight->line->GetWidth(), 3 * static_cast<float>(SceneScale));
  EXPECT_EQ(count(draw(sight->first), call_t::draw_primitive_up), 1u);
}

}  // namespace overlay_draw_test

namespace overlay_pixels_test {

using namespace plovik::stratum;

// The same floor on an offscreen GL device of 1280 x 720 (scene scale 1).
class OverlayPixelsTest : public d3dapp_test::app_fixture_t {
 protected:
  void TearDown() override {
    floor_.reset();
    app_fixture_t::TearDown();
  }
  std::unique_ptr<floor_art::floor_t> floor_ = std::make_unique<floor_art::floor_t>();
};

TEST_F(OverlayPixelsTest, ACellMarkShowsOnItsProjectedSquareAndNotInside) {
  open(1280, 720, true);
  ASSERT_TRUE(floor_->build(overlay_draw_test::kFloor));
  implement_t& floor = *floor_->stratum.implementation();
  D3DXMATRIX view, projection, combined;
  const D3DXVECTOR3 eye(0, 40, -20), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 1.0471976f, 16.0f / 9.0f, 1.0f, 1000.0f);
  D3DXMatrixMultiply(&combined, &view, &projection);
  const D3DVIEWPORT9 viewport{0, 0, 1280, 720, 0.0f, 1.0f};
  plovik::core::layer3d::publish_frame(combined, viewport);
  ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
  auto marks = floor.cell_marks(std::vector<grid_point_t>{{2, 2}}, 0xFFFF8000u);

  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  plovik::draw::state_t state(plovik::draw::root);
  marks->first.draw(state);
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  UINT width = 0;
  const std::vector<D3DCOLOR> pixels = back_buffer_pixels(&width);

  // The middle of the square's south side, and the cell's centre.
  const D3DXVECTOR3 centre = world_of_point({2, 2}, 0.2f);
  std::vector<D3DXVECTOR3> screen;
  overlay::project_points(std::vector<D3DXVECTOR3>{{centre.x, 0.2f, centre.z - 2}, centre},
                          plovik::core::layer3d::published_frame(), screen);
  const auto at_pixel = [&](const D3DXVECTOR3& s) {
    return pixels[static_cast<size_t>(s.y) * width + static_cast<size_t>(s.x)];
  };
  const D3DCOLOR edge = at_pixel(screen[0]);
  EXPECT_GT((edge >> 16) & 0xFF, 150u) << std::hex << edge;  // 255 at alpha 191 over black
  EXPECT_LT(edge & 0xFF, 30u) << std::hex << edge;
  EXPECT_EQ(at_pixel(screen[1]) & 0x00FFFFFFu, 0u);
}

}  // namespace overlay_pixels_test
