// The warp part's vanishing and appearing of the targets with the units they
// carry, and the recipro part's turn point.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "parts_fixture.h"

namespace warp_recipro_test {

using namespace parts_fixture;

// Composes one part at a time against a recording screen and compares the calls it asks for, in
// order, with expected text. The warp tests share one warped subject, which has new cells and
// carries unit 77, beside a subject without new cells that must leave no trace in the calls. The
// recipro test sets up its action for each row and checks where the turn point falls.
class WarpPart : public PartsTest {
 protected:
  void SetUp() override {
    PartsTest::SetUp();
    act_by(unit_recipe_t{}.at({1, 5}));
    warped_ = &add_subject(unit_recipe_t{}.at({2, 2}).sides(1, 0), 2);
    warped_->area_after = {6, 4, 7, 5};
    warped_->carried[77] = {{3, 3}, {7, 4}};
    add_subject(unit_recipe_t{}.at({4, 2}), 1);  // no target: not warped
  }

  // Not owned: it points at the subject added in SetUp and is read after a further add_subject, so
  // earlier subjects must stay where they are.
  act::subject_t* warped_ = nullptr;
};

TEST_F(WarpPart, PhaseOneShootsTheTargetUpFromItsStartCellsWithItsLoadPutAside) {
  compose(*make_part(12, {}), 0.3, times_of(0.2, 0.4, 0.5, 1.0, 1.0));
  const std::string w = id(*warped_);
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "place_actor(77, (3 3))",
                         "place_actor(" + w + ", (2 2))",
                         "effect(41, (2 2 3 3), " + w + ", (2 2 3 3))",
                         "launch(" + w + ")",
                     }));
  // One finish and one advance move the chain on by a single link, so the second placement has
  // started and the effect still waits.
  screen.finish_started();
  screen.advance();
  EXPECT_EQ(record(0).queue, 'a');
  EXPECT_EQ(record(1).queue, 'a');
  EXPECT_EQ(record(2).queue, 0) << "one after another";
}

TEST_F(WarpPart, PhaseTwoDropsThePlayersUnitOntoItsNewCellsUnderTheCamera) {
  // Unit 77 lands on the second cell of its carried pair, (7 4), where phase one used the first,
  // (3 3).
  compose(*make_part(12, {2}), 0.3, times_of(0.2, 0.4, 0.5, 1.0, 1.0));
  const std::string w = id(*warped_);
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "clear_pending()",
                         "look_at_cell((6 4), nan, nan)",
                         "place_actor(77, (7 4))",
                         "place_actor(" + w + ", (6 4))",
                         "subside(" + w + ", 1)",
                         "wait_time(0.05)",
                         "effect(41, (6 4 7 5), " + w + ", (6 4 7 5))",
                         "effect(40, (6 4 7 5), " + w + ", (6 4 7 5))",
                     }));
}

TEST_F(WarpPart, OtherPhasesDoNothing) {
  for (const int32_t phase : {0, 3, -1}) {
    compose(*make_part(12, {phase}), 0.3, times_of(0.2, 0.4, 0.5, 1.0, 1.0));
    EXPECT_TRUE(calls().empty()) << phase;
  }
}

class ReciproPart : public PartsTest {};

TEST_F(ReciproPart, TurnsAtTheAimedCentreOrBesideItsOwnCell) {
  struct row_t {
    int32_t kind;
    double dx, dz;
    std::string turn;
  };
  // An area's upper edge is exclusive: {3, 3, 5, 5} covers cells 3 and 4, whose mean is 3.5, and
  // the offset gives (3.5 + 0.5, 3.5 - 1.0) = (4, 2.5). In the last row only x stays put; z still
  // moves from 5 to 7.
  const std::vector<row_t> rows{
      {1, 0.5, -1.0, "4, 2.5"},        // centre (3.5 3.5) of the aimed area, moved
      {0, 1.0, 0.0, "3, 5"},           // the user's cell (2 5), moved
      {0, std::nan(""), 2.0, "2, 7"},  // a NaN offset moves nothing
  };
  for (const row_t& row : rows) {
    act_by(unit_recipe_t{}.at({2, 5}));
    action_->origin_area = {3, 3, 5, 5};
    compose(*make_part(20, {row.kind, 0.1, 0.2, 0.3, row.dx, row.dz}), 0.0,
            times_of(0.2, 0.4, 0.5, 1.0, 1.0));
    EXPECT_EQ(calls(), (std::vector<std::string>{"recipro(" + user_id() + ", (2 5), " + row.turn +
                                                 ", 0.1, 0.2, 0.3)"}))
        << row.kind;
    compose(*make_part(20, {row.kind}), 0.0, times_of(0.2, 0.4, 0.5, 1.0, 1.0), true);
    EXPECT_TRUE(calls().empty()) << "nothing with a projectile";
  }
}

}  // namespace warp_recipro_test
