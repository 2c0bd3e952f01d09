// The floor's run: the caption on the second queue, the controller made once
// the first queue reaches the wait node, a run without a player, a player who
// ends before the queue gets there; the in-battle save and the small queries.
#include "battle/floor_operations.h"
#include "battle/scenario_link.h"
#include "battle/unit/figures.h"
#include "floor_start_fixture.h"
#include "support/battle_texts.h"

namespace floor_start_test {

using namespace floor_start_fixture;

class RunTest : public FloorStartTest {};

TEST_F(RunTest, TheCaptionHoldsItsTokenThreeSecondsAndTheControllerComesWithTheFirstQueue) {
  // The token is set first because a null run_hold after run() proves something only if the hold
  // was there before.
  mode_->run_hold = std::make_shared<int>(0);
  ASSERT_FALSE(battle::command_ran());
  mode_->run();

  EXPECT_EQ(mode_->run_hold, nullptr) << "the core no longer waits for the run";
  EXPECT_TRUE(battle::command_ran()) << "the after-command save runs once the player may act";
  EXPECT_EQ(mode_->main_controller(), nullptr) << "the controller waits for the first queue";
  // These checks come before finish_all(), so they see each record on the queue run() put it on,
  // before the queues are played out.
  const auto* caption = find("floor_caption");
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->queue, 'b');
  EXPECT_NE(caption->arguments.find("set"), std::string::npos) << "a hold token goes with the caption";
  const auto* drive = find("wait_drive");
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->queue, 'a');
  EXPECT_EQ(find("show_alert"), nullptr) << "no alert record";

  screen_->finish_all();
  // The whole list is compared, so one extra record of any name, or another order, fails here.
  EXPECT_EQ(names_from(0),
            (std::vector<std::string>{"floor_caption", "wait_time", "callback", "wait_drive"}));
  EXPECT_EQ(arguments("wait_time"), "3");
  EXPECT_EQ(find("callback")->arguments, "set") << "the callback holds the caption's token";
  const std::shared_ptr<main_t> made = mode_->main_controller();
  ASSERT_NE(made, nullptr);
  // main_ is a weak reference and does not keep the controller alive; the local made does, so the
  // second run below meets a living controller.
  main_ = made;

  // A second run while the controller lives makes no other.
  mode_->run();
  screen_->finish_all();
  EXPECT_EQ(mode_->main_controller(), made);
}

TEST_F(RunTest, AnAlertRecordIsShownOnTheSecondQueue) {
  // A default-made alert is enough: what is tested is that a non-null record leads to show_alert,
  // which the test above finds absent without one.
  mode_->general->alert = std::make_unique<battle::general_t::alert_t>();
  mode_->run();
  screen_->finish_all();
  const auto* alert = find("show_alert");
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->arguments, "true");
  main_ = mode_->main_controller();
}

TEST_F(RunTest, WithoutAPlayerOnlyAnEmptyWaitNodeIsMadeAndALineLogged) {
  remove_player();
  // Cleared right before the run, so the count of 1 below covers only lines logged from here on.
  clear_log();
  battle::battle_holder = std::make_shared<battle::battle_process_t>(mode_);
  EXPECT_TRUE(battle::run()) << "the script's answer stays true";
  EXPECT_EQ(count_lines("_BTL_Run"), 1u);
  EXPECT_EQ(names_from(0), std::vector<std::string>{"wait_drive"});
  screen_->finish_all();
  EXPECT_EQ(mode_->main_controller(), nullptr);
  EXPECT_FALSE(battle::command_ran());

  // Run again with a player: the floor starts then.
  player_ = put_player_unit(kPlayerCell);
  EXPECT_TRUE(battle::run());
  screen_->finish_all();
  main_ = mode_->main_controller();
  EXPECT_NE(main_.lock(), nullptr);
  battle::battle_holder.reset();
}

TEST_F(RunTest, APlayerWhoEndsBeforeTheQueueGetsThereGetsNoController) {
  mode_->run();
  // The player is still there when run() queues its work and gone before finish_all() plays it, so
  // the player must be looked up when the queue arrives, not only in run().
  remove_player();
  screen_->finish_all();
  EXPECT_EQ(mode_->main_controller(), nullptr);
  EXPECT_EQ(mode_->make_main(), nullptr) << "make_main needs a player too";
}

TEST_F(RunTest, MakeMainKeepsTheLiveControllerAndMakesANewOneOnceItEnded) {
  main_t& first = make_controller();
  EXPECT_EQ(mode_->make_main().get(), &first);
  // first is a plain reference that owns nothing, so it is not used after this call. The null
  // check that follows shows the old controller is gone, which makes any non-null result of
  // make_main() a new one.
  first.suicide();
  ASSERT_EQ(mode_->main_controller(), nullptr);
  const auto second = mode_->make_main();
  ASSERT_NE(second, nullptr);
  main_ = second;
}

// ---- The in-battle save ----

struct saved_t {
  // The flag and kind defaults differ from the values expected below (true, false, true and 1), so
  // a member left unfilled would fail its check.
  std::string caption, label;
  bool save_now = false, ask = true, force = false;
  int32_t kind = -1;
};

TEST_F(RunTest, TheSystemMenuSaveGoesThroughTheCampLinkWithTheCaptionAndStartLabel) {
  // Both texts are supplied so that the choice shows: taking 142 instead of 33 would give a
  // caption starting with "On".
  test_support::set_battle_texts({{0, {{33, {"Plain caption"}}, {142, {"On %s"}}}}});
  std::vector<saved_t> saves;
  battle::scenario_table().save_script_data = [&](const char* caption, const char* label, bool now, bool ask,
                                                  bool force, int32_t kind) {
    // Null pointers become "(null)" because a std::string must not be built from a null pointer.
    saves.push_back({caption ? caption : "(null)", label ? label : "(null)", now, ask, force, kind});
    return 0;
  };
  mode_->start_label = "cave_start";
  // Set by hand so that the false expected at the end shows the save cleared it; a flag left true
  // would bring on the after-command save as well.
  battle::command_ran() = true;

  battle::camp_link().suspend_save();
  EXPECT_TRUE(saves.empty()) << "no battle registered, no save";

  // Neither this registration nor the battle holder was in place for the first call; both are
  // needed here before the second one.
  battle::register_floor_start();
  battle::battle_holder = std::make_shared<battle::battle_process_t>(mode_);
  battle::camp_link().suspend_save();
  ASSERT_EQ(saves.size(), 1u);
  // The floor table has no name for the floor: the plain caption.
  EXPECT_EQ(saves[0].caption, "Plain caption");
  EXPECT_EQ(saves[0].label, "cave_start");
  EXPECT_TRUE(saves[0].save_now);
  EXPECT_FALSE(saves[0].ask);
  EXPECT_TRUE(saves[0].force);
  EXPECT_EQ(saves[0].kind, 1);
  EXPECT_FALSE(battle::command_ran());
  battle::battle_holder.reset();
}

// ---- Small queries ----

TEST_F(RunTest, PlayerRaceAndTheUnitFigureQueuedAfterANode) {
  EXPECT_EQ(mode_->player_race(), kPlayerRace);
  const auto node = driver::push(screen_->driver_a(), screen_->wait_time(0.5));
  // The node passed in is returned, so a caller can go on chaining from it.
  EXPECT_EQ(battle::system_t::implement_t::queue_unit_figure(*screen_, node, *player_), node);
  ASSERT_NE(find("make_actor"), nullptr);
  // This 0 is the number, not a letter: the record exists but is on no queue until the 0.5 s wait
  // ends, and then it reads 'a'.
  EXPECT_EQ(find("make_actor")->queue, 0) << "the figure waits for the node";
  screen_->finish_all();
  EXPECT_EQ(find("make_actor")->queue, 'a');

  // A screen the unit's battle does not own gets nothing.
  watching_screen_t other;
  const auto other_node = driver::push(other.driver_a(), other.wait_time(0.5));
  EXPECT_EQ(battle::system_t::implement_t::queue_unit_figure(other, other_node, *player_), other_node);
  other.finish_all();
  EXPECT_EQ(other.find("make_actor"), nullptr);
  // Still 1, so the refused call did not fall back to the screen of the unit's own battle either.
  EXPECT_EQ(count("make_actor"), 1u);

  // Done last because player_ is dereferenced above; without a player the race reads 0.
  remove_player();
  EXPECT_EQ(mode_->player_race(), 0);
}

TEST_F(RunTest, TheControllersValetPanelSeamRefreshesOnTheFirstQueue) {
  battle::register_floor_start();
  main_t& made = make_controller();
  // Taken after the controller is made, so names_from(before) leaves out any records its making
  // added.
  const size_t before = screen_->records.size();
  ASSERT_TRUE(battle::scene_hooks().refresh_valet_panels);
  battle::scene_hooks().refresh_valet_panels(made);
  // The queue is played to its end before the names are read, so records made along the way are in
  // the list too.
  screen_->finish_all();
  EXPECT_EQ(names_from(before), (std::vector<std::string>{"change_dp", "callback", "update_valet"}));
  EXPECT_EQ(find("change_dp")->queue, 'a');
}

}  // namespace floor_start_test
