// The "btSingly" effects: where each one lands (heights and sizes fixed or
// scaled by the figure, or a random point on the source's side), the sound
// levels its flags spawn it at, and the effect at a figure as it stands.
#include "battle/interface/effects/singly_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "battle/interface/effects/effects_fixture.h"
#include "battle/interface/screen/implement.h"
#include "plib/chance_engine.h"
#include "stratum/grid/coordinates.h"

namespace singly_effect_test {

using namespace effects_fixture;
using plovik::Interface::place_singly;
using plovik::Interface::rs_volume_t;
using plovik::Interface::singly_spawn_t;
using plovik::Interface::size_function_t;
using plovik::Xorshift::xorshift_t;

constexpr float kPi = std::numbers::pi_v<float>;

// The record is built from a raw pointer, which keeps nothing alive. The callers here use it
// within the same full expression, while even a temporary row still exists.
plovik::data::singly_record_t view(const record_t& row) {
  return plovik::data::singly_record_t(reinterpret_cast<const uint8_t*>(row.bytes().data()));
}

// Unit 7 has a figure 4 wide and 10 high, unit 8 one whose extent is not
// known; no other unit has a figure.
bool extent_of(rs_volume_t& extent, unit_id_t unit) {
  // Both ways of having no usable extent are covered: unit 8 answers true with NaN in both fields,
  // and units other than 7 and 8 answer false and leave the output as it was.
  if (unit == 7) extent = {4.0f, 10.0f};
  if (unit == 8) extent = {kNone, kNone};
  return unit == 7 || unit == 8;
}

// The angle from a to b in (-pi, pi].
float turn_between(float a, float b) { return std::remainder(b - a, 2.0f * kPi); }

// Calls place_singly directly, without a screen command, so a test can choose the extent function
// and the state of the random generator and read the computed points and sizes.
class SinglyPlacementTest : public EffectsFixture {
 protected:
  // An empty unit list is passed as a null pointer. A list that is not empty needs an entry for
  // each target, because the count is taken from the targets alone.
  std::vector<singly_spawn_t> place(const record_t& row, area_t source, std::vector<unit_id_t> units,
                                    const std::vector<area_t>& targets,
                                    const size_function_t& extent = extent_of) {
    return place_singly(view(row), source, units.empty() ? nullptr : units.data(), targets.size(),
                        sizeof(unit_id_t), targets.data(), sizeof(area_t), extent, random);
  }
  // Placement advances this generator itself, so a test can seed x before a call and compare it
  // afterwards.
  xorshift_t<32> random;
};

// NaN in a row means the value is not given. A factor beats the fixed value: with the 4 by 10
// figure, 0.5 * 10 gives the height 5 and 0.25 * 4 the size 1. With no factor and no size the size
// is 1. The default extent is 2.5 wide and 7.5 high.
TEST_F(SinglyPlacementTest, HeightAndSizeAreScaledByTheFigureFixedOrDefault) {
  const area_t target = cell_area(4, 3);
  const D3DXVECTOR3 centre = plovik::stratum::world_of_rect(target, 0.0f);
  struct case_t {
    const char* name;
    float height, size, height_factor, size_factor;
    unit_id_t unit;
    float expect_y, expect_size;
  } cases[] = {
      {"factors win", 3.0f, 2.0f, 0.5f, 0.25f, 7, 5.0f, 1.0f},
      {"fixed", 3.0f, 2.0f, kNone, kNone, 7, 3.0f, 2.0f},
      {"no size given", 3.0f, kNone, kNone, kNone, 7, 3.0f, 1.0f},
      {"no figure", 0.0f, 0.0f, 1.0f, 1.0f, 9, 7.5f, 2.5f},
      {"extent not known", 0.0f, 0.0f, 1.0f, 1.0f, 8, 7.5f, 2.5f},
  };
  for (const case_t& c : cases) {
    // The source is the target itself, which does not matter here: each row has a height or a
    // height factor, so the effect stays on the target's centre in x and z.
    const auto spawns = place(singly_row(1, 100, c.height, c.size, c.height_factor, c.size_factor), target,
                              {c.unit}, {target});
    ASSERT_EQ(spawns.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(spawns[0].position.x, centre.x) << c.name;
    EXPECT_FLOAT_EQ(spawns[0].position.y, c.expect_y) << c.name;
    EXPECT_FLOAT_EQ(spawns[0].position.z, centre.z) << c.name;
    EXPECT_FLOAT_EQ(spawns[0].size, c.expect_size) << c.name;
  }
  // Without a size function every target has the default extent.
  const auto bare = place(singly_row(1, 100, 0, 0, 1.0f, 1.0f), target, {7}, {target}, nullptr);
  EXPECT_FLOAT_EQ(bare[0].position.y, 7.5f);
  EXPECT_FLOAT_EQ(bare[0].size, 2.5f);
}

TEST_F(SinglyPlacementTest, WithoutHeightTheEffectLandsOnTheSourceSideAtOneToSixUnits) {
  // The source stands four cells west of the targets: the effects land on
  // their west side, within 95 degrees of the way back to the source.
  const area_t source = cell_area(0, 3), target = cell_area(4, 3);
  const D3DXVECTOR3 centre = plovik::stratum::world_of_rect(target, 0.0f);
  // Angles in this test are atan2(x, z), measured from +z towards +x, so the way back to a source
  // in the west is -pi/2.
  const float towards_source = std::atan2(-1.0f, 0.0f);  // world -x
  // A fixed seed makes the 200 draws the same on each run, so the checks on how far they spread
  // cannot fail by chance.
  random.x = 0x2545F491u;
  const std::vector<area_t> targets(200, target);
  const auto spawns = place(singly_row(1, 100, kNone, kNone, kNone, kNone), source, {}, targets);
  ASSERT_EQ(spawns.size(), targets.size());
  float widest_left = 0.0f, widest_right = 0.0f;
  for (const singly_spawn_t& spawn : spawns) {
    const float dx = spawn.position.x - centre.x, dz = spawn.position.z - centre.z;
    // The distance on the ground is fixed at 1.75; the direction and the height are what is drawn.
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 1.75f, 1e-4f);
    const float turn = turn_between(towards_source, std::atan2(dx, dz));
    // 1.6580628 is 95 degrees in radians; the small addition allows for float rounding.
    EXPECT_LE(std::fabs(turn), 1.6580628f + 1e-4f);
    widest_left = std::min(widest_left, turn);
    widest_right = std::max(widest_right, turn);
    EXPECT_GE(spawn.position.y, 1.0f);
    EXPECT_LE(spawn.position.y, 6.0f);
    EXPECT_FLOAT_EQ(spawn.size, 1.0f);
  }
  // The draws reach across the whole span on both sides.
  EXPECT_LT(widest_left, -1.5f);
  EXPECT_GT(widest_right, 1.5f);

  // The turn is drawn first, then the height, each as (x >> 1) / 2^31.
  random.x = 99u;
  // The copy is taken before the call, so its next two values are the ones the placement will
  // draw.
  xorshift_t<32> same = random;
  const float u1 = static_cast<float>(same.next()) / 2147483648.0f;
  const float u2 = static_cast<float>(same.next()) / 2147483648.0f;
  const auto first = place(singly_row(1, 100, kNone, kNone, kNone, kNone), source, {}, {target});
  const D3DXVECTOR3 from = plovik::stratum::world_of_rect(source, 0.0f);
  // The angle from source to target plus pi points back at the source. The draw then adds -95 to
  // +95 degrees, 3.3161256 being twice 1.6580628, so a draw of 0.5 lands straight towards the
  // source.
  const float yaw = std::atan2(centre.x - from.x, centre.z - from.z) + kPi + (-1.6580628f + u1 * 3.3161256f);
  EXPECT_NEAR(first[0].position.x, centre.x + 1.75f * std::sin(yaw), 1e-4f);
  EXPECT_NEAR(first[0].position.z, centre.z + 1.75f * std::cos(yaw), 1e-4f);
  // The drawn share of the default height of 10 runs from 0.1 to 0.6: a draw of 0.5 gives (0.1 +
  // 0.25) * 10 = 3.5.
  EXPECT_FLOAT_EQ(first[0].position.y, (0.1f + u2 * 0.5f) * 10.0f);
  // Equal states show that one target takes two draws from the generator, no more and no fewer.
  EXPECT_EQ(random.x, same.x);
}

// With source and target on one point both differences are 0 and atan2(0, 0) is 0. Adding pi gives
// the direction -z, which is south, and the spread of 95 degrees to each side still applies.
TEST_F(SinglyPlacementTest, OnTheSourceItselfTheEffectFacesSouth) {
  const area_t here = cell_area(4, 3);
  const D3DXVECTOR3 centre = plovik::stratum::world_of_rect(here, 0.0f);
  random.x = 7u;
  const auto spawns =
      place(singly_row(1, 100, kNone, kNone, kNone, kNone), here, {}, std::vector<area_t>(100, here));
  for (const singly_spawn_t& spawn : spawns) {
    const float turn =
        turn_between(kPi, std::atan2(spawn.position.x - centre.x, spawn.position.z - centre.z));
    EXPECT_LE(std::fabs(turn), 1.6580628f + 1e-4f);
  }
}

// Strides are distances in bytes, so both pointers can step through the same records, each from
// its own field. A stride of sizeof(unit_id_t) would read the second unit out of the first
// record's area and get 1 instead of 7.
TEST_F(SinglyPlacementTest, StridesReadUnitsAndAreasOutOfRecords) {
  // Spot records of 20 bytes: a unit id, then its area.
  struct spot_t {
    unit_id_t unit;
    area_t area;
  };
  static_assert(sizeof(spot_t) == 20);
  const spot_t spots[] = {{9, cell_area(1, 1)}, {7, cell_area(6, 2)}};
  std::vector<unit_id_t> asked;
  const size_function_t extent = [&asked](rs_volume_t& out, unit_id_t unit) {
    asked.push_back(unit);
    return extent_of(out, unit);
  };
  const auto spawns =
      place_singly(view(singly_row(1, 100, kNone, 1.0f, 1.0f, kNone)), cell_area(0, 0), &spots[0].unit, 2,
                   sizeof(spot_t), &spots[0].area, sizeof(spot_t), extent, random);
  // The extent is asked for once per target, in target order.
  EXPECT_EQ(asked, (std::vector<unit_id_t>{9, 7}));
  ASSERT_EQ(spawns.size(), 2u);
  EXPECT_FLOAT_EQ(spawns[0].position.x, plovik::stratum::world_of_rect(spots[0].area, 0).x);
  // Unit 9 has no figure and takes the default height 7.5, while unit 7 below gives its own 10;
  // the row's height factor is 1 for both.
  EXPECT_FLOAT_EQ(spawns[0].position.y, 7.5f);
  EXPECT_FLOAT_EQ(spawns[1].position.z, plovik::stratum::world_of_rect(spots[1].area, 0).z);
  EXPECT_FLOAT_EQ(spawns[1].position.y, 10.0f);

  // Without units every target is unit 0's.
  asked.clear();
  // A null unit pointer goes with a stride of 0. The extent is asked for even though this row has
  // no factor to scale by.
  place_singly(view(singly_row(1, 100, 1.0f, 1.0f, kNone, kNone)), cell_area(0, 0), nullptr, 2, 0,
               &spots[0].area, sizeof(spot_t), extent, random);
  EXPECT_EQ(asked, (std::vector<unit_id_t>{0, 0}));
}

using SinglyEffectTest = EffectsFixture;

// Flag value 1 silences the spawn and 2 uses the configured levels. Either one also sets up the
// camera and runs a step of 0 seconds while the changed levels still hold; with 0 the effect is
// made at the current levels and no step follows.
TEST_F(SinglyEffectTest, FlagsChooseTheSoundLevelsOfTheSpawn) {
  AppSettings.MasterVolume = 100;
  AppSettings.SoundVolume = 50;
  AppSettings.VoiceVolume = 25;
  AppSettings.MasterMute = AppSettings.SoundMute = AppSettings.VoiceMute = 0;
  const plovik::Interface::sound_levels_t configured = plovik::Interface::configured_sound_levels();
  // The configured level must differ from both the fixture's 7000 and 0, or the log lines could
  // not tell the three outcomes apart.
  ASSERT_NE(configured.effect, kEffectLevel);
  ASSERT_NE(configured.effect, 0);
  const std::string at_configured =
      std::to_string(configured.effect) + "/" + std::to_string(configured.voice);
  tables({singly_row(1, 101, 2.0f, 1.0f, kNone, kNone, 0), singly_row(2, 102, 2.0f, 1.0f, kNone, kNone, 1),
          singly_row(3, 103, 2.0f, 1.0f, kNone, kNone, 2), singly_row(4, 104, 2.0f, 1.0f, kNone, kNone, 3)});
  struct case_t {
    int32_t id;
    std::vector<std::string> log;
  } cases[] = {
      {1, {"effect 101 7000/6000"}},
      {2, {"effect 102 0/0", "camera", "step 0.000000 0/0"}},
      {3, {"effect 103 " + at_configured, "camera", "step 0.000000 " + at_configured}},
      // Silence wins over the configured levels.
      {4, {"effect 104 0/0", "camera", "step 0.000000 0/0"}},
  };
  const area_t area = cell_area(2, 3);
  for (const case_t& c : cases) {
    log.clear();
    run(screen().effect_at(c.id, area, 0, area));
    EXPECT_EQ(log, c.log) << "btSingly " << c.id;
    // The changed levels last only for the command; the fixture's values are back once it has run.
    EXPECT_EQ(levels(), "7000/6000");
  }
}

TEST_F(SinglyEffectTest, PlacedWhenMadeSpawnedWhenRun) {
  tables({singly_row(1, 101, 2.0f, 1.5f, kNone, kNone)});
  const area_t source = cell_area(1, 1);
  const area_t targets[] = {cell_area(2, 3), cell_area(5, 5)};
  const unit_id_t units[] = {0, 0};
  const auto command = screen().effect(1, source, units, 2, sizeof(unit_id_t), targets, sizeof(area_t));
  // Making the command spawns nothing; both effects appear when it runs.
  EXPECT_TRUE(spawned.empty());
  run(command);
  ASSERT_EQ(spawned.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const D3DXVECTOR3 centre = plovik::stratum::world_of_rect(targets[i], 0.0f);
    const request_t& r = spawned[i].request;
    EXPECT_EQ(r.id, 101);
    EXPECT_FLOAT_EQ(r.position[0], centre.x);
    EXPECT_FLOAT_EQ(r.position[1], 2.0f);
    EXPECT_FLOAT_EQ(r.position[2], centre.z);
    EXPECT_FLOAT_EQ(r.size, 1.5f);
    EXPECT_EQ(r.delay, 0.0);
    // The bitwise or is 0 only if both parameters are 0.
    EXPECT_EQ(r.params[0] | r.params[1], 0);
  }

  // No record, no targets, no count: a command that does nothing.
  spawned.clear();
  // run() also asserts that there is a command and that it finishes at once, so these three cases
  // must not return null.
  run(screen().effect(2, source, units, 2, sizeof(unit_id_t), targets, sizeof(area_t)));
  run(screen().effect(1, source, units, 0, sizeof(unit_id_t), targets, sizeof(area_t)));
  run(screen().effect(1, source, units, 2, sizeof(unit_id_t), nullptr, sizeof(area_t)));
  EXPECT_TRUE(spawned.empty());
}

// With both factors of the row at 1, the request shows the figure's extent unchanged. For the
// slime that is the figure scale times 0.5 * 0.5 in width and 0.5 * 4 in height, so a figure scale
// of 1 would give the size 0.25 and the height 2.
TEST_F(SinglyEffectTest, TheFacadeScalesByTheFigureAndItsRecord) {
  // Slime: record scale 0.5, width factor 0.5, height factor 4. Sprite:
  // record scale 2, no factors (they count as 1).
  tables({singly_row(1, 101, kNone, kNone, 1.0f, 1.0f)});
  const auto slime = figures.add(11, actor_rows::kSlime, {4, 3});
  const auto sprite = figures.add(12, actor_rows::kSprite, {6, 3});
  ASSERT_TRUE(slime && sprite);
  run(screen().effect(1, cell_area(0, 0), 11, cell_area(4, 3)));
  run(screen().effect(1, cell_area(0, 0), 12, cell_area(6, 3)));
  ASSERT_EQ(spawned.size(), 2u);
  const auto [slime_x, slime_y] = slime->figure_scale();
  EXPECT_FLOAT_EQ(spawned[0].request.size, slime_x * 0.5f * 0.5f);
  EXPECT_FLOAT_EQ(spawned[0].request.position[1], slime_y * 0.5f * 4.0f);
  const auto [sprite_x, sprite_y] = sprite->figure_scale();
  EXPECT_FLOAT_EQ(spawned[1].request.size, sprite_x * actor_rows::kSpriteScale);
  EXPECT_FLOAT_EQ(spawned[1].request.position[1], sprite_y * actor_rows::kSpriteScale);
}

TEST_F(SinglyEffectTest, TheFlashNumberStartsTheShortWhiteFlash) {
  tables({singly_row(1, plovik::Interface::kBombFlashEffect, 1.0f, 1.0f, kNone, kNone)});
  run(screen().effect_at(1, cell_area(1, 1), 0, cell_area(2, 2)));
  // The flash number does not reach the effect factory; the white box on the core appears instead.
  EXPECT_TRUE(spawned.empty());
  ASSERT_NE(flash_box(), nullptr);
  const flash_times_t times = time_flash();
  // time_flash steps frames of 0.01 s and notes each moment at the end of a frame, so a measured
  // span can be off by a frame; the tolerance covers that.
  EXPECT_NEAR(times.fading - times.white, 0.11, 0.025);
  EXPECT_NEAR(times.gone - times.fading, 0.29, 0.025);
}

TEST_F(SinglyEffectTest, OnActorTakesTheFigureWhereItStandsWhenRun) {
  tables({singly_row(1, 101, 2.0f, 3.0f, kNone, kNone), singly_row(2, 102, kNone, kNone, kNone, kNone)});
  const auto figure = figures.add(11, actor_rows::kSlime, {4, 3});
  ASSERT_TRUE(figure);
  const auto command = screen().effect_on_actor(1, 11);
  // Moving the figure after the command is made tells the two moments apart: the effect must use
  // the new place.
  figure->set_base_position(D3DXVECTOR3(1.0f, 0.5f, -2.0f));
  run(command);
  // A record without height and size leaves the point and a size of 1; a
  // unit without a figure gives the zero point.
  run(screen().effect_on_actor(2, 11));
  run(screen().effect_on_actor(1, 99));
  run(screen().effect_on_actor(3, 11));
  // Four commands ran but three effects exist, because the table has no record 3.
  ASSERT_EQ(spawned.size(), 3u);
  const D3DXVECTOR3 at = figure->position;
  EXPECT_FLOAT_EQ(spawned[0].request.position[0], at.x);
  EXPECT_FLOAT_EQ(spawned[0].request.position[1], at.y + 2.0f);
  EXPECT_FLOAT_EQ(spawned[0].request.position[2], at.z);
  EXPECT_FLOAT_EQ(spawned[0].request.size, 3.0f);
  EXPECT_FLOAT_EQ(spawned[1].request.position[1], at.y);
  EXPECT_FLOAT_EQ(spawned[1].request.size, 1.0f);
  EXPECT_FLOAT_EQ(spawned[2].request.position[0], 0.0f);
  // Only the record's height of 2 is added to the zero point.
  EXPECT_FLOAT_EQ(spawned[2].request.position[1], 2.0f);
  EXPECT_FLOAT_EQ(spawned[2].request.position[2], 0.0f);
}

TEST_F(SinglyEffectTest, TheGameDataResetDropsBothTables) {
  tables({singly_row(1, 101, 1.0f, 1.0f, kNone, kNone)}, {effect_row(1, 201)});
  // The lookups come first to prove that both tables serve their rows before the reset.
  ASSERT_TRUE(plovik::data::find_singly_record(1));
  ASSERT_TRUE(plovik::data::find_effect_record(1));
  plovik::data::reset_all_tables();
  EXPECT_TRUE(plovik::data::get_table(plovik::data::table_id::singly).stale);
  EXPECT_TRUE(plovik::data::get_table(plovik::data::table_id::effect).stale);
  // Stale does not mean lost: the lookup finds the row again without another call to tables().
  EXPECT_TRUE(plovik::data::find_singly_record(1));
}

}  // namespace singly_effect_test
