// The cave of the sample scene: the reader reads up to the choice, where the
// player takes 洞窟 with the keyboard alone (three quick taps of the down key
// and Enter, each pressed and released inside one frame). The scene sets the
// dungeon's first floor up and populates it as a floor script does: while its
// page waits the battle floor runs, its grid has the generated floor's size
// and rooms, the field of the floor's folder is loaded, the player stands on
// an open cell (as the script rows tell it), ヒナタ beside the player, and the
// floor holds as many enemies as its record allows and the script printed;
// then the scene releases the battle and goes on to its record page with no
// battle left.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "battle/battle_holder.h"
#include "battle/mode/battle_mode.h"
#include "battle/unit/valet_unit.h"
#include "data/game_state.h"
#include "menu/menu.h"
#include "platform/base/debug_output.h"
#include "road_support.h"
#include "script/api/floor_functions.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/scenario_state.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

namespace floor_road_test {

namespace battle = plovik::battle;
namespace stratum = plovik::stratum;
namespace player = sample_road::player;

constexpr int kFrameLimit = 5000;
constexpr int32_t kCave = 3;  // the fourth place of the choice
constexpr int32_t kHinata = 0x101;
constexpr char kPopulated[] = "trial: floor populated, enemies ";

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
  // The populated floor.
  int32_t player_x = INT32_MIN, player_z = INT32_MIN;
  bool player_on_open_cell = false;
  int32_t hinata_distance = -1;  // Chebyshev, cells; -1 when ヒナタ is not on the floor
  int32_t enemies = -1;          // BTL_GetEnemyCount's row
  int32_t enemy_min = 0, enemy_max = 0;
};
floor_road_t floor_road;
// What the scripts print (the debugger output).
std::string printed;

battle::system_t::implement_t* floor_battle() {
  return dynamic_cast<battle::system_t::implement_t*>(battle::current_system());
}

// A floor row's number answer, called as a script calls it (no arguments).
int32_t row_answer(const char* name) {
  for (const auto& row : plovik::script_api::FloorFunctions()) {
    if (std::strcmp(row.name, name) != 0) continue;
    lua_State* lua = luaL_newstate();
    const int results = row.function(lua);
    const int32_t answer = results == 1 && lua_isnumber(lua, -1) ? static_cast<int32_t>(lua_tointeger(lua, -1))
                                                                  : INT32_MIN;
    lua_close(lua);
    return answer;
  }
  ADD_FAILURE() << "no floor row " << name;
  return INT32_MIN;
}

// What the road reads of the populated floor while its page waits.
void read_population(floor_road_t& s, battle::system_t::implement_t& floor) {
  s.player_x = row_answer("BTL_GetPlayerX");
  s.player_z = row_answer("BTL_GetPlayerZ");
  s.enemies = row_answer("BTL_GetEnemyCount");
  const plovik::data::floor_record_t record = floor.floor_record();
  if (record) {
    s.enemy_min = record.enemy_min();
    s.enemy_max = record.enemy_max();
  }
  const auto player = floor.player();
  if (!player || !floor.stratum->built()) return;
  // The script cell is the battle's less its border of two.
  const stratum::grid_point_t cell{s.player_x + 2, s.player_z + 2};
  s.player_on_open_cell = cell.x == player->cells.x0 && cell.y == player->cells.y0 &&
                          floor.stratum->cell(stratum::cell_index(cell)).open != 0;
  if (const auto hinata = floor.valet_by_race(kHinata, false))
    s.hinata_distance = std::max(std::abs(hinata->cells.x0 - player->cells.x0),
                                 std::abs(hinata->cells.y0 - player->cells.y0));
}

// The enemy count the script printed, or -1.
int32_t printed_enemies() {
  const size_t at = printed.find(kPopulated);
  if (at == std::string::npos) return -1;
  return std::atoi(printed.c_str() + at + std::strlen(kPopulated));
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
        read_population(s, *floor);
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

  // The population: the party on the floor, the floor's own number of enemies.
  EXPECT_TRUE(s.player_on_open_cell) << "the player at (" << s.player_x << ", " << s.player_z << ")";
  EXPECT_EQ(s.hinata_distance, 1) << "ヒナタ stands next to the player";
  EXPECT_GE(s.enemy_min, 1) << "the sample floor's record gives its enemy count range";
  EXPECT_GE(s.enemies, s.enemy_min);
  EXPECT_LE(s.enemies, s.enemy_max);
  EXPECT_EQ(printed_enemies(), s.enemies) << printed;
  EXPECT_TRUE(s.battle_left);
}

}  // namespace floor_road_test
