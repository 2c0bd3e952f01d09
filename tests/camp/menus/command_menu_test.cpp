/*
 * Drives the camp's command menu through the facilities that use it. run() starts a facility and
 * returns its menu, decide() feeds it a row value, and the outcome is read from the sounds, the
 * notices, the top of the menu stack and the facility's result. The same command can end
 * differently by place: the script's camp hands load and save back to the script, while a camp in
 * battle opens the system menus. Tests replace the service callbacks to see which way was taken.
 * heard() empties the sound record, so it has to be called between decisions that are checked
 * separately.
 */
#include "camp/menus/command_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../facility_fixture.h"
#include "camp/config/config_menu.h"

namespace command_menu_test {

using namespace camp_test;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Keeps its questions open until answered, as the real boxes do.
struct open_screen_t : recorded_screen_t {
  // The base class records the question and takes over the answer callback, which a test calls
  // later by index. The caller gets only a weak handle, so box has to own the object behind it. A
  // second question replaces box, and the first handle then expires.
  std::weak_ptr<void> open_query(plovik::core::core_t* core, const std::string& question,
                                 const std::string& second, answer_t answer, int32_t option) override {
    recorded_screen_t::open_query(core, question, second, std::move(answer), option);
    seconds.push_back(second);
    box = std::make_shared<int>(0);
    return box;
  }
  std::vector<std::string> seconds;
  std::shared_ptr<void> box;
};

struct suspending_link_t : battle_link_t {
  void suspend_save() override { ++suspend_saves; }
  std::string title() override { return "Floor 3"; }
  int suspend_saves = 0;
};

class CommandMenu : public facility_fixture_t {
 protected:
  void SetUp() override {
    facility_fixture_t::SetUp();
    plovik::battle::install_camp_link(&floor_link);
    // A null marker is recorded as "-", which tells it apart from an empty one. The script's save
    // thus leaves "-" with no title, and a save in battle leaves "*Floor 3".
    camp::services().save_script_data = [this](const char* marker, const std::string& title) {
      pushed.push_back((marker ? marker : "-") + title);
    };
    // Drops any sound recorded during the set-up, so that a test starts with an empty record.
    heard();
  }
  // A camp inside a battle whose floor `io` describes.
  std::shared_ptr<camp::command_menu_t> run_in_battle(const std::shared_ptr<camp::facilitator_t>& facility) {
    // The link and the floor are prepared before run(), so the facility already finds the battle
    // when it builds its menu.
    floor_link.running = true;
    floor_link.io = floor;
    floor->battle = true;
    return run(facility);
  }
  // The stack holds weak pointers, so the last one is locked before comparing. The empty check
  // comes first because back() on an empty container is undefined.
  bool on_top(const std::shared_ptr<camp::menu_node_t>& menu) {
    return !camp::camp_menu_stack().empty() && camp::camp_menu_stack().back().lock() == menu;
  }

  // Installed by address in SetUp(), so it has to be a member and not a local there.
  suspending_link_t floor_link;
  std::shared_ptr<floor_io_t> floor = std::make_shared<floor_io_t>();
  std::vector<std::string> pushed;
};

// An unavailable command stays in the list under its negated id: Save is 55, and its grey row
// carries -55. Deciding that value must not save; it fetches the reason from text group 3, entry
// 55, and leaves the menu open.
TEST_F(CommandMenu, AGreyCommandAnswersSe003AndShowsWhyItIsUnavailable) {
  may_save = false;
  auto camp_facility = std::make_shared<camp::camp_t>(false);
  auto menu = run(camp_facility);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rows(*menu->widget), (std::vector<row_t>{{47, "Items", "", kWhite},
                                                     {71, "Party", "", kWhite},
                                                     {86, "Options", "", kWhite},
                                                     {-55, "Save", "", camp::kGreyRow},
                                                     {54, "Load", "", kWhite}}));
  decide(*menu, -55);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});
  EXPECT_EQ(screen.notices, std::vector<std::string>{"saving is forbidden"});
  EXPECT_TRUE(on_top(menu));
  EXPECT_TRUE(pushed.empty());
  finish(camp_facility);
  EXPECT_EQ(vars["Result"], 0);
}

TEST_F(CommandMenu, ACommandWithoutItsMenuAnswersSe003UntilItsTableEntryIsFilled) {
  // An id no command has: the table's real entries stay as they are.
  constexpr int32_t kNoMenu = 999;
  auto menu = run(std::make_shared<camp::storage_t>());
  ASSERT_NE(menu, nullptr);
  decide(*menu, kNoMenu);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});
  EXPECT_TRUE(on_top(menu));
  EXPECT_TRUE(screen.notices.empty());

  std::shared_ptr<test_menu_t> child;
  // The new entry only supplies a factory. open_command_child() passes it the chain for the new
  // menu, and the child ends on top of the stack.
  camp::command_actions()[kNoMenu] = [&](camp::command_menu_t& from, plovik::inputter::state_t& input) {
    camp::open_command_child(from, input, [&](const camp::chain_t& chain) {
      child = plovik::pre_shared::make_pre_shared<test_menu_t>(*from.system, chain, 2);
      return child;
    });
  };
  decide(*menu, kNoMenu);
  // The action table is shared beyond this test and the entry captures the local child by
  // reference, so it must be removed before the test ends.
  camp::command_actions().erase(kNoMenu);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(on_top(child));
}

TEST_F(CommandMenu, TheScriptsCampHandsLoadAndSaveToTheScript) {
  struct case_t {
    int64_t command;
    int32_t result;
    std::vector<std::string> pushed;
  };
  for (const case_t& c : {case_t{54, 2, {}}, case_t{55, 1, {"-"}}}) {
    SCOPED_TRACE(c.command);
    pushed.clear();
    vars.clear();
    bool system_menu = false;
    // Both callbacks get the same lambda, whose assignment also yields true. If either system menu
    // were asked for, it would open and leave its mark in system_menu.
    camp::services().open_load_menu = camp::services().open_save_menu = [&] { return system_menu = true; };
    auto camp_facility = std::make_shared<camp::camp_t>(false);
    auto menu = run(camp_facility);
    ASSERT_NE(menu, nullptr);
    decide(*menu, c.command);
    EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
    EXPECT_EQ(camp_facility->result, c.result);
    EXPECT_FALSE(system_menu);
    EXPECT_EQ(pushed, c.pushed);
    // The result reaches the script variable by the time the camp has ended, so the facility is
    // checked before this call and vars after it.
    finish(camp_facility);
    EXPECT_EQ(vars["Result"], c.result);
  }
}

TEST_F(CommandMenu, InBattleSaveAndLoadOpenTheSystemMenus) {
  struct case_t {
    int64_t command;
    bool opens;
    std::vector<std::string> heard;
    std::vector<std::string> pushed;
  };
  // The floor's script data is pushed on Save even when the system menu then refuses to open; Load
  // pushes nothing in either case. A refusal changes only the sound.
  const case_t cases[] = {
      {55, true, {"se001"}, {"*Floor 3"}},
      {55, false, {"se003"}, {"*Floor 3"}},
      {54, true, {"se001"}, {}},
      {54, false, {"se003"}, {}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << (c.opens ? " opens" : " refuses"));
    pushed.clear();
    int asked = 0;
    camp::services().open_load_menu = camp::services().open_save_menu = [&] {
      ++asked;
      return c.opens;
    };
    auto facility = std::make_shared<camp::camp_t>(true);
    auto menu = run_in_battle(facility);
    ASSERT_NE(menu, nullptr);
    decide(*menu, c.command);
    EXPECT_EQ(heard(), c.heard);
    // Load and save share this counter, so 1 also rules out a second attempt after a refusal.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pushed, c.pushed);
    EXPECT_EQ(facility->result, 0);
    EXPECT_TRUE(on_top(menu));
  }
}

TEST_F(CommandMenu, SuspendAsksFirstThenSavesAndTellsThePlayer) {
  open_screen_t asking;
  plovik::Interface::install_interface(&asking);
  // With saving forbidden, the suspend command 56 is still offered with its plain positive id, as
  // the last row.
  may_save = false;
  auto menu = run_in_battle(std::make_shared<camp::camp_t>(true));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(rows(*menu->widget).back().value, 56);

  decide(*menu, 56);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  EXPECT_EQ(asking.questions, std::vector<std::string>{"Suspend?"});
  EXPECT_EQ(asking.seconds, std::vector<std::string>{"Yes, quit"});
  // The decision alone only asks. A no leaves the floor unsaved and shows no notice, and the
  // command can be chosen again afterwards.
  asking.answers[0](false);
  EXPECT_EQ(floor_link.suspend_saves, 0);
  EXPECT_TRUE(asking.notices.empty());

  decide(*menu, 56);
  heard();
  asking.answers[1](true);
  EXPECT_EQ(floor_link.suspend_saves, 1);
  EXPECT_EQ(asking.notices, std::vector<std::string>{"Suspended"});
  EXPECT_TRUE(asking.completions[0]);

  // A question that could not be shown refuses.
  plovik::Interface::install_interface(&screen);
  decide(*menu, 56);
  EXPECT_EQ(heard(), std::vector<std::string>{"se003"});
}

TEST_F(CommandMenu, OptionsOpenBelowAndBackClosesTheMenu) {
  auto menu = run(std::make_shared<camp::delivery_t>());
  ASSERT_NE(menu, nullptr);
  decide(*menu, 86);
  EXPECT_EQ(heard(), std::vector<std::string>{"se001"});
  auto options = std::dynamic_pointer_cast<camp::config_menu_t>(camp::camp_menu_stack().back().lock());
  ASSERT_NE(options, nullptr);
  options->suicide();

  // The weak pointer watches the menu's lifetime. After Back the test's own pointer should be the
  // last owner, so dropping it must end the menu.
  std::weak_ptr<camp::command_menu_t> watched = menu;
  decide(*menu, 57);
  EXPECT_EQ(heard(), std::vector<std::string>{"se002"});
  menu.reset();
  EXPECT_TRUE(watched.expired());
}

TEST_F(CommandMenu, HelpBalloonsFollowTheCursorOnlyWhereTheFacilityShowsThem) {
  auto shop = run(std::make_shared<camp::shop_t>(std::vector<int32_t>{}, 0));
  ASSERT_NE(shop, nullptr);
  EXPECT_NE(shop->balloon_handle, nullptr);
  EXPECT_EQ(help_at(*shop, 55), (std::vector<std::string>{"Save", "save help"}));

  // The camp has no balloon, so the same command that showed help in the shop gives an empty page
  // here.
  auto camp_menu = run(std::make_shared<camp::camp_t>(false));
  ASSERT_NE(camp_menu, nullptr);
  EXPECT_EQ(camp_menu->balloon_handle, nullptr);
  EXPECT_TRUE(help_at(*camp_menu, 55).empty());
}

}  // namespace
