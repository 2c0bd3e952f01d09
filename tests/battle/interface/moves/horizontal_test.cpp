// Runs and flights from cell to cell: timing by pace or total time, the boost
// asked near the end, the overrun carried into the next move, the camera's
// watch token, the marker and the run's motion.
#include "battle/interface/moves/horizontal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/records.h"
#include "moves_fixture.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace horizontal_test {

using moves_test::actor_t;
using moves_test::kUnit;
using plovik::Interface::fly_t;
using plovik::Interface::run_t;

// The cells on row 3 of the 10 x 8 floor lie at world x = (x - 5) x 5, z 0.
constexpr plovik::Interface::cell_t kThreeEast{5, 3};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Horizontal = moves_test::MovesFixture;

TEST_F(Horizontal, ARunTakesItsPaceForEachCellAndAsksOneBoostNearItsEnd) {
  auto run = start<run_t>(view.run(kUnit, kThreeEast, 0.2));
  ASSERT_TRUE(run);
  EXPECT_EQ(figure->marker.cell, kThreeEast) << "the marker moves on at the start";

  frame(0.25);
  EXPECT_NEAR(ground().x, -15 + 15 * (0.25 / 0.6), 1e-4);
  EXPECT_EQ(ground().z, 0.0f);
  frame(0.25);
  EXPECT_EQ(boost_left(), -1) << "3 x 0.2 s lies a little above 0.6: 0.5 s is short of the threshold";
  frame(0.0625);
  // Asked for the time left plus 0.2 s; the booster counts down the frame
  // it was asked in as well.
  EXPECT_NEAR(boost_left() + 0.0625, (0.6 - 0.5625) + 0.2, 1e-12);
  EXPECT_FALSE(run->is_finished());
  frame(0.0625);
  EXPECT_TRUE(run->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(0, 0, 0)) << "arrives exactly";
  EXPECT_NEAR(figure->carry_over, 0.025, 1e-12) << "the overrun waits for the next move";
}

TEST_F(Horizontal, TheBoostThresholdIsHalfAShortMoveAndTheStartOfANoTimeOne) {
  auto fly = start<fly_t>(view.fly(kUnit, kThreeEast, 0.15));
  frame(0.0625);
  EXPECT_EQ(boost_left(), -1);
  frame(0.0625);
  EXPECT_NEAR(boost_left() + 0.0625, 0.15 - 0.125 + 0.2, 1e-12) << "0.125 is past half of 0.15";
  frames(2, 0.0625);
  EXPECT_TRUE(fly->is_finished());
}

TEST_F(Horizontal, NoTimeNegativeTimeOrNoneGivenArrivesOnTheFirstFrame) {
  struct case_t {
    std::string name;
    bool run;
    double seconds;
  };
  const case_t cases[] = {{"fly 0", false, 0}, {"fly -1", false, -1}, {"fly NaN", false, kNaN},
                          {"run 0", true, 0},  {"run -1", true, -1},  {"run NaN", true, kNaN}};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    figure->set_base_position(D3DXVECTOR3(-15, 0, 0));
    figure->carry_over = 0;
    core().booster.reset();
    auto move = start<plovik::Interface::horizontal_move_t>(c.run ? view.run(kUnit, kThreeEast, c.seconds)
                                                                  : view.fly(kUnit, kThreeEast, c.seconds));
    ASSERT_TRUE(move);
    EXPECT_EQ(ground().x, -15.0f) << "nothing before the first frame";
    frame(1.0 / 60);
    EXPECT_TRUE(move->is_finished());
    EXPECT_EQ(ground().x, 0.0f);
    EXPECT_NEAR(boost_left() + 1.0 / 60, 0.2, 1e-12) << "the boost of a move of no time";
  }
}

TEST_F(Horizontal, ARunToItsOwnCellOrAnUnsetCellArrivesAtOnce) {
  auto same = start<run_t>(view.run(kUnit, moves_test::kHome, 0.5));
  frame(1.0 / 60);
  EXPECT_TRUE(same->is_finished());
  // An unset z keeps the figure's own: three cells east on its row.
  auto unset = start<run_t>(view.run(kUnit, {5, std::numeric_limits<int32_t>::min()}, 0.25));
  EXPECT_DOUBLE_EQ(unset->duration, 0.75);
  frames(6, 0.125);
  EXPECT_TRUE(unset->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(0, 0, 0));
}

TEST_F(Horizontal, AMoveKeepsTheFigureHeight) {
  figure->set_base_position(D3DXVECTOR3(-15, 12, 0));
  auto fly = start<fly_t>(view.fly(kUnit, kThreeEast, 0.5));
  frame(0.25);
  EXPECT_EQ(ground(), D3DXVECTOR3(-7.5f, 12, 0));
  figure->set_base_position(D3DXVECTOR3(ground().x, 20, 0));
  frame(0.25);
  EXPECT_EQ(ground(), D3DXVECTOR3(0, 20, 0)) << "the height of the moment, not of the start";
}

TEST_F(Horizontal, TheOverrunOfOneMoveCarriesIntoTheNext) {
  auto first = start<fly_t>(view.fly(kUnit, {3, 3}, 0.25));
  frame(0.125);
  frame(0.135);
  ASSERT_TRUE(first->is_finished());
  EXPECT_NEAR(figure->carry_over, 0.01, 1e-12);

  // The next move takes it in at its start, before any frame, and has the
  // core run one more pass in the frame.
  core().restep = false;
  auto second = start<fly_t>(view.fly(kUnit, {5, 3}, 0.5));
  EXPECT_NEAR(second->elapsed, 0.01, 1e-12);
  EXPECT_NEAR(ground().x, -10 + 10 * (0.01 / 0.5), 1e-4);
  EXPECT_EQ(figure->carry_over, 0);
  EXPECT_TRUE(core().restep);
}

TEST_F(Horizontal, ALongOverrunCarriesOnlyAThirtiethOfASecond) {
  figure->carry_over = 0.05;
  auto fly = start<fly_t>(view.fly(kUnit, kThreeEast, 1.0));
  EXPECT_DOUBLE_EQ(fly->elapsed, 1.0 / 30);
  EXPECT_EQ(figure->carry_over, 0);
}

TEST_F(Horizontal, ChainedMovesHandOverInTheFrameTheFirstEnds) {
  auto queue = view.driver_a();
  auto first = view.fly(kUnit, {3, 3}, 0.25);
  auto second = view.fly(kUnit, {5, 3}, 0.5);
  plovik::driver::push(plovik::driver::push(queue, first), second);
  frame(0.125);
  frame(0.135);
  auto next = std::dynamic_pointer_cast<fly_t>(second);
  ASSERT_TRUE(next->is_started()) << "started in the frame the first one ended";
  EXPECT_EQ(figure->carry_over, 0) << "taken in";
  // The carried 0.01 s at its start, then this frame's pass, which reaches a
  // command started during it.
  EXPECT_NEAR(next->elapsed, 0.01 + 0.135, 1e-12);
}

TEST_F(Horizontal, AMoveHoldsACameraWatchEntryWhileItRuns) {
  auto older = std::make_shared<int>(0);
  figure->watches = {older, std::weak_ptr<void>(std::make_shared<int>(1))};
  auto fly = start<fly_t>(view.fly(kUnit, kThreeEast, 0.5));
  ASSERT_EQ(figure->watches.size(), 2u) << "the expired tail entry made room";
  EXPECT_FALSE(figure->watches[0].expired());
  EXPECT_FALSE(figure->watches[1].expired());
  frames(4, 0.125);
  ASSERT_TRUE(fly->is_finished());
  EXPECT_TRUE(figure->watches[1].expired());
  EXPECT_FALSE(figure->watches[0].expired()) << "other watchers stay";
}

// The running requests of the figure's motion queue named `name`.
std::vector<std::shared_ptr<plovik::puppet::passive_t>> requests_named(const actor_t& figure,
                                                                       const std::string& name) {
  std::vector<std::shared_ptr<plovik::puppet::passive_t>> found;
  for (const auto& entry : figure.puppet->body->motion.queue)
    if (auto request = entry.lock(); request && request->name == plovik::puppet::name_t(name))
      found.push_back(request);
  return found;
}

TEST_F(Horizontal, ARunRequestsItsMotionUntilShortlyAfterItsEnd) {
  figure->motion_parts.push_back(std::make_shared<int>(0));
  auto run = start<run_t>(view.run(kUnit, {3, 3}, 0.25));
  std::weak_ptr<plovik::puppet::passive_t> request;
  {
    const auto requests = requests_named(*figure, "RUN");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]->priority, 8);
    EXPECT_FALSE(requests[0]->loop);
    request = requests[0];
  }
  EXPECT_TRUE(figure->motion_parts.empty()) << "the figure's earlier motion parts go";

  frames(4, 0.0625);
  ASSERT_TRUE(run->is_finished());
  // Kept 0.1 s beyond the move, counted from the frame it ended in.
  EXPECT_FALSE(request.expired());
  frame(0.0625);
  EXPECT_TRUE(request.expired());
}

// A figure holder whose animations all last half a second.
class timed_holder_t : public actor_rows::logged_holder_t {
 public:
  using logged_holder_t::logged_holder_t;
  double variant_length(const plovik::puppet::name_t&) override { return 0.5; }
  double anime_length(const plovik::puppet::name_t&) override { return 0.5; }
};

TEST(HorizontalRun, AFigureMarkedForItPlaysItsRunDirectlyInsteadOfRequestingIt) {
  using L = plovik::data::actor_layout;
  std::vector<data_test::record_t> rows = actor_rows::rows();
  rows.push_back(data_test::record_t(L{}, 200)
                     .set(L::figure_kind, 'S')
                     .set(L::sprite, 3)
                     .set(L::scale, 1.0f)
                     .set(L::flags, plovik::data::actor_flag::kDirectRun));
  actor_rows::actor_screen_t screen(rows);
  plovik::puppet::holder_factory() = [](const plovik::puppet::holder_recipe_t& recipe) {
    return std::make_unique<timed_holder_t>(recipe);
  };
  auto figure = screen.add(kUnit, 200);
  ASSERT_TRUE(figure);
  figure->motion_parts.push_back(std::make_shared<int>(0));
  plovik::driver::push(screen.screen().driver_a(), screen.screen().run(kUnit, {3, 3}, 0.25));
  EXPECT_TRUE(requests_named(*figure, "RUN").empty());
  ASSERT_TRUE(figure->puppet->body->motion.running);
  EXPECT_TRUE(figure->puppet->body->motion.running->locked);
  EXPECT_TRUE(figure->motion_parts.empty());

  // A figure without the mark requests it.
  auto plain = screen.add(kUnit + 1, actor_rows::kSprite);
  plovik::driver::push(screen.screen().driver_a(), screen.screen().run(kUnit + 1, {3, 3}, 0.25));
  EXPECT_EQ(requests_named(*plain, "RUN").size(), 1u);
}

}  // namespace horizontal_test
