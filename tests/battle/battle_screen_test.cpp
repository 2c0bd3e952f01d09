#include "battle/battle_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/battle_double.h"
#include "support/battle_screen_double.h"

namespace battle_screen_test {

using namespace plovik::Interface;
using test_support::battle_screen_double_t;

// Without a battle screen nothing waits: an instant callback and a drive
// command run at once and make no command, and the first queue refuses work
// so that the caller runs it itself.
TEST(BattleScreenDefault, WorkHandedToTheAbsentScreenRunsAtOnce) {
  interface_t& screen = interface();
  int ran = 0;
  EXPECT_EQ(screen.callback([&] { ++ran; }), nullptr);
  EXPECT_EQ(screen.wait_drive([&] { ++ran; }), nullptr);
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(screen.first_queue_command([&] { ++ran; }).expired());
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(screen.make_actor(std::make_shared<unit_actor_init_t>()), nullptr);
  EXPECT_EQ(screen.radar(), nullptr);
  EXPECT_EQ(screen.cockpit(), nullptr);
}

// The battle's notice goes through the system layer's message box, as the
// camp's does, and its completion runs when the box is answered.
TEST(BattleScreenDefault, TheBattlesNoticeUsesTheMessageBox) {
  std::vector<std::function<void(bool)>> answers;
  std::vector<std::shared_ptr<void>> boxes;
  message_box_hooks().show = [&](const std::string& text, bool question, std::function<void(bool)> answered) {
    EXPECT_EQ(text, "Floor 3");
    EXPECT_FALSE(question);
    answers.push_back(std::move(answered));
    boxes.push_back(std::make_shared<int>(0));
    return boxes.back();
  };
  int done = 0;
  ::testing::NiceMock<test_support::battle_system_double_t> battle;
  std::weak_ptr<void> box = open_notice(battle, "Floor 3", [&] { ++done; });
  message_box_hooks() = message_box_hooks_t();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(box.expired());
  EXPECT_EQ(done, 0);
  answers[0](true);
  EXPECT_EQ(done, 1);
}

// The double records each command with the queue it ran on and runs a
// callback's work only when told; what was pushed after a command starts
// once it has finished.
TEST(BattleScreenDouble, CommandsRunInQueueOrderWhenFinished) {
  battle_screen_double_t screen;
  std::vector<std::string> ran;
  auto first = plovik::driver::push(screen.driver_a(), screen.log("hit"));
  auto then = plovik::driver::push(first, screen.callback([&] { ran.push_back("after hit"); }));
  plovik::driver::push(screen.driver_b(), screen.play_se("se003", 80));
  auto never = screen.turn_actor(7, 2, false, true);  // made, never pushed

  ASSERT_EQ(screen.names(), (std::vector<std::string>{"log", "callback", "play_se", "turn_actor"}));
  EXPECT_EQ(screen.records[0].arguments, "\"hit\"");
  EXPECT_EQ(screen.records[2].arguments, "\"se003\", 80");
  EXPECT_EQ(screen.records[3].arguments, "7, 2, false, true");
  EXPECT_EQ(screen.records[0].queue, 'a');
  EXPECT_EQ(screen.records[1].queue, 0) << "waits behind the log line";
  EXPECT_EQ(screen.records[2].queue, 'b');

  screen.finish_started();
  EXPECT_TRUE(screen.records[0].finished);
  EXPECT_EQ(screen.records[1].queue, 'a');
  EXPECT_TRUE(ran.empty());

  screen.finish_all();
  EXPECT_EQ(ran, (std::vector<std::string>{"after hit"}));
  EXPECT_TRUE(screen.records[1].finished);
  EXPECT_FALSE(screen.records[3].finished);
  EXPECT_EQ(screen.records[3].queue, 0);
}

// Boxes opened on the double stay open until the test answers them.
TEST(BattleScreenDouble, BoxesCompleteWhenFinished) {
  battle_screen_double_t screen;
  int closed = 0;
  std::weak_ptr<void> log = screen.open_stable_log(-3, [&] { ++closed; });
  EXPECT_FALSE(log.expired());
  ASSERT_NE(screen.find("open_stable_log"), nullptr);
  EXPECT_EQ(screen.find("open_stable_log")->arguments, "-3");
  EXPECT_EQ(closed, 0);
  screen.finish_all();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(log.expired());
}

}  // namespace battle_screen_test
