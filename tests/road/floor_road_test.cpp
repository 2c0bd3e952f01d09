// The cave of the sample scene: the reader reads up to the choice, where the
// player takes 洞窟 with the keyboard alone (three quick taps of the down key
// and Enter, each pressed and released inside one frame). The scene sets the
// dungeon's first floor up and populates it as a floor script does: while its
// page waits the battle floor stands, its grid has the generated floor's size
// and rooms, the field of the floor's folder is loaded, the player stands on
// an open cell (as the script rows tell it), ヒナタ beside the player, and the
// floor holds as many enemies as its record allows (and the コボルト put
// beside the start) and the script printed; the scripts' operation guide
// stands over those pages and is gone once the floor runs.
// Then the floor runs and takes the player's keys through the window, as a
// person presses them: with the turn key (Tab) held each arrow turns the
// player and its figure that way; a lone tap of Space opens the camp's floor
// menu, which Escape and a right click close; the floor's caption names the
// dungeon and the HP gauge shows the player's HP; F2 opens the manual panel and
// closes it, and Escape closes it without opening the menu under it; Space
// held while Enter is pressed is the
// stand role's and opens no menu when it comes up: the player waits a turn.
// Then the player stands still with the pass key (Space held, Enter tapped)
// until an enemy stands next to it (at most 40 turns: the コボルト the script
// put beside the start is there at once) and a blow lands, the enemy's on the
// player or ヒナタ's on the enemy; turns toward an enemy beside it and attacks
// it with Enter, walks two cells with held arrows and back, waits ten turns
// with the pass key (hunger and TP are counted), walks five cells away along
// the floor's route, after which ヒナタ is back within two cells within three
// turns; walks
// onto the alarm trap the script laid (its figure, its indicator on the
// floor and the only one there, hidden until then, fades
// in, the floor is alarmed and every enemy on it alerted), and walks to the
// stairs along the floor's route; the stairs ask whether to leave, the
// player answers yes, the floor has its result (the latest result {4, next})
// and its controller ends itself; the scene prints that the floor was left
// (the road puts an operation guide up then, which the battle's release
// closes), then the player closes the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/main_settings.h"
#include "battle/battle_holder.h"
#include "battle/floor_operations.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/turn/turn.h"
#include "battle/mode/battle_mode.h"
#include "battle/radar_widget.h"
#include "battle/scene/main.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/player_points.h"
#include "battle/unit/valet_unit.h"
#include "battle/interface/caption/caption_drawer.h"
#include "battle/interface/cockpit/cockpit.h"
#include "battle/interface/guide/operation_guides.h"
#include "battle/interface/manual/manual.h"
#include "battle/interface/panels/pc_drawer.h"
#include "battle/interface/screen/implement.h"
#include "battle/interface/screen/screen.h"
#include "battle_boxes.h"
#include "battle_options.h"
#include "camp/facilities/facilities.h"
#include "data/game_state.h"
#include "data/script_variables.h"
#include "effect/base/effect_table.h"
#include "effect/catalogue/trap/trap.h"
#include "floor_camera.h"
#include "floor_figures.h"
#include "floor_roads.h"
#include "floor_turns.h"
#include "floor_walk.h"
#include "menu/menu.h"
#include "party_camp.h"
#include "platform/base/debug_output.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/scenario_state.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/stratum.h"

void register_camp();

namespace floor_road_test {

namespace battle = plovik::battle;
namespace stratum = plovik::stratum;
namespace player = sample_road::player;
namespace camp = plovik::camp;

constexpr int kFrameLimit = 5000;
constexpr int32_t kCave = 3;  // the fourth place of the choice
constexpr int32_t kHinata = 0x101;
constexpr char kPopulated[] = "trial: floor populated, enemies ";
constexpr char kEnded[] = "trial: floor left, result 4 ";
// Frames a key waits for its effect before the road gives up on it.
constexpr int kPatience = 120;
// A turn whose actions all play: each unit's motion, hits and falls in turn
// (the player's swing, the valet's and the enemies' answers).
constexpr int kTurnPatience = 12 * 60;
// The code of the exit of kind "next".
constexpr int32_t kNextExit = static_cast<int32_t>(0x80000001u);
// The alarm trap the script lays.
constexpr int32_t kAlarmTrap = 0x01000003;
// Blows and waits a walk may take to get past the enemies.
constexpr int kFightLimit = 60;
constexpr int kWayWaitLimit = 80;
// Turns the player stands still waiting for an enemy to come up to it.
constexpr int kStandLimit = 40;
// The walk away from ヒナタ, and the turns she has to close up again.
constexpr int kWalkAwaySteps = 5;
constexpr int kCatchUpTurns = 3;
// The label looks back at the player with a lag of 20 frames: the camera
// closes 1/21 of the way each 1/60 s, so the framing's 14 units of distance
// are within 0.05 after 116 frames.
constexpr int kCameraSettleLimit = 180;

// An arrow pressed with the turn key held, and the facing it gives (the
// 8-way codes: 0 north, then clockwise).
struct turn_case_t {
  int key;
  const char* name;
  bool held;  // held for a few frames, else pressed and released inside one frame
  int32_t facing;
};
constexpr turn_case_t kTurns[] = {{VK_RIGHT, "right, held", true, 2},
                                  {VK_DOWN, "down, held", true, 4},
                                  {VK_LEFT, "left, a quick tap", false, 6},
                                  {VK_UP, "up, a quick tap", false, 0}};
constexpr size_t kTurnCount = std::size(kTurns);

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
  // The populated floor.
  int32_t player_x = INT32_MIN, player_z = INT32_MIN;
  bool player_on_open_cell = false;
  int32_t hinata_distance = -1;  // Chebyshev, cells; -1 when ヒナタ is not on the floor
  int32_t enemies = -1;          // BTL_GetEnemyCount's row
  int32_t enemy_min = 0, enemy_max = 0;
  // The running floor.
  bool controller_made = false;
  bool controller_ready = false;
  bool screen_in_use = false;  // the floor shows through the battle screen
  // The label's framing while its pages are read: the view swung away from
  // the field's and a light on.
  float framing_yaw = 0.0f;
  int framing_lights = 0;
  // Frames the camera took, once the floor ran, to rest behind the player
  // again with the light gone; -1 when it had not within the limit.
  int camera_settle_frames = -1;
  sample_road::camera_rest_t camera_left{};
  // The figures once the camera rested: the units without one, and how many
  // pixels where the player's figure stands change when every figure is held
  // invisible for a frame (-1 when they could not be read).
  std::vector<uint32_t> figureless;
  int figures_checked = 0;
  std::vector<D3DCOLOR> with_figures;
  std::vector<std::shared_ptr<double>> figures_hidden;
  int figure_pixels = -1;
  // The player's footer gauge as the figures stand, and the footers' texts
  // before and after the battle options turn battle texts off.
  sample_road::player_gauge_t gauge;
  int texts_before = -1, texts_after = -1;
  int32_t text_visible_before = -1, text_visible_after = -1;
  // A camera move and a light left running when the floor is released.
  std::shared_ptr<void> light_owner;
  std::weak_ptr<plovik::driver::container_t> left_queue;
  bool camera_move_left = false;
  bool queue_gone_after_release = false;
  bool default_screen_after_release = false;
  int32_t facing_before = INT32_MIN;
  size_t turn = 0;
  int32_t facings[kTurnCount] = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  // How the player's figure stood after each turn.
  sample_road::figure_facing_t figure_turns[kTurnCount];
  bool menu_after_turns = false;  // a camp came up while Tab was used
  bool menu_opened = false;       // by the lone Space
  bool escape_closed = false;
  bool menu_opened_again = false;
  bool right_click_closed = false;
  bool menu_after_stand = false;  // a camp came up after Space held with Enter
  // Walking: the key held for the step under way, the cell it started from,
  // the steps of the leg taken.
  int walk_key = 0;
  int32_t walk_direction = -1;
  int32_t walk_from = -1;
  int legs_steps = 0;
  // The first step out: the frame its rules' move was seen, its cell, and the
  // frames until the figure stood on that cell (-1 until then).
  int step_seen_at = -1;
  sample_road::floor_walk::point_t step_cell{-1, -1};
  int step_frames = -1;
  int32_t side = -1;  // the direction of the two cells walked out
  // The player's cell as the script functions give it (X, Z).
  std::pair<int32_t, int32_t> start{INT32_MIN, INT32_MIN};
  std::pair<int32_t, int32_t> out{INT32_MIN, INT32_MIN};
  std::pair<int32_t, int32_t> back{INT32_MIN, INT32_MIN};
  int32_t start_turn = -1, out_turn = -1;
  // The attack.
  uint32_t enemy_id = 0;
  int32_t enemy_direction = -1;
  double enemy_hp_before = -1, enemy_hp_after = -1;
  double player_hp_before = -1, player_hp_after = -1;
  int32_t attack_turns = -1;  // the turns the attack took
  // The ten waits.
  int waits = 0;
  int32_t wait_turn_before = -1, wait_turn_after = -1;
  int32_t tp_before = -1, tp_after = -1;
  int32_t hunger_before = -1, hunger_after = -1;
  // Standing still until an enemy stands next to the player and a blow
  // lands: the turns waited, the enemy, and the HP lost meanwhile.
  int stand_turns = 0;
  double stand_player_hp = -1;
  std::map<uint32_t, double> stand_enemy_hp;  // each living enemy's HP as the stand began
  uint32_t comer_id = 0;                      // the enemy next to the player
  int32_t comer_race = 0;
  bool player_hurt = false;  // by an enemy's blow while standing
  bool enemy_hurt = false;   // by ヒナタ's bite while the player stood
  bool player_fell = false;
  // The walk away and ヒナタ's catching up.
  plovik::stratum::grid_point_t away_goal{-1, -1};
  int away_steps = 0;
  int32_t away_turn = -1;
  int catch_up_turns = -1;        // the turns ヒナタ took to be within two cells again
  int32_t hinata_apart_end = -1;  // her distance when the road stopped watching
  // Getting past the enemies on a walk: a blow under way (its direction and
  // frames), a wait under way (its frame), the step held, and the counts.
  int32_t fight_direction = -1;
  int fight_frames = 0;
  int way_wait = 0;
  int held_frames = 0;
  int fights = 0;
  int way_waits = 0;
  // The way to the alarm trap, and what stepping on it did.
  plovik::stratum::grid_point_t alarm_cell{-1, -1};
  int alarm_steps = 0;
  bool on_alarm = false;
  // The alarm trap's figure: its opacity as the player set off toward it,
  // the frames it was seen part-way faded in, and whether it became opaque.
  uint32_t alarm_trap_id = 0;
  double trap_opacity_before = -1;
  int trap_fade_frames = 0;
  bool trap_faded_in = false;
  // The trap indicators standing on the floor before it went off and once
  // its figure had faded in (the alarm trap's figure is its indicator).
  int indicators_before = -1;
  int indicators_shown = 0;
  bool alarmed_before = true;
  bool alarmed = false;
  int enemies_on_floor = 0;
  int enemies_alerted = 0;
  // The way to the stairs.
  plovik::stratum::grid_point_t exit_cell{-1, -1};
  int exit_steps = 0;
  int cut_in = -1;  // the phase whose way was last cut short
  bool on_exit = false;
  bool prompt_seen = false;
  // The heads-up display as the floor stands: the caption's text (UTF-8), and
  // the player panel's HP number against the player's HP.
  std::string caption_text;
  int32_t hp_shown = -1;
  int32_t hp_of_player = -2;
  // The manual panel: F2 opens it and closes it; opened again, Escape closes
  // it, and the same press opens no menu under it.
  bool manual_opened = false;
  bool manual_closed_by_f2 = false;
  bool manual_closed_by_escape = false;
  bool menu_after_manual = false;
  // The scripts' operation guide: shown over the floor while its pages are
  // read and gone once the floor runs; one the road puts up as the scene
  // comes back is gone after the battle's release.
  bool guide_shown_on_pages = false;
  size_t guides_when_running = 99;
  size_t guides_after_release = 99;
  // The radar: its mode once the floor runs, the modes the radar keys (End
  // forward, Home back, tapped) stepped it through, the setting they left,
  // and how many of its pixels the explored map and markers filled (shown
  // against hidden).
  int32_t radar_at_start = -1;
  std::vector<int32_t> radar_modes;
  int32_t radar_setting = -1;
  int radar_pixels_drawn = -1;
  size_t radar_box = 0;
  size_t radar_key = 0;
  sample_road::pixel_box_t radar_corner;
  std::vector<D3DCOLOR> radar_shown;
  // The stairs' question as the battle's box shows it: caption, yes and no.
  std::vector<std::string> prompt_lines;
  int gave_up_in = -1;            // the phase the road gave up in
  int32_t square_up = -1;         // a step toward the enemies while none stands beside
  double hp_at_give_up = -1;      // the player's HP then
  bool controller_ended = false;  // gone once the floor had its result
  bool scene_came_back = false;   // the scene printed the result and showed its page
  bool battle_released = false;   // and released the battle after the page
};
floor_road_t floor_road;
// What the scripts print (the debugger output).
std::string printed;

using sample_road::camera_rest;
using sample_road::floor_battle;
using sample_road::floor_uses_screen;
using sample_road::leave_camera_move;
using sample_road::row_answer;
using sample_road::scene_lights_on;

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

// Which units have figures, and the player's figure on the back buffer before
// every figure is held invisible.
void look_at_figures(floor_road_t& s, battle::system_t::implement_t& floor) {
  s.figureless = sample_road::units_without_figure(floor);
  for (const auto& [id, unit] : floor.units) s.figures_checked += unit && unit->hp() >= 1.0;
  s.with_figures = sample_road::pixels_at_player_figure(floor);
  s.gauge = sample_road::player_gauge(floor);
  if (plovik::Interface::implement_t* body = sample_road::screen_body(floor))
    s.figures_hidden = sample_road::hide_figures(*body);
}

// The enemy count the script printed, or -1.
int32_t printed_enemies() {
  const size_t at = printed.find(kPopulated);
  if (at == std::string::npos) return -1;
  return std::atoi(printed.c_str() + at + std::strlen(kPopulated));
}

std::shared_ptr<battle::main_t> controller() { return sample_road::floor_controller(); }
bool controller_ready() { return sample_road::floor_controller_ready(); }
using sample_road::camp_gone;

// The manual panel's table is drawn on the floor's core.
bool manual_open() {
  battle::system_t::implement_t* floor = floor_battle();
  auto* screen = floor ? dynamic_cast<plovik::Interface::screen_t*>(floor->screen.get()) : nullptr;
  bool found = false;
  if (plovik::core::core_t* core = screen ? screen->body().core : nullptr)
    core->draws->for_each([&found](plovik::draw::node_t& node) {
      found = found || dynamic_cast<plovik::Interface::manual_t::drawer_t*>(&node) != nullptr;
    });
  return found;
}

// What the heads-up display shows once the floor stands.
void read_cockpit(floor_road_t& s, battle::system_t::implement_t& floor) {
  auto* screen = dynamic_cast<plovik::Interface::screen_t*>(floor.screen.get());
  if (!screen || !screen->cockpit()) return;
  const plovik::Interface::cockpit_t& cockpit = *screen->cockpit();
  if (cockpit.caption && !cockpit.caption->entries.empty())
    s.caption_text = platform::cp932_to_utf8(cockpit.caption->entries.back().text);
  if (cockpit.player_panel) s.hp_shown = cockpit.player_panel->hp.shown();
  if (const auto player = floor.player()) s.hp_of_player = static_cast<int32_t>(player->hp());
}
using sample_road::floor_menu_up;

namespace walk = sample_road::floor_walk;
// Steps to the stairs before the road gives up on the way.
constexpr int kExitStepLimit = 300;
constexpr int kWalkedSteps = 12;  // the steps walked of a way cut short

// One step with a held arrow: pressed once the controller may act, released
// as soon as the player stands on another cell (the walk would repeat while
// it is held). True on the frame the step is seen.
bool walk_step(floor_road_t& s, int32_t direction) {
  battle::system_t::implement_t* floor = floor_battle();
  const auto player = floor ? floor->player() : nullptr;
  if (!player) return false;
  const int32_t here = stratum::cell_index(walk::cell_of(*player));
  if (s.walk_key == 0) {
    if (!controller_ready()) return false;
    s.walk_key = walk::arrow_of(direction)->key;
    s.walk_direction = direction;
    s.walk_from = here;
    player::press(s.walk_key);
    return false;
  }
  if (here == s.walk_from) return false;
  player::release(s.walk_key);
  s.walk_key = 0;
  return true;
}

// A living enemy whose area takes a cell next to the player in an arrow
// direction (the first in arrow order), with that direction; null when none.
std::pair<std::shared_ptr<battle::unit::unit_t>, int32_t> enemy_next_to(
    battle::system_t::implement_t& floor) {
  const walk::point_t at = walk::cell_of(*floor.player());
  for (const walk::arrow_t& arrow : walk::kArrows)
    for (const auto& [id, unit] : floor.units) {
      if (!unit || !sample_road::is_enemy(*unit) || unit->hp() < 1.0) continue;
      const int32_t x = at.x + arrow.dx, y = at.y + arrow.dy;
      if (x >= unit->cells.x0 && x < unit->cells.x1 && y >= unit->cells.y0 && y < unit->cells.y1)
        return {unit, arrow.direction};
    }
  return {nullptr, -1};
}
int32_t enemy_beside(battle::system_t::implement_t& floor) { return enemy_next_to(floor).second; }

// An enemy standing diagonally next to the player stays there (the cell is as
// near as any): a step along one of the diagonal's two arrows brings it
// straight beside. The arrow direction of that step, or -1.
int32_t step_to_square_up(battle::system_t::implement_t& floor) {
  const walk::point_t at = walk::cell_of(*floor.player());
  const auto taken = walk::taken_cells(floor, at, true);
  for (const auto& [id, unit] : floor.units) {
    if (!unit || !sample_road::is_enemy(*unit) || unit->hp() < 1.0) continue;
    const int32_t dx = unit->cells.x0 - at.x, dy = unit->cells.y0 - at.y;
    if (std::abs(dx) != 1 || std::abs(dy) != 1) continue;
    for (const walk::arrow_t& arrow : walk::kArrows)
      if ((arrow.dx != 0 && arrow.dx == dx) || (arrow.dy != 0 && arrow.dy == dy))
        if (walk::walkable(floor, taken, {at.x + arrow.dx, at.y + arrow.dy})) return arrow.direction;
  }
  return -1;
}

// The step that leads toward the enemies when none stands straight beside:
// along a diagonal enemy's arrow, else along the floor's route to the
// nearest one while its way is open; -1 when neither.
int32_t step_toward_an_enemy(battle::system_t::implement_t& floor) {
  if (const int32_t side = step_to_square_up(floor); side >= 0) return side;
  const walk::point_t enemy = sample_road::nearest_enemy(floor);
  if (enemy.x < 0) return -1;
  const walk::point_t at = walk::cell_of(*floor.player());
  const walk::arrow_t* step = walk::arrow_of(walk::next_arrow(floor, at, enemy));
  if (!step || !walk::walkable(floor, walk::taken_cells(floor, enemy), {at.x + step->dx, at.y + step->dy}))
    return -1;
  return step->direction;
}

// The enemy to strike first: the コボルト the script put beside the
// player's start, or the first enemy to come next to the player in one of the
// four arrow directions.
bool find_enemy_beside(floor_road_t& s) {
  battle::system_t::implement_t* floor = floor_battle();
  const auto [enemy, direction] = enemy_next_to(*floor);
  if (!enemy) return false;
  s.enemy_id = enemy->id();
  s.enemy_direction = direction;
  s.enemy_hp_before = enemy->hp();
  s.player_hp_before = floor->player()->hp();
  return true;
}

// The cell of the stairs the script laid (the exit of kind "next").
walk::point_t find_exit(battle::system_t::implement_t& floor) {
  for (const auto& entry : floor.lowers.entries()) {
    const auto* trap = dynamic_cast<const battle::unit::ltrap_t*>(entry.object.get());
    if (trap && trap->no == kNextExit) return {trap->area().x0, trap->area().y0};
  }
  return {-1, -1};
}

// The cell of the alarm trap the script laid.
walk::point_t find_alarm_trap(battle::system_t::implement_t& floor) {
  for (const auto& entry : floor.lowers.entries()) {
    const auto* trap = dynamic_cast<const battle::unit::ltrap_t*>(entry.object.get());
    if (trap && trap->race_id() == kAlarmTrap) return {trap->area().x0, trap->area().y0};
  }
  return {-1, -1};
}

// The alarm trap the script laid, by unit id (0 when none lies on the floor).
uint32_t alarm_trap_id(battle::system_t::implement_t& floor) {
  for (const auto& entry : floor.lowers.entries()) {
    const auto* trap = dynamic_cast<const battle::unit::ltrap_t*>(entry.object.get());
    if (trap && trap->race_id() == kAlarmTrap) return trap->id();
  }
  return 0;
}

// The trap indicator effects in the effect table.
int trap_indicators() {
  int count = 0;
  for (CEffect* effect : effect_table.slots)
    if (dynamic_cast<efEffect::CTrap*>(effect)) ++count;
  return count;
}

// The alarm trap's figure each frame from the walk toward it on: hidden until
// the trap goes off, then faded in.
void follow_trap_fade(floor_road_t& s) {
  battle::system_t::implement_t* floor = floor_battle();
  plovik::Interface::implement_t* body = floor ? sample_road::screen_body(*floor) : nullptr;
  if (!body || s.trap_faded_in) return;
  const double opacity = sample_road::figure_opacity(*body, s.alarm_trap_id);
  if (opacity > 0.0 && opacity < 1.0) ++s.trap_fade_frames;
  s.trap_faded_in = opacity >= 1.0 && s.trap_fade_frames > 0;
  if (s.trap_faded_in) s.indicators_shown = trap_indicators();
}

// Whether each enemy's decision log was alerted when it came to its first
// decision on the alarmed floor (its decision spends the mark), by unit id.
std::map<uint32_t, bool> alerted_at_decision;
// The program's decision while the road's stands in for it.
std::optional<battle::logic::npc_decide_fn> installed_decide;
// While set every unit holds its place. The legs after the first blow are
// about the player's own walk, waits, the trap and the stairs, and on a random
// floor a wandering enemy or a valet in line may shut the one passage they
// need; the decisions have legs of their own (the stand, ヒナタ closing up).
bool units_held = false;
// Notes that, then decides as the installed decision does unless units are held.
battle::logic::npc_decide_fn noting_alerts(battle::logic::npc_decide_fn decide) {
  return [decide](battle::act::order_list_t& orders, std::shared_ptr<battle::act::action_t>& action,
                  battle::unit::unit_t& unit, int32_t extra_mode, battle::unit::unit_t& player,
                  int32_t decision_mode, bool flag, bool trailing) {
    battle::system_t::implement_t* floor = floor_battle();
    if (floor && floor->general && floor->general->alert && sample_road::is_enemy(unit))
      alerted_at_decision.emplace(unit.id(), unit.ai_log && unit.ai_log->woken != 0);
    if (units_held || !decide) return 0;
    return decide(orders, action, unit, extra_mode, player, decision_mode, flag, trailing);
  };
}
// Puts the road's decision in place (once) and holds or frees the units.
void hold_units(bool held) {
  if (!installed_decide) {
    installed_decide = battle::logic::npc_decide_hook();
    battle::logic::npc_decide_hook() = noting_alerts(*installed_decide);
  }
  units_held = held;
}

// The living enemies of the floor, and those of them that came alerted to
// their decision (or have not decided since, their log still alerted).
void count_alerted(floor_road_t& s, battle::system_t::implement_t& floor) {
  s.enemies_on_floor = s.enemies_alerted = 0;
  for (const auto& [id, unit] : floor.units) {
    if (!unit || unit->hp() < 1.0 || !sample_road::is_enemy(*unit)) continue;
    ++s.enemies_on_floor;
    const auto decided = alerted_at_decision.find(id);
    if (decided != alerted_at_decision.end() ? decided->second : unit->ai_log && unit->ai_log->woken != 0)
      ++s.enemies_alerted;
  }
}

// The player's cell as the floor's script functions answer it.
std::pair<int32_t, int32_t> script_cell() {
  return {row_answer("BTL_GetPlayerX"), row_answer("BTL_GetPlayerZ")};
}

// The frames the current phase has run (counted before each frame's phase).
bool waited(const floor_road_t& s, int frames) { return s.wait >= frames; }
void next(floor_road_t& s, int phase) {
  s.phase = phase;
  s.wait = 0;
}
// The road ends early, noting where.
void give_up(floor_road_t& s) {
  s.gave_up_in = s.phase;
  battle::system_t::implement_t* floor = floor_battle();
  s.hp_at_give_up = floor && floor->player() ? floor->player()->hp() : -1.0;
  next(s, 20);
}
// A phase that waits for something gives up after kPatience frames and goes on.
bool out_of_patience(const floor_road_t& s) { return s.wait > kPatience; }

// A blow at the enemy beside the player as a person strikes: the turn key
// held and the arrow toward it tapped, the turn key up, Enter. Driven a frame
// at a time; true once the blow's turn has played (or the turn failed).
bool strike_beside(floor_road_t& s) {
  ++s.fight_frames;
  if (s.fight_frames == 1) {
    player::press(VK_TAB);
    player::tap(walk::arrow_of(s.fight_direction)->key);
  }
  if (s.fight_frames == 5) player::release(VK_TAB);
  if (s.fight_frames == 12 && row_answer("BTL_GetPlayerDir") == s.fight_direction) player::tap(VK_RETURN);
  return s.fight_frames > 30 && controller_ready();
}

// One step along the floor's route toward `goal` (the caller's counter
// counts the steps); true once the player stands on it. An enemy beside the
// player in an arrow direction is struck first; while the way is shut (a unit
// in a passage, a step that does not come) the player waits a turn. Gives up
// past the step limit or after too many blows or waits.
// A long way is cut short: the player is put on its cell kWalkedSteps before
// the goal, figure and all, and walks the rest a step at a time. (Each step
// plays for a quarter of a second; the whole way would cost the road minutes
// of frames without showing anything the last steps do not.)
void cut_way_short(floor_road_t& s, walk::point_t goal) {
  if (s.cut_in == s.phase || !controller_ready()) return;
  s.cut_in = s.phase;
  battle::system_t::implement_t* floor = floor_battle();
  const auto player = floor ? floor->player() : nullptr;
  if (!player) return;
  const walk::point_t from = walk::cell_of(*player);
  const walk::point_t cell = walk::cell_before(*floor, from, goal, kWalkedSteps);
  if (cell == from) return;
  player->cells = {cell.x, cell.y, cell.x + 1, cell.y + 1};
  sample_road::place_figure(*player);
}

bool walk_toward(floor_road_t& s, walk::point_t goal, int& steps, int limit) {
  battle::system_t::implement_t* floor = floor_battle();
  const auto player = floor ? floor->player() : nullptr;
  if (!player || !camp_gone() || player->hp() < 1.0) {
    give_up(s);
    return false;
  }
  if (s.fight_direction >= 0) {
    if (strike_beside(s)) s.fight_direction = -1;
    return false;
  }
  if (s.way_wait > 0) {
    if (sample_road::pass_turn(s.way_wait++)) s.way_wait = 0;
    return false;
  }
  if (s.walk_key != 0) {
    if (++s.held_frames > kPatience) {  // the step never came: let go and wait a turn
      player::release(s.walk_key);
      s.walk_key = 0;
      s.way_wait = 1;
      ++s.way_waits;
    } else if (walk_step(s, s.walk_direction)) {
      ++steps;
    }
    return false;
  }
  if (walk::cell_of(*player) == goal) return true;
  if (!controller_ready()) return false;
  if (s.fights > kFightLimit || s.way_waits > kWayWaitLimit || steps > limit) {
    give_up(s);
    return false;
  }
  if (const int32_t enemy = enemy_beside(*floor); enemy >= 0) {
    s.fight_direction = enemy;
    s.fight_frames = 0;
    ++s.fights;
    return false;
  }
  const int32_t arrow = walk::next_arrow(*floor, walk::cell_of(*player), goal);
  if (arrow < 0) {
    s.way_wait = 1;
    ++s.way_waits;
    return false;
  }
  s.held_frames = 0;
  walk_step(s, arrow);
  return false;
}

// The open cell farthest from the player by a four-way walk over cells no
// unit or floor object takes (the first found in cell order among the
// farthest); {-1, -1} when the player cannot move.
walk::point_t farthest_cell(battle::system_t::implement_t& floor, walk::point_t from) {
  const auto taken = walk::taken_cells(floor, {-1, -1});
  std::map<stratum::grid_no, int> apart{{stratum::cell_index(from), 0}};
  std::deque<walk::point_t> open{from};
  walk::point_t best{-1, -1};
  int best_apart = 0;
  while (!open.empty()) {
    const walk::point_t at = open.front();
    open.pop_front();
    const int d = apart[stratum::cell_index(at)];
    for (const walk::arrow_t& arrow : walk::kArrows) {
      const walk::point_t next{at.x + arrow.dx, at.y + arrow.dy};
      if (!walk::walkable(floor, taken, next) || apart.contains(stratum::cell_index(next))) continue;
      apart[stratum::cell_index(next)] = d + 1;
      if (d + 1 > best_apart) {
        best_apart = d + 1;
        best = next;
      }
      open.push_back(next);
    }
  }
  return best;
}

// After each turn of the stand: the enemy that stands next to the player,
// and whether a blow landed on either side.
void read_stand(floor_road_t& s, battle::system_t::implement_t& floor) {
  const auto player = floor.player();
  s.player_fell = !player || player->hp() < 1.0;
  if (s.player_fell) return;
  s.player_hurt = s.player_hurt || player->hp() < s.stand_player_hp;
  for (const auto& [id, unit] : floor.units) {
    if (!unit || !sample_road::is_enemy(*unit)) continue;
    const auto before = s.stand_enemy_hp.find(id);
    if (before != s.stand_enemy_hp.end() && unit->hp() < before->second) s.enemy_hurt = true;
    if (s.comer_id == 0 && unit->hp() >= 1.0 && sample_road::stands_next_to(*unit, *player)) {
      s.comer_id = id;
      s.comer_race = unit->race_id();
    }
  }
}

// The figure of the first step out, followed until it stands on its cell.
void follow_step(floor_road_t& s) {
  constexpr int kGiveUpFrames = 120;
  battle::system_t::implement_t* floor = floor_battle();
  plovik::Interface::implement_t* body = floor ? sample_road::screen_body(*floor) : nullptr;
  const auto actor = body && floor->player() ? body->find_actor(floor->player()->id()) : nullptr;
  const int frames = s.frames - s.step_seen_at;
  if (actor) {
    const D3DXVECTOR3 at = actor->ground_position();
    const D3DXVECTOR3 cell = stratum::world_of_point(s.step_cell);
    if (std::abs(at.x - cell.x) < 1e-3f && std::abs(at.z - cell.z) < 1e-3f) s.step_frames = frames;
  }
  if (s.step_frames < 0 && frames > kGiveUpFrames) s.step_frames = INT32_MAX;
}

void after_drawing() {
  floor_road_t& s = floor_road;
  // Registered here, after the program's own subsystems: the floor menu is the camp's.
  if (++s.frames == 1) register_camp();
  if (s.frames == kFrameLimit) sample_road::close_game();
  ++s.wait;
  if (s.alarm_trap_id != 0) follow_trap_fade(s);
  if (s.step_seen_at >= 0 && s.step_frames < 0) follow_step(s);
  const ScenarioRunState& state = Scenario();
  switch (s.phase) {
    case 0:  // every page up to the choice; the party's camp on the way is left at once
      if (sample_road::leave_party_camp()) break;
      if (ChoiceState().choice_shown && dynamic_cast<CSelectMenu*>(CMenu::Active())) {
        next(s, 1);
      } else if (state.message_wait) {
        sample_road::advance = true;
      }
      break;
    case 1:  // a while later down to 洞窟, a quick tap a frame, then Enter
      if (!waited(s, 20)) break;
      if (s.downs < kCave) {
        player::tap(VK_DOWN);
        ++s.downs;
      } else {
        player::tap(VK_RETURN);
        next(s, 2);
      }
      break;
    case 2:  // the cave's first page, then the page over the populated floor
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
        s.framing_yaw = camera_rest(*floor).yaw_target;
        s.framing_lights = scene_lights_on(*floor);
        s.guide_shown_on_pages = plovik::Interface::is_operation_guide_shown();
        sample_road::advance = true;
        next(s, 3);
      } else if (state.message_wait && !ChoiceState().choice_shown) {
        sample_road::advance = true;
      }
      break;
    case 3:  // read on: the floor runs, its controller stands and may act
      s.controller_made = s.controller_made || controller() != nullptr;
      if (!controller() && state.message_wait) {
        sample_road::advance = true;
      } else if (controller_ready() && waited(s, 10)) {
        s.controller_ready = true;
        s.screen_in_use = floor_uses_screen(*floor_battle());
        read_cockpit(s, *floor_battle());
        s.guides_when_running = plovik::Interface::operation_guides().size();
        s.facing_before = row_answer("BTL_GetPlayerDir");
        next(s, 39);
      } else if (s.wait > 10 * kPatience) {
        next(s, 20);  // never ready: end the road
      }
      break;
    case 4:  // Tab held: one arrow every few frames, held a while or a quick tap
      s.menu_after_turns = s.menu_after_turns || !camp_gone();
      if (s.turn > 0 && kTurns[s.turn - 1].held && s.wait == 4) player::release(kTurns[s.turn - 1].key);
      if (!waited(s, 8)) break;
      if (s.turn > 0) {
        s.facings[s.turn - 1] = row_answer("BTL_GetPlayerDir");
        s.figure_turns[s.turn - 1] =
            sample_road::figure_facing(*floor_battle(), floor_battle()->player()->id());
      }
      if (s.turn < kTurnCount) {
        const turn_case_t& turn = kTurns[s.turn++];
        if (turn.held)
          player::press(turn.key);
        else
          player::tap(turn.key);
        s.wait = 0;
      } else {
        player::release(VK_TAB);
        next(s, 5);
      }
      break;
    case 5:  // Tab up, nothing else opened; a lone tap of Space
      s.menu_after_turns = s.menu_after_turns || !camp_gone();
      if (waited(s, 10) && controller_ready()) {
        player::tap(VK_SPACE);
        next(s, 6);
      }
      break;
    case 6:  // the floor menu comes up; Escape closes it
      if (floor_menu_up() && waited(s, 20)) {
        s.menu_opened = true;
        player::tap(VK_ESCAPE);
        next(s, 7);
      } else if (out_of_patience(s)) {
        next(s, 8);
      }
      break;
    case 7:
      if (camp_gone()) {
        s.escape_closed = true;
        next(s, 8);
      } else if (out_of_patience(s)) {
        next(s, 8);
      }
      break;
    case 8:  // once more, closed with the mouse this time
      if (camp_gone() && controller_ready() && waited(s, 10)) {
        player::tap(VK_SPACE);
        next(s, 9);
      } else if (out_of_patience(s)) {
        next(s, 11);
      }
      break;
    case 9:
      if (floor_menu_up() && waited(s, 20)) {
        s.menu_opened_again = true;
        player::right_click(400, 300);
        next(s, 10);
      } else if (out_of_patience(s)) {
        next(s, 11);
      }
      break;
    case 10:
      if (camp_gone()) {
        s.right_click_closed = true;
        next(s, 11);
      } else if (out_of_patience(s)) {
        next(s, 11);
      }
      break;
    case 11:  // Space held, Enter tapped while it is down, then Space up
      if (camp_gone() && controller_ready() && waited(s, 10)) {
        player::press(VK_SPACE);
        next(s, 12);
      } else if (out_of_patience(s)) {
        next(s, 14);
      }
      break;
    case 12:
      if (waited(s, 3)) {
        player::tap(VK_RETURN);
        next(s, 13);
      }
      break;
    case 13:
      if (waited(s, 5)) {
        player::release(VK_SPACE);
        next(s, 14);
      }
      break;
    case 14:  // a while with Space up: no menu
      s.menu_after_stand = s.menu_after_stand || !camp_gone();
      if (waited(s, 60) && controller_ready()) {
        if (!camp_gone()) sample_road::leave_party_camp();
        battle::system_t::implement_t* floor = floor_battle();
        s.stand_player_hp = floor->player()->hp();
        for (const auto& [id, unit] : floor->units)
          if (unit && sample_road::is_enemy(*unit)) s.stand_enemy_hp[id] = unit->hp();
        next(s, 50);
      }
      break;
    case 29:  // the side to walk out to, from where the player stands after the attack
      hold_units(true);
      if (waited(s, 10) && controller_ready()) {
        battle::system_t::implement_t* floor = floor_battle();
        const auto player = floor ? floor->player() : nullptr;
        if (!player) {
          give_up(s);
          break;
        }
        s.start = script_cell();
        s.start_turn = static_cast<int32_t>(floor->turn);
        // Out to the side whose two cells no unit takes, the east first, then
        // the west (an item there is picked up on the way), the north and the
        // south.
        const walk::point_t at = walk::cell_of(*player);
        const auto taken = walk::taken_cells(*floor, at, true);
        for (const int32_t side : {2, 6, 0, 4}) {
          const walk::arrow_t& arrow = *walk::arrow_of(side);
          if (walk::walkable(*floor, taken, {at.x + arrow.dx, at.y + arrow.dy}) &&
              walk::walkable(*floor, taken, {at.x + 2 * arrow.dx, at.y + 2 * arrow.dy})) {
            s.side = side;
            break;
          }
        }
        if (s.side < 0)
          give_up(s);
        else
          next(s, 30);
      }
      break;
    case 30:  // two cells out with the held arrow, a cell at a time
      if (walk_step(s, s.side)) {
        if (s.legs_steps == 0) {
          s.step_seen_at = s.frames;
          s.step_cell = walk::cell_of(*floor_battle()->player());
        }
        if (++s.legs_steps < 2) break;
        s.out = script_cell();
        s.out_turn = static_cast<int32_t>(floor_battle()->turn);
        s.legs_steps = 0;
        next(s, 31);
      } else if (s.wait > 4 * kPatience) {
        give_up(s);
      }
      break;
    case 31:  // and back to the start
      if (walk_step(s, (s.side + 4) % 8)) {
        if (++s.legs_steps < 2) break;
        s.back = script_cell();
        next(s, 42);
      } else if (s.wait > 4 * kPatience) {
        give_up(s);
      }
      break;
    case 42:  // the step's turn played out: the counts the waits start from
      if (controller_ready() && waited(s, 2)) {
        battle::system_t::implement_t* floor = floor_battle();
        s.wait_turn_before = static_cast<int32_t>(floor->turn);
        s.tp_before = plovik::battle::unit::player_tp_raw();
        s.hunger_before = floor->player_pass.hunger;
        next(s, 80);
      } else if (s.wait > 4 * kPatience) {
        give_up(s);
      }
      break;
    case 80:  // the radar over the explored start room, before its keys
      if (waited(s, 3) && controller_ready()) {
        const plovik::Interface::radar_widget_t* radar = floor_battle()->screen->radar();
        s.radar_at_start = radar ? radar->mode() : -1;
        s.radar_corner = sample_road::radar_box(*floor_battle());
        s.radar_shown = sample_road::pixels_in(s.radar_corner);
        s.radar_box = s.radar_shown.size();
        s.radar_modes = {s.radar_at_start};
        s.radar_key = 0;
        next(s, 81);
      }
      break;
    case 81: {  // End, End, Home, Home: each tap steps the radar once
      constexpr int kRadarKeys[] = {VK_END, VK_END, VK_HOME, VK_HOME};
      const plovik::Interface::radar_widget_t* radar = floor_battle()->screen->radar();
      const int32_t mode = radar ? radar->mode() : -1;
      if (s.radar_modes.size() == s.radar_key + 1) {  // the last tap's step seen
        if (!waited(s, 2) || !controller_ready()) break;
        if (mode == 1 && s.radar_pixels_drawn < 0)  // hidden now, drawn before
          s.radar_pixels_drawn =
              sample_road::differing_pixels(s.radar_shown, sample_road::pixels_in(s.radar_corner));
        if (s.radar_key == std::size(kRadarKeys)) {
          s.radar_setting = plovik::data::get_ivalue(plovik::data::kBattleSetting);
          next(s, 35);
        } else {
          player::tap(kRadarKeys[s.radar_key++]);
          s.wait = 0;
        }
      } else if (mode != s.radar_modes.back()) {
        s.radar_modes.push_back(mode);
        s.wait = 0;
      } else if (s.wait > 4 * kPatience) {
        next(s, 35);  // a tap that stepped nothing: the checks below say which
      }
      break;
    }
    case 39:  // the camera eases back behind the player; the framing's light fades
      s.camera_left = camera_rest(*floor_battle());
      if (s.camera_left.at_rest() && scene_lights_on(*floor_battle()) == 0) {
        s.camera_settle_frames = s.wait;
        look_at_figures(s, *floor_battle());
        next(s, 60);
      } else if (s.wait > kCameraSettleLimit) {
        look_at_figures(s, *floor_battle());
        next(s, 60);
      }
      break;
    case 60:  // the same frame with every figure held invisible, then the figures back
      if (waited(s, 2)) {
        s.figure_pixels = sample_road::differing_pixels(
            s.with_figures, sample_road::pixels_at_player_figure(*floor_battle()));
        s.figures_hidden.clear();
        next(s, 71);
      }
      break;
    case 71:  // F2 opens the manual panel over the floor
      if (waited(s, 10) && controller_ready()) {
        player::tap(VK_F2);
        next(s, 72);
      }
      break;
    case 72:  // F2 again closes it
      if (manual_open()) {
        s.manual_opened = true;
        if (waited(s, 10)) {
          player::tap(VK_F2);
          next(s, 73);
        }
      } else if (out_of_patience(s)) {
        next(s, 76);
      }
      break;
    case 73:
      // A closed panel holds the input back a quarter second.
      if (!manual_open() && waited(s, 30) && controller_ready()) {
        s.manual_closed_by_f2 = true;
        player::tap(VK_F2);
        next(s, 74);
      } else if (out_of_patience(s)) {
        next(s, 76);
      }
      break;
    case 74:  // opened once more, Escape closes it
      if (manual_open() && waited(s, 10)) {
        player::tap(VK_ESCAPE);
        next(s, 75);
      } else if (out_of_patience(s)) {
        next(s, 76);
      }
      break;
    case 75:
      s.menu_after_manual = s.menu_after_manual || !camp_gone();
      if (!manual_open() && waited(s, 30)) {
        s.manual_closed_by_escape = true;
        next(s, 76);
      } else if (out_of_patience(s)) {
        next(s, 76);
      }
      break;
    case 76:
      if (camp_gone() && controller_ready()) {
        player::press(VK_TAB);
        next(s, 4);
      }
      break;
    case 32:                 // the コボルト beside the start: Tab held, a quick tap toward it
      if (s.way_wait > 0) {  // none beside in an arrow's direction: a wait for one to come
        if (sample_road::pass_turn(s.way_wait++)) s.way_wait = 0;
        break;
      }
      if (waited(s, 2) && controller_ready()) {
        if (!find_enemy_beside(s)) {
          if (++s.way_waits > kWayWaitLimit) {
            give_up(s);
          } else if (const int32_t side = step_toward_an_enemy(*floor_battle()); side >= 0) {
            s.square_up = side;
            next(s, 38);
          } else {
            s.way_wait = 1;
          }
          break;
        }
        s.way_waits = 0;
        player::press(VK_TAB);
        player::tap(walk::arrow_of(s.enemy_direction)->key);
        next(s, 33);
      }
      break;
    case 38:  // a step toward the enemies (or bringing a diagonal one straight beside)
      if (walk_step(s, s.square_up))
        next(s, 32);
      else if (s.wait > 4 * kPatience)
        give_up(s);
      break;
    case 33:  // Tab up; facing it, a quick tap of Enter attacks the cell ahead
      if (waited(s, 4)) player::release(VK_TAB);
      if (waited(s, 10) && controller_ready()) {
        if (row_answer("BTL_GetPlayerDir") != s.enemy_direction) {
          give_up(s);
          break;
        }
        s.attack_turns = static_cast<int32_t>(floor_battle()->turn);
        player::tap(VK_RETURN);
        next(s, 34);
      }
      break;
    case 34:  // the attack's turn played: the enemy hurt
      if (waited(s, 20) && controller_ready()) {
        battle::system_t::implement_t* floor = floor_battle();
        const auto found = floor->units.find(s.enemy_id);
        s.enemy_hp_after = found == floor->units.end() ? 0.0 : found->second->hp();
        s.player_hp_after = floor->player()->hp();
        s.attack_turns = static_cast<int32_t>(floor->turn) - s.attack_turns;
        next(s, 29);
      } else if (s.wait > kTurnPatience) {
        give_up(s);
      }
      break;
    case 35:  // ten waits: Space held, Enter tapped, Space up
      if (sample_road::pass_turn(s.wait)) {
        if (++s.waits < 10) {
          s.wait = 0;
          break;
        }
        battle::system_t::implement_t* floor = floor_battle();
        s.wait_turn_after = static_cast<int32_t>(floor->turn);
        s.tp_after = plovik::battle::unit::player_tp_raw();
        s.hunger_after = floor->player_pass.hunger;
        s.away_goal = farthest_cell(*floor, walk::cell_of(*floor->player()));
        s.away_turn = static_cast<int32_t>(floor->turn);
        hold_units(false);
        if (s.away_goal.x < 0)
          give_up(s);
        else
          next(s, 51);
      } else if (s.wait > 4 * kPatience) {
        give_up(s);
      }
      break;
    case 50:  // standing still with the pass key until an enemy stands beside the player and a blow lands
      if (sample_road::pass_turn(s.wait)) {
        ++s.stand_turns;
        battle::system_t::implement_t* floor = floor_battle();
        read_stand(s, *floor);
        if (s.player_fell) {
          give_up(s);
          break;
        }
        const bool done = s.comer_id != 0 && (s.player_hurt || s.enemy_hurt);
        if (!done && s.stand_turns < kStandLimit) {
          s.wait = 0;
          break;
        }
        next(s, 61);
      } else if (s.wait > 4 * kPatience) {
        give_up(s);
      }
      break;
    case 61:  // the footers' texts shown; the floor menu
      if (controller_ready() && waited(s, 10)) {
        if (auto* body = sample_road::screen_body(*floor_battle()))
          s.texts_before = sample_road::footers_showing_text(*body);
        s.text_visible_before = *main_setting::BtlTextVisible.value;
        player::tap(VK_SPACE);
        next(s, 62);
      }
      break;
    case 62:  // the options, the battle options and their battle texts row
      if (floor_menu_up() && waited(s, 10) && s.wait % 10 == 0) {
        if (sample_road::battle_options::toggle_step(sample_road::battle_options::kTextVisibleRow)) {
          s.text_visible_after = *main_setting::BtlTextVisible.value;
          if (auto menu = sample_road::top_camp_menu()) sample_road::leave_camp(*menu);
          next(s, 63);
        }
      } else if (s.wait > 4 * kPatience) {
        next(s, 63);
      }
      break;
    case 63:  // the camp gone, the next input step hides the footers' texts
      if (camp_gone() && waited(s, 2)) {
        if (auto* body = sample_road::screen_body(*floor_battle()))
          s.texts_after = sample_road::footers_showing_text(*body);
        next(s, 32);
      } else if (out_of_patience(s)) {
        next(s, 32);
      }
      break;
    case 51:  // five cells along the floor's route toward its farthest cell
      if (s.away_steps >= kWalkAwaySteps && s.walk_key == 0) {
        s.away_turn = static_cast<int32_t>(floor_battle()->turn) - s.away_turn;
        next(s, 52);
        break;
      }
      if (walk_toward(s, s.away_goal, s.away_steps, kExitStepLimit)) give_up(s);  // too near to walk five
      break;
    case 52:  // ヒナタ closes up again: watched after the walk and after each of three waits
      if (s.wait == 1 || sample_road::pass_turn(s.wait - 1)) {
        battle::system_t::implement_t* floor = floor_battle();
        const auto hinata = floor->valet_by_race(kHinata, false);
        const int turns = s.wait == 1 ? 0 : s.catch_up_turns + 1;
        s.hinata_apart_end = hinata ? sample_road::cells_apart(*hinata, *floor->player()) : -1;
        if (s.hinata_apart_end >= 0 && s.hinata_apart_end <= 2) {
          s.catch_up_turns = turns;
        } else if (turns < kCatchUpTurns) {
          s.catch_up_turns = turns;  // the turns watched so far
          s.wait = 1;
          break;
        } else {
          s.catch_up_turns = -1;
        }
        s.alarm_cell = find_alarm_trap(*floor);
        s.alarmed_before = floor->general && floor->general->alert;
        s.alarm_trap_id = alarm_trap_id(*floor);
        if (plovik::Interface::implement_t* body = sample_road::screen_body(*floor))
          s.trap_opacity_before = sample_road::figure_opacity(*body, s.alarm_trap_id);
        s.indicators_before = trap_indicators();
        hold_units(true);
        if (s.alarm_cell.x < 0)
          give_up(s);
        else
          next(s, 40);
      } else if (s.wait > 4 * kPatience) {
        give_up(s);
      }
      break;
    case 40:  // along the floor's route onto the alarm trap
      cut_way_short(s, s.alarm_cell);
      if (walk_toward(s, s.alarm_cell, s.alarm_steps, kExitStepLimit)) {
        s.on_alarm = true;
        next(s, 41);
      }
      break;
    case 41:  // its skill played: the floor alarmed, its enemies alerted
      if (waited(s, 20) && controller_ready()) {
        battle::system_t::implement_t* floor = floor_battle();
        s.alarmed = floor->general && floor->general->alert;
        count_alerted(s, *floor);
        s.exit_cell = find_exit(*floor);
        if (s.exit_cell.x < 0)
          give_up(s);
        else
          next(s, 36);
      } else if (out_of_patience(s)) {
        give_up(s);
      }
      break;
    case 36:  // along the floor's route to the stairs
      cut_way_short(s, s.exit_cell);
      if (walk_toward(s, s.exit_cell, s.exit_steps, kExitStepLimit)) {
        s.on_exit = true;
        next(s, 37);
      }
      break;
    case 37:  // the stairs ask in the battle's question box; Y answers yes
      if (waited(s, 30)) {
        const auto standing = controller();
        s.prompt_seen = standing && standing->modal_open();
        battle::system_t::implement_t* floor = floor_battle();
        plovik::Interface::implement_t* body = floor ? sample_road::screen_body(*floor) : nullptr;
        if (auto* box = body ? sample_road::battle_box(body->core) : nullptr)
          s.prompt_lines = sample_road::battle_box_lines(*box);
        player::tap('Y');
        next(s, 15);
      }
      break;
    case 15:  // the controller ends itself on the result
      if (!controller()) {
        s.controller_ended = true;
        next(s, 16);
      } else if (out_of_patience(s)) {
        next(s, 20);
      }
      break;
    case 16:  // the scene comes back: it prints the result and shows its page over the floor
      if (Scenario().message_wait && printed.find(kEnded) != std::string::npos) {
        s.scene_came_back = true;
        // A guide left up, as a script may leave one: the release closes it.
        plovik::Interface::set_operation_guide(true, std::nanf(""), 0.5);
        if (battle::system_t::implement_t* floor = floor_battle(); floor && floor->screen) {
          s.light_owner = std::make_shared<int>(0);
          s.left_queue = leave_camera_move(*floor, s.light_owner);
          s.camera_move_left = !s.left_queue.expired();
        }
        sample_road::advance = true;
        next(s, 17);
      } else if (out_of_patience(s)) {
        next(s, 20);
      }
      break;
    case 17:  // then it releases the battle and reads on
      if (!battle::battle_holder && Scenario().message_wait) {
        s.battle_released = true;
        s.queue_gone_after_release = s.left_queue.expired();
        s.guides_after_release = plovik::Interface::operation_guides().size();
        s.default_screen_after_release =
            dynamic_cast<plovik::Interface::screen_t*>(&plovik::Interface::interface()) == nullptr;
        s.light_owner.reset();
        next(s, 20);
      } else if (battle::battle_holder && Scenario().message_wait && s.wait % 10 == 0) {
        sample_road::advance = true;  // the page had not shown all its text yet
      } else if (out_of_patience(s)) {
        next(s, 20);
      }
      break;
    case 20:
      sample_road::close_game();
      next(s, 21);
      break;
    default:
      break;
  }
}

TEST(FloorRoad, TheCavesFirstFloorTakesThePlayersKeysAndEndsAsAnExitEndsIt) {
  floor_road = floor_road_t{};
  printed.clear();
  alerted_at_decision.clear();
  platform::set_debug_output_hook([](std::string_view text) { printed += text; });
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  if (installed_decide) battle::logic::npc_decide_hook() = *installed_decide;
  installed_decide.reset();
  units_held = false;
  platform::set_debug_output_hook(nullptr);
  camp::facility_makers() = camp::facility_makers_t();
  const bool controller_gone_at_stop = floor_road.controller_ended;
  const floor_road_t& s = floor_road;
  ASSERT_LT(s.frames, kFrameLimit) << "the road stopped in phase " << s.phase << " (controller "
                                   << (controller_gone_at_stop ? "gone" : "standing") << ", menu opened "
                                   << s.menu_opened << ", after stand " << s.menu_after_stand
                                   << "); printed: " << printed;
  ASSERT_EQ(s.phase, 21);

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
  // The floor's own enemies, and the コボルト and 弓コボルト the script put
  // beside the start and two cells from it.
  EXPECT_GE(s.enemies - 2, s.enemy_min);
  EXPECT_LE(s.enemies - 2, s.enemy_max);
  EXPECT_EQ(printed_enemies(), s.enemies) << printed;

  // The running floor takes the keys.
  EXPECT_TRUE(s.controller_made) << "running the floor makes its controller";
  ASSERT_TRUE(s.controller_ready) << "the controller never came to act; printed: " << printed;
  EXPECT_NE(s.facing_before, INT32_MIN);
  for (size_t i = 0; i < kTurnCount; ++i) {
    EXPECT_EQ(s.facings[i], kTurns[i].facing) << "Tab held and " << kTurns[i].name;
    // The player's figure turned with the unit: direction d is d eighths of a full turn.
    const float angle = static_cast<float>(kTurns[i].facing) * 6.2831855f * 0.125f;
    EXPECT_FLOAT_EQ(s.figure_turns[i].read_back, angle) << kTurns[i].name;
    EXPECT_FLOAT_EQ(s.figure_turns[i].shown, angle)
        << kTurns[i].name << ": the figure's holder faces that way";
  }
  EXPECT_FALSE(s.menu_after_turns) << "Tab, the turn-target key too, opens no menu";
  EXPECT_TRUE(s.menu_opened) << "a lone Space opens the floor menu";
  EXPECT_TRUE(s.escape_closed);
  EXPECT_TRUE(s.menu_opened_again);
  EXPECT_TRUE(s.right_click_closed);
  EXPECT_FALSE(s.menu_after_stand) << "Space used by the stand role opens no menu when it comes up";
  EXPECT_TRUE(s.screen_in_use) << "the running floor shows through the battle screen";
  EXPECT_EQ(s.caption_text, "試しの洞窟") << "the floor's caption names the dungeon as the floor starts";
  EXPECT_EQ(s.hp_shown, s.hp_of_player) << "the HP gauge has counted to the player's HP";
  EXPECT_TRUE(s.manual_opened) << "F2 opens the manual panel";
  EXPECT_TRUE(s.manual_closed_by_f2) << "and F2 closes it";
  EXPECT_TRUE(s.manual_closed_by_escape) << "Escape closes it too";
  EXPECT_FALSE(s.menu_after_manual) << "the Escape that closed it opens no menu under it";
  EXPECT_TRUE(s.guide_shown_on_pages) << "the operation guide stands over the floor's pages";
  EXPECT_NE(printed.find("trial: operation guide shown"), std::string::npos)
      << "the script asked whether its guide shows";
  EXPECT_EQ(s.guides_when_running, 0u) << "the guide closed at once before the run";
  EXPECT_NE(printed.find("trial: kill 0x00000201 0"), std::string::npos)
      << "a felled コボルト falls and tells the scenario its race, not seized; printed:\n"
      << printed;
  EXPECT_EQ(s.radar_at_start, 2) << "a radar setting never chosen shows the radar in the corner";
  EXPECT_EQ(s.radar_modes, (std::vector<int32_t>{2, 3, 1, 3, 2}))
      << "End steps the radar forward and Home back, one step a tap";
  EXPECT_EQ(s.radar_setting, 2) << "the last mode chosen is kept for the next floor";
  EXPECT_GT(s.radar_box, 0u) << "the radar's map was drawn";
  EXPECT_GT(s.radar_pixels_drawn, 100) << "the explored room and the markers fill the radar's corner (of "
                                       << s.radar_box << " pixels)";
  EXPECT_GT(std::abs(s.framing_yaw), 0.5f) << "the label's framing swings the view";
  EXPECT_EQ(s.framing_lights, 1) << "and lights the party";
  // Every unit stands on the screen as a figure, and the player's is drawn.
  EXPECT_GE(s.figures_checked, 3) << "the player, ヒナタ and at least one enemy";
  EXPECT_TRUE(s.figureless.empty()) << s.figureless.size() << " of " << s.figures_checked
                                    << " units have no figure, the first 0x" << std::hex
                                    << (s.figureless.empty() ? 0 : s.figureless.front());
  EXPECT_GT(s.figure_pixels, 0) << "the player's cell looks the same with its figure held invisible";
  EXPECT_GE(s.camera_settle_frames, 0)
      << "after " << kCameraSettleLimit << " frames the camera is " << s.camera_left.apart
      << " from the player's cell, its yaw " << s.camera_left.yaw_left << " and distance "
      << s.camera_left.distance_left << " off the field's";

  EXPECT_EQ(s.gave_up_in, -1) << "the road gave up (the player's HP " << s.hp_at_give_up << ", " << s.fights
                              << " blows and " << s.way_waits << " waits on the way); printed: " << printed;
  // The turns: each step and the attack is one, each wait one more.
  EXPECT_EQ(std::max(std::abs(s.out.first - s.start.first), std::abs(s.out.second - s.start.second)), 2)
      << "two cells walked out";
  EXPECT_EQ(s.out_turn - s.start_turn, 2) << "a turn a cell";
  // A step plays for a quarter of a second (15 frames of 1/60 s): the figure
  // walks onto its cell, neither jumping there nor lagging behind; the frame
  // in which the step was taken may count on either side.
  EXPECT_GE(s.step_frames, 14) << "the first step out, to (" << s.step_cell.x << ", " << s.step_cell.y << ")";
  EXPECT_LE(s.step_frames, 16) << "the first step out, to (" << s.step_cell.x << ", " << s.step_cell.y << ")";
  EXPECT_EQ(s.back, s.start);
  EXPECT_LT(s.enemy_hp_after, s.enemy_hp_before) << "Enter attacked the コボルト ahead";
  EXPECT_EQ(s.attack_turns, 1);
  EXPECT_EQ(s.wait_turn_after - s.wait_turn_before, 10) << "Space with Enter waits a turn";
  // The enemies come for the party and fight; ヒナタ fights beside the player.
  EXPECT_FALSE(s.player_fell);
  EXPECT_NE(s.comer_id, 0u) << "no enemy came up to the player in " << s.stand_turns << " turns";
  EXPECT_TRUE(s.player_hurt || s.enemy_hurt)
      << "no blow landed in " << s.stand_turns << " turns (the enemy next to the player: race 0x" << std::hex
      << s.comer_race << std::dec << ")";
  // The player's footer shows the HP the player has.
  EXPECT_TRUE(s.gauge.found) << "the player's figure has an HP gauge under it";
  EXPECT_FALSE(s.gauge.rolling);
  EXPECT_EQ(s.gauge.shown, s.gauge.expected) << "percent of the player's HP";
  // Battle texts off in the camp's battle options: the footers show none.
  EXPECT_EQ(s.text_visible_before, 1);
  EXPECT_EQ(s.text_visible_after, 0) << "the battle options' row turns battle texts off";
  EXPECT_GE(s.texts_before, 1) << "footers show their texts while battle texts are on";
  EXPECT_EQ(s.texts_after, 0) << "the next input step hides every footer's text";
  // ヒナタ follows: five cells away, she closes up within three turns.
  EXPECT_EQ(s.away_steps, kWalkAwaySteps) << "toward (" << s.away_goal.x << ", " << s.away_goal.y << ")";
  EXPECT_GE(s.catch_up_turns, 0) << "ヒナタ still " << s.hinata_apart_end << " cells away after "
                                 << kCatchUpTurns << " turns";
  EXPECT_LE(s.catch_up_turns, kCatchUpTurns);
  // Hunger: with the configuration's defaults each settled pass counts 20
  // points and 200 points eat one point of TP.
  EXPECT_EQ((s.tp_before - s.tp_after) * 200 + (s.hunger_after - s.hunger_before), 10 * 20)
      << "TP " << s.tp_before << " -> " << s.tp_after << ", hunger " << s.hunger_before << " -> "
      << s.hunger_after;
  EXPECT_TRUE(s.on_alarm) << "the alarm trap at (" << s.alarm_cell.x << ", " << s.alarm_cell.y
                          << ") reached in " << s.alarm_steps << " steps";
  EXPECT_FALSE(s.alarmed_before);
  EXPECT_TRUE(s.alarmed) << "the alarm trap raised the floor's alarm";
  // The trap the script added lies hidden until it goes off, then fades in
  // over half a second (30 frames of 1/60 s).
  EXPECT_EQ(s.trap_opacity_before, 0.0) << "the alarm trap's figure before it went off";
  EXPECT_TRUE(s.trap_faded_in);
  EXPECT_EQ(s.indicators_before, 0) << "trap indicators while every trap was hidden";
  EXPECT_EQ(s.indicators_shown, 1) << "trap indicators once the alarm trap had faded in";
  EXPECT_GE(s.trap_fade_frames, 28);
  EXPECT_LE(s.trap_fade_frames, 32);
  EXPECT_GE(s.enemies_on_floor, 1);
  EXPECT_EQ(s.enemies_alerted, s.enemies_on_floor) << "every enemy on the floor is alerted";
  EXPECT_TRUE(s.on_exit) << "the stairs at (" << s.exit_cell.x << ", " << s.exit_cell.y << ") reached in "
                         << s.exit_steps << " steps";
  EXPECT_TRUE(s.prompt_seen) << "the stairs asked before the floor ended";
  EXPECT_EQ(s.prompt_lines, (std::vector<std::string>{"階段", "次の階へ進みますか？", "いいえ（N）"}))
      << "the title over the yes row's label and the no row";

  // The floor's result ends its controller.
  EXPECT_TRUE(s.controller_ended);
  EXPECT_TRUE(s.scene_came_back) << printed;
  EXPECT_TRUE(s.battle_released);
  EXPECT_TRUE(s.camera_move_left);
  EXPECT_TRUE(s.queue_gone_after_release) << "the screen's queue outlived the floor";
  EXPECT_TRUE(s.default_screen_after_release) << "the released screen stayed installed";
  EXPECT_EQ(s.guides_after_release, 0u) << "no operation guide outlives the battle";
}

}  // namespace floor_road_test
