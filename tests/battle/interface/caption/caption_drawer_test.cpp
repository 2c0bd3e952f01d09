// The floor caption: the stack of captions held by their callers' keepers,
// the half-second fades each way, the immediate form, and a caption whose
// keeper is already gone.
#include "battle/interface/caption/caption_drawer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/screen_harness.h"
#include "widget/font_text.h"
#include "widget/gradation_box.h"

namespace caption_drawer_test {

using plovik::Interface::caption_drawer_t;

// An eighth of a second: the fade moves by exactly a quarter per step.
constexpr double kStep = 0.125;

class Caption : public ::testing::Test {
 protected:
  void step() { harness.step(kStep); }
  double alpha() const { return caption->content->alpha; }
  std::string shown() const { return caption->text ? caption->text->text.c_str() : ""; }
  bool has_widgets() const { return caption->left_band && caption->right_band && caption->text; }
  bool has_no_widgets() const { return !caption->left_band && !caption->right_band && !caption->text; }
  static std::shared_ptr<int> keeper() { return std::make_shared<int>(0); }

  screen_test::screen_harness_t harness{false};
  std::shared_ptr<caption_drawer_t> caption = caption_drawer_t::make(&harness.core());
};

TEST_F(Caption, TheNewestLiveCaptionShowsAndTheOneBelowComesBackWhenItGoes) {
  EXPECT_EQ(caption->state, caption_drawer_t::kIdle);
  EXPECT_EQ(alpha(), 0.0);
  EXPECT_TRUE(has_no_widgets());

  auto a = keeper(), b = keeper();
  caption->push("A", a, false);
  EXPECT_EQ(caption->state, caption_drawer_t::kFadingIn);
  EXPECT_TRUE(has_widgets());
  EXPECT_EQ(shown(), "A");
  step();
  EXPECT_EQ(alpha(), 0.25);
  // Frames that are not live leave the fade where it is.
  harness.step(kStep, false);
  EXPECT_EQ(alpha(), 0.25);

  caption->push("B", b, false);
  EXPECT_EQ(shown(), "B") << "shown at once";
  EXPECT_EQ(alpha(), 0.25) << "the fade-in goes on";
  step();
  step();
  step();
  EXPECT_EQ(alpha(), 1.0);
  EXPECT_EQ(caption->state, caption_drawer_t::kShown);

  b.reset();
  step();
  EXPECT_EQ(shown(), "A");
  EXPECT_EQ(alpha(), 1.0);
  EXPECT_EQ(caption->entries.size(), 1u);

  // The last keeper gone: half a second to fade out, then idle and bare.
  a.reset();
  for (const double expected : {0.75, 0.5, 0.25}) {
    step();
    EXPECT_EQ(caption->state, caption_drawer_t::kFadingOut);
    EXPECT_EQ(alpha(), expected);
    EXPECT_TRUE(has_widgets());
  }
  step();
  EXPECT_EQ(caption->state, caption_drawer_t::kIdle);
  EXPECT_EQ(alpha(), 0.0);
  EXPECT_TRUE(has_no_widgets());
  EXPECT_TRUE(caption->entries.empty());
}

TEST_F(Caption, OlderCaptionsWhoseKeepersEndedWaitUnseenUntilTheOnesAboveGo) {
  auto a = keeper(), b = keeper(), c = keeper();
  caption->push("A", a, true);
  caption->push("B", b, true);
  caption->push("C", c, true);
  step();
  b.reset();
  step();
  EXPECT_EQ(shown(), "C");
  EXPECT_EQ(caption->entries.size(), 3u) << "B stays below C";
  c.reset();
  step();
  EXPECT_EQ(shown(), "A") << "B is passed over";
  EXPECT_EQ(caption->entries.size(), 1u);
}

TEST_F(Caption, APushDuringTheFadeOutFadesBackInFromTheCurrentAlpha) {
  auto a = keeper();
  caption->push("A", a, false);
  for (int i = 0; i < 4; ++i) step();
  a.reset();
  step();
  step();
  ASSERT_EQ(caption->state, caption_drawer_t::kFadingOut);
  ASSERT_EQ(alpha(), 0.5);

  auto b = keeper();
  caption->push("B", b, false);
  EXPECT_EQ(caption->state, caption_drawer_t::kFadingIn);
  EXPECT_EQ(alpha(), 0.5);
  EXPECT_EQ(shown(), "B");
  step();
  EXPECT_EQ(alpha(), 0.75);
  step();
  EXPECT_EQ(caption->state, caption_drawer_t::kShown);
}

// Whether the band goes at once follows the entry shown last, not the first
// one pushed.
TEST_F(Caption, TheEntryShownLastDecidesWhetherTheBandVanishesAtOnce) {
  const struct {
    bool first_immediate;
    bool second_immediate;
    int steps_to_idle;  // after the first keeper goes too
  } cases[] = {
      {true, true, 1},
      {false, true, 4},  // the second went first: the first is shown last
      {true, false, 1},
      {false, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first_immediate << c.second_immediate);
    auto first = keeper(), second = keeper();
    caption->push("first", first, c.first_immediate);
    caption->push("second", second, c.second_immediate);
    EXPECT_EQ(alpha(), c.first_immediate || c.second_immediate ? 1.0 : 0.0) << "full at once";
    for (int i = 0; i < 4; ++i) step();
    ASSERT_EQ(caption->state, caption_drawer_t::kShown);
    second.reset();
    step();
    EXPECT_EQ(shown(), "first");
    first.reset();
    for (int i = 1; i < c.steps_to_idle; ++i) {
      step();
      EXPECT_EQ(caption->state, caption_drawer_t::kFadingOut) << i;
    }
    step();
    EXPECT_EQ(caption->state, caption_drawer_t::kIdle);
    EXPECT_EQ(alpha(), 0.0);
    EXPECT_TRUE(has_no_widgets());
  }
}

TEST_F(Caption, AnImmediateCaptionShowsAtFullAlphaAndVanishesInTheFrameItEnds) {
  auto a = keeper();
  caption->push("A", a, true);
  EXPECT_EQ(alpha(), 1.0);
  EXPECT_TRUE(has_widgets());
  step();
  EXPECT_EQ(caption->state, caption_drawer_t::kShown);
  a.reset();
  step();
  EXPECT_EQ(caption->state, caption_drawer_t::kIdle);
  EXPECT_EQ(alpha(), 0.0);
  EXPECT_TRUE(has_no_widgets());
}

TEST_F(Caption, ACaptionWithoutALiveKeeperFadesInThenOutAndAnEmptyTextIsIgnored) {
  caption->push("", keeper(), true);
  EXPECT_EQ(caption->state, caption_drawer_t::kIdle);
  EXPECT_TRUE(caption->entries.empty());
  EXPECT_EQ(alpha(), 0.0);

  caption->push("gone", keeper(), false);  // its keeper ends with the call
  caption->push("none", nullptr, false);
  EXPECT_EQ(shown(), "none");
  for (const double expected : {0.25, 0.5, 0.75}) {
    step();
    EXPECT_EQ(alpha(), expected);
  }
  // Full alpha reached with nothing live: the fade-out starts in that frame.
  step();
  EXPECT_EQ(caption->state, caption_drawer_t::kFadingOut);
  EXPECT_EQ(alpha(), 0.75);
  EXPECT_TRUE(caption->entries.empty());
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(caption->state, caption_drawer_t::kIdle);
  EXPECT_TRUE(has_no_widgets());
}

TEST_F(Caption, TheBandIsTwoFadingHalvesUnderAnOutlinedCentredText) {
  caption->push("A", keeper(), false);
  ASSERT_TRUE(has_widgets());
  const auto& left = *caption->left_band;
  const auto& right = *caption->right_band;
  EXPECT_EQ(left.rect, (plovik::widget::rect_t{-250, 0, 0, 37}));
  EXPECT_EQ(right.rect, (plovik::widget::rect_t{0, 0, 250, 37}));
  EXPECT_EQ(left.dir, plovik::widget::kLeft);
  EXPECT_EQ(right.dir, plovik::widget::kRight);
  for (const auto* band : {&left, &right}) {
    EXPECT_EQ(band->start_color, 0xC8001040u);
    EXPECT_EQ(band->end_color, 0x00001040u);
    EXPECT_EQ(band->band_width, 175.0f);
  }
  const auto& text = *caption->text;
  EXPECT_EQ(text.base_height, 25);
  EXPECT_EQ(text.position.x, 0.0f);
  EXPECT_EQ(text.position.y, 29.6f);
  EXPECT_EQ(text.align, (plovik::widget::align_t{0, 1}));
  EXPECT_EQ(text.edge_type, plovik::widget::kEdgeOutline);

  // The panel hangs at (640, 50) in the core's draw list at its priority.
  EXPECT_EQ(caption->priority, 0x7FFF800C);
  EXPECT_EQ((*caption->matrix)(3, 0), 640.0f);
  EXPECT_EQ((*caption->matrix)(3, 1), 50.0f);
  bool listed = false;
  harness.core().draws->walk([&](plovik::draw::node_t& node) { listed |= &node == caption.get(); });
  EXPECT_TRUE(listed);
}

}  // namespace caption_drawer_test
