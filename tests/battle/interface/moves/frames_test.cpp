// What every figure move shares: nothing moves on a frame whose live flag is
// clear, a unit without a figure completes at once, a figure that goes ends
// the move; and the unit wait, which counts every frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "battle/interface/moves/horizontal.h"
#include "battle/interface/moves/move_command.h"
#include "moves_fixture.h"

namespace frames_test {

using moves_test::kHome;
using moves_test::kUnit;
using plovik::Interface::interface_t;
using plovik::Interface::unit_id_t;

// One facade operation of each kind for a unit, and the height its figure
// starts from.
struct kind_t {
  std::string name;
  // Must leave the move unfinished after 0.1 s of live time: subside from 60 falls about 9.80665 /
  // 120 x 78 = 6.4 in 12 steps, far from the ground.
  float height;
  // Builds a new command at each call, so the tests share the list but no command. The token goes
  // to hiscale alone; the other kinds ignore it.
  std::function<interface_t::command_t(interface_t&, unit_id_t, const std::shared_ptr<int>&)> make;
};

std::vector<kind_t> kinds() {
  return {
      {"run", 0,
       [](interface_t& v, unit_id_t u, auto&) {
         // Three cells at 0.2 s each take 0.6 s, so one live frame of 0.1 s leaves the run going.
         return v.run(u, {5, 3}, 0.2);
       }},
      {"fly", 0,
       [](interface_t& v, unit_id_t u, auto&) {
         // Here 0.5 is the time of the whole flight, not of each cell.
         return v.fly(u, {5, 3}, 0.5);
       }},
      {"launch", 0, [](interface_t& v, unit_id_t u, auto&) { return v.launch(u); }},
      {"toss", 0, [](interface_t& v, unit_id_t u, auto&) { return v.toss(u, 10, 1, 1); }},
      {"hiscale", 20, [](interface_t& v, unit_id_t u, auto& token) { return v.hiscale(u, token, 60, 2); }},
      {"subside", 60, [](interface_t& v, unit_id_t u, auto&) { return v.subside(u, 1); }},
      {"drop", 0, [](interface_t& v, unit_id_t u, auto&) { return v.drop(u, 1); }},
      {"step", 0,
       [](interface_t& v, unit_id_t u, auto&) { return v.step(u, kHome, 2, 1, nullptr, 1, 0.5, 1); }},
      {"move2", 0,
       [](interface_t& v, unit_id_t u, auto&) {
         return v.move2(u, {5, 3}, 2, true, 0.5);
       }},
      {"recipro", 0,
       [](interface_t& v, unit_id_t u, auto&) {
         return v.recipro(u, kHome, {4, 3}, 1, 1, 1);
       }},
  };
}

using Frames = moves_test::MovesFixture;

TEST_F(Frames, NothingMovesWhileTheBattleIsInactiveAndAMoveEndsWhenItsFigureGoes) {
  // Held to the end of the test, so that no move can end because its token went.
  auto token = std::make_shared<int>(0);
  for (const kind_t& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    // Each round needs a new figure, since the round before removed its own.
    figure = screen.add(kUnit, actor_rows::kSprite, kHome);
    figure->set_base_position(D3DXVECTOR3(-15, kind.height, 0));
    const auto command = kind.make(view, kUnit, token);
    ASSERT_TRUE(std::dynamic_pointer_cast<plovik::Interface::framed_actor_command_t>(command));
    start<plovik::driver::node_t>(command);
    frame(0.1, false);
    EXPECT_EQ(ground(), D3DXVECTOR3(-15, kind.height, 0));
    EXPECT_EQ(figure->own_scale, 1.0f);
    EXPECT_FALSE(command->is_finished());
    frame(0.1);
    // A changed position or a changed scale counts as acting, so that one check serves every kind.
    const bool moved = !(ground() == D3DXVECTOR3(-15, kind.height, 0));
    EXPECT_TRUE(moved || figure->own_scale != 1.0f) << "a live frame acts";

    // The fixture's pointer has to go as well as the map's, or the figure would stay alive.
    // ground() and height() read through it and cannot be used until the next round adds a figure.
    figure.reset();
    screen.body().remove_actor(kUnit);
    frame(0.1, false);
    EXPECT_FALSE(command->is_finished()) << "only live frames look";
    frame(0.1);
    EXPECT_TRUE(command->is_finished());
  }
}

TEST_F(Frames, AUnitWithoutAFigureCompletesAtItsStart) {
  auto token = std::make_shared<int>(0);
  for (const kind_t& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const auto command = kind.make(view, kUnit + 1, token);
    // No frame is stepped after this, so the command must finish within its start.
    start<plovik::driver::node_t>(command);
    EXPECT_TRUE(command->is_finished());
  }
  // The token is still held, so only the missing figure can end this wait.
  const auto wait = view.unit_wait(kUnit + 1, token);
  start<plovik::driver::node_t>(wait);
  EXPECT_TRUE(wait->is_finished());
}

TEST_F(Frames, AUnitWaitCompletesOnAnyFrameOnceItsObjectIsGone) {
  auto token = std::make_shared<int>(0);
  auto wait = start<plovik::Interface::unit_wait_t>(view.unit_wait(kUnit, token));
  ASSERT_TRUE(wait);
  frame(0.1);
  EXPECT_FALSE(wait->is_finished());
  // Drops the test's only owning pointer. The wait must not own the object itself, or it would
  // never see it go.
  token.reset();
  frame(0.1, false);
  EXPECT_TRUE(wait->is_finished()) << "also while the battle is inactive";

  // An empty pointer counts as an object already gone.
  auto never_given = start<plovik::Interface::unit_wait_t>(view.unit_wait(kUnit, {}));
  frame(0.1, false);
  EXPECT_TRUE(never_given->is_finished());
}

TEST_F(Frames, AFigureMadeAgainForTheUnitCarriesOnTheMove) {
  auto fly = start<plovik::Interface::fly_t>(view.fly(kUnit, {5, 3}, 0.5));
  frame(0.25);
  figure = screen.add(kUnit, actor_rows::kSprite, {3, 3});
  // 0.375 s of 0.5 s is three quarters of the way from x -15 to 0, which gives -3.75. The new
  // figure's own place, x -10 on cell (3, 3), does not enter into it. These times are exact in
  // binary, so the position can be compared for equality.
  frame(0.125);
  EXPECT_FALSE(fly->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(-3.75f, 0, 0)) << "on the way it was going";
}

}  // namespace frames_test
