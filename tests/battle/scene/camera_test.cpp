// The camera calls: the look back at the player, the framing of the bosses or
// of a point near the player, the skip input, a narrow screen and the boss
// light that the next look at the player ends.
#include <cfloat>
#include <cmath>

#include "core/layer3d/layer3d.h"
#include "floor_start_fixture.h"
#include "scene_fixture.h"

namespace camera_test {

using namespace floor_start_fixture;

// Stands for "not given". NaN compares unequal even to itself, so the tests compare the printed
// commands, where it reads "nan".
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The nine values after the boss flag, NaN unless given.
struct boss_values_t {
  float dx = kNaN, dy = kNaN, dz = kNaN, angle1 = kNaN, angle2 = kNaN, distance = kNaN, fov = kNaN,
        brightness = kNaN, duration = kNaN;
  std::array<float, 9> array() const {
    // The order is the contract with look_boss, which takes the values by position. All are
    // floats, so two swapped entries would still compile.
    return {dx, dy, dz, angle1, angle2, distance, fov, brightness, duration};
  }
};

class CameraTest : public FloorStartTest {
 protected:
  // The commands that ran after clear_pending, as "name arguments".
  std::vector<std::string> after_clear() const {
    std::vector<std::string> out;
    bool seen = false;
    for (const auto& r : screen_->records) {
      if (r.name == "clear_pending") {
        seen = true;
        // Each clear_pending starts the list again, so a test with several camera calls sees the
        // commands of the last one.
        out.clear();
        continue;
      }
      if (seen && r.name != "callback") out.push_back(r.name + " " + r.arguments);
    }
    return out;
  }
  // A boss of one cell at `at` with the given HP.
  void put_boss(grid_point_t at, double hp) {
    auto boss = put_unit(kEnemy, at, battle::unit::type_word::kBoss);
    // Set on the finished unit, so that a test can choose a value below 1 and have a boss that
    // does not count as alive.
    boss->hp_value = hp;
  }
  // 0x80 is the bit DirectInput sets in a key's byte while the key is down.
  void hold_ctrl(bool down) { devices_.keys[DIK_LCONTROL] = down ? 0x80 : 0; }
};

TEST_F(CameraTest, LookPlayerEndsOffsetsAndFovAndLooksAtThePlayersArea) {
  EXPECT_TRUE(mode_->look_player(2.0f));
  const auto* clear = find("clear_pending");
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->queue, 'a');
  // Queue 0 marks a command that has not been started yet; clear_pending is already on 'a'.
  EXPECT_EQ(find("camera_lens")->queue, 0) << "everything waits for clear_pending";
  screen_->finish_all();
  // The area is the player's single cell, from (6, 6) to the corner (7, 7).
  EXPECT_EQ(after_clear(), (std::vector<std::string>{"camera_lens nan, nan, 2", "camera_view 0, 0, 0, 2",
                                                     "look_at_area (6 6 7 7), nan, 2"}));

  remove_player();
  // false reports the missing player, but the camera is still sent on, to the origin.
  EXPECT_FALSE(mode_->look_player(1.0f));
  screen_->finish_all();
  EXPECT_EQ(after_clear().back(), "look_at (0 0 0), 1");
}

TEST_F(CameraTest, WithoutATimeTheOffsetsTakeOneAndAHalfDistanceDurations) {
  ASSERT_NE(mode_->layer, nullptr);
  // The third rate is the one for the distance: 1.5 × 2.0 gives the 3 expected below, where the
  // others would give 0.75 and 0.375. The lens command gets no time of its own and stays nan.
  mode_->layer->view->default_rates.view = {0.5f, 0.25f, 2.0f};
  mode_->look_player(kNaN);
  screen_->finish_all();
  EXPECT_EQ(after_clear()[1], "camera_view 0, 0, 0, 3");
  EXPECT_EQ(after_clear()[0], "camera_lens nan, nan, nan");
}

TEST_F(CameraTest, CtrlHeldGivesEveryCameraCommandTheTimeZero) {
  hold_ctrl(true);
  mode_->look_player(2.0f);
  screen_->finish_all();
  // The time is the last argument, so comparing the final three characters is enough: ", 0" cannot
  // match a time such as 10.
  for (const std::string& c : after_clear()) EXPECT_EQ(c.substr(c.size() - 3), ", 0") << c;

  boss_values_t v;
  v.angle1 = 0.5f;
  v.fov = 0.4f;
  v.duration = 3.0f;
  EXPECT_TRUE(mode_->look_boss(0, v.array()));
  screen_->finish_all();
  const auto commands = after_clear();
  // The look, the angle and the field of view make one command each, so the loop covers all three
  // kinds.
  ASSERT_EQ(commands.size(), 3u);
  for (const std::string& c : commands) EXPECT_EQ(c.substr(c.size() - 3), ", 0") << c;
  hold_ctrl(false);

  // The scenario's skip mode counts only while a "Script" process is on top.
  battle::scenario_table().skip_mode = [] { return true; };
  mode_->look_player(2.0f);
  screen_->finish_all();
  for (const std::string& c : after_clear()) EXPECT_EQ(c.substr(c.size() - 3), ", 2") << c;
}

TEST_F(CameraTest, FramingTheBossesWithoutALiveBossQueuesNothing) {
  const size_t before = screen_->records.size();
  boss_values_t v;
  // A brightness is given so that a light would be made if the framing went ahead; boss_light
  // staying null then means something.
  v.brightness = 1.0f;
  EXPECT_FALSE(mode_->look_boss(1, v.array()));
  put_boss({3, 4}, 0.5);
  EXPECT_FALSE(mode_->look_boss(1, v.array())) << "a boss below 1 HP does not count";
  EXPECT_EQ(screen_->records.size(), before) << "not even clear_pending";
  EXPECT_EQ(mode_->boss_light, nullptr);
}

TEST_F(CameraTest, FramingTheBossesAimsAtTheCentreOfTheirCorners) {
  // Two bosses: cells (2, 4) and (8, 8); the centre of the eight corners is (5, 6).
  put_boss({2, 4}, 10.0);
  put_boss({8, 8}, 10.0);
  put_unit(kEnemy, {12, 12}, 0);  // no boss
  boss_values_t v;
  // dx counts in cells and moves the centre from x 5 to 6; dy 2 becomes the height 2 × 5 = 10; dz
  // is not given, so y stays 6. The enemy at (12, 12) would pull the centre away if it counted.
  v.dx = 1.0f;
  v.dy = 2.0f;
  v.duration = 1.0f;
  EXPECT_TRUE(mode_->look_boss(1, v.array()));
  screen_->finish_all();
  // x 6 and y 6 on the 13 x 14 grid: world x (6 - 6.5) × 5, z (7 - 1 - 6) × 5; y 5 × dy.
  EXPECT_EQ(after_clear(), std::vector<std::string>{"look_at (-2.5 10 0), 1"});
}

TEST_F(CameraTest, BossZeroAimsAtTheCachedPlayerOrAtTheGivenPoint) {
  boss_values_t v;
  v.duration = 1.0f;
  // player_ref is a cache that player() fills. With it empty the aim is the origin, although a
  // player stands on the floor.
  ASSERT_TRUE(mode_->player_ref.expired());
  mode_->look_boss(0, v.array());
  screen_->finish_all();
  EXPECT_EQ(after_clear(), std::vector<std::string>{"look_at (0 0 0), 1"}) << "the unit map is not searched";

  // Without a boss, dx and dz are world coordinates and go into the command unchanged, not as
  // cells from a centre.
  v.dx = 4.0f;
  v.dz = -3.0f;
  mode_->look_boss(0, v.array());
  screen_->finish_all();
  EXPECT_EQ(after_clear(), std::vector<std::string>{"look_at (4 0 -3), 1"});

  ASSERT_NE(mode_->player(), nullptr);  // caches the player
  // Each axis is settled by itself: x is not given and comes from the cached player, while z keeps
  // the -3 set above.
  v.dx = kNaN;
  v.dy = 7.0f;
  mode_->look_boss(0, v.array());
  screen_->finish_all();
  // The player's cell (6, 6) on the 13 x 14 grid: world x (6 - 6.5) × 5; y and z as given.
  EXPECT_EQ(after_clear(), std::vector<std::string>{"look_at (-2.5 7 -3), 1"});
}

TEST_F(CameraTest, OffsetsAndFieldOfViewAndTheNarrowScreen) {
  struct case_t {
    const char* name;
    int32_t width, height;
    float distance;
    float duration;
    std::vector<std::string> expected;
  } const cases[] = {
      {"wide, distance set",
       1280,
       720,
       20.0f,
       1.0f,
       {"look_at (", "camera_view nan, nan, 20, 1", "camera_lens 0.6, nan, 1"}},
      {"4:3, distance set: widened",
       1024,
       768,
       20.0f,
       1.0f,
       {"look_at (", "camera_view nan, nan, 20, 1", "camera_lens 0.69282"}},
      {"4:3, no distance: as given", 1024, 768, kNaN, 1.0f, {"look_at (", "camera_lens 0.6, nan, 1"}},
      {"no duration: two distance durations",
       1280,
       720,
       kNaN,
       kNaN,
       {"look_at (", "camera_lens 0.6, nan, 4"}},
  };
  // The first two rates are 1, so the 4 in the last case can come from the distance rate alone: 2
  // × 2.0.
  mode_->layer->view->default_rates.view = {1.0f, 1.0f, 2.0f};
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenWidth = c.width;
    ScreenHeight = c.height;
    boss_values_t v;
    v.distance = c.distance;
    // The 4:3 case expects 0.69282, which is 0.6 × √(4/3). It applies when a distance is given
    // too; without one 0.6 stays.
    v.fov = 0.6f;
    v.duration = c.duration;
    mode_->look_boss(0, v.array());
    screen_->finish_all();
    const auto commands = after_clear();
    ASSERT_EQ(commands.size(), c.expected.size());
    for (size_t i = 0; i < commands.size(); ++i)
      EXPECT_EQ(commands[i].rfind(c.expected[i], 0), 0u) << commands[i] << " / " << c.expected[i];
  }
}

TEST_F(CameraTest, TheBossLightLastsUntilTheNextLookAtThePlayer) {
  boss_values_t v;
  v.brightness = 0.75f;
  v.distance = 10.0f;
  v.duration = 1.0f;
  mode_->look_boss(0, v.array());
  screen_->finish_all();
  ASSERT_EQ(start_screen_->lights.size(), 1u);
  const D3DLIGHT9& light = start_screen_->lights[0];
  EXPECT_EQ(light.Type, D3DLIGHT_POINT);
  EXPECT_FLOAT_EQ(light.Diffuse.r, 0.75f);
  EXPECT_FLOAT_EQ(light.Diffuse.a, 1.0f);
  // A distance of 10 gives a range of 100. With attenuation 0 and 1 the light falls off as one
  // over the distance.
  EXPECT_FLOAT_EQ(light.Range, 100.0f);
  EXPECT_FLOAT_EQ(light.Attenuation0, 0.0f);
  EXPECT_FLOAT_EQ(light.Attenuation1, 1.0f);
  EXPECT_EQ(arguments("light"), "set, light, 0.5, 0.5");
  ASSERT_NE(mode_->boss_light, nullptr);
  // A weak pointer watches the token without prolonging its life, so the test can see when the
  // last owner lets go.
  const std::weak_ptr<int> token = mode_->boss_light;

  // A second framing keeps the same token; a huge distance caps the range.
  v.distance = 1e30f;
  mode_->look_boss(0, v.array());
  screen_->finish_all();
  EXPECT_EQ(mode_->boss_light, token.lock());
  // The square root of FLT_MAX is the largest range Direct3D 9 accepts for a light, so a distance
  // of 1e30 ends there.
  EXPECT_FLOAT_EQ(start_screen_->lights.back().Range, std::sqrt(FLT_MAX));

  // The mode gives up its token at once, but the queued callback still owns it. The boss lighting
  // therefore lasts until that callback has run.
  mode_->look_player(1.0f);
  EXPECT_EQ(mode_->boss_light, nullptr);
  EXPECT_FALSE(token.expired()) << "the callback node holds it until it runs";
  screen_->finish_all();
  EXPECT_TRUE(token.expired()) << "the boss lighting ends";
}

}  // namespace camera_test
