// The floor-turn warnings: how many (config 49) and when (config 50, 52, 54),
// the quiet catch-up of a restore, a rest floor, and the controller's check
// once the player's turn count moved.
#include "battle/floor/floor_table.h"
#include "floor_start_fixture.h"
#include "support/battle_texts.h"

namespace turn_warnings_test {

using namespace floor_start_fixture;

// Drives the check by writing the player's turn count directly, with no turns played, and reads
// the outcome from the calls the screen double recorded. Those records pile up over a test, so the
// expected lists hold all warnings given so far, not just the latest.
class TurnWarningsTest : public FloorStartTest {
 protected:
  // The warning count and thresholds; the player is made anew over the mounted tables.
  void thresholds(std::vector<int32_t> turns) {
    // Entry 49 holds the number of warnings and the thresholds sit on every second entry from 50:
    // {10, 20, 30} goes to 50, 52 and 54.
    std::map<size_t, game_test::config_value_t> values{{49, static_cast<int32_t>(turns.size())}};
    for (size_t i = 0; i < turns.size(); ++i) values[50 + 2 * i] = turns[i];
    set_config(values);
    remove_player();
    player_ = put_player_unit(kPlayerCell);
    test_support::set_battle_texts(
        {{2, {{232, {"First warning"}}, {233, {"Second warning"}}, {234, {"Last warning"}}}}});
  }
  // The warnings given so far as "stage, quiet", and the log lines.
  std::vector<std::string> warnings() const { return all_of("floor_warning"); }
  std::vector<std::string> logs() const { return all_of("log"); }
  std::vector<std::string> all_of(const std::string& name) const { return screen_->calls(name); }
  // The flag marks a catch-up and comes back as the second value of the recorded warning, so a
  // check with true reads "1, true".
  void check_at(uint32_t turns, bool all) {
    mode_->player_turns = turns;
    mode_->check_floor_turns(all);
  }
};

TEST_F(TurnWarningsTest, NoWarningIsEverGivenWhenConfig49IsZero) {
  thresholds({});
  for (uint32_t turns : {0u, 1u, 50u, 100000u}) check_at(turns, false);
  check_at(200000, true);
  EXPECT_TRUE(warnings().empty());
  // The turn count is noted even where no warning is configured.
  EXPECT_EQ(mode_->turns_at_last_check, 200000u);
}

TEST_F(TurnWarningsTest, ACatchUpAtTurn25GivesWarning1AloneQuietlyAndWarning2ComesAt30) {
  thresholds({10, 20, 30});
  // Turn 25 is past both 10 and 20, but only the higher stage, 1, is given; stage 0 is skipped and
  // not made up for later.
  check_at(25, true);
  EXPECT_EQ(warnings(), std::vector<std::string>{"1, true"});
  EXPECT_TRUE(logs().empty()) << "a catch-up logs nothing";
  // This is the turn of the check, not the threshold 20 that was passed.
  EXPECT_EQ(mode_->warned_turn, 25u);
  EXPECT_FALSE(mode_->warning_final);

  // Stage 1 was already given at 25, so this check gives nothing and only works out the next one:
  // stage 2 at turn 30.
  check_at(26, false);
  EXPECT_EQ(warnings().size(), 1u);
  EXPECT_EQ(mode_->next_warning_turn, 30u);
  EXPECT_EQ(mode_->next_warning_index, 2);
  check_at(29, false);
  EXPECT_EQ(warnings().size(), 1u);

  check_at(30, false);
  EXPECT_EQ(warnings(), (std::vector<std::string>{"1, true", "2, false"}));
  EXPECT_EQ(logs(), std::vector<std::string>{"\"Last warning\""});
  EXPECT_TRUE(mode_->warning_final);
  for (const auto& r : screen_->records)
    if (r.name == "floor_warning" || r.name == "log") {
      EXPECT_EQ(r.queue, 'b') << r.name;
    }

  check_at(100, false);
  EXPECT_EQ(warnings().size(), 2u) << "nothing after the last";
}

TEST_F(TurnWarningsTest, AnOrdinaryCheckGivesTheHighestDueWarningWithItsMessage) {
  struct case_t {
    uint32_t turns;
    std::vector<std::string> given;
    std::vector<std::string> logged;
  } const cases[] = {
      {9, {}, {}},
      {10, {"0, false"}, {"\"First warning\""}},
      {25, {"1, false"}, {"\"Second warning\""}},
      {31, {"2, false"}, {"\"Last warning\""}},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.turns);
    thresholds({10, 20, 30});
    // The mode lives on through the loop, so what the case before left behind is cleared, or its
    // warning would count as already given.
    mode_->warned_turn = 0;
    mode_->next_warning_turn = 0;
    // The screen's records are not cleared between cases, so only those from this index on belong
    // to this one.
    const size_t before = screen_->records.size();
    check_at(c.turns, false);
    std::vector<std::string> given, logged;
    for (size_t i = before; i < screen_->records.size(); ++i) {
      if (screen_->records[i].name == "floor_warning") given.push_back(screen_->records[i].arguments);
      if (screen_->records[i].name == "log") logged.push_back(screen_->records[i].arguments);
    }
    EXPECT_EQ(given, c.given);
    EXPECT_EQ(logged, c.logged);
  }
}

TEST_F(TurnWarningsTest, ARestFloorOnlyNotesTheTurnCount) {
  thresholds({10});
  // The floor's state is in the upper 16 bits of the word. Turn 40 is past the threshold 10, so
  // only the rest state can hold the warning back.
  mode_->floor->state_word = static_cast<uint32_t>(battle::floor::kRest) << 16;
  check_at(40, false);
  EXPECT_TRUE(warnings().empty());
  EXPECT_EQ(mode_->turns_at_last_check, 40u);
  EXPECT_EQ(mode_->next_warning_turn, 0u);
}

TEST_F(TurnWarningsTest, TheControllerChecksOnceThePlayersTurnCountMoved) {
  thresholds({10, 20});
  make_controller();
  // 12 is past 10 but not 20, so the controller's own check gives stage 0, and not as a quiet
  // catch-up.
  mode_->player_turns = 12;
  step();
  EXPECT_EQ(mode_->turns_at_last_check, 12u);
  EXPECT_EQ(warnings(), std::vector<std::string>{"0, false"});
  step();
  EXPECT_EQ(warnings().size(), 1u) << "no check while the count stands still";
}

}  // namespace turn_warnings_test
