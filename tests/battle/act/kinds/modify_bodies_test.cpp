/*
 * Checks how an order that changes a unit's look becomes screen commands, either staged with
 * effects, a sound and waits around the change, or made at once. make_order builds orders that
 * differ in forcing, in staging and in the footer text, the fixture plays them after its chain
 * point, and waves() gives the running order while calls() gives the arguments. The fixture keeps
 * one screen for a whole test, so a test that plays several orders has to call restart() between
 * them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/act/kinds/kinds_fixture.h"

namespace modify_bodies_test {

using namespace kinds_fixture;

constexpr uint32_t kUnit = 9;
const act::area4_t kArea{2, 3, 4, 5};

act::modify_actor_t make_order(bool force, int32_t stage_always, act::text_t footer_text = {}) {
  return act::modify_actor_t(act::plain(), kUnit, kArea, stage_always, act::look_t{31, 1.5f, 1}, force, 6,
                             act::footer_record_t{std::move(footer_text), 40.0, 80.0, 2});
}

// Nine entries of one name mean nine waves: the four effects run one after another. Had they
// started together, they would be a single entry "effect effect effect effect".
const std::vector<std::string> kStaged = {"effect",    "effect",       "effect",       "effect",   "play_se",
                                          "wait_time", "modify_actor", "footer_gauge", "wait_time"};
const std::vector<std::string> kImmediate = {"modify_actor", "footer_gauge"};

TEST_F(KindsTest, ALookChangesStagedOnlyWhenNotForcedAndTheFigureIsFreeToShowIt) {
  struct case_t {
    const char* name;
    bool force;
    int32_t stage_always;
    bool busy;
    const std::vector<std::string>* waves;
  };
  const std::vector<case_t> cases = {
      {"idle", false, 0, false, &kStaged},
      {"held hidden", false, 0, true, &kImmediate},
      {"held hidden, staged always", false, 1, true, &kStaged},
      // Forcing never stages, even on an idle figure.
      {"forced, idle", true, 0, false, &kImmediate},
      {"forced, staged always", true, 1, false, &kImmediate},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases leave their records and busy units on the shared screen. restart() moves the
    // start of the reading past those records, and clearing busy keeps unit 9 from staying held in
    // the rows after "held hidden".
    restart();
    screen_.busy.clear();
    if (c.busy) screen_.busy.insert(kUnit);
    act::modify_actor_t order = make_order(c.force, c.stage_always);
    EXPECT_EQ(play(order), after_) << "the change runs beside the unit's chain";
    EXPECT_EQ(waves(), *c.waves);
    EXPECT_EQ(calls("modify_actor"), std::vector<std::string>{"9, 31, 1.5, true, 6"});
    EXPECT_EQ(calls("footer_gauge"), std::vector<std::string>{"9, 2, 40, 80"});
  }
}

TEST_F(KindsTest, TheStagedChangeBurstsFourEffectsAtTheUnitAndWaitsAroundTheChange) {
  act::modify_actor_t order = make_order(false, 1);
  play(order);
  // The commands are recorded as the body makes them, so calls() can be read here without running
  // the chain through waves().
  EXPECT_EQ(calls("effect"),
            (std::vector<std::string>{"40, (2 3 4 5), 9, (2 3 4 5)", "41, (2 3 4 5), 9, (2 3 4 5)",
                                      "42, (2 3 4 5), 9, (2 3 4 5)", "43, (2 3 4 5), 9, (2 3 4 5)"}));
  EXPECT_EQ(calls("play_se"), std::vector<std::string>{"\"sc112\", 1"});
  EXPECT_EQ(calls("wait_time"), (std::vector<std::string>{"0.5", "0.3"}));
  // The screen double records the question itself, so an empty list proves that the body decided
  // without asking.
  EXPECT_TRUE(calls("is_actor_busy").empty()) << "staged always: the figure is not asked";
}

TEST_F(KindsTest, AFooterTextTakesTheGaugesPlace) {
  act::modify_actor_t order = make_order(true, 0, "Changed");
  play(order);
  EXPECT_EQ(waves(), (std::vector<std::string>{"modify_actor", "footer_text"}));
  EXPECT_EQ(calls("footer_text"), std::vector<std::string>{"9, \"Changed\""});
  EXPECT_TRUE(calls("is_actor_busy").empty()) << "forced: the figure is not asked";
}

}  // namespace modify_bodies_test
