// The active player switched on a running floor: only while the controller
// can take a command, on the standing player's cell and facing, with the
// script data saved; stepping walks the existing characters and tells the
// running camp. And the figures the scripts ask the screen to load ahead.
#include "battle/floor_operations.h"
#include "battle/scenario_link.h"
#include "floor_start_fixture.h"

namespace active_player_test {

using namespace floor_start_fixture;

class ActivePlayerTest : public FloorStartTest {
 protected:
  void SetUp() override {
    FloorStartTest::SetUp();
    battle::battle_holder = std::make_shared<battle::battle_process_t>(mode_);
    saves = 0;
    told = 0;
    // The count goes up on a null caption, so a save that passes a caption would not show in
    // saves.
    battle::scenario_table().save_script_data = [](const char* caption, const char*, bool, bool, bool,
                                                   int32_t) {
      if (!caption) ++saves;
      return 0;
    };
    battle::camp_table().switch_player = [](int32_t id) { told = id; };
    // Two existing characters with the first one active, so one step forward from kPlayerRace has
    // to land on kValets[0].
    data::existing_players().for_write() = {kPlayerRace, kValets[0]};
    data::set_ivalue(data::kActivePlayer, kPlayerRace);
  }
  void TearDown() override {
    battle::camp_table() = battle::camp_table_t();
    data::existing_players().for_write().clear();
    data::set_ivalue(data::kActivePlayer, 0);
    FloorStartTest::TearDown();
  }
  // The controller waits for the player's command.
  void ready() {
    // A controller that is still there is kept, so a test can call this again after a switch. A
    // failed ASSERT returns from this helper alone and the test body goes on.
    if (!controller()) make_controller();
    finish_orders();
    acknowledge();
    main().hold_until = 0;
    ASSERT_TRUE(mode_->main_ready());
  }

  // The stubs capture nothing and can reach static members alone. Statics outlive a test, which is
  // why SetUp sets both back to 0.
  static inline int saves = 0;
  static inline int32_t told = 0;
};

TEST_F(ActivePlayerTest, TheFloorTakesTheSwitchOnlyWhenItWaitsForACommand) {
  // ready() has not run yet, so the call returns 0 and the player, the stored id and the camp keep
  // their values.
  EXPECT_EQ(battle::next_active_player(), 0) << "no controller, no camp";
  EXPECT_EQ(mode_->player(), player_);
  EXPECT_EQ(data::get_ivalue(data::kActivePlayer), kPlayerRace);
  EXPECT_EQ(told, 0);

  ready();
  // Set to true beforehand, so that the false found after the switch shows that the switch clears
  // it.
  battle::command_ran() = true;
  EXPECT_EQ(battle::next_active_player(), kValets[0]);
  const auto switched = mode_->player();
  ASSERT_NE(switched, nullptr);
  // player_ still points at the unit from before the switch, which allows comparing the ids and
  // looking up the old id among the units.
  EXPECT_NE(switched->id(), player_->id()) << "a new player unit";
  EXPECT_EQ(switched->race_id(), kValets[0]);
  EXPECT_EQ(switched->cells.x0, kPlayerCell.x);
  EXPECT_EQ(switched->cells.y0, kPlayerCell.y);
  EXPECT_EQ(switched->dir, 4);
  EXPECT_EQ(mode_->units.count(player_->id()), 0u) << "the old one retired";
  EXPECT_EQ(data::get_ivalue(data::kActivePlayer), kValets[0]);
  EXPECT_FALSE(battle::command_ran());
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(told, kValets[0]);

  ready();
  EXPECT_EQ(battle::prev_active_player(), kPlayerRace) << "wrapping back to the first";
  EXPECT_EQ(mode_->player()->race_id(), kPlayerRace);
  EXPECT_EQ(told, kPlayerRace);

  // One existing character that is already active: nothing to step to.
  data::existing_players().for_write() = {kPlayerRace};
  ready();
  // told is cleared so that a 0 below means no call to the camp. saves is not cleared: its 2 is
  // the total of the two switches above.
  told = 0;
  EXPECT_EQ(battle::next_active_player(), 0);
  EXPECT_EQ(battle::prev_active_player(), 0);
  EXPECT_EQ(told, 0);
  EXPECT_EQ(saves, 2);
}

TEST_F(ActivePlayerTest, AFloorWithoutAPlayerPlacesTheCharacterAndTheParty) {
  ready();
  // The controller is made while a player stands, then the player goes; main_ready() holds without
  // one, so the switch is accepted and has no old unit to retire.
  remove_player();
  ASSERT_TRUE(mode_->main_ready());
  EXPECT_TRUE(battle::set_active_player(kValets[0]));
  const auto placed = mode_->player();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->race_id(), kValets[0]);
  EXPECT_EQ(placed->dir, 4);
  EXPECT_EQ(saves, 0) << "only a replaced player saves";
}

TEST_F(ActivePlayerTest, ThePreloadAsksForTheRecordsFigure) {
  using L = data::unit_layout;
  constexpr int32_t kOwn = 0x01000901;
  constexpr int32_t kNamed = 0x01000902;
  // The two rows differ in their category word: with kOwn's the request carries the record's own
  // id, with kNamed's it carries the category itself, 0x01000777.
  file("btUnit", fld0({place_row(kOwn, 1).set(L::category, 0x21FFFFFF),
                       place_row(kNamed, 1).set(L::category, 0x01000777)}));
  mount();
  // Comes after the mount and before the first preload, so that the lookups below meet the rows
  // just written.
  data::reset_all_tables();
  // Requests are counted from here, since the fixture may have recorded some already.
  const size_t before = screen_->records.size();
  battle::preload(0x01000903);  // no record: nothing
  EXPECT_EQ(screen_->records.size(), before);
  battle::preload(kOwn);
  battle::preload(kNamed);
  const std::vector<std::string> names = names_from(before);
  ASSERT_EQ(names, (std::vector<std::string>{"preload_figure", "preload_figure"}));
  EXPECT_EQ(screen_->records[before].arguments, std::to_string(kOwn)) << "the record's own id";
  EXPECT_EQ(screen_->records[before + 1].arguments, std::to_string(0x01000777)) << "the named figure";
}

}  // namespace active_player_test
