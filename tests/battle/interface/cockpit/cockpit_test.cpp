// The facade's heads-up commands reach the cockpit's panels when they run:
// the player's gauges with their clamps, the valet panels' lifetime and links,
// the DP gauge and the caption.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "battle/battle_screen.h"
#include "battle/interface/caption/caption_drawer.h"
#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/panels/dp_drawer.h"
#include "battle/interface/panels/mp_drawer.h"
#include "battle/interface/panels/pc_drawer.h"
#include "battle/interface/panels/vl_drawer.h"
#include "battle/interface/screen/screen.h"
#include "battle/interface/spotlight/scope.h"
#include "battle/valet_cockpit.h"
#include "core/driver/driver.h"
#include "../panels/panels_fixture.h"

namespace cockpit_test {

using namespace plovik::Interface;
using namespace panels_fixture;
namespace driver = plovik::driver;

// Gives each test a cockpit already set up on PanelsTest's battle screen and changes it through
// the commands that the screen returns. Checks read the panel objects directly, so the command and
// its frames have to run first.
class CockpitTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    cockpit_setup_t setup;
    setup.race = kHeroActor;
    setup.level = 3;
    setup.figures = {40, 2, 10, 5};
    setup.maxima = {50, 5, 100, 30};
    setup.floor_number = 2;
    screen().setup_cockpit(setup);
  }
  screen_t& screen() { return harness().screen(); }
  // Runs the command in its turn of the second queue.
  void run(const interface_t::command_t& command) {
    driver::push(screen().driver_b(), command);
    frames(1);
  }
  // Hands the screen a record of a level 4 valet with 30 of 60 HP. The call alone promises no
  // panel: callers run frames or call update_valet() before they ask for one.
  void add_valet(unit_id_t valet, bool now = true) {
    auto record = std::make_shared<valet_cockpit_t>();
    record->valet_id = static_cast<int32_t>(valet);
    record->level = 4;
    record->level_a = 10;
    record->level_b = 200;
    record->now = now;
    record->hp = 30;
    record->max_hp = 60;
    screen().add_valet_cockpit(record);
  }
};

TEST_F(CockpitTest, TheSetUpMakesThePanelsAndTheCommandsChangeThemOnlyWhenRun) {
  pc_drawer_t& player = *cockpit().player_panel;
  EXPECT_EQ(player.hp.target, 40);
  EXPECT_EQ(player.level, 3);
  ASSERT_NE(cockpit().caption, nullptr);
  // This only builds the command: {true, 50} carries the immediate flag and the maximum, 25 the
  // new HP. Keeping it in a variable lets the panel be read before and after the run.
  const interface_t::command_t command = screen().change_pc_hp({true, 50}, 25);
  EXPECT_EQ(player.hp.target, 40) << "nothing changes before the command runs";
  run(command);
  EXPECT_EQ(player.hp.target, 25);
  run(screen().change_lv(7));
  EXPECT_EQ(player.level, 7);
  EXPECT_EQ(number_of(*player.level_number), 7);
}

TEST_F(CockpitTest, HpAndMpAreClampedAsTheyAreShown) {
  struct hp_case_t {
    // The maximum is raised to at least 1 and the current value held between 0 and that result: 5
    // of 0 becomes 1 of 1, -3 of 50 becomes 0, and 80 of 50 becomes 50.
    int32_t maximum, current, shown_maximum, shown;
  } const cases[] = {{0, 5, 1, 1}, {50, -3, 50, 0}, {50, 80, 50, 50}};
  for (const hp_case_t& c : cases) {
    run(screen().change_pc_hp({true, c.maximum}, c.current));
    EXPECT_EQ(cockpit().player_panel->shown_maximum, c.shown_maximum) << c.maximum << " " << c.current;
    EXPECT_EQ(cockpit().player_panel->hp.target, c.shown) << c.maximum << " " << c.current;
  }
  run(screen().change_mp(3, -4));
  EXPECT_TRUE(cockpit().mp_panel->pips.empty()) << "a negative maximum shows no pips";
}

TEST_F(CockpitTest, AnEasedHpCountsToTheNewValue) {
  // With the flag false the target is 10 at once while the displayed value still travels down from
  // the 40 of the set-up, so the two are checked apart. Sixty frames later it must be exactly
  // 10.0, not merely near it.
  run(screen().change_pc_hp({false, 50}, 10));
  pc_drawer_t& player = *cockpit().player_panel;
  EXPECT_EQ(player.hp.target, 10);
  EXPECT_GT(player.hp.current, 10.0) << "a value that is not immediate runs";
  frames(60);
  EXPECT_EQ(player.hp.current, 10.0);
  EXPECT_EQ(number_of(*player.current_number), 10);
}

TEST_F(CockpitTest, AValetPanelComesGoesAndIgnoresCommandsAfterItsRemoval) {
  add_valet(kValetActor);
  frames(2);
  // Holding a shared pointer keeps the panel object readable after its removal, which the last
  // checks depend on.
  std::shared_ptr<vl_drawer_t> panel = cockpit().valet_panel(kValetActor);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->matrix->_42, 78.0f) << "placed in the first slot under the DP panel";
  EXPECT_FALSE(cockpit().dp_panel.expired()) << "the relocation made the DP panel";

  run(screen().change_valet_turn(kValetActor, 150, 200));
  EXPECT_EQ(panel->turns.target, 150);

  const unit_id_t unit = 77;
  run(screen().set_valet_panel(unit, static_cast<int32_t>(kValetActor), 0));
  EXPECT_FALSE(panel->own_display) << "a linked panel shows the normal look";
  run(screen().change_valet_hp(unit, false, 12, 60));
  EXPECT_EQ(panel->hp.target, 12);

  run(screen().remove_valet_panel(static_cast<int32_t>(kValetActor)));
  EXPECT_FALSE(panel->shown);
  EXPECT_EQ(cockpit().linked_panel(unit), nullptr);
  // The link went with the panel, so this command finds nothing for unit 77 and HP keeps the 12
  // set before the removal.
  run(screen().change_valet_hp(unit, false, 40, 60));
  EXPECT_EQ(panel->hp.target, 12) << "a removed valet's panel takes no more HP";
  frames(120);
  EXPECT_FALSE(panel->attached()) << "the panel slid out and ended itself";
}

TEST_F(CockpitTest, LinkingToAValetWithoutAPanelChangesNothing) {
  run(screen().set_valet_panel(5, 99, 0));
  EXPECT_TRUE(cockpit().linked_panels.empty());
  EXPECT_TRUE(cockpit().relocater.expired()) << "no re-arrangement either";
}

TEST_F(CockpitTest, UpdateValetPlacesThePanelsInTheSameCall) {
  add_valet(kValetActor, false);
  // No frame runs between the record and the checks, so the panel and its slot can come only from
  // these direct calls. The expired relocater shows that no re-arrangement is left for a later
  // frame.
  screen().update_valet();
  std::shared_ptr<vl_drawer_t> panel = cockpit().valet_panel(kValetActor);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->position.y, 78.0f) << "its slot is given before any frame ran";
  EXPECT_TRUE(cockpit().relocater.expired());
}

TEST_F(CockpitTest, TheDpGaugeStartsFromTheLastValueAndFollowsIt) {
  // The cockpit stores the value while there is no panel to show it. No further change_dp follows,
  // so the panel made by the relocation has to pick up this 12 by itself.
  run(screen().change_dp(12));
  EXPECT_EQ(cockpit().dp_value, 12);
  EXPECT_TRUE(cockpit().dp_panel.expired()) << "no DP panel before the first relocation";
  add_valet(kValetActor);
  frames(1);
  std::shared_ptr<dp_drawer_t> dp = cockpit().dp_panel.lock();
  ASSERT_NE(dp, nullptr);
  EXPECT_EQ(dp->counter.target, dp->shown_value(12));
}

TEST_F(CockpitTest, TheFloorCaptionStaysWhileTheCallersTokenLives) {
  auto token = std::make_shared<int>(0);
  run(screen().floor_caption("地下一階", token, 0));
  caption_drawer_t& caption = *cockpit().caption;
  ASSERT_EQ(caption.entries.size(), 1u);
  EXPECT_EQ(caption.entries.back().text, "地下一階");
  frames(60);
  EXPECT_EQ(caption.state, caption_drawer_t::kShown);
  // This was the test's only reference. If the command, the queue or the caption entry still owned
  // the token, the caption would stay up and never become idle.
  token.reset();
  frames(60);
  EXPECT_EQ(caption.state, caption_drawer_t::kIdle) << "the command kept no reference of its own";
}

TEST_F(CockpitTest, BlankLinesAreNotLoggedAndTheHistoryKeepsTrimmedTexts) {
  run(screen().log("   "));
  run(screen().log(""));
  EXPECT_TRUE(screen().message_lines().empty());
  run(screen().log("  hit!  "));
  run(screen().log_unless("miss"));
  EXPECT_EQ(screen().message_lines(), (std::vector<std::string>{"hit!", "miss"}));
}

}  // namespace cockpit_test

namespace cockpit_test {

TEST_F(CockpitTest, ASecondSpotlightOfTheSameKeyAddsATargetAndAnotherKeyReplacesIt) {
  auto first = std::make_shared<int>(0);
  auto second = std::make_shared<int>(0);
  run(screen().scope(2, first, true));
  // Kept as a shared pointer so that the first scope outlives its replacement: its emptied target
  // list can be read, and the new object cannot reuse its address and pass for the same one.
  const std::shared_ptr<scope_t> shown = cockpit().spotlight.lock();
  ASSERT_NE(shown, nullptr);
  run(screen().scope(2, second, true));
  EXPECT_EQ(cockpit().spotlight.lock(), shown);
  EXPECT_EQ(shown->targets.size(), 2u);
  run(screen().scope(4, second, true));
  const std::shared_ptr<scope_t> replaced = cockpit().spotlight.lock();
  ASSERT_NE(replaced, nullptr);
  EXPECT_NE(replaced, shown);
  EXPECT_EQ(replaced->key, 4);
  EXPECT_TRUE(shown->targets.empty()) << "the old one has nothing left to stay for";
}

TEST_F(CockpitTest, PanelCommandsByValetAndByLinkedUnitReachTheSamePanel) {
  add_valet(kValetActor);
  frames(1);
  const std::shared_ptr<vl_drawer_t> panel = cockpit().valet_panel(kValetActor);
  ASSERT_NE(panel, nullptr);
  // The first two commands name the panel by the valet's id, the ones after the link by unit 55.
  // Both routes must change the one object in `panel`, so its level goes to 9 and then to 11.
  run(screen().rebind_valet_panel(kValetActor, 9));
  EXPECT_EQ(panel->level, 9);
  run(screen().change_valet_panel_hp(kValetActor, 20, 60));
  EXPECT_EQ(panel->hp.target, 20);
  const unit_id_t unit = 55;
  run(screen().set_valet_panel(unit, static_cast<int32_t>(kValetActor), 0));
  run(screen().rebind_gauge(unit, 11));
  EXPECT_EQ(panel->level, 11);
  run(screen().change_linked_turn(unit, 30, 120));
  EXPECT_EQ(panel->turns.target, 30);
  EXPECT_EQ(panel->turn_maximum, 120);
}

}  // namespace cockpit_test
