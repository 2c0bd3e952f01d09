/*
 * Checks the in-battle guide from its numbers up to the finished panel. The layout tests turn a
 * scene scale and rectangle into table coordinates, and the drawing tests follow these into
 * vertices and colours whose alpha the fade changes step by step. The panel tests open the guide
 * through the cockpit, send it keys and read back the device calls it makes. Scene size, input
 * devices and the sound hook are globals, so each is saved before a test replaces it and put back
 * afterwards.
 */
#include "battle/interface/manual/manual.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/cockpit/hud_sound.h"
#include "battle/interface/manual/manual_draw.h"
#include "core/general/draw_state.h"
#include "framework/graphics/d3d_application.h"
#include "framework/input/di_application.h"
#include "platform/d3d9/device_extras.h"
#include "support/screen_harness.h"

namespace manual_test {

using platform::d3d9::call_t;
using plovik::Interface::guide_layout_t;
using plovik::Interface::manual_draw_t;
using plovik::Interface::manual_t;

// The scene's scale and rectangle for one test, put back afterwards.
class scoped_scene_t {
 public:
  // The initialisers copy the old values before the body overwrites them, which is what lets the
  // destructor restore them even after a failed assertion.
  scoped_scene_t(double scale, RECT rect) : scale_(SceneScale), rect_(SceneRect) {
    SceneScale = scale;
    SceneRect = rect;
  }
  ~scoped_scene_t() {
    SceneScale = scale_;
    SceneRect = rect_;
  }

 private:
  double scale_;
  RECT rect_;
};

TEST(ManualLayout, AFullHdBackBufferScalesTheTableByOneAndAHalf) {
  // A factor that is not a number selects the default vertical placement, 0.55 of the free height:
  // 1080 - 660 = 420, and 420 x 0.55 = 231. Sideways the table is centred, (1920 - 1536) / 2 =
  // 192.
  const guide_layout_t g(1.5, RECT{0, 0, 1920, 1080}, std::nanf(""));
  EXPECT_EQ(g.label_width, 300);
  EXPECT_EQ(g.column_width, 412);
  EXPECT_EQ(g.row_height, 60);
  EXPECT_EQ(g.table_width, 1536);
  EXPECT_EQ(g.table_height, 660);
  EXPECT_EQ(g.left, 192);
  EXPECT_EQ(g.top, 231) << "rnd(420 x 0.55)";
  EXPECT_EQ(g.right, 1728);
  EXPECT_EQ(g.bottom, 891);
  EXPECT_EQ(g.thick_width, 5.0f);
  EXPECT_EQ(g.thin_width, 1.0f);
  EXPECT_EQ(g.font_height, 30);

  // A letterboxed scene and a given factor: centred in the scene rectangle.
  const guide_layout_t boxed(1.0, RECT{100, 50, 1380, 770}, 0.0f);
  // The free width is 1280 - 1025 = 255. Whole-number division gives 127 and the added one makes
  // it 128, so the left edge is at 228. The factor 0 puts the table at the very top of the scene
  // rectangle.
  EXPECT_EQ(boxed.left, 100 + (1280 - 1025) / 2 + 1) << "127.5 rounds away from zero";
  EXPECT_EQ(boxed.top, 50);
  EXPECT_EQ(boxed.thick_width, 3.0f);
}

TEST(ManualLayout, BackgroundQuadsCoverHeaderLabelsAndBodyUnfadedWhenShownAtOnce) {
  // The guide takes its size from the scene globals, so they have to be set before it is
  // constructed.
  const scoped_scene_t scene(1.5, RECT{0, 0, 1920, 1080});
  const manual_draw_t guide(std::nanf(""), 0.0);
  const auto& v = guide.vertices();
  struct quad_t {
    float left, top, right, bottom;
    D3DCOLOR color;
  };
  // The header is one 60-unit row across the whole table. Below it the 300-unit label column and
  // the body share the edge at x = 492, so the three rectangles meet without gaps or overlap.
  const quad_t quads[] = {
      {192, 231, 1728, 291, 0xB300000Eu},
      {192, 291, 492, 891, 0xB3113172u},
      {492, 291, 1728, 891, 0xB3222121u},
  };
  for (size_t q = 0; q < 3; ++q) {
    const quad_t& e = quads[q];
    // Vertices come four to a rectangle, clockwise from the top left, so corner c of rectangle q
    // is at index q x 4 + c.
    const float corners[4][2] = {{e.left, e.top}, {e.right, e.top}, {e.right, e.bottom}, {e.left, e.bottom}};
    for (size_t c = 0; c < 4; ++c) {
      EXPECT_EQ(v[q * 4 + c].x, corners[c][0]) << q << "," << c;
      EXPECT_EQ(v[q * 4 + c].y, corners[c][1]) << q << "," << c;
      EXPECT_EQ(v[q * 4 + c].color, e.color) << "shown at once: unfaded";
    }
  }
  EXPECT_EQ(guide.fade_color(), 0xFFFFFFFFu);
}

// A guide on a clock the test moves, with the skip input it holds.
struct clocked_t {
  // Both functions capture this object's address, so it must stay where it was built; a copy would
  // still read the clock and skip flag of the first one.
  explicit clocked_t(double fade_seconds) : guide(std::nanf(""), fade_seconds) {
    guide.clock = [this] { return now; };
    guide.skip_held = [this] { return skip; };
  }
  double now = 100.0;
  bool skip = false;
  manual_draw_t guide;
};

TEST(ManualFade, HalfASecondFadeReachesFullOpacityAfterHalfASecondOrATenthWithSkip) {
  for (const bool skip : {false, true}) {
    clocked_t c(0.5);
    c.skip = skip;
    EXPECT_EQ(c.guide.fade(), 0.0);
    EXPECT_TRUE(c.guide.step()) << "the first step starts the clock";
    EXPECT_LT(c.guide.fade(), 1e-9);
    // Holding skip makes the fade five times as fast, so the same half-second fade needs 0.1
    // seconds.
    const double full = skip ? 0.1 : 0.5;
    c.now += full / 2;
    EXPECT_TRUE(c.guide.step());
    EXPECT_NEAR(c.guide.fade(), 0.5, 1e-6) << "skip " << skip;
    // The faded alpha is cut, not rounded: at half fade 0xB3, which is 179, gives 89.5 and is
    // stored as 89.
    EXPECT_EQ(c.guide.vertices()[0].color >> 24, static_cast<uint32_t>(0xB3 * c.guide.fade()));
    EXPECT_TRUE(c.guide.fading());
    c.now += full / 2;
    EXPECT_TRUE(c.guide.step());
    EXPECT_EQ(c.guide.fade(), 1.0) << "skip " << skip;
    EXPECT_FALSE(c.guide.fading());
    EXPECT_EQ(c.guide.fade_color(), 0xFFFFFFFFu);
  }
}

TEST(ManualFade, HidingFadesOutAndThenTheGuideIsDone) {
  clocked_t c(0.0);
  EXPECT_EQ(c.guide.fade(), 1.0) << "no fade time: shown at once";
  EXPECT_TRUE(c.guide.step());
  c.guide.hide(0.5);
  EXPECT_FALSE(c.guide.shown());
  // A whole second passes between hide and the next step. Counted against a half-second fade it
  // would finish the guide at once, so the step must start timing afresh.
  c.now += 1.0;
  EXPECT_TRUE(c.guide.step()) << "the clock restarts after hide: nearly nothing passes";
  EXPECT_GT(c.guide.fade(), 0.99);
  c.now += 0.25;
  EXPECT_TRUE(c.guide.step());
  EXPECT_NEAR(c.guide.fade(), 0.5, 1e-6);
  // Half of 255 is 127.5, cut to 0x7F. Just the alpha falls; the colour part stays white.
  EXPECT_EQ(c.guide.fade_color(), 0x7FFFFFFFu);
  c.now += 0.25;
  // The false result tells the caller that the fade-out is over and the guide can go.
  EXPECT_FALSE(c.guide.step());
  EXPECT_EQ(c.guide.fade(), 0.0);
  // Vertex 5 belongs to the second rectangle, the labels: its alpha is zero while its colour is
  // kept.
  EXPECT_EQ(c.guide.vertices()[5].color, 0x00113172u);

  // A sixtieth of a second or less is no fade.
  clocked_t quick(1.0 / 60);
  EXPECT_EQ(quick.guide.fade(), 1.0);
  quick.guide.hide(1.0 / 60);
  EXPECT_EQ(quick.guide.fade(), 0.0);
  EXPECT_FALSE(quick.guide.step());
}

class ManualPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_devices_ = g_DIApplication;
    g_DIApplication = &devices_;
    saved_sound_ = plovik::Interface::hud_sound();
    plovik::Interface::hud_sound() = [this](const char* name, float) { sounds_.emplace_back(name); };
  }
  // The harness goes first, while the test's devices and sound recorder are still in place for
  // anything the panel does on its way out. The recorder captures this fixture, so it must not
  // stay installed afterwards.
  void TearDown() override {
    harness_.reset();
    plovik::Interface::hud_sound() = saved_sound_;
    g_DIApplication = saved_devices_;
  }

  std::weak_ptr<manual_t> open() {
    return harness_->body().cockpit->open_manual([this] { ++ended_; });
  }
  // One input frame with only `code` (a key) or mouse `button` newly down.
  void press(std::weak_ptr<manual_t> panel, int key, int button = -1) {
    // The previous press is cleared first, or its key would still be down in this frame. The high
    // bit, 0x80, is how DirectInput reports a key or button as down.
    std::fill(std::begin(devices_.keys), std::end(devices_.keys), uint8_t{0});
    devices_.mouse = {};
    if (key >= 0) devices_.keys[key] = 0x80;
    if (button >= 0) devices_.mouse.buttons[button] = 0x80;
    plovik::inputter::state_t state;
    state.accept_input = true;
    if (auto p = panel.lock()) p->input(state);
  }

  std::unique_ptr<screen_test::screen_harness_t> harness_ = std::make_unique<screen_test::screen_harness_t>();
  DIApplication devices_;
  DIApplication* saved_devices_ = nullptr;
  plovik::Interface::hud_sound_t saved_sound_;
  std::vector<std::string> sounds_;
  int ended_ = 0;
};

TEST_F(ManualPanel, F2ClosesLikeDecideAndCancelKeysLikeCancel) {
  struct case_t {
    int key;
    int button;
    const char* sound;
  };
  const case_t cases[] = {
      {0x3C, -1, "se001"},  // F2
      {0x1C, -1, "se001"},  // Enter
      {0x39, -1, "se002"},  // Space
      {0x01, -1, "se002"},  // Escape
      {0x0E, -1, "se002"},  // Backspace
      {-1, 1, "se002"},     // the right button
  };
  for (const case_t& c : cases) {
    sounds_.clear();
    ended_ = 0;
    const std::weak_ptr<manual_t> panel = open();
    ASSERT_FALSE(panel.expired());
    // Besides showing that an unrelated key is ignored, this puts a frame without the case's key
    // between two presses.
    press(panel, 0x3D);  // F3 does nothing
    EXPECT_TRUE(sounds_.empty());
    press(panel, c.key, c.button);
    // Comparing the whole list also catches a second sound, not just a wrong one.
    EXPECT_EQ(sounds_, std::vector<std::string>{c.sound}) << c.key << "/" << c.button;
    EXPECT_EQ(ended_, 1);
    // The core's next advance releases what the ended panel left behind.
    harness_->core().graveyard.clear();
    EXPECT_TRUE(panel.expired()) << "an ended panel leaves the core";
  }
}

TEST_F(ManualPanel, TheGuideDrawsItsQuadsAndLinesAndPutsTheStatesBack) {
  ASSERT_NE(harness_->device(), nullptr);
  const std::weak_ptr<manual_t> panel = open();
  // Holding the drawer itself lets the test call draw directly, without a full frame of the core.
  const std::shared_ptr<manual_t::drawer_t> drawer = panel.lock()->drawer;
  EXPECT_EQ(drawer->priority, 0x7FFF800D);
  IDirect3DDevice9* device = harness_->device();
  DWORD fvf_before = 0;
  device->GetFVF(&fvf_before);
  // Opening the panel may already have left calls in the record; emptying it here means the counts
  // below cover this one draw.
  platform::d3d9::clear_recorded_calls(device);
  const plovik::draw::state_t state(plovik::draw::root);
  drawer->draw(state);

  size_t quads = 0, lines = 0, viewports = 0;
  bool fvf_set_before_quads = false;
  DWORD last_fvf = 0;
  for (const auto& c : platform::d3d9::recorded_calls(device)) {
    // Calls are read in the order they were made, so last_fvf is the vertex format in force when
    // the rectangles are drawn.
    if (c.call == call_t::set_fvf) last_fvf = c.a;
    if (c.call == call_t::set_viewport) ++viewports;
    // Two triangles for each of the three rectangles make the six primitives looked for here.
    if (c.call == call_t::draw_indexed_primitive_up && c.a == D3DPT_TRIANGLELIST && c.b == 6 && c.c == 20) {
      ++quads;
      fvf_set_before_quads = last_fvf == manual_draw_t::kFvf;
    }
    if (c.call == call_t::draw_primitive_up) ++lines;
  }
  EXPECT_EQ(quads, 1u) << "three rectangles in one indexed list";
  EXPECT_TRUE(fvf_set_before_quads);
  EXPECT_GE(lines, 3u) << "two grid polylines and the frame";
  EXPECT_EQ(viewports, 2u) << "the whole back buffer, then the caller's again";
  DWORD fvf_after = 0;
  device->GetFVF(&fvf_after);
  EXPECT_EQ(fvf_after, fvf_before);
}

}  // namespace manual_test
