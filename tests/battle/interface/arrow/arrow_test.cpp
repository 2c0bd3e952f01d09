// The aiming arrow: where its head starts for arcs of each length and end
// slope, its widths in back-buffer pixels at two scene scales, how each
// vertex pair is ordered, no arrow for coinciding end points, and the facade's
// arrow drawn in the last render pass only (both culled ribbons and the
// outline) leaving the device as it found it.
#include "battle/interface/arrow/arrow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <vector>

#include "../../../core/graphic/device_snapshot.h"
#include "core/view/camera_snapshot.h"
#include "core/view/render_pass.h"
#include "framework/graphics/d3d_application.h"
#include "platform/d3d9/device_extras.h"
#include "support/screen_harness.h"
#include "support/snapshot_camera.h"

namespace arrow_test {

using platform::d3d9::call_t;
using platform::d3d9::recorded_call_t;
using plovik::Interface::arrow_t;

constexpr D3DCOLOR kRed = 0xFFFF0000u;

class Arrow : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_scale_ = SceneScale;
    SceneScale = 1.0;
    // Above and behind the field's middle, looking ahead along +z.
    test_support::place_snapshot_camera(D3DXVECTOR3(0, 40, -40), D3DXVECTOR3(0, 0, 10));
  }
  void TearDown() override { SceneScale = saved_scale_; }

  static std::shared_ptr<arrow_t> make(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float height = 0.01f) {
    return arrow_t::make(kRed, from, to, height);
  }
  // A vertex of the arrow where the screen shows it.
  static D3DXVECTOR3 on_screen(const arrow_t::vertex_t& v) {
    const plovik::graphic::device_snapshot_t& camera = plovik::graphic::camera_snapshot.device;
    const D3DXVECTOR3 world(v.x, v.y, v.z);
    D3DXVECTOR3 out;
    D3DXVec3Project(&out, &world, &camera.viewport, &camera.combined, nullptr, nullptr);
    return out;
  }
  // The screen distance between the two points of vertex pair k.
  static float pair_width(const arrow_t& arrow, size_t k) {
    const D3DXVECTOR3 a = on_screen(arrow.body[2 * k]);
    const D3DXVECTOR3 b = on_screen(arrow.body[2 * k + 1]);
    return std::hypot(a.x - b.x, a.y - b.y);
  }

  screen_test::screen_harness_t harness;

 private:
  double saved_scale_ = 1.0;
};

TEST_F(Arrow, TheHeadStartsWithinTheArcLongerForShortArcsAndShorterForSteepEnds) {
  // A level arc along x of length L rising q at its middle.
  const struct {
    float length, rise;
    int32_t head;
  } cases[] = {
      {0.05f, 0.01f, 1},  // a very short arc: the head takes all but the first step
      {1, 0.01f, 1},     {3, 0.01f, 4}, {10, 0.01f, 22}, {100, 0.01f, 29},  // the longest keeps one step
      {5, 2.5f, 20},     {10, 5, 26},   {20, 10, 28},                       // one end slope, three lengths
      {10, 20, 27},
  };
  for (const auto& c : cases) {
    const auto arrow = make({-c.length / 2, 0, 3}, {c.length / 2, 0, 3}, c.rise);
    ASSERT_TRUE(arrow) << c.length;
    EXPECT_EQ(arrow->head, c.head) << "length " << c.length << " rise " << c.rise;
  }
}

TEST_F(Arrow, TheArcRisesByTheHeightAboveItsChordAndEndsOnBothPoints) {
  const D3DXVECTOR3 from(-6, 1, 2), to(6, 3, 8);
  const auto arrow = make(from, to, 4.0f);
  ASSERT_TRUE(arrow);
  // The middle of a pair lies on the arc; pair 15 is sample 15 (before the
  // head's extra pair) and the last pair is the tip.
  ASSERT_LT(15, arrow->head);
  auto middle = [&](size_t k) {
    const auto& a = arrow->body[2 * k];
    const auto& b = arrow->body[2 * k + 1];
    return D3DXVECTOR3((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
  };
  const D3DXVECTOR3 half = middle(15);
  EXPECT_NEAR(half.y, 2.0f + 4.0f, 0.05f);
  EXPECT_NEAR(half.x, 0.0f, 0.05f);
  const D3DXVECTOR3 start = middle(0);
  const D3DXVECTOR3 tip = middle(arrow->body.size() / 2 - 1);
  EXPECT_NEAR(start.x, from.x, 0.01f);
  EXPECT_NEAR(start.y, from.y, 0.01f);
  EXPECT_NEAR(tip.x, to.x, 0.01f);
  EXPECT_NEAR(tip.z, to.z, 0.01f);
}

TEST_F(Arrow, WidthsAreBackBufferPixelsAndFollowTheSceneScale) {
  for (const double scale : {1.0, 2.0}) {
    SceneScale = scale;
    const float w = static_cast<float>(scale) * 10.0f;
    const auto arrow = make({-8, 0, 4}, {8, 0, 6});
    ASSERT_TRUE(arrow);
    const auto h = static_cast<size_t>(arrow->head);
    ASSERT_EQ(arrow->body.size(), 2u * (arrow_t::kSteps + 2));
    EXPECT_NEAR(pair_width(*arrow, 0), 2 * 0.05f * w, 0.02f) << "the tail, scale " << scale;
    EXPECT_NEAR(pair_width(*arrow, h / 2),
                2 * (0.95f * static_cast<float>(h / 2) / static_cast<float>(h) + 0.05f) * w, 0.05f)
        << "the body, scale " << scale;
    EXPECT_NEAR(pair_width(*arrow, h), 2 * w, 0.05f) << "the body at the head, scale " << scale;
    EXPECT_NEAR(pair_width(*arrow, h + 1), 2 * 3.0f * w, 0.1f) << "the head's base, scale " << scale;
    EXPECT_NEAR(pair_width(*arrow, arrow_t::kSteps + 1), 2 * 0.05f * w, 0.02f) << "the tip, scale " << scale;
  }
}

TEST_F(Arrow, PairsOfAnArcAlongZAreOrderedByXAndOthersByTheirScreenSide) {
  const struct {
    D3DXVECTOR3 from, to;
    bool steep;
    const char* what;
  } cases[] = {
      {{0, 0, 0}, {1, 0, 12}, true, "away from the camera"},
      {{1, 0, 12}, {0, 0, 0}, true, "towards the camera"},
      {{-8, 0, 4}, {8, 0, 4}, false, "to the right"},
      {{8, 0, 4}, {-8, 0, 4}, false, "to the left"},
  };
  for (const auto& c : cases) {
    const auto arrow = make(c.from, c.to);
    ASSERT_TRUE(arrow) << c.what;
    EXPECT_EQ(arrow->steep, c.steep) << c.what;
    for (size_t k = 0; k < arrow->body.size() / 2; ++k) {
      const arrow_t::vertex_t& first = arrow->body[2 * k];
      const arrow_t::vertex_t& second = arrow->body[2 * k + 1];
      if (c.steep && c.to.z > c.from.z) {
        EXPECT_LT(first.x, second.x) << c.what << ", pair " << k;
      } else if (c.steep) {
        EXPECT_GT(first.x, second.x) << c.what << ", pair " << k;
      } else {
        // The offset side is a quarter turn back from the way the arc runs
        // on the screen: above it (smaller y) when it runs right, below it
        // when it runs left.
        const bool right = c.to.x > c.from.x;
        EXPECT_EQ(on_screen(first).y < on_screen(second).y, right) << c.what << ", pair " << k;
      }
    }
  }
}

TEST_F(Arrow, TrianglesSkipTheStepAtTheHeadAndTheOutlineGoesRoundClosed) {
  const auto arrow = make({-8, 0, 4}, {8, 0, 6});
  ASSERT_TRUE(arrow);
  const auto h = static_cast<uint16_t>(arrow->head);
  ASSERT_EQ(arrow->indices.size(), 6u * arrow_t::kSteps);
  // The step before the head joins the body's last pair; the one after it
  // starts at the head's base pair (2h + 2, 2h + 3).
  const std::vector<uint16_t> before(arrow->indices.begin() + 6 * (h - 1), arrow->indices.begin() + 6 * h);
  EXPECT_EQ(before, (std::vector<uint16_t>{static_cast<uint16_t>(2 * h - 2), static_cast<uint16_t>(2 * h),
                                           static_cast<uint16_t>(2 * h - 1), static_cast<uint16_t>(2 * h - 1),
                                           static_cast<uint16_t>(2 * h), static_cast<uint16_t>(2 * h + 1)}));
  const std::vector<uint16_t> after(arrow->indices.begin() + 6 * h, arrow->indices.begin() + 6 * h + 6);
  EXPECT_EQ(after.front(), 2 * h + 2);
  EXPECT_EQ(static_cast<size_t>(arrow->indices.back()), arrow->body.size() - 1);

  const size_t n = arrow->shade.size();
  ASSERT_EQ(arrow->outline.size(), n + 1);
  auto at = [&](size_t vertex) {
    return D3DXVECTOR3(arrow->shade[vertex].x, arrow->shade[vertex].y, arrow->shade[vertex].z);
  };
  EXPECT_EQ(arrow->outline.front(), at(n - 1)) << "starts with the tip's second point";
  EXPECT_EQ(arrow->outline[n / 2 - 1], at(1)) << "down the second side to the tail";
  EXPECT_EQ(arrow->outline[n / 2], at(0)) << "across the tail";
  EXPECT_EQ(arrow->outline[n - 1], at(n - 2)) << "up the first side to the tip";
  EXPECT_EQ(arrow->outline.back(), arrow->outline.front());
  // One set of points in two colours: the body's alpha halved, the shade
  // opaque at half brightness.
  for (size_t k = 0; k < n; ++k)
    EXPECT_EQ(at(k), D3DXVECTOR3(arrow->body[k].x, arrow->body[k].y, arrow->body[k].z));
  EXPECT_EQ(arrow->body[0].diffuse, 0x7FFF0000u);
  EXPECT_EQ(arrow->shade[0].diffuse, 0xFF7F0000u);
}

TEST_F(Arrow, CoincidingOrUnusableEndPointsGiveNoArrow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(make({2, 0, 3}, {2, 0, 3})) << "the same point";
  EXPECT_FALSE(make({2, 0, 3}, {2.004f, 0.003f, 3.005f})) << "nearly the same point";
  EXPECT_FALSE(make({nan, 0, 3}, {2, 0, 3})) << "no start";
  EXPECT_FALSE(make({0, 0, 3}, {2, 0, 3}, nan)) << "no height";
  EXPECT_TRUE(make({2, 0, 3}, {2.02f, 0, 3})) << "a short arc is still an arrow";
  // A camera that cannot take screen points back.
  std::memset(&plovik::graphic::camera_snapshot.device.combined, 0, sizeof(D3DXMATRIX));
  EXPECT_FALSE(make({0, 0, 0}, {5, 0, 5}));
}

class ArrowDraw : public Arrow {
 protected:
  std::vector<recorded_call_t> render_pass(int32_t pass) {
    platform::d3d9::clear_recorded_calls(harness.device());
    plovik::render::pass_t record;
    record.snapshot = plovik::graphic::camera_snapshot.device;
    record.pass = pass;
    harness.layer().renders.render(record);
    const auto calls = platform::d3d9::recorded_calls(harness.device());
    return {calls.begin(), calls.end()};
  }
  static std::vector<call_t> kinds(const std::vector<recorded_call_t>& calls,
                                   std::initializer_list<call_t> kept) {
    std::vector<call_t> out;
    for (const recorded_call_t& c : calls)
      for (const call_t k : kept)
        if (c.call == k) out.push_back(c.call);
    return out;
  }
  // The value of a render state set last before call `index`; ~0 when none.
  static DWORD state_before(const std::vector<recorded_call_t>& calls, size_t index,
                            D3DRENDERSTATETYPE state) {
    DWORD value = ~0u;
    for (size_t i = 0; i < index; ++i)
      if (calls[i].call == call_t::set_render_state && calls[i].a == static_cast<DWORD>(state))
        value = calls[i].b;
    return value;
  }
  static size_t index_of(const std::vector<recorded_call_t>& calls, call_t kind, size_t from = 0) {
    for (size_t i = from; i < calls.size(); ++i)
      if (calls[i].call == kind) return i;
    return calls.size();
  }
};

TEST_F(ArrowDraw, TheFacadesArrowDrawsBothSidesAndItsOutlineInTheLastPassOnly) {
  std::shared_ptr<void> handle =
      harness.screen().arrow_between({-8, 0, 4}, {8, 0, 6}, {0.01f, 7.5f, 3.75f, 1.0f});
  ASSERT_TRUE(handle);
  IDirect3DDevice9* device = harness.device();
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  const graphic_test::snapshot_t before = graphic_test::take_snapshot(device);

  for (int32_t pass = 0; pass < arrow_t::kPass; ++pass)
    EXPECT_TRUE(render_pass(pass).empty()) << "pass " << pass;

  const std::vector<recorded_call_t> calls = render_pass(arrow_t::kPass);
  EXPECT_EQ(kinds(calls, {call_t::clear, call_t::draw_indexed_primitive_up, call_t::draw_primitive_up}),
            (std::vector<call_t>{call_t::clear, call_t::draw_indexed_primitive_up,
                                 call_t::draw_indexed_primitive_up, call_t::draw_primitive_up}));
  const size_t clear = index_of(calls, call_t::clear);
  ASSERT_LT(clear, calls.size());
  EXPECT_EQ(calls[clear].a, static_cast<DWORD>(D3DCLEAR_ZBUFFER)) << "the depth buffer alone";
  const size_t shade = index_of(calls, call_t::draw_indexed_primitive_up);
  const size_t body = index_of(calls, call_t::draw_indexed_primitive_up, shade + 1);
  const size_t outline = index_of(calls, call_t::draw_primitive_up);
  ASSERT_LT(outline, calls.size());
  EXPECT_EQ(calls[shade].b, 60u) << "two triangles for each of 30 steps";
  EXPECT_EQ(calls[shade].c, sizeof(arrow_t::vertex_t));
  EXPECT_EQ(state_before(calls, shade, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(state_before(calls, body, D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  for (const size_t draw : {shade, body}) {
    EXPECT_EQ(state_before(calls, draw, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(state_before(calls, draw, D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(state_before(calls, draw, D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_LESSEQUAL));
    EXPECT_EQ(state_before(calls, draw, D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  }
  EXPECT_EQ(state_before(calls, outline, D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_FALSE))
      << "the outline on top";
  graphic_test::expect_same(before, graphic_test::take_snapshot(device));

  // Dropping the handle takes the arrow away.
  handle.reset();
  EXPECT_TRUE(render_pass(arrow_t::kPass).empty());
}

TEST_F(ArrowDraw, TheFacadeGivesNoArrowForOnePointAndTakesTheLeastRiseWithoutValues) {
  EXPECT_FALSE(harness.screen().arrow_between({3, 0, 3}, {3, 0, 3}, {0.01f}));
  const std::shared_ptr<void> handle = harness.screen().arrow_between({-8, 0, 4}, {8, 0, 6}, {});
  ASSERT_TRUE(handle);
  const auto& arrow = *std::static_pointer_cast<arrow_t>(handle);
  // A rise of 0.01 over a 16.1-unit chord: the middle sample barely lifts.
  const float middle = (arrow.body[30].y + arrow.body[31].y) / 2;
  EXPECT_NEAR(middle, 0.01f, 0.02f);
}

}  // namespace arrow_test
