// Whole plays of three actions on the recording screen, every command in the
// wave it starts in: a plain swing that wounds one foe, a thrown item, and
// the motion without turning. Each golden was read against the builder's
// steps once; a change to any command, argument or order shows here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "builder_stage.h"

namespace builder_golden_test {

using namespace builder_stage;

class BuilderGolden : public BuilderStage {
 protected:
  void SetUp() override {
    BuilderStage::SetUp();
    user = put_unit(unit_recipe_t{}.at({2, 2}).facing(2));
    foe = put_unit(unit_recipe_t{}.at({3, 2}));
    screen.motion_infos[user->id()] = timing(0.4, 0.6, 0.8, 1.0);
  }
  // The trace with the units' ids written as U and F.
  std::vector<std::string> named_trace() {
    std::vector<std::string> out = trace();
    for (std::string& line : out) {
      for (const auto& [unit, name] :
           {std::pair{id(*user), std::string("U")}, std::pair{id(*foe), std::string("F")}})
        for (size_t at; (at = line.find(unit)) != std::string::npos;) line.replace(at, unit.size(), name);
    }
    return out;
  }

  std::shared_ptr<test_unit_t> user, foe;
};

TEST_F(BuilderGolden, APlainSwingThatWoundsOneFoe) {
  make_action(*user, kSwing);
  act::subject_t& subject = add_subject(*foe);
  subject.record_hp(false, 100.0, 80.0, 100.0, -20.0);
  build();
  const std::vector<std::string> golden = {
      "- find_actors_node_b([U F])",  // the wait node's look-up of the units' chains
      "0 wait_watch(live)",           // R, on the first queue
      "0 wait_watch(live)",
      "1 callback(set)",                        // after R: lets the second half start
      "1 turn_actor(U, 2, true, false)",        // after B: facing east, tilted
      "1 play_motion(U, \"SWING\", false, 1)",  // after R, for the end
      "1 wait_time(0.4)",
      "1 wait_time(0.4)",
      "2 play_se(\"se003\", 1)",  // the row's sound at the strike
      "2 voice(16778753, 5, 0)",  // the swing's attack voice at release
      "1 wait_time(0)",
      "1 wait_time(0.8)",
      "2 footer_gauge(F, 0, 80, 100)",  // the foe's own compose
      "3 pop_hp((3 2 4 3), F, -20, false)",
      "4 wait_time(0.4)",
      "1 block_skip(set)",  // skip held off until max(recover, end) + 0.2
      "1 wait_time(1.2)",
      "2 callback(set)",
      "1 unit_wait(U, live)",  // the gate: the unit waits and the end
      "1 unit_wait(F, live)",
      "1 wait_time(1)",
      "2 callback(set)",
  };
  EXPECT_EQ(named_trace(), golden);
}

TEST_F(BuilderGolden, AThrownItemFlyingToItsTarget) {
  make_action(*user, kSwing);
  add_subject(*foe);
  action->projectile = std::make_shared<act::flight_t>();
  act::flight_t& flight = *action->projectile;
  flight.item = 900;
  flight.distance = 2.0;
  flight.speed = 0.5f;
  flight.height = 1.0f;
  flight.start = {2, 2};
  flight.target = flight.landing = {3, 2};
  build();
  const std::vector<std::string> golden = {
      "- find_actors_node_b([U F])",
      "0 wait_watch(live)",
      "0 wait_watch(live)",
      "1 callback(set)",
      "1 turn_actor(U, 2, true, false)",
      "1 play_motion(U, \"THROW\", false, 1.07)",  // the throw's row; end = 0.4 + 0.67
      "2 voice(16778753, 5, 0)",                   // at release, the old strike
      "1 wait_time(0.4)",
      "2 set_actor_height(900, 3)",  // the item's flight from release
      "3 callback(null)",
      "4 hiscale(900, live, 1, 1.125)",
      "4 toss(900, 1, 0.67, 1)",
      "4 fly(900, (3 2), 0.67)",
      "5 place_actor(900, (3 2))",  // not erased: it lands
      "6 callback(set)",
      "1 wait_time(1.07)",
      "1 block_skip(set)",
      "1 wait_time(1.27)",  // max(recover, end) + 0.2
      "2 callback(set)",
      "1 unit_wait(U, live)",
      "1 unit_wait(F, live)",
      "1 wait_time(1.07)",
      "2 callback(set)",
  };
  EXPECT_EQ(named_trace(), golden);
}

TEST_F(BuilderGolden, TheMotionWithoutTurning) {
  make_action(*user, kStill);
  add_subject(*foe);
  build();
  const std::vector<std::string> golden = {
      "- find_actors_node_b([U F])",
      "0 wait_watch(live)",
      "0 wait_watch(live)",
      "1 callback(set)",
      "2 play_se(\"ef014\", 1)",  // no turn; the throw's sound at release 0
      "1 wait_time(0)",
      "1 play_motion(U, \"STILL\", false, 0)",  // no timing: length 0
      "1 wait_time(4.94066e-324)",
      "1 block_skip(set)",
      "1 wait_time(0.2)",  // max(recover, end) + 0.2
      "2 callback(set)",
      "1 unit_wait(U, live)",
      "1 unit_wait(F, live)",
      "1 wait_time(0)",
      "2 callback(set)",
      "1 unit_wait(F, live)",  // the recovery follows the reaction by one step, past the end
      "1 wait_time(4.94066e-324)",
      "2 callback(set)",
  };
  EXPECT_EQ(named_trace(), golden);
}

}  // namespace builder_golden_test
