// The scrolling log: slots, the fresh time, held lines, drifting and fading,
// the hide token and the background band, frame by frame on a real core.
#include "battle/interface/logs/dynamic_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/core.h"
#include "logs_fixture.h"
#include "plib/pre_shared.h"
#include "widget/font_text.h"
#include "widget/gradation_box.h"

namespace dynamic_log_test {

using plovik::Interface::dynamic_log_t;

// Wraps the shared fixture with a weak pointer to the log under test, so a test can tell whether
// the log still exists without keeping it alive itself.
class DynamicLog : public logs_fixture::LogsFixture {
 protected:
  // The core holds the log too, but the returned pointer also keeps it alive. A test that waits
  // for the log to end must therefore drop that pointer first, which is why some tests make the
  // log in an inner block or as a temporary.
  std::shared_ptr<dynamic_log_t> make_log() {
    auto made = plovik::pre_shared::make_pre_shared<dynamic_log_t>(core());
    watched = made;
    return made;
  }
  // The log as the core keeps it; null once it has ended.
  std::shared_ptr<dynamic_log_t> log() const { return watched.lock(); }

  // Slots come out in list order, oldest line first, so a full log reads 1 to 5 with the newest
  // message in slot 5.
  static std::vector<double> slots(const dynamic_log_t& log) {
    std::vector<double> out;
    for (const auto& line : log.lines) out.push_back(line->slot);
    return out;
  }
  static std::vector<std::string> texts(const dynamic_log_t& log) {
    std::vector<std::string> out;
    for (const auto& line : log.lines) out.push_back(line->text->text.c_str());
    return out;
  }
  static float band_top(const dynamic_log_t& log) { return log.background->rect.top; }

  std::weak_ptr<dynamic_log_t> watched;
};

TEST_F(DynamicLog, SixMessagesInOneFrameLeaveTheNewestFive) {
  std::weak_ptr<plovik::widget::font_text_t> first_text;
  {
    auto made = make_log();
    for (int i = 1; i <= 6; ++i) {
      made->add_line("m" + std::to_string(i), {});
      // Taken while the first line is still in the list; by the end of the loop it has been pushed
      // out, and the weak pointer shows whether anything still holds its text.
      if (i == 1) first_text = made->lines.front()->text;
    }
  }
  ASSERT_TRUE(log()) << "the core owns the log";
  // Five messages fill slots 1 to 5. The sixth takes slot 5 and moves m2 up to slot 1, which
  // leaves no place for m1.
  EXPECT_EQ(slots(*log()), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(texts(*log()), (std::vector<std::string>{"m2", "m3", "m4", "m5", "m6"}));
  EXPECT_TRUE(first_text.expired()) << "the dropped line's text leaves the group";
  // Each text sits at (slot - 5) x 24 under the log's origin.
  for (const auto& line : log()->lines) {
    EXPECT_EQ(line->text->position.x, 0.0f);
    // Slot 5 lies on the origin at y = 0 and slot 1 at (1 - 5) x 24 = -96, so older lines sit
    // higher.
    EXPECT_EQ(line->text->position.y, static_cast<float>((line->slot - 5.0) * 24.0));
  }
}

TEST_F(DynamicLog, ANewMessageRestartsOnlyTheLinesStillFresh) {
  auto made = make_log();
  made->add_line("a", {});
  harness.step(1.5);
  EXPECT_DOUBLE_EQ(made->lines[0]->timer, 0.5);
  // With 0.5 seconds left on a, the arrival of b puts a back to the full 2.0. The 2.5 seconds that
  // follow take both timers to -0.5, past the point where a new message can restart them.
  made->add_line("b", {});
  EXPECT_EQ(made->lines[0]->timer, 2.0) << "a was still fresh";
  harness.step(2.5);
  made->add_line("c", {});
  EXPECT_DOUBLE_EQ(made->lines[0]->timer, -0.5) << "a had run out: not restarted";
  EXPECT_DOUBLE_EQ(made->lines[1]->timer, -0.5);
  EXPECT_EQ(made->lines[2]->timer, 2.0);
}

TEST_F(DynamicLog, ALineLivesTwoSecondsRisesOneSlotASecondAndFadesInTheTopSlot) {
  // Quarter-second frames add up without rounding.
  make_log()->add_line("only", {});
  // Seven frames leave 0.25 seconds of freshness. The eighth uses it up and already moves the
  // line, so the nine frames of the next run take the slot from 5 to 5 - 9 x 0.25 = 2.75.
  run_for(1.75, 0.25);
  ASSERT_TRUE(log());
  EXPECT_EQ(log()->lines[0]->slot, 5.0) << "fresh for two seconds";
  EXPECT_EQ(log()->alpha, 1.0) << "in at 5 a second";
  run_for(2.25, 0.25);
  EXPECT_EQ(log()->lines[0]->slot, 2.75);
  EXPECT_EQ(log()->lines[0]->text->alpha, 1.0);
  run_for(2.25, 0.25);
  // Below slot 1 the text's alpha equals the slot, here 0.5. Twice that is still 1, so the group
  // starts to fade one frame later, at slot 0.25.
  EXPECT_EQ(log()->lines[0]->slot, 0.5);
  EXPECT_EQ(log()->lines[0]->text->alpha, 0.5) << "fading through the top slot";
  EXPECT_EQ(log()->alpha, 1.0) << "the group follows at twice the line's alpha";
  run_for(0.25, 0.25);
  EXPECT_EQ(log()->lines[0]->text->alpha, 0.25);
  EXPECT_EQ(log()->alpha, 0.5) << "out at 2 a second";
  run_for(0.25, 0.25);
  EXPECT_FALSE(log()) << "the log ends itself with its last line";
}

TEST_F(DynamicLog, AHeldLineStaysAndLaterLinesStackUnderIt) {
  auto owner = std::make_shared<int>(0);
  {
    auto made = make_log();
    made->add_line("old 1", {});
    made->add_line("old 2", {});
    made->add_line("held", owner);
    made->add_line("after 1", {});
  }
  EXPECT_EQ(slots(*log()), (std::vector<double>{2, 3, 4, 5}));
  // Twelve seconds are plenty for the two older lines: two fresh ones, then three to rise from
  // slot 3. The line under the held one has run out as well, yet it keeps its place and full
  // alpha.
  run_for(12.0);
  ASSERT_TRUE(log());
  EXPECT_EQ(texts(*log()), (std::vector<std::string>{"held", "after 1"})) << "the lines above faded away";
  EXPECT_EQ(slots(*log()), (std::vector<double>{4, 5}));
  for (const auto& line : log()->lines) EXPECT_EQ(line->text->alpha, 1.0);

  // A later line pushes the run up a slot; the run stays stacked under the
  // held line.
  log()->add_line("after 2", {});
  run_for(12.0);
  EXPECT_EQ(slots(*log()), (std::vector<double>{3, 4, 5}));

  // Holding lasts as long as the owner object lives. Even the line in slot 5 now needs at most two
  // fresh seconds and five of drifting, so the next run outlasts them all.
  owner.reset();
  run_for(12.0);
  EXPECT_FALSE(log()) << "once its owner has gone the held line drifts and fades like the others";
}

TEST_F(DynamicLog, TheHideTokenFadesTheGroupOutAndStopsAging) {
  auto made = make_log();
  made->add_line("line", {});
  harness.step(0.1);
  harness.step(0.1);
  EXPECT_DOUBLE_EQ(made->alpha, 1.0) << "in at 5 a second";
  EXPECT_DOUBLE_EQ(made->lines[0]->timer, 1.8);

  // The caller's copy is what keeps the log hidden; letting go of it further down is the whole of
  // showing the log again.
  std::shared_ptr<int> token = made->hide_token();
  EXPECT_EQ(made->hide_token(), token) << "one token while it is held";
  harness.step(0.1);
  EXPECT_DOUBLE_EQ(made->alpha, 0.5);
  harness.step(0.1);
  EXPECT_EQ(made->alpha, 0.0) << "out in 0.2 seconds";
  // Ten seconds would be enough for an aging line to run out, drift through five slots and vanish,
  // so the unchanged timer and slot prove that time stands still.
  run_for(10.0);
  EXPECT_DOUBLE_EQ(made->lines[0]->timer, 1.8) << "no aging while hidden";
  EXPECT_EQ(made->lines[0]->slot, 5.0);

  token.reset();
  harness.step(0.1);
  EXPECT_DOUBLE_EQ(made->lines[0]->timer, 1.7) << "goes on where it was";
  EXPECT_DOUBLE_EQ(made->alpha, 0.5);
  EXPECT_NE(made->hide_token(), nullptr) << "a new token once the old one is free";
}

TEST_F(DynamicLog, FramesThatAreNotLiveChangeNothing) {
  auto made = make_log();
  made->add_line("line", {});
  // Five seconds is more than a line's whole freshness, so a single frame wrongly counted as live
  // would show in the timer.
  harness.step(5.0, false);
  EXPECT_EQ(made->lines[0]->timer, 2.0);
  EXPECT_EQ(made->alpha, 0.0);
  made->lines.clear();
  harness.step(0.0, false);
  EXPECT_TRUE(log()) << "a log without lines ends only on a live frame";
  // The test's own pointer has to go before the live frame, or the weak pointer would still find
  // the log after the core had let it go. A live frame of zero length is enough to end it.
  made.reset();
  harness.step(0.0);
  EXPECT_FALSE(log());
}

TEST_F(DynamicLog, TheBandCoversTheBottomAndReachesAboveTheHighestLine) {
  struct case_t {
    double slot;  // of a held line
    float top;
  };
  // The top lies two rows, 48 units, above the highest line but never below -144. Slot 1 gives -96
  // - 48 = -144, slot 0 gives -120 - 48 = -168, and slot 5 would give -48, so the minimum applies.
  const case_t cases[] = {{5.0, -144.0f}, {1.0, -144.0f}, {0.0, -168.0f}, {-1.0, -192.0f}};
  for (const case_t& c : cases) {
    auto owner = std::make_shared<int>(0);
    auto made = make_log();
    EXPECT_EQ(band_top(*made), -144.0f);
    made->add_line("held", owner);
    // Set by hand to reach slots at and above the top without adding messages; the live owner
    // keeps the line from drifting during the frame.
    made->lines[0]->slot = c.slot;
    harness.step(0.1);
    EXPECT_EQ(band_top(*made), c.top) << c.slot;
    EXPECT_EQ(made->background->rect.bottom, 0.0f);
    EXPECT_EQ(made->background->rect.right, 1280.0f);
    // An empty log ends on the next live frame, so the following case starts with a log of its
    // own.
    made->lines.clear();
    harness.step(0.1);
  }
}

}  // namespace dynamic_log_test
