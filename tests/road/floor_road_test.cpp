// The cave of the sample scene: the reader reads up to the choice, where the
// player takes 洞窟 with the keyboard alone (three quick taps of the down key
// and Enter, each pressed and released inside one frame). The scene sets the
// dungeon's first floor up as a floor script does: while its page waits the
// battle floor runs, its grid has the generated floor's size and rooms, and
// the field of the floor's folder is loaded; then the scene releases the
// battle and goes on to its record page with no battle left.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_holder.h"
#include "battle/mode/battle_mode.h"
#include "data/game_state.h"
#include "menu/menu.h"
#include "platform/base/debug_output.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/scenario_state.h"
#include "stratum/grid/stratum.h"

namespace floor_road_test {

namespace battle = plovik::battle;
namespace stratum = plovik::stratum;
namespace player = sample_road::player;

constexpr int kFrameLimit = 5000;
constexpr int32_t kCave = 3;  // the fourth place of the choice

struct floor_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  int downs = 0;
  int32_t result = -1;
  bool running_while_set_up = false;
  bool visible = false;
  bool field_loaded = false;
  uint32_t width = 0, height = 0;
  int rooms = 0;
  bool ready_printed = false;
  bool battle_left = false;
};
floor_road_t floor_road;
// What the scripts print (the debugger output).
std::string printed;

battle::system_t::implement_t* floor_battle() {
  return dynamic_cast<battle::system_t::implement_t*>(battle::current_system());
}

void after_drawing() {
  floor_road_t& s = floor_road;
  ++s.frames;
  if (s.frames == kFrameLimit) sample_road::close_game();
  if (s.wait > 0) {
    --s.wait;
    return;
  }
  const ScenarioRunState& state = Scenario();
  switch (s.phase) {
    case 0:  // every page up to the choice
      if (ChoiceState().choice_shown && dynamic_cast<CSelectMenu*>(CMenu::Active())) {
        s.wait = 20;
        s.phase = 1;
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 1:  // down to 洞窟, a quick tap a frame, then Enter
      if (s.downs < kCave) {
        player::tap(VK_DOWN);
        ++s.downs;
      } else {
        player::tap(VK_RETURN);
        s.phase = 2;
      }
      break;
    case 2:  // the cave's first page, then the floor's page
      if (battle::system_t::implement_t* floor = floor_battle(); floor && state.message_wait) {
        s.result = GetScriptVar("Result");
        s.running_while_set_up = plovik::data::battle_floor_running();
        s.visible = battle::battle_holder && battle::battle_holder->visible;
        s.field_loaded = floor->layer && floor->layer->field != nullptr;
        if (const stratum::implement_t* grid = floor->stratum->implementation()) {
          s.width = grid->width;
          s.height = grid->height;
          s.rooms = static_cast<int>(grid->room_rects.size());
        }
        s.ready_printed = printed.find("trial: floor ready") != std::string::npos;
        sample_road::advance = true;
        s.phase = 3;
      } else if (state.message_wait && !ChoiceState().choice_shown) {
        sample_road::advance = true;
      }
      break;
    case 3:  // read on; released, the record page follows with no battle left
      if (!battle::battle_holder && state.message_wait) {
        s.battle_left = !floor_battle() && !plovik::data::battle_floor_running();
        sample_road::close_game();
        s.phase = 4;
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    default:
      break;
  }
}

TEST(FloorRoad, TheCavesFirstFloorIsSetUpAndLeftAgain) {
  floor_road = floor_road_t{};
  printed.clear();
  platform::set_debug_output_hook([](std::string_view text) { printed += text; });
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  platform::set_debug_output_hook(nullptr);
  const floor_road_t& s = floor_road;
  ASSERT_LT(s.frames, kFrameLimit) << "the road stopped in phase " << s.phase << "; printed: " << printed;
  ASSERT_EQ(s.phase, 4);

  EXPECT_EQ(s.result, kCave) << "the keyboard took 洞窟";
  EXPECT_TRUE(s.ready_printed) << printed;
  EXPECT_TRUE(s.running_while_set_up);
  EXPECT_TRUE(s.visible);
  EXPECT_TRUE(s.field_loaded) << "the floor's folder gave the 3-D layer its field";
  // The sample's first floor is generated from the usual room row: five by
  // five blocks of ten to thirteen cells and their walls (the small floor
  // would be two by two, the boss hall one room).
  EXPECT_GE(s.width, 50u);
  EXPECT_LE(s.width, 75u);
  EXPECT_GE(s.height, 50u);
  EXPECT_LE(s.height, 75u);
  EXPECT_GE(s.rooms, 2);
  EXPECT_TRUE(s.battle_left);
}

}  // namespace floor_road_test
