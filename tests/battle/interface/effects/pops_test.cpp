// Numbers and signs over figures: which effect shows, the number it shows,
// and the point over the figure it pops at.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/interface/effects/effects_fixture.h"
#include "stratum/grid/coordinates.h"

namespace pops_test {

using namespace effects_fixture;
using plovik::Interface::world_point_t;

using PopsTest = EffectsFixture;

// The sign of the value picks the effect, 687 for a loss and 686 for a gain, and params[1] carries
// the magnitude cut to a whole number: -12.7 shows 12 and 5.9 shows 5. NaN counts as zero, and
// -3e12 is held at the largest int32_t, 2147483647.
TEST_F(PopsTest, HpPopsTheGainOrLossNumberOfTheMagnitude) {
  struct case_t {
    double value;
    // Decides between the two effects when the value is zero or NaN; -12.7 gives 687 with either
    // setting.
    bool zero_is_loss;
    int32_t effect;
    int32_t shown;
  } cases[] = {
      {-12.7, false, 687, 12}, {-12.7, true, 687, 12}, {0.0, false, 686, 0}, {0.0, true, 687, 0},
      {5.9, true, 686, 5},     {NAN, false, 686, 0},   {NAN, true, 687, 0},  {-3e12, false, 687, 2147483647},
  };
  const world_point_t at{1.0f, 2.0f, 3.0f};
  for (const case_t& c : cases) {
    // The fixture's recorder appends, so each case starts empty for the count of one below.
    spawned.clear();
    run(screen().pop_hp(at, c.value, c.zero_is_loss));
    ASSERT_EQ(spawned.size(), 1u) << c.value;
    const request_t& r = spawned[0].request;
    EXPECT_EQ(r.id, c.effect) << c.value << " " << c.zero_is_loss;
    EXPECT_EQ(r.params[1], c.shown) << c.value;
    EXPECT_EQ(r.params[0], 0);
    EXPECT_FLOAT_EQ(r.size, 1.0f);
    EXPECT_FLOAT_EQ(r.position[0], 1.0f);
    EXPECT_FLOAT_EQ(r.position[1], 2.0f);
    EXPECT_FLOAT_EQ(r.position[2], 3.0f);
  }
  EXPECT_TRUE(harness().sounds.empty());
}

// Unlike the HP pops, which ask for size 1, the signs leave the sizes and the shown number at
// zero.
TEST_F(PopsTest, SignsPopWithOnlyTheirNumberAndPoint) {
  run(screen().pop_result(world_point_t{1.0f, 2.0f, 3.0f}));
  run(screen().pop_levelup(world_point_t{4.0f, 5.0f, 6.0f}, false));
  ASSERT_EQ(spawned.size(), 2u);
  EXPECT_EQ(spawned[0].request.id, 682);
  EXPECT_EQ(spawned[1].request.id, 683);
  for (const spawned_t& s : spawned) {
    EXPECT_EQ(s.request.size, 0.0f);
    EXPECT_EQ(s.request.size2[0], 0.0f);
    EXPECT_EQ(s.request.params[1], 0);
  }
  EXPECT_FLOAT_EQ(spawned[1].request.position[2], 6.0f);
  EXPECT_TRUE(harness().sounds.empty());

  // The flag adds the sound. The earlier pops left the list empty, so the one entry here comes
  // from this command.
  run(screen().pop_levelup(world_point_t{}, true));
  ASSERT_EQ(harness().sounds.size(), 1u);
  EXPECT_EQ(harness().sounds[0].name, "se076");
  EXPECT_EQ(harness().sounds[0].volume, 1.0f);
}

TEST_F(PopsTest, AreaFormsPopOverTheFigureAsItStoodWhenMade) {
  const auto figure = figures.add(11, actor_rows::kSlime, {4, 3}, 8, 2);
  ASSERT_TRUE(figure);
  const float height = screen().actor_extent(11).second;
  ASSERT_GT(height, 0.0f);
  const area_t area{4, 3, 6, 5};
  const D3DXVECTOR3 centre = plovik::stratum::world_of_rect(area, height);

  const auto result = screen().pop_result(area, 11);
  const auto level = screen().pop_levelup(area, 11, true);
  const auto hp = screen().pop_hp(area, 11, -4.0, false);
  // The offset moves the centre by cells: one east and half a cell south.
  const auto part = screen().pop_hp(area, plovik::Interface::float_point_t{1.0f, 0.5f}, 11, 4.0, false);
  // The figure goes between making and running the four commands. If they looked up its height
  // when run, they would land at 0 like the fifth one, which is made after the removal.
  run(screen().erase_actor(11));
  for (const auto& command : {result, level, hp, part}) run(command);
  // Without a figure the pop lands on the ground.
  run(screen().pop_hp(area, 11, 1.0, false));

  ASSERT_EQ(spawned.size(), 5u);
  const int32_t ids[] = {682, 683, 687, 686, 686};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(spawned[i].request.id, ids[i]);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(spawned[i].request.position[0], centre.x);
    EXPECT_FLOAT_EQ(spawned[i].request.position[1], height);
    EXPECT_FLOAT_EQ(spawned[i].request.position[2], centre.z);
  }
  // A cell is 5 world units wide and south is towards -z, so the offset {1.0, 0.5} adds 5 to x and
  // takes 2.5 from z.
  EXPECT_FLOAT_EQ(spawned[3].request.position[0], centre.x + 5.0f);
  EXPECT_FLOAT_EQ(spawned[3].request.position[1], height);
  EXPECT_FLOAT_EQ(spawned[3].request.position[2], centre.z - 2.5f);
  EXPECT_FLOAT_EQ(spawned[4].request.position[1], 0.0f);
}

}  // namespace pops_test
