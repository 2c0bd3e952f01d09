// Straight slides: to a cell with a smoke trail and an end facing, and out
// to a point and back home in three phases.
#include "battle/interface/moves/slides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "core/layer3d/scene_services.h"
#include "moves_fixture.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace slides_test {

using moves_test::actor_t;
using moves_test::kHome;
using moves_test::kUnit;
using plovik::Interface::move2_t;
using plovik::Interface::recipro_t;

using Slides = moves_test::MovesFixture;

float holder_facing(const actor_t& figure) { return figure.puppet->body->holder->facing; }

// Position and height follow the same share of the time at an even pace. A direction of -1 asks
// for no turn, so both the facing read back and the one the holder shows must come out exactly as
// they went in.
TEST_F(Slides, ASlideTakesTheHeightDownAndKeepsTheFacingWithoutADirection) {
  figure->set_base_position(D3DXVECTOR3(-15, 10, 0));
  const float read_back = figure->facing_read_back;
  const float facing = holder_facing(*figure);
  auto slide = start<move2_t>(view.move2(kUnit, {4, 3}, -1, false, 0.5));
  // 0.25 s of 0.5 s is half the way: x has gone from -15 to -10 on its way to -5, and the height
  // from 10 to 5.
  frame(0.25);
  EXPECT_EQ(ground(), D3DXVECTOR3(-10, 5, 0));
  frame(0.25);
  EXPECT_TRUE(slide->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(-5, 0, 0));
  EXPECT_EQ(figure->facing_read_back, read_back);
  EXPECT_EQ(holder_facing(*figure), facing);
}

TEST_F(Slides, ASlideEndsFacingItsDirection) {
  // A facing of the figure's own keeps the two results apart: the value read back is the direction
  // alone, about 1.571, while the holder shows 0.25 more, about 1.821.
  figure->facing = 0.25f;
  auto slide = start<move2_t>(view.move2(kUnit, {4, 3}, 2, false, 0.0));
  frame(1.0 / 60);
  ASSERT_TRUE(slide->is_finished());
  const float east = std::numbers::pi_v<float> / 2;  // atan2(0, 1) + pi / 2
  EXPECT_FLOAT_EQ(figure->facing_read_back, east);
  EXPECT_FLOAT_EQ(holder_facing(*figure), 0.25f + east) << "on top of the figure's own facing";
}

TEST_F(Slides, AFigureOfRandomFacingOnlyRemembersTheEndDirection) {
  auto wanderer = screen.add(kUnit + 1, actor_rows::kWanderer, kHome);
  const float facing = holder_facing(*wanderer);
  start<move2_t>(view.move2(kUnit + 1, {4, 3}, 6, false, 0.0));
  frame(1.0 / 60);
  // Directions count in eighths of a turn, so 6 gives 6 * pi / 4 = 3 * pi / 2.
  EXPECT_FLOAT_EQ(wanderer->facing_read_back, 3 * std::numbers::pi_v<float> / 2);
  EXPECT_EQ(holder_facing(*wanderer), facing);
}

class SmokeTrail : public Slides {
 public:
  struct puff_t {
    D3DXVECTOR3 point;
    float size;
  };
  void SetUp() override {
    saved_ = plovik::core::layer3d::services();
    // The hook captures this fixture and sits in state shared beyond it, so TearDown has to put
    // the saved services back before the fixture is gone.
    plovik::core::layer3d::services().spawn_smoke_puff = [this](const D3DXVECTOR3& point, float size) {
      puffs.push_back({point, size});
    };
  }
  void TearDown() override { plovik::core::layer3d::services() = saved_; }

  std::vector<puff_t> puffs;

 private:
  plovik::core::layer3d::services_t saved_;
};

TEST_F(SmokeTrail, PuffsEveryFortiethOfASecondAtMostOncePerFrameShrinking) {
  auto slide = start<move2_t>(view.move2(kUnit, {4, 3}, -1, true, 1.0));
  frame(0.25);
  ASSERT_EQ(puffs.size(), 1u) << "the first frame puffs; one per frame however long";
  EXPECT_EQ(puffs[0].point, ground());
  // A quarter of the time is over, so the size is 6 - 5 * 0.5 = 3.5.
  EXPECT_FLOAT_EQ(puffs[0].size, static_cast<float>(6 - 5 * std::sqrt(0.25)));
  // 0.01 s is less than a fortieth (0.025 s), so this puff can only come from time left over from
  // the frame before.
  frame(0.01);
  EXPECT_EQ(puffs.size(), 2u) << "the long frame's time still counts";
  frame(0.75);
  EXPECT_TRUE(slide->is_finished());
  EXPECT_EQ(puffs.size(), 2u) << "none on arrival";

  // Without the flag there is no trail.
  start<move2_t>(view.move2(kUnit, kHome, -1, false, 1.0));
  // These 0.5 s span twenty puff intervals and stay within the slide, so a trail would show here.
  frames(10, 0.05);
  EXPECT_EQ(puffs.size(), 2u);
}

TEST_F(Slides, AReciprocationGoesOutHoldsAndComesHome) {
  figure->set_base_position(D3DXVECTOR3(-15, 6, 0));
  auto recipro = start<recipro_t>(view.recipro(kUnit, kHome, {4.0f, 3.0f}, 0.25, 0.25, 0.5));
  frame(0.125);
  EXPECT_EQ(ground(), D3DXVECTOR3(-10, 3, 0)) << "half way out, the height too";
  frame(0.125);
  EXPECT_EQ(ground(), D3DXVECTOR3(-5, 0, 0)) << "at the turn point";
  EXPECT_EQ(recipro->phase, 2);
  frame(0.125);
  EXPECT_EQ(ground(), D3DXVECTOR3(-5, 0, 0));
  // The frame crosses a phase border: 0.125 s finish the hold and the other 0.25 s are half of the
  // 0.5 s way home.
  frame(0.375);
  EXPECT_EQ(ground(), D3DXVECTOR3(-10, 0, 0)) << "half way home";
  frame(0.25);
  EXPECT_TRUE(recipro->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(-15, 0, 0));
}

TEST_F(Slides, AReciprocationToAFractionalPointOrWithoutTimes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Times that are NaN count as no time, so all three phases pass within one frame and the figure
  // ends on its home cell.
  auto quick = start<recipro_t>(view.recipro(kUnit, {3, 3}, {2.5f, 3.0f}, nan, nan, nan));
  frame(1.0 / 60);
  EXPECT_TRUE(quick->is_finished());
  EXPECT_EQ(ground(), D3DXVECTOR3(-10, 0, 0)) << "straight home";

  // A NaN row falls back to the row of home. Column 2.5 lies half a cell of 5 units west of x =
  // -10, which is -12.5.
  start<recipro_t>(view.recipro(kUnit, {3, 3}, {2.5f, std::nanf("")}, 0.5, 1.0, 0.5));
  frame(0.5);
  EXPECT_EQ(ground(), D3DXVECTOR3(-12.5f, 0, 0)) << "half a cell west, on the home row";
}

}  // namespace slides_test
