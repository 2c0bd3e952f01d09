/*
 * Checks the on-screen operation guides: a process-wide list in which showing a new guide closes
 * the older ones, and a closed guide stays until a draw pass finds its fade finished. The first
 * tests change the list directly and move a hand-held clock between passes, because fades advance
 * in draw_operation_guides(), not when time passes. The wired tests install the program's own
 * hooks and reach the same list through the script calls, the frame's draw, the game data reset
 * and the battle release.
 */
#include "battle/interface/guide/operation_guides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>

#include "app/frame/frame_participants.h"
#include "battle/battle_screen.h"
#include "battle/battle_services.h"
#include "battle/floor_operations.h"
#include "battle/interface/manual/manual_draw.h"
#include "data/game_state.h"
#include "platform/d3d9/device_extras.h"
#include "support/screen_harness.h"

// Declared at global scope because a declaration inside the test namespace would name a different
// function. The wired fixture calls it to install the hooks under test.
void register_battle_interface();

namespace operation_guides_test {

using plovik::Interface::close_operation_guides;
using plovik::Interface::draw_operation_guides;
using plovik::Interface::is_operation_guide_shown;
using plovik::Interface::manual_draw_t;
using plovik::Interface::operation_guides;
using plovik::Interface::replace_operation_guides;

// Means that no vertical position is given. NaN equals no number, not even itself, so it cannot be
// mistaken for a real position, but it has to be tested with isnan and not with ==.
const float kUnset = std::nanf("");

// Every guide the test makes runs on the test's clock without the skip input.
class OperationGuides : public ::testing::Test {
 protected:
  void SetUp() override { operation_guides().clear(); }
  void TearDown() override { operation_guides().clear(); }

  // Shows or hides as a script does; a new guide takes the test's clock.
  void set(bool show, double fade_seconds, float vertical = kUnset) {
    // The list grows when a guide is added, while a hide just closes what is there. Closed guides
    // stay until a draw pass, so an unchanged size means there is no new guide to set up, and
    // back() below is the new one.
    const size_t before = operation_guides().size();
    replace_operation_guides(show, vertical, fade_seconds);
    if (operation_guides().size() == before) return;
    manual_draw_t& made = *operation_guides().back();
    // The clock reads this fixture's now through a captured pointer, so a guide must not outlive
    // the test; TearDown empties the list for that reason.
    made.clock = [this] { return now; };
    made.skip_held = [] { return false; };
  }
  manual_draw_t& guide(size_t index) { return *operation_guides().at(index); }

  double now = 50.0;
};

TEST_F(OperationGuides, AGuideIsShownUntilClosedAndAHideCountsAtOnceWhileItFadesOut) {
  EXPECT_FALSE(is_operation_guide_shown()) << "nothing registered";
  set(true, 0.5);
  ASSERT_EQ(operation_guides().size(), 1u);
  EXPECT_TRUE(is_operation_guide_shown());
  EXPECT_TRUE(guide(0).fading());
  EXPECT_EQ(guide(0).fade(), 0.0) << "a fading guide starts unseen";

  // The first pass starts the timing at 50, and the pass at 50.5 completes the 0.5 second fade.
  // Without the first pass there would be no start to measure from.
  draw_operation_guides();
  now += 0.5;
  draw_operation_guides();
  ASSERT_EQ(guide(0).fade(), 1.0);

  set(false, 0.5);
  EXPECT_FALSE(is_operation_guide_shown()) << "hidden at once for the scripts";
  ASSERT_EQ(operation_guides().size(), 1u) << "still there while it fades out";
  EXPECT_TRUE(guide(0).fading());

  // A second close leaves the fade-out as it runs: a close at once would
  // drop it to nothing.
  draw_operation_guides();
  now += 0.125;
  draw_operation_guides();
  // 0.125 of 0.5 seconds is a quarter of the fade, so the guide is down from 1 to 0.75.
  EXPECT_NEAR(guide(0).fade(), 0.75, 1e-9);
  close_operation_guides(0.0);
  EXPECT_NEAR(guide(0).fade(), 0.75, 1e-9);
  EXPECT_TRUE(guide(0).fading());

  // A new guide closes the old ones: for the fade both are there.
  set(true, 0.5);
  ASSERT_EQ(operation_guides().size(), 2u);
  EXPECT_FALSE(guide(0).shown());
  EXPECT_TRUE(guide(1).shown());
  EXPECT_TRUE(is_operation_guide_shown());
  set(true, 0.0, 0.25f);
  // No pass has run since the last two guides were added, so closed guides keep their places:
  // index 1 is the one just closed and index 2 the new one.
  EXPECT_FALSE(guide(1).shown()) << "the newest closes in turn";
  EXPECT_EQ(guide(1).fade(), 0.0) << "closed at once with no fade time";
  EXPECT_EQ(guide(2).fade(), 1.0) << "and the new one shows at once";
  EXPECT_TRUE(is_operation_guide_shown());
}

TEST_F(OperationGuides, TheFramesPassFadesByTheClockAndForgetsAGuideOnceItIsGone) {
  set(true, 0.5);
  draw_operation_guides();  // the first pass starts the guide's clock
  EXPECT_LT(guide(0).fade(), 1e-9);
  now += 0.25;
  draw_operation_guides();
  EXPECT_NEAR(guide(0).fade(), 0.5, 1e-9);
  now += 0.25;
  draw_operation_guides();
  EXPECT_EQ(guide(0).fade(), 1.0);
  EXPECT_FALSE(guide(0).fading());

  // Hiding restarts the timing: the time before the hide does not count.
  now += 10.0;
  set(true, 0.5);
  draw_operation_guides();
  EXPECT_NEAR(guide(0).fade(), 1.0, 1e-9);
  now += 0.375;
  draw_operation_guides();
  // 0.375 of 0.5 seconds is three quarters of both fades, which run side by side. The last 0.125
  // ends both, and the pass then removes the old guide, so the new one moves to index 0.
  EXPECT_NEAR(guide(0).fade(), 0.25, 1e-9) << "the old one fades out";
  EXPECT_NEAR(guide(1).fade(), 0.75, 1e-9) << "as the new one fades in";
  now += 0.125;
  draw_operation_guides();
  ASSERT_EQ(operation_guides().size(), 1u) << "the faded-out guide leaves the list";
  EXPECT_TRUE(guide(0).shown());
  EXPECT_EQ(guide(0).fade(), 1.0);

  // A sixtieth of a second or less is no fade: the next pass forgets it.
  for (const double quick : {1.0 / 60, 0.0, -1.0}) {
    set(true, quick);
    // back() is used because in the first round the guide from above is still in the list; showing
    // the quick one closes it at once, and the single pass below removes both.
    EXPECT_EQ(operation_guides().back()->fade(), 1.0) << quick;
    set(false, quick);
    EXPECT_EQ(operation_guides().back()->fade(), 0.0) << quick;
    draw_operation_guides();
    EXPECT_TRUE(operation_guides().empty()) << quick;
  }

  // An empty entry is dropped by the pass.
  operation_guides().push_back(nullptr);
  EXPECT_FALSE(is_operation_guide_shown());
  draw_operation_guides();
  EXPECT_TRUE(operation_guides().empty());
}

// The program's wiring for one test, with a frame list of the guides alone;
// everything it sets is put back afterwards.
class WiredOperationGuides : public OperationGuides {
 protected:
  void SetUp() override {
    OperationGuides::SetUp();
    saved_frame_ = FrameParticipants;
    saved_hooks_ = plovik::data::game_state_hooks();
    saved_factory_ = plovik::Interface::screen_factory();
    saved_loader_ = plovik::Interface::puppet_loader();
    saved_boxes_ = plovik::Interface::interface_t::box_makers();
    // Emptied before registering, so that drawing the frame runs what the registration adds and
    // nothing left from elsewhere in the process. The saved copies must be taken before this
    // point.
    FrameParticipants = frame_participants_t{};
    register_battle_interface();
  }
  void TearDown() override {
    FrameParticipants = saved_frame_;
    plovik::data::game_state_hooks() = saved_hooks_;
    plovik::Interface::screen_factory() = saved_factory_;
    plovik::Interface::puppet_loader() = saved_loader_;
    plovik::Interface::interface_t::box_makers() = saved_boxes_;
    // These three are set back to empty, unlike the values above, which return to their saved
    // copies.
    plovik::Interface::interface_t::key_name_substituter() = nullptr;
    plovik::battle::control_text_source() = nullptr;
    plovik::battle::operation_guide_source() = {};
    OperationGuides::TearDown();
  }

  // What the scripts' rows call.
  static void script_set(bool show, float vertical, double seconds) {
    plovik::Interface::set_operation_guide(show, vertical, seconds);
  }
  static bool script_shown() { return plovik::Interface::is_operation_guide(); }

  screen_test::screen_harness_t harness_{false};

 private:
  frame_participants_t saved_frame_;
  plovik::data::game_state_hooks_t saved_hooks_;
  plovik::Interface::screen_factory_t saved_factory_;
  plovik::Interface::puppet_loader_t saved_loader_;
  plovik::Interface::interface_t::box_makers_t saved_boxes_;
};

// The guide's three background rectangles, drawn as one indexed list.
size_t quad_draws(IDirect3DDevice9* device) {
  size_t quads = 0;
  // Two triangles make a rectangle, so the primitive count is twice kQuads. Matching the vertex
  // size as well keeps other indexed lists out of the count.
  for (const auto& c : platform::d3d9::recorded_calls(device))
    quads += c.call == platform::d3d9::call_t::draw_indexed_primitive_up && c.a == D3DPT_TRIANGLELIST &&
             c.b == manual_draw_t::kQuads * 2 && c.c == sizeof(manual_draw_t::vertex_t);
  return quads;
}

TEST_F(WiredOperationGuides, TheScriptsRowsReachTheListAndTheFrameDrawsItEveryFrame) {
  IDirect3DDevice9* device = harness_.device();
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(script_shown());
  script_set(true, kUnset, 0.5);
  EXPECT_TRUE(script_shown());
  ASSERT_EQ(operation_guides().size(), 1u);
  manual_draw_t& shown = guide(0);
  // script_set does not go through the fixture's set(), so the test's clock has to be put in by
  // hand before the first frame.
  shown.clock = [this] { return now; };
  shown.skip_held = [] { return false; };

  for (int frame = 0; frame < 3; ++frame) {
    // Without clearing, the calls of earlier frames would add up and the count would pass 1.
    platform::d3d9::clear_recorded_calls(device);
    FrameParticipants.draw();
    EXPECT_EQ(quad_draws(device), 1u) << "frame " << frame;
    now += 0.125;
  }
  // The three frames are drawn at 0, 0.125 and 0.25 seconds, and 0.25 of 0.5 is half. The last
  // addition to now comes after the final draw, so it does not count.
  EXPECT_NEAR(shown.fade(), 0.5, 1e-9) << "each frame advanced the fade by the clock";

  script_set(false, kUnset, 0.0);
  EXPECT_FALSE(script_shown());
  platform::d3d9::clear_recorded_calls(device);
  FrameParticipants.draw();
  EXPECT_EQ(quad_draws(device), 0u) << "a guide closed at once is not drawn again";
  EXPECT_TRUE(operation_guides().empty());
}

TEST_F(WiredOperationGuides, TheGameDataResetAndTheBattlesReleaseLeaveNoGuide) {
  script_set(true, kUnset, 0.5);
  script_set(true, 0.3f, 0.5);
  ASSERT_EQ(operation_guides().size(), 2u);
  ASSERT_NE(plovik::data::game_state_hooks().flush_operation_guides, nullptr);
  // The two ways out differ: the reset empties the list without a draw pass, whereas the battle's
  // release closes the guide at once and leaves its entry for the next frame to remove.
  plovik::data::game_state_hooks().flush_operation_guides();
  EXPECT_TRUE(operation_guides().empty()) << "the reset empties the list, fading guides too";
  EXPECT_FALSE(script_shown());

  script_set(true, kUnset, 0.5);
  plovik::battle::release();
  EXPECT_FALSE(script_shown());
  ASSERT_EQ(operation_guides().size(), 1u);
  EXPECT_EQ(guide(0).fade(), 0.0) << "closed at once";
  FrameParticipants.draw();
  EXPECT_TRUE(operation_guides().empty()) << "gone in the next frame";
}

}  // namespace operation_guides_test
