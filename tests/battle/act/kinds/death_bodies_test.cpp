/*
 * Plays the orders that let a figure die and fade out, and checks the steps each one chains, the
 * length of its waits and what the scenario is told. An order looks its race up in the unit table
 * mounted by the fixture, whose flag bits decide whether it waits for the death motion and for how
 * long. play only builds the chain; waves() runs it, so the recorded calls and script variables
 * are read afterwards. Scenario variables arrive through a hook in a global table that the fixture
 * fills and empties.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "battle/act/kinds/kinds_fixture.h"
#include "battle/scenario_link.h"
#include "data/records.h"
#include "support/data_fixture.h"

namespace death_bodies_test {

using namespace kinds_fixture;
namespace data = plovik::data;
using data_test::record_t;
using race_t = gameid::RACE_ID;

constexpr uint32_t kUnit = 7;
// Races of the unit table: waiting for the death motion, the same with the
// shorter wait, neither bit, and one the table lacks.
constexpr race_t kWaits = race_t{0x01000101};
constexpr race_t kWaitsShort = race_t{0x01000102};
constexpr race_t kNoWait = race_t{0x01000103};
constexpr race_t kMissing = race_t{0x01000109};
// The longer wait comes out 0.5 s above this length, as 1.75, and the shorter one as exactly 1.25.
constexpr double kDeadLength = 1.25;

// The two bytes become elements 1 and 2 of the flags. By the expected waits below, 0x04 in the
// second asks for the wait and 0x20 in the first makes it the shorter one.
record_t race_row(race_t race, uint8_t byte69, uint8_t byte70) {
  using L = data::unit_layout;
  record_t row(L{}, race);
  row.set(L::flags, byte69, 1).set(L::flags, byte70, 2);
  return row;
}

class DeathTest : public kinds_test_t<data_test::DataTest> {
 protected:
  void SetUp() override {
    kinds_test_t::SetUp();
    // 0x40 and 0x02 beside the bits read show that only 0x20 and 0x04 count.
    file("btUnit", data_test::fld0({race_row(kWaits, 0x40, 0x04 | 0x02), race_row(kWaitsShort, 0x20, 0x04),
                                    race_row(kNoWait, 0x40, 0x02)}));
    mount();
    plovik::battle::scenario_table().set_script_var = [this](const char* name, int32_t value) {
      variables_.emplace_back(name, value);
    };
    screen_.motion_lengths[kUnit] = kDeadLength;
  }
  void TearDown() override {
    // The hook captures this fixture while the table is global, so it must be emptied before the
    // fixture goes; a later call would otherwise reach a destroyed object.
    plovik::battle::scenario_table() = {};
    kinds_test_t::TearDown();
  }

  // Kept in the order they were set, so comparing the whole list also checks that order and that
  // nothing was set twice.
  std::vector<std::pair<std::string, int32_t>> variables_;
};

// ---- dead_to_hide_t ----

struct chain_case_t {
  const char* name;
  race_t race;
  bool no_event;
  bool result;
  bool at_once;
  // In the rows below 0 and -3 raise "kill", whose result is the result flag as 1 or 0, while 1
  // and 2 raise "seize".
  int32_t event_kind;
  std::vector<std::string> waves;
  const char* event;               // the scenario request's name, or null
  int32_t bt_result;               // with an event
  std::vector<std::string> waits;  // the motion wait's length
};

// For a killed enemy the motion and the event start together, then the token is kept beside
// wait_adv, then come the motion wait, the fade-out and the callback that releases the token.
// Without an event the motion wait starts beside the motion itself, so the player's chain is
// shorter.
TEST_F(DeathTest, TheDeathChainFallsTellsTheScenarioWaitsForTheMotionAndFadesOut) {
  const std::vector<chain_case_t> cases = {
      {"an enemy killed",
       kWaits,
       false,
       true,
       false,
       0,
       {"motion named_callback", "keep_with_actor wait_adv", "wait_time", "dead", "callback"},
       "kill",
       1,
       {"1.75"}},
      {"an enemy with the shorter wait",
       kWaitsShort,
       false,
       false,
       false,
       -3,
       {"motion named_callback", "keep_with_actor wait_adv", "wait_time", "dead", "callback"},
       "kill",
       0,
       {"1.25"}},
      {"an enemy whose record asks no wait",
       kNoWait,
       false,
       true,
       false,
       0,
       {"motion named_callback", "keep_with_actor wait_adv", "dead", "callback"},
       "kill",
       1,
       {}},
      {"a race without a record",
       kMissing,
       false,
       true,
       false,
       0,
       {"motion named_callback", "keep_with_actor wait_adv", "dead", "callback"},
       "kill",
       1,
       {}},
      // The player and valets fall and wait, but raise no event.
      {"the player",
       kWaits,
       true,
       true,
       false,
       0,
       {"motion wait_time", "keep_with_actor dead", "callback"},
       nullptr,
       0,
       {"1.75"}},
      // At once: no motion, no event, no wait, whatever the record says.
      {"at once", kWaits, false, true, true, 0, {"dead", "callback"}, nullptr, 0, {}},
      // A seize tells whether the event kind is 1, not the result byte.
      {"seized",
       kNoWait,
       false,
       false,
       false,
       1,
       {"motion named_callback", "keep_with_actor wait_adv", "dead", "callback"},
       "seize",
       1,
       {}},
      {"another event kind",
       kNoWait,
       false,
       true,
       false,
       2,
       {"motion named_callback", "keep_with_actor wait_adv", "dead", "callback"},
       "seize",
       0,
       {}},
  };
  for (const chain_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // The variables belong to this fixture, so they are emptied by hand; leftovers of the previous
    // row would break the comparison.
    variables_.clear();
    act::dead_to_hide_t order(act::synced(kUnit), kUnit, c.race, c.no_event, c.result, c.at_once,
                              c.event_kind);
    EXPECT_EQ(play(order), after_) << "the chain runs beside the unit's";
    EXPECT_EQ(waves(), c.waves);
    // The second argument passes at_once on to the screen.
    EXPECT_EQ(calls("dead"), std::vector<std::string>{c.at_once ? "7, true" : "7, false"});
    EXPECT_EQ(calls("wait_time"), c.waits);
    if (c.at_once) {
      EXPECT_TRUE(calls("motion").empty());
    } else {
      // The motion is held by the token the chain keeps with the figure.
      EXPECT_EQ(calls("motion"), std::vector<std::string>{"7, 4, live, null"});
      EXPECT_EQ(calls("keep_with_actor"), std::vector<std::string>{"7, set"});
    }
    if (c.event) {
      EXPECT_EQ(calls("named_callback"), std::vector<std::string>{'"' + std::string(c.event) + '"'});
      const std::vector<std::pair<std::string, int32_t>> expected = {{"BtlParam", c.race},
                                                                     {"BtlResult", c.bt_result}};
      EXPECT_EQ(variables_, expected);
    } else {
      EXPECT_TRUE(calls("named_callback").empty());
      EXPECT_TRUE(variables_.empty());
    }
  }
}

TEST_F(DeathTest, TheChainsTokenLivesUntilItsReleaseHasRun) {
  act::dead_to_hide_t order(act::synced(kUnit), kUnit, kNoWait, false, true);
  play(order);
  // The screen's reference is weak, so watching the token does not prolong its life.
  EXPECT_FALSE(screen_.kept.expired()) << "held by the chain until it runs";
  // This call runs the chain. The four waves are those of a race that asks no wait: motion with
  // event, token with wait_adv, fade-out, release.
  EXPECT_EQ(waves().size(), 4u);
  EXPECT_TRUE(screen_.kept.expired()) << "the release dropped the last reference";
}

// ---- dead_to_hide_like_t ----

TEST_F(DeathTest, TheShortChainOnlyWaitsAndFadesOut) {
  struct like_case_t {
    const char* name;
    race_t race;
    bool at_once;
    double delay;
    std::vector<std::string> waves;
    std::vector<std::string> waits;
  };
  // The delay comes first and the motion wait after it, so the second row waits 0.4 and then 1.25.
  // Playing at once drops the motion wait but keeps the delay.
  const std::vector<like_case_t> cases = {
      {"waits for the motion", kWaits, false, 0.0, {"wait_time", "dead", "callback"}, {"1.75"}},
      {"after a delay",
       kWaitsShort,
       false,
       0.4,
       {"wait_time", "wait_time", "dead", "callback"},
       {"0.4", "1.25"}},
      {"no wait asked", kNoWait, false, 0.0, {"dead", "callback"}, {}},
      {"at once after a delay", kWaits, true, 0.4, {"wait_time", "dead", "callback"}, {"0.4"}},
  };
  for (const like_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    act::dead_to_hide_like_t order(act::synced(kUnit), kUnit, c.race, true, c.at_once, c.delay);
    EXPECT_EQ(play(order), after_);
    EXPECT_EQ(waves(), c.waves);
    EXPECT_EQ(calls("wait_time"), c.waits);
    EXPECT_EQ(calls("dead"), std::vector<std::string>{c.at_once ? "7, true" : "7, false"});
  }
  // Nothing empties the variables inside the loop, so this one check covers all the rows.
  EXPECT_TRUE(variables_.empty()) << "no event";
}

// ---- dead_anime_t ----

TEST_F(DeathTest, TheDeathMotionAloneIsHeldByATokenKeptWithTheFigure) {
  // Without a delay argument the motion starts in the first wave; the second order's 0.4 puts a
  // wait in front of it. Neither fades the figure out or releases the token.
  act::dead_anime_t now(act::plain(kUnit), kUnit);
  EXPECT_EQ(play(now), after_);
  EXPECT_EQ(waves(), (std::vector<std::string>{"motion", "keep_with_actor"}));
  EXPECT_EQ(calls("motion"), std::vector<std::string>{"7, 4, live, null"});

  restart();
  act::dead_anime_t later(act::plain(kUnit), kUnit, 0.4);
  play(later);
  EXPECT_EQ(waves(), (std::vector<std::string>{"wait_time", "motion", "keep_with_actor"}));
  EXPECT_EQ(calls("wait_time"), std::vector<std::string>{"0.4"});
}

}  // namespace death_bodies_test
