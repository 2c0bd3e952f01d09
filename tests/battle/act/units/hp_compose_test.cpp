// A unit's HP display on the action's timeline: the panel gauge of its side,
// the footer gauge, the pop over its figure, the second amount apart, and
// a target's result sign, miss line, gauge changes and knock-back results.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/act/units/compose.h"
#include "units_fixture.h"

namespace hp_compose_test {

using namespace units_fixture;

// Records results on an action's subjects by hand, lets act::compose turn them into screen
// commands, and compares those with the expected waves. The shared pattern is make_action, fill
// the subject, note the record count, compose, then waves(), which runs the commands and lists the
// records made since that count. Compose's return value tells whether the subject showed a change
// of its own, and false goes with a popped result sign. The screen outlives the cases of a test
// while make_action replaces the action, so a subject reference is good for one case only.
class HpCompose : public UnitsTest {
 protected:
  speaking_screen_t screen;
};

TEST_F(HpCompose, TheChangeShowsOnThePanelOfTheUnitsSideThenTheFooterThenPops) {
  struct case_t {
    const char* name;
    std::shared_ptr<test_unit_t> target;
    const char* panel;  // the panel command's line ('@' the unit), or null
  };
  auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  const case_t cases[] = {
      {"player", put_unit(unit_recipe_t{}.at({3, 2}).sides(1, 0)), "change_pc_hp({false 120}, 70)"},
      {"valet", put_unit(unit_recipe_t{}.at({4, 2}).sides(2, 0)), "change_valet_hp(@, false, 70, 120)"},
      {"enemy", put_unit(unit_recipe_t{}.at({5, 2})), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Effect 2 makes the skill row harmful, which turns the last argument of pop_hp true. The byte
    // 79 test leaves the effect at 0, and its loss of 10 pops with false.
    act::action_t& action = make_action(screen, *user, 0, 2);
    act::subject_t& subject = action.subjects.emplace_back(*c.target);
    // The values are HP before, HP after, maximum and change: 100 falls to 70 of 120, a change of
    // -30. The gauges show 70 and 120, the pop shows -30.
    subject.record_hp(false, 100.0, 70.0, 120.0, -30.0);
    subject.area_after = {7, 2, 8, 3};
    // Taken after make_action, whose own opening wait is recorded too and would otherwise head the
    // list.
    const size_t from = screen.records.size();

    EXPECT_TRUE(act::compose(subject, screen, action, timeline(), times));
    const std::string unit = id(*c.target);
    std::vector<std::string> expected{"0 wait_time(2)"};
    // The panel command takes a wave of its own, so the footer gauge moves from wave 1 to wave 2
    // when there is one, and the pop and the closing wait move with it.
    int wave = 1;
    if (c.panel) {
      std::string panel = c.panel;
      if (const auto at = panel.find('@'); at != std::string::npos) panel.replace(at, 1, unit);
      expected.push_back("1 " + panel);
      wave = 2;
    }
    // One after another: the footer, the loss over the area after the
    // action (the harmful row makes a zero a loss), the closing wait.
    expected.push_back(std::to_string(wave) + " footer_gauge(" + unit + ", 0, 70, 120)");
    expected.push_back(std::to_string(wave + 1) + " pop_hp((7 2 8 3), " + unit + ", -30, true)");
    expected.push_back(std::to_string(wave + 2) + " wait_time(0.4)");
    EXPECT_EQ(waves(screen, from), expected);
  }
}

TEST_F(HpCompose, ASecondAmountPopsApartAndWhatIsLeftOfTheChangePopsFirst) {
  struct case_t {
    double second;
    std::vector<std::string> pops;  // after the footer gauge ('@' the unit)
  };
  // A change of +5: against 5.2 less than half a point is left, so only the
  // second amount pops, 0.4 s on; against 2 the first pop shows the other 3.
  const case_t cases[] = {
      {5.2, {"2 wait_time(0.4)", "3 pop_hp((3 2 4 3), @, 5.2, false)", "4 wait_time(0.4)"}},
      {2.0,
       {"2 pop_hp((3 2 4 3), @, 3, false)", "3 wait_time(0.4)", "4 pop_hp((3 2 4 3), @, 2, false)",
        "5 wait_time(0.4)"}},
      {0.0, {"2 pop_hp((3 2 4 3), @, 5, false)", "3 wait_time(0.4)"}},
  };
  auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  auto target = put_unit(unit_recipe_t{}.at({3, 2}));
  const std::string unit = id(*target);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    act::action_t& action = make_action(screen, *user);
    // No area_after is set here, so the pops are expected over the target's own cell, (3 2 4 3).
    act::subject_t& subject = action.subjects.emplace_back(*target);
    subject.record_hp(false, 100.0, 105.0, 200.0, 5.0);
    ASSERT_EQ(subject.hp_delta->shown_change(), 5);
    // The second amount is part of the recorded change and not added to it: 2 out of 5 leaves 3
    // for the first pop. Zero means there is none, and the whole 5 pops at once.
    subject.second_amount = c.second;
    const size_t from = screen.records.size();

    EXPECT_TRUE(act::compose(subject, screen, action, timeline(), times));
    std::vector<std::string> expected{"0 wait_time(2)", "1 footer_gauge(" + unit + ", 0, 105, 200)"};
    for (std::string pop : c.pops) {
      // Pop lines carry one '@' and wait lines none, so replacing the first match is enough.
      if (const auto at = pop.find('@'); at != std::string::npos) pop.replace(at, 1, unit);
      expected.push_back(pop);
    }
    EXPECT_EQ(waves(screen, from), expected);
  }
}

TEST_F(HpCompose, ASecondAmountWithoutAnHpRecordStillPops) {
  auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  act::action_t& action = make_action(screen, *user);
  // The user is composed like any other subject. With no HP record there is no footer gauge and no
  // first pop, yet the 0.4 s wait still comes before the second amount.
  action.user.second_amount = 8.0;
  const size_t from = screen.records.size();
  EXPECT_TRUE(act::compose(action.user, screen, action, timeline(), times));
  EXPECT_EQ(waves(screen, from), (std::vector<std::string>{"0 wait_time(2)", "1 wait_time(0.4)",
                                                           "2 pop_hp((1 1 2 2), " + id(*user) + ", 8, false)",
                                                           "3 wait_time(0.4)"}));
}

TEST_F(HpCompose, SkillByte79PicksTheMomentAndWhereThePopGoes) {
  struct case_t {
    uint8_t byte79;
    const char* time;
    const char* area;
  };
  // 0x04: results at the strike, over the area before; 0x40: over the area
  // before at the late time; neither: the area after, late.
  const case_t cases[] = {{0x00, "2", "(6 3 7 4)"}, {0x04, "1", "(3 2 4 3)"}, {0x40, "2", "(3 2 4 3)"}};
  auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  auto target = put_unit(unit_recipe_t{}.at({3, 2}));
  for (const auto& c : cases) {
    // The unary plus widens the byte to int, so the trace prints a number and not a character.
    SCOPED_TRACE(+c.byte79);
    act::action_t& action = make_action(screen, *user, c.byte79);
    act::subject_t& subject = action.subjects.emplace_back(*target);
    subject.record_hp(false, 50.0, 40.0, 100.0, -10.0);
    // Kept apart from the unit's own cell (3 2 4 3), so the popped area tells which of the two was
    // chosen.
    subject.area_after = {6, 3, 7, 4};
    const size_t from = screen.records.size();
    EXPECT_TRUE(act::compose(subject, screen, action, timeline(), times));
    const std::vector<std::string> got = waves(screen, from);
    // The four are the opening wait, the footer gauge, the pop and the closing wait. The size is
    // asserted because the lines below index into the list.
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], std::string("0 wait_time(") + c.time + ")");
    EXPECT_EQ(got[2], "2 pop_hp(" + std::string(c.area) + ", " + id(*target) + ", -10, false)");
  }
}

TEST_F(HpCompose, ATargetThatShowedNothingPopsTheResultSignAndMayCallOut) {
  auto player = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
  auto valet = put_unit(unit_recipe_t{}.at({2, 1}).sides(2, 0));
  auto enemy = put_unit(unit_recipe_t{}.at({3, 1}));
  auto other = put_unit(unit_recipe_t{}.at({4, 1}));
  auto silent = put_unit(unit_recipe_t{}.at({5, 1}).condition(kSilence));
  struct case_t {
    const char* name;
    // Plain pointers suffice because the shared pointers above keep the units alive through the
    // loop.
    test_unit_t* user;
    test_unit_t* target;
    int32_t grade;
    bool sign;
    bool line;
  };
  // The line {race, 0, 14} is said only across sides (exactly one of the two
  // flag words zero), never by a silent unit; grade 2 or more shows no sign.
  const case_t cases[] = {
      {"player misses an enemy", player.get(), enemy.get(), 0, true, true},
      {"enemy misses the player", enemy.get(), player.get(), 1, true, true},
      {"player misses a valet", player.get(), valet.get(), 0, true, false},
      {"enemy misses an enemy", enemy.get(), other.get(), 0, true, false},
      {"silent enemy", player.get(), silent.get(), 0, true, false},
      {"affected", player.get(), enemy.get(), 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    act::action_t& action = make_action(screen, *c.user);
    act::subject_t& subject = action.subjects.emplace_back(*c.target);
    // The subject already knows it is silent when it is made from a unit with the kSilence
    // condition; the test sets nothing for it.
    EXPECT_EQ(subject.silent, c.target == silent.get());
    subject.hit = c.grade;
    subject.area_after = {7, 2, 8, 3};
    const size_t from = screen.records.size();
    // The screen is shared by the cases and its spoken lines pile up, so the count of one below
    // needs an empty list.
    screen.said.clear();

    // A popped sign means that no change was shown, so the result is the opposite of the sign:
    // false for grades 0 and 1, true for grade 2.
    EXPECT_EQ(act::compose(subject, screen, action, timeline(), times), !c.sign);
    if (c.line) {
      ASSERT_EQ(screen.said.size(), 1u);
      ASSERT_EQ(screen.said[0].lines.size(), 1u);
      EXPECT_EQ(line_text(screen.said[0].lines[0]), std::to_string(c.target->race_id()) + " 0 14");
    }
    std::vector<std::string> expected{"0 wait_time(2)"};
    if (c.sign) expected.push_back("1 pop_result((7 2 8 3), " + id(*c.target) + ")");
    // The line hangs from the reaction time, 1.5, and not from the results' wait of 2, so its wait
    // starts in wave 0 as well. waves() lists records in the order made, which is why a wave 0
    // entry can follow a wave 1 entry.
    if (c.line) expected.insert(expected.end(), {"0 wait_time(1.5)", "1 speak_list(1, 0)"});
    EXPECT_EQ(waves(screen, from), expected);
  }
}

TEST_F(HpCompose, ThePlayersGaugeChangesShowAndCountAsShown) {
  auto user = put_unit(unit_recipe_t{}.at({1, 1}).sides(0, 1));
  auto player = put_unit(unit_recipe_t{}.at({3, 2}).sides(1, 0));
  act::action_t& action = make_action(screen, *user);
  act::subject_t& subject = action.subjects.emplace_back(*player);
  subject.record_gauge(0, 30.0, 20.0, 50.0);  // MP: the first value stays, the rest follows
  subject.record_gauge(0, 20.0, 12.0, 60.0);
  subject.record_gauge(2, 7.0, 9.0, 99.0);  // DP
  ASSERT_TRUE(subject.gauges);
  EXPECT_EQ((*subject.gauges)[0].first, 30);
  // The changes add up over both records: 20 - 30 = -10 and 12 - 20 = -8, together -18. The value
  // and maximum shown later are those of the last record, 12 and 60.
  EXPECT_DOUBLE_EQ((*subject.gauges)[0].total, -18.0);
  // Index 1 is the TP gauge, which was not recorded, so no change_tp appears among the commands.
  EXPECT_FALSE((*subject.gauges)[1].is_set());
  const size_t from = screen.records.size();

  EXPECT_TRUE(act::compose(subject, screen, action, timeline(), times));
  // Both gauges hang from the same wait and start together. The DP command takes no maximum, so
  // the recorded 99 does not appear.
  EXPECT_EQ(waves(screen, from),
            (std::vector<std::string>{"0 wait_time(2)", "1 change_mp(12, 60)", "1 change_dp(9)"}));
}

TEST_F(HpCompose, AnEnemysGaugeChangesShowNothingSoItsSignPops) {
  auto user = put_unit(unit_recipe_t{}.at({1, 1}).sides(1, 0));
  auto enemy = put_unit(unit_recipe_t{}.at({3, 2}));
  act::action_t& action = make_action(screen, *user);
  act::subject_t& subject = action.subjects.emplace_back(*enemy);
  // A real change, 10 down to 0, is recorded so that the false result comes from the unit's side
  // and not from an empty record.
  subject.record_gauge(1, 10.0, 0.0, 100.0);
  const size_t from = screen.records.size();
  EXPECT_FALSE(act::compose(subject, screen, action, timeline(), times));
  const std::vector<std::string> got = waves(screen, from);
  // A lower bound is enough, since the entry that matters is the second one and others may follow
  // it.
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[1], "1 pop_result((3 2 4 3), " + id(*enemy) + ")");
}

TEST_F(HpCompose, TheTpGaugeNamesThePlayersUnit) {
  auto user = put_unit(unit_recipe_t{}.at({1, 1}).sides(0, 1));
  auto player = put_unit(unit_recipe_t{}.at({3, 2}).sides(1, 0));
  act::action_t& action = make_action(screen, *user);
  act::subject_t& subject = action.subjects.emplace_back(*player);
  subject.record_gauge(1, 40.0, 25.0, 100.0);
  const size_t from = screen.records.size();
  EXPECT_TRUE(act::compose(subject, screen, action, timeline(), times));
  EXPECT_EQ(waves(screen, from), (std::vector<std::string>{"0 wait_time(2)", "1 change_tp(25, 100)"}));
  // The recorded change_tp line holds just the value and the maximum, so the unit is checked
  // through the list the speaking screen keeps.
  EXPECT_EQ(screen.tp_units, (std::vector<test_support::battle_screen_double_t::unit_id_t>{player->id()}));
}

// A knock-back: the pushed subject's own damage, a unit it crashed into
// (shown at the crash) and that unit's second result where it stood.
TEST_F(HpCompose, KnockBackResultsShowAtTheirCrashTimes) {
  auto user = put_unit(unit_recipe_t{}.at({1, 1}));
  auto pushed = put_unit(unit_recipe_t{}.at({3, 2}));
  auto struck = put_unit(unit_recipe_t{}.at({5, 2}));
  for (const uint8_t byte79 : {uint8_t{0x00}, uint8_t{0x04}}) {
    SCOPED_TRACE(+byte79);
    act::action_t& action = make_action(screen, *user, byte79);
    act::subject_t& subject = action.subjects.emplace_back(*pushed);
    subject.hit = 2;

    // Its own damage: it did not move, so the pop goes one cell back from
    // the push's direction (2: east).
    auto own = std::make_unique<act::result_record_t>();
    own->unit_id = pushed->id();
    // Before, after, maximum and change come first, as in record_hp: 80 falls to 60 of 100, a
    // change of -20.
    own->hp = {80.0, 60.0, 100.0, -20.0, 0, 0};
    own->before = own->after = {3, 2, 4, 3};
    own->direction = 2;
    subject.main_result = std::move(own);

    // The struck unit is pushed from (5 2) to (6 2), and both of its records carry these same two
    // areas. The main result pops over the area after, (6 2 7 3), and the second over the area
    // before, (5 2 6 3).
    auto pile = act::pileup_t::make_shared(*struck, 2, {5, 2, 6, 3}, {6, 2, 7, 3}, 0);
    pile->crash_time = 0.3;
    auto hit = std::make_unique<act::result_record_t>();
    hit->unit_id = struck->id();
    hit->hp = {50.0, 45.0, 100.0, -5.0, 0, 0};
    hit->before = {5, 2, 6, 3};
    hit->after = {6, 2, 7, 3};
    // The pile-up owns this record through main_result, while the record merely watches the
    // pile-up's crash time. An owning source would form a cycle and neither would be freed.
    hit->delay_source = act::crash_delay(pile);
    auto second = std::make_unique<act::result_record_t>();
    second->unit_id = struck->id();
    second->hp = {45.0, 44.0, 100.0, -1.0, 0, 0};
    second->before = {5, 2, 6, 3};
    second->after = {6, 2, 7, 3};
    second->delay_source = act::crash_delay(pile);
    pile->main_result = std::move(hit);
    pile->second_result = std::move(second);
    subject.pileup = pile;
    const size_t from = screen.records.size();

    // Nothing of its own to show, grade 2: no sign, yet shown.
    EXPECT_TRUE(act::compose(subject, screen, action, timeline(), times));
    const std::string p = id(*pushed), s = id(*struck);
    // With byte 79 bit 0x04 the results come at the strike and wait the
    // rest up to late (1 s) on top of their own delay.
    const std::string own_wait = byte79 ? "1.05" : "0.05";
    // Either way the crash shows 2.3 s into the action: 2 + 0.3 from the late time, or 1 + 1.3
    // from the strike. The pushed unit has no delay source and waits 0.05 s, which gives 2.05.
    const std::string crash_wait = byte79 ? "1.3" : "0.3";
    // Three chains hang from the one opening wait and run side by side, so the wave numbers start
    // again at 1 for the pushed unit, the struck unit and its second result.
    EXPECT_EQ(waves(screen, from), (std::vector<std::string>{
                                       std::string("0 wait_time(") + (byte79 ? "1" : "2") + ")",
                                       "1 wait_time(" + own_wait + ")",
                                       "2 footer_gauge(" + p + ", 0, 60, 100)",
                                       "3 pop_hp((2 2 3 3), " + p + ", -20, true)",
                                       "4 wait_time(0.4)",
                                       "1 wait_time(" + crash_wait + ")",
                                       "2 footer_gauge(" + s + ", 0, 45, 100)",
                                       "3 pop_hp((6 2 7 3), " + s + ", -5, true)",
                                       "4 wait_time(0.4)",
                                       "1 wait_time(" + crash_wait + ")",
                                       "2 footer_gauge(" + s + ", 0, 44, 100)",
                                       "3 pop_hp((5 2 6 3), " + s + ", -1, true)",
                                       "4 wait_time(0.4)",
                                   }));
  }
}

// The source is an aliasing pointer: it points at crash_time but shares ownership of the whole
// timing object. The record does not keep that object alive, so once the last owner is reset the
// delay reads 0 again, the same as for a record that never had a source.
TEST(ResultRecord, TheDelayIsTheCrashTimeWhileThePileUpLives) {
  act::result_record_t record;
  EXPECT_EQ(record.delay(), 0.0);
  auto timing = std::make_shared<act::crash_timing_t>();
  timing->crash_time = 0.45;
  record.delay_source = std::shared_ptr<const double>(timing, &timing->crash_time);
  EXPECT_EQ(record.delay(), 0.45);
  timing.reset();
  EXPECT_EQ(record.delay(), 0.0);
}

}  // namespace hp_compose_test
