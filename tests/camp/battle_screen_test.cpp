/*
 * Checks how battle notices, questions, button texts and puppets travel from the free functions to
 * whichever interface is installed, and what the default one does with them. The message box
 * hooks, the puppet loader and the installed interface are global, so a test that replaces one
 * puts it back before its own locals die. Boxes are recorded rather than shown, and a test plays
 * the user by calling the recorded answer. The last test adds a running camp, because a delayed
 * notice needs a core whose advancers can count the time.
 */
#include "battle/battle_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camp_fixture.h"
#include "platform/d3dx9/d3dx9math.h"

namespace battle_screen_test {

using namespace plovik::Interface;

// The system layer's message box as the default sees it.
struct box_double_t {
  struct shown_t {
    std::string text;
    bool question;
    std::function<void(bool)> answered;
  };
  // The hook captures this object's address, so the double has to stay where it was built for as
  // long as the hook is installed.
  box_double_t() {
    message_box_hooks().show = [this](const std::string& text, bool question,
                                      std::function<void(bool)> answered) {
      shown.push_back({text, question, std::move(answered)});
      // Only a non-null owner matters to the callers here. The double keeps no copy, so the handle
      // lives just as long as whoever received it holds on to it.
      auto handle = std::make_shared<int>(static_cast<int>(shown.size()));
      return std::shared_ptr<void>(handle);
    };
  }
  // A fresh hooks object drops the lambda together with its pointer to this double, so the next
  // test starts without a box.
  ~box_double_t() { message_box_hooks() = message_box_hooks_t(); }
  std::vector<shown_t> shown;
};

TEST(BattleScreen, ANoticeShowsItsTextAndRunsItsCompletionWhenTheBoxIsAnswered) {
  box_double_t boxes;
  int done = 0;
  // With a null core the 0.5 delay has no effect: the box is already recorded when the call
  // returns.
  std::shared_ptr<void> handle = open_notice(
      nullptr, "Rank up", [&] { ++done; }, 0.5);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(handle, nullptr);
  EXPECT_EQ(boxes.shown[0].text, "Rank up");
  EXPECT_FALSE(boxes.shown[0].question);
  EXPECT_EQ(done, 0);
  boxes.shown[0].answered(false);  // a cancelled notice is closed all the same
  EXPECT_EQ(done, 1);

  // No completion: answering calls nothing.
  open_notice(nullptr, "plain");
  boxes.shown[1].answered(true);
  EXPECT_EQ(done, 1);
}

TEST(BattleScreen, AQuestionPassesTheAnswerOn) {
  box_double_t boxes;
  std::vector<bool> answers;
  std::weak_ptr<void> handle =
      open_query(nullptr, "Return the youkon?", [&](bool yes) { answers.push_back(yes); });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Return the youkon?");
  EXPECT_TRUE(boxes.shown[0].question);
  // The recorded callback is not used up by the first call, so both answers reach the caller in
  // order.
  boxes.shown[0].answered(true);
  boxes.shown[0].answered(false);
  EXPECT_EQ(answers, (std::vector<bool>{true, false}));

  // A second line joins the question on a line of its own.
  interface().open_query(nullptr, "first", "second", nullptr, 1);
  EXPECT_EQ(boxes.shown[1].text, "first\nsecond");
  boxes.shown[1].answered(true);  // an empty callback is never called
}

TEST(BattleScreen, WithoutTheSystemLayerNothingIsShownAndNothingRuns) {
  int done = 0;
  // No double is installed here. A notice then answers null, while a question answers a weak
  // handle that has already expired.
  EXPECT_EQ(open_notice(nullptr, "text", [&] { ++done; }), nullptr);
  EXPECT_TRUE(open_query(nullptr, "q", [&](bool) { ++done; }).expired());
  EXPECT_EQ(done, 0);
}

TEST(BattleScreen, TheDefaultGivesNoPuppetsAndKeepsTextsAsTheyAre) {
  EXPECT_EQ(interface().load_puppet(nullptr, 5, D3DXVECTOR2(1184, 684), 0.4, 1.0), nullptr);
  std::string text = "Press [A]";
  replace_pad_button_names(text);
  EXPECT_EQ(text, "Press [A]");
}

TEST(BattleScreen, TheDefaultMakesPuppetsWithTheInstalledLoader) {
  struct figure_t : plovik::Interface::puppet_t {
    void set_opacity(double) override {}
    void draw() override {}
  };
  struct asked_t {
    plovik::core::core_t* core;
    int32_t race;
    float x, y;
    double scale, opacity;
  };
  std::vector<asked_t> asked;
  auto made = std::make_shared<figure_t>();
  plovik::Interface::puppet_loader() = [&](plovik::core::core_t* core, int32_t race, const D3DXVECTOR2& at,
                                           double scale, double opacity) -> std::shared_ptr<puppet_t> {
    asked.push_back({core, race, at.x, at.y, scale, opacity});
    return made;
  };
  auto* core = reinterpret_cast<plovik::core::core_t*>(&asked);  // only passed through
  EXPECT_EQ(interface().load_puppet(core, 5, D3DXVECTOR2(512, 234), 0.4, 0.75), made);
  // Cleared before the ASSERT below, which can leave the test early; the loader holds references
  // to locals that would be gone by then.
  plovik::Interface::puppet_loader() = nullptr;
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].core, core);
  EXPECT_EQ(asked[0].race, 5);
  // 512 and 234 are exact as floats, so plain equality holds after the trip through the vector.
  EXPECT_EQ(asked[0].x, 512.0f);
  EXPECT_EQ(asked[0].y, 234.0f);
  EXPECT_EQ(asked[0].scale, 0.4);
  EXPECT_EQ(asked[0].opacity, 0.75);
}

TEST(BattleScreen, AnInstalledScreenTakesEveryCallUntilRemoved) {
  struct screen_t : interface_t {
    std::shared_ptr<void> open_notice(plovik::core::core_t*, const std::string& text, completion_t,
                                      double delay) override {
      notices.push_back(text);
      delays.push_back(delay);
      return nullptr;
    }
    void replace_pad_button_names(std::string& text) override { text = "pad:" + text; }
    std::vector<std::string> notices;
    std::vector<double> delays;
  } screen;
  box_double_t boxes;
  install_interface(&screen);
  open_notice(nullptr, "one", nullptr, 0.25);
  std::string text = "x";
  replace_pad_button_names(text);
  // The screen was installed by address and is a local, so it is removed here; the next notice
  // must reach the default and its box.
  install_interface(nullptr);
  open_notice(nullptr, "two");

  EXPECT_EQ(screen.notices, std::vector<std::string>{"one"});
  EXPECT_EQ(screen.delays, std::vector<double>{0.25});
  EXPECT_EQ(text, "pad:x");
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "two");
}

class DelayedNotice : public camp_test::camp_fixture_t {};

TEST_F(DelayedNotice, ADelayedNoticeWaitsForTheCoresRunningTimeWithoutItsHandle) {
  camp_test::system_t* camp = start();
  ASSERT_NE(camp, nullptr);
  box_double_t boxes;
  int done = 0;
  // Only a weak handle is kept, so the wait has to be owned elsewhere to survive the frames below.
  std::weak_ptr<void> waiting = open_notice(
      camp, "Level up", [&] { ++done; }, 0.3);
  // Feeds one frame straight to the core's advancers, so the test alone decides how much time
  // passes and whether the scene runs.
  auto frame = [&](double seconds, bool running) {
    plovik::inputter::state_t state;
    state.running = running;
    state.elapsed = seconds;
    camp->advancers->advance_all(state);
  };
  frame(0.2, true);
  frame(0.5, false);  // a stopped scene does not count
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_FALSE(waiting.expired());
  // 0.2 + 0.1 reaches the 0.3 delay. Had the stopped 0.5 counted, the box would have been up
  // before the empty check above.
  frame(0.1, true);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Level up");
  EXPECT_TRUE(waiting.expired());
  frame(1.0, true);
  EXPECT_EQ(boxes.shown.size(), 1u);
  boxes.shown[0].answered(true);
  EXPECT_EQ(done, 1);
}

}  // namespace
