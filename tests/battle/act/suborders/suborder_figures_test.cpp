// The suborders with chains of their own: a new unit's figure entering, the
// items an action drops, and the death of a figure at the action's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/logic/orders/orders.h"
#include "battle/unit/unit_init.h"
#include "data/records.h"
#include "suborder_stage.h"
#include "support/data_fixture.h"
#include "support/test_unit.h"

namespace suborder_figures_test {

using namespace suborder_stage;
namespace unit = plovik::battle::unit;

// Runs suborders on a stage with a recording screen and compares what starts, wave by wave, with
// expected text. A test runs the suborder first, which takes over the references it was given,
// then opens the stage and reaches a time on half B; the waves returned show which commands start
// together and which wait for others. The entrance and death tests walk a table with a fresh stage
// for each case, while the item test ends its node by hand.
constexpr act::unit_id kUnit = 7;
// The expected strings spell these ids out as 7 and 8, so a change here has to be made there too.
constexpr act::unit_id kOther = 8;

// Whether a command of that name and arguments has started.
bool started(const stage_t& stage, const std::string& name, const std::string& arguments) {
  // The first record that matches decides; queue 0 means it is still waiting, and a command that
  // was not made counts as not started.
  for (const auto& record : stage.screen.records)
    if (record.name == name && record.arguments == arguments) return record.queue != 0;
  return false;
}

// ---- add_actor_t ----

// No battle owns the unit, so the battle system makes no figure command for
// it: what shows is the entrance around the figure.
std::shared_ptr<unit_test_support::test_unit_t> make_unit(int32_t* counter) {
  // The unit stands on cell (3 4), which the entrance effects print as the area (3 4 4 5).
  const unit::unit_init_t init =
      unit::unit_init_t::from_args(nullptr, counter, {}, 3, 4, 0, 0, {1u, 2u, 3u, 4u});
  return std::make_shared<unit_test_support::test_unit_t>(init);
}

struct entrance_case_t {
  const char* name;
  int32_t mode;
  bool hidden_while;
  // With the unit's id for {id}.
  waves_t waves;
};

// Works on its own copy, so the table keeps its placeholders. The search starts over after each
// replacement and ends because an id is digits only.
std::vector<std::string> with_id(std::vector<std::string> calls, const std::string& id) {
  for (std::string& call : calls)
    for (size_t at = call.find("{id}"); at != std::string::npos; at = call.find("{id}"))
      call.replace(at, 4, id);
  return calls;
}

TEST(SuborderFigures, ANewFigureEntersByItsModeAtTheReaction) {
  const std::vector<entrance_case_t> cases{
      {"falling into place",
       1,
       false,
       {{"set_actor_height({id}, 10)", "footer_gauge({id}, 0, 30, 40)"},
        {"discard([set])", "set_conditions({id}, [5], [{2 1}])"},
        {"subside({id}, 1)"},
        {"effect(41, (3 4 4 5), {id}, (3 4 4 5))"}}},
      {"behind effect 34",
       2,
       false,
       {{"effect(34, (3 4 4 5), {id}, (3 4 4 5))", "wait_time(0.2)"},
        {"discard([set])", "footer_gauge({id}, 0, 30, 40)"},
        {"set_conditions({id}, [5], [{2 1}])"}}},
      {"behind effect 31",
       3,
       false,
       {{"effect(31, (3 4 4 5), {id}, (3 4 4 5))", "wait_time(0.2)"},
        {"discard([set])", "footer_gauge({id}, 0, 30, 40)"},
        {"set_conditions({id}, [5], [{2 1}])"}}},
      {"hidden for a second",
       4,
       false,
       {{"discard([set])", "hide_actor({id}, live, true, false, -1)", "wait_time(1)",
         "footer_gauge({id}, 0, 30, 40)"},
        {"callback(set)", "set_conditions({id}, [5], [{2 1}])"}}},
      {"placed, and hidden while the object lives",
       0,
       true,
       {{"discard([set])", "hide_actor({id}, live, true, false, -1)", "footer_gauge({id}, 0, 30, 40)"},
        {"set_conditions({id}, [5], [{2 1}])"}}},
  };
  for (const entrance_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t counter = 0;
    const auto made = make_unit(&counter);
    // Held here for the whole case, so the hide command finds it live.
    const auto hider = std::make_shared<int>(0);
    stage_t stage;
    // HP 30 of 40 comes back in the footer gauge, and the lists {5} and {2} come back as [5] and
    // [{2 1}].
    act::add_actor_t order(made, made->id(), 30.0, 40.0, {5}, {2}, c.mode, false, nullptr,
                           {std::make_shared<plovik::driver::node_t>()});
    if (c.hidden_while) order.hidden_while = hider;
    stage.run(order);
    EXPECT_TRUE(order.discards.empty()) << "handed to the discard";
    stage.open();
    waves_t expected;
    for (const auto& wave : c.waves) expected.push_back(with_id(wave, std::to_string(made->id())));
    EXPECT_EQ(stage.reach(stage.timeline->b, stage.times.react), expected);
  }
}

TEST(SuborderFigures, AUnitGoneBeforeTheReactionGetsNothing) {
  int32_t counter = 0;
  // The temporary shared_ptr was the only owner, so the unit is gone by the end of this statement.
  std::weak_ptr<unit::unit_t> gone = make_unit(&counter);
  stage_t stage;
  const size_t before = stage.screen.records.size();
  act::add_actor_t order(gone, kUnit, 30.0, 40.0, {}, {}, 1, false, nullptr, {});
  stage.run(order);
  EXPECT_EQ(stage.screen.records.size(), before);
}

// ---- drop_items_t ----

TEST(SuborderFigures, ADroppedItemFallsOnceTheActionLetsGoAndItsOwnRiseIsDone) {
  stage_t stage;
  auto object = std::make_shared<int>(0);
  const std::weak_ptr<int> watched = object;
  // The second item's node: running on queue 2 until the test ends it.
  const auto item_node = std::make_shared<plovik::driver::node_t>();
  plovik::driver::push(stage.screen.driver_b(), item_node);
  // Moving leaves the test with the weak watcher alone, so expired() below tells that the callback
  // dropped the last reference.
  act::drop_items_t order({{kUnit, {}}, {kOther, item_node}}, std::move(object));
  stage.run(order);
  EXPECT_EQ(order.object, nullptr) << "the suborder's reference goes to the callback";
  stage.open();

  EXPECT_EQ(stage.reach(stage.timeline->b, stage.times.late),
            (waves_t{{"callback(set)"}, {"set_actor_height(7, 1.5)"}, {"subside(7, 1)"}}))
      << "an item without a node of its own rises after the release";
  EXPECT_TRUE(watched.expired());
  EXPECT_FALSE(started(stage, "set_actor_height", "8, 1.5")) << "the second item rises after its node";
  EXPECT_FALSE(started(stage, "subside", "8, 1"));

  // Ending the node starts the next link at once, with no advance; the fall still needs the rise
  // finished and the screen advanced.
  item_node->end();
  EXPECT_TRUE(started(stage, "set_actor_height", "8, 1.5"));
  EXPECT_FALSE(started(stage, "subside", "8, 1")) << "still rising";
  stage.screen.finish_started();
  stage.screen.advance();
  EXPECT_TRUE(started(stage, "subside", "8, 1"));
}

// ---- dead_to_hide_like_so ----

using race_t = gameid::RACE_ID;
using data_test::record_t;

constexpr race_t kWaitsShort = race_t{0x01000102};
constexpr race_t kNoWait = race_t{0x01000103};
constexpr double kDeadLength = 1.25;

// The two bytes go to flags 1 and 2. The second race has non-zero bytes as well, so it takes the
// right bits, not just any, to earn a wait.
record_t race_row(race_t race, uint8_t byte69, uint8_t byte70) {
  using L = plovik::data::unit_layout;
  record_t row(L{}, race);
  row.set(L::flags, byte69, 1).set(L::flags, byte70, 2);
  return row;
}

class SuborderDeath : public data_test::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // The first race asks for the motion wait and for the shorter one.
    file("btUnit", data_test::fld0({race_row(kWaitsShort, 0x20, 0x04), race_row(kNoWait, 0x40, 0x02)}));
    mount();
  }
};

struct death_case_t {
  const char* name;
  race_t race;
  bool play;
  bool at_once;
  waves_t waves;
};

TEST_F(SuborderDeath, TheFigureDiesAtTheEndWithItsMotionAndWait) {
  // The wait is 1.25 + 0.5 = 1.75. Without it the death starts together with the motion; at_once
  // wins over play, giving dead(7, true) and no motion.
  const std::vector<death_case_t> cases{
      {"the motion, and a wait of its length and always half a second more",
       kWaitsShort,
       true,
       false,
       {{"motion(7, 4, live, null)", "wait_time(1.75)"},
        {"keep_with_actor(7, set)", "dead(7, false)"},
        {"callback(set)"}}},
      {"no wait asked for",
       kNoWait,
       true,
       false,
       {{"motion(7, 4, live, null)", "dead(7, false)"}, {"keep_with_actor(7, set)", "callback(set)"}}},
      {"removed at once: no motion, no wait",
       kWaitsShort,
       true,
       true,
       {{"dead(7, true)"}, {"callback(set)"}}},
      {"not played: the removal alone", kWaitsShort, false, false, {{"dead(7, false)"}}},
  };
  for (const death_case_t& c : cases) {
    SCOPED_TRACE(c.name);
    stage_t stage;
    // The length has to be known before the suborder runs, since the wait is built from it.
    stage.screen.motion_lengths[kUnit] = kDeadLength;
    act::dead_to_hide_like_so order(kUnit, c.race, c.play, c.at_once);
    stage.run(order);
    stage.open();
    EXPECT_EQ(stage.reach(stage.timeline->b, stage.times.end), c.waves);
  }
}

}  // namespace suborder_figures_test
