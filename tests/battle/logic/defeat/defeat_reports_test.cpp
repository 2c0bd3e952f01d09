// The two report forms of a fall, as golden dumps: the use's act action gets
// log lines and gauge records, the turn's order list gets unit orders ending
// with the enemy's dead-to-hide order; and the texts of a level change.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/orders/act_action.h"
#include "battle/logic/orders/order_dump.h"
#include "battle/logic/orders/orders.h"
#include "defeat_fixture.h"

namespace defeat_reports_test {

using namespace defeat_fixture;
namespace act = plovik::battle::act;
namespace data = plovik::data;

constexpr int32_t kOldSkill = 0x10000040;
constexpr int32_t kNewSkill = 0x10000041;

class DefeatReportsTest : public DefeatTest {
 protected:
  // The base set-up runs first, because the rows, config and texts below are laid over the battle
  // it prepares.
  void SetUp() override {
    DefeatTest::SetUp();
    using L = data::master_layout;
    using E = data::master_entry_layout;
    // The player's race learns a second skill at level 3.
    record_t master(L{}, race_of_size(1));
    // Jab is learnable from level 1 and Whirl from level 3. A rise to level 2 therefore brings no
    // learned line in the gauge test, while a best level going from 2 to 3 brings Whirl alone.
    master.set(L::entries, 0, E::skill, kOldSkill).set(L::entries, 0, E::first_level, int16_t{1});
    master.set(L::entries, 0, E::end_level, int16_t{100});
    master.set(L::entries, 1, E::skill, kNewSkill).set(L::entries, 1, E::first_level, int16_t{3});
    master.set(L::entries, 1, E::end_level, int16_t{100});
    file("btMaster", data_test::fld0(std::vector<record_t>{master}));
    set_config({});
    // Group 1 maps race and skill ids to names, and group 2 maps line numbers to templates. The
    // golden strings are these templates with the names filled in and wrapped in colour marks, so
    // changing a word here changes the expected dumps.
    test_support::set_battle_texts(
        {{1,
          {{race_of_size(1), {"Hero"}}, {kFoeRace, {"Slime"}}, {kOldSkill, {"Jab"}}, {kNewSkill, {"Whirl"}}}},
         {2,
          {{33, {"<unit> gains <num> exp."}},
           {229, {"<unit> was worth <num> exp."}},
           {273, {"<unit> dropped <num> gold."}},
           {3, {"<unit> rose a level."}},
           {4, {"<unit> lost a level."}},
           {5, {"<unit> learned <skill>."}}}}});
  }
  // Each call makes a new action with no orders in it, so a dump taken after one report shows that
  // report and nothing from an earlier use.
  std::shared_ptr<act::action_t> make_use(unit::unit_t& user) {
    return std::make_shared<act::action_t>(act::user_t(user, false, false), nullptr, false,
                                           skill(skill_row_t(0x10800002)), data::skill_record_t{});
  }
};

TEST_F(DefeatReportsTest, TheUseLogsExperienceLevelAndMoneyAtTheEnd) {
  auto player = add_player(50.0);
  // One grant raises the level by exactly one, which gives the level=2 pop=2 of the gauge record.
  player->levels_per_grant = 1;
  auto enemy = add_enemy(0x01);
  enemy->add_carried(70);
  auto use = make_use(*player);
  logic::report_enemy_defeat(*use, player.get(), *enemy, logic::kFallOrdinary, {});
  const std::string id = std::to_string(player->id());
  // The whole dump is compared, so the order counts too: experience, gauge, level text, money. The
  // 5 points are the player's half of a worth of 11, that is 5.5 cut to a whole number.
  EXPECT_EQ(act::dump_suborders(use->orders),
            "  show_log_t<8> text=\"[80ffff]Hero[] gains 5 exp.\"\n"
            "  show_levelup_t unit=" +
                id +
                " level=2 pop=2\n"
                "  show_log_t<8> text=\"[80ffff]Hero[] rose a level.\"\n"
                "  show_log_t<8> text=\"[ff8000]Slime[] dropped 70 gold.\"\n");
  // Index 1 is the gauge record, second in the dump above. The cast gives null if another order
  // stands there, and the assertion then stops the test before the pointer is read.
  const auto* gauge = dynamic_cast<const act::show_levelup_t*>(use->orders[1].get());
  ASSERT_NE(gauge, nullptr);
  // The player stood at 50 of 100, so 50 points were lost. With the new maximum of 110 the gauge
  // must end at 110 - 50 = 60.
  EXPECT_DOUBLE_EQ(gauge->hp_after, 60.0) << "the 50 HP lost are kept off the new maximum";
  EXPECT_DOUBLE_EQ(gauge->hp_maximum, 110.0);
}

TEST_F(DefeatReportsTest, ARemovalNamesTheFallenEnemyInThePlayersLine) {
  auto player = add_player();
  auto enemy = add_enemy(0x01);
  auto use = make_use(*player);
  // With a count of 2 the player gets the usual 5 points and the defeat flag is set. The line
  // differs from that of an ordinary fall: it names the enemy and its worth, not the player and
  // the gain.
  logic::settle_removed_enemy(*use, *enemy, 2, player.get());
  EXPECT_EQ(act::dump_suborders(use->orders), "  show_log_t<8> text=\"[ff8000]Slime[] was worth 5 exp.\"\n");
  EXPECT_EQ(mode_->defeat_flag, 1);

  // A second enemy and a second action keep the line logged above out of the emptiness check.
  auto once = add_enemy(0x01);
  auto second_use = make_use(*player);
  logic::settle_removed_enemy(*second_use, *once, 1, player.get());
  EXPECT_TRUE(second_use->orders.empty()) << "a single defeat gives no experience";
}

TEST_F(DefeatReportsTest, TheTurnEndAppendsUnitOrdersAndTheDeadToHideOrder) {
  auto player = add_player();
  auto enemy = add_enemy(0x01);
  enemy->add_carried(70);
  act::order_list_t orders;
  // No killer is passed here, yet the experience line still names the player, who has to be on the
  // floor before the call.
  logic::order_enemy_defeat(orders, *enemy, logic::kFallOrdinary, false);
  const std::string p = std::to_string(player->id());
  const std::string e = std::to_string(enemy->id());
  // The experience line is addressed to both player and enemy, the money line to the enemy alone.
  // The hide order comes last, after the lines that still speak of the enemy.
  EXPECT_EQ(act::dump_orders(orders), "log_t @=[" + p + "," + e +
                                          "] text=\"[80ffff]Hero[] gains 5 exp.\" delay=0\n"
                                          "log_t @=" +
                                          e +
                                          " sync text=\"[ff8000]Slime[] dropped 70 gold.\" delay=0\n"
                                          "dead_to_hide_t sync unit=" +
                                          e + " race=" + std::to_string(kFoeRace) +
                                          " no_event=0 result=0 at_once=0\n");

  // The removal writes to its own list, so the size check counts its orders alone.
  act::order_list_t removal;
  auto removed = add_enemy(0x01);
  logic::order_enemy_defeat(removal, *removed, logic::kFallRemoved, false);
  ASSERT_EQ(removal.size(), 1u) << "a removal gives nothing";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. As
  // the only order in the list, the hide order carries the enemy's id in its own heading instead
  // of the sync mark it has after the log lines.
  EXPECT_EQ(act::dump_order(*removal[0]).rfind("dead_to_hide_t @=" + std::to_string(removed->id()), 0), 0u);
}

TEST_F(DefeatReportsTest, LevelTextsListTheSkillsANewBestLevelBrings) {
  auto player = add_player();
  player->level_value = 3;
  struct case_t {
    const char* name;
    logic::level_change_t change;
    std::vector<std::string> texts;
    bool marked;
  };
  // Learned lines appear when the second and third values differ: 2 to 3 brings Whirl, 3 to 3
  // brings nothing. A change of two levels still gives a single rose line, and a change of zero
  // gives no text at all.
  const std::vector<case_t> cases = {
      {"one level, not a new best", {1, 3, 3}, {"[80ffff]Hero[] rose a level."}, false},
      {"a new best",
       {2, 2, 3},
       {"[80ffff]Hero[] rose a level.", "[80ffff]Hero[] learned [ff80ff]Whirl[]."},
       true},
      {"a fall", {-1, 3, 3}, {"[80ffff]Hero[] lost a level."}, false},
      {"no change", {0, 3, 3}, {}, false},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // The flag starts as the opposite of what is expected, so the call has to write it in both
    // directions. A call that left it alone would fail every case.
    bool marked = !c.marked;
    std::vector<std::string> texts;
    for (const auto& text : logic::level_change_texts(c.change, *player, 2, &marked))
      texts.push_back(text.to_std_string());
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(marked, c.marked);
  }
}

}  // namespace defeat_reports_test
