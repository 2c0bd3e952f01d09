// A floor saved and loaded: the reader takes 洞窟 at the choice and reads on
// to the running floor, where the reward set lies in the first room. The
// player walks toward the nearest enemy with the arrows (waiting a turn with
// the pass key, Space held and Enter tapped, where the way is shut) until an
// enemy sees the party and takes up its pursuit. With the
// turn key (Tab) held the player turns (an arrow held, then a quick tap); a
// lone Space opens the camp's floor menu, the down key walks its cursor to
// セーブ and Enter opens the save menu, where a click on the cell of slot 002
// saves the game (its notice answered with Enter); Escape leaves the camp.
// Then, with an operation guide up (which the game data's reset for the title
// takes down), the window menu's "タイトルに戻る" (its question answered with Y), the
// title's つづきから, the down key to slot 002 in the load menu, Enter and Y to its
// question. The scene comes back to the cave through its save point, the
// floor is rebuilt from the save instead of being set up anew, and once it
// runs again it stands as it was saved: the player on the same cell with the
// same facing, as many enemies, the same items on the same cells (the reward
// set among them), every enemy that was chasing the party still chasing it
// from the same cell toward the same goal; and storing the restored floor gives the "battle" bytes
// that the slot holds, the units' decision logs ("pc" of the player, "ai" of
// each computer-controlled unit) among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "battle/floor_operations.h"
#include "battle/interface/guide/operation_guides.h"
#include "battle/logic/ai/decision_log_save.h"
#include "battle/unit/litem.h"
#include "battle/unit/npc_unit.h"
#include "battle/unit/unit.h"
#include "data/game_state.h"
#include "floor_figures.h"
#include "floor_roads.h"
#include "floor_turns.h"
#include "floor_walk.h"
#include "menu/menu.h"
#include "platform/base/debug_output.h"
#include "platform/base/text_codec.h"
#include "plib/pdl.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/host/script_vars.h"
#include "script/scenario_state.h"
#include "slot_menus.h"
#include "stratum/grid/implement.h"
#include "stratum/grid/stratum.h"
#include "system/save/save_slots.h"
#include "system/save/slot_file.h"

void register_camp();

namespace floor_save_road_test {

namespace battle = plovik::battle;
namespace data = plovik::data;
namespace player = sample_road::player;

constexpr int kFrameLimit = 9000;
constexpr int kPatience = 150;  // frames a step waits for its effect
constexpr int32_t kCave = 3;    // the fourth place of the choice
constexpr int32_t kSlot = 1;    // shown as 002
constexpr int32_t kSaveCommand = 55;
constexpr int kGiveUp = 30;           // the phase that ends the road
constexpr int kSeek = 20;             // the phase of the walk toward the enemies
constexpr int kSeekLimit = 160;       // turns before the road saves without a chaser
constexpr int32_t kTurnedFacing = 6;  // west: the last arrow tapped with Tab held
constexpr char kRestored[] = "trial: floor restored";
constexpr char kReady[] = "trial: floor ready";
// The reward set of the sample's first floor at the second grade: the
// accessory, the weapons of grade records 10 and 20, both protectors.
constexpr int32_t kRewardIds[] = {0x06000001, 0x03000003, 0x03000001, 0x04000001, 0x04000002};

// An item lying on the floor: its cell and what a save keeps of it.
using floor_item_t = std::tuple<int32_t, int32_t, int32_t, uint8_t, int32_t, uint32_t, int32_t, int32_t>;

// What the road reads of a running floor.
struct floor_view_t {
  int32_t x = INT32_MIN, z = INT32_MIN, facing = INT32_MIN;
  int32_t enemies = -1;
  std::vector<floor_item_t> items;  // sorted
  bool read = false;
};

floor_view_t read_floor() {
  floor_view_t view;
  battle::system_t::implement_t* floor = sample_road::floor_battle();
  if (!floor) return view;
  view.x = sample_road::row_answer("BTL_GetPlayerX");
  view.z = sample_road::row_answer("BTL_GetPlayerZ");
  view.facing = sample_road::row_answer("BTL_GetPlayerDir");
  view.enemies = sample_road::row_answer("BTL_GetEnemyCount");
  for (const auto& entry : floor->lowers.entries()) {
    const auto* lying = dynamic_cast<const battle::unit::litem_t*>(entry.object.get());
    if (!lying) continue;
    const data::item_t& item = lying->item;
    view.items.emplace_back(item.id, *lying->x, *lying->z, item.flags, item.count_or_owner, item.level_or_rot,
                            item.append[0], item.append[1]);
  }
  std::sort(view.items.begin(), view.items.end());
  view.read = true;
  return view;
}

size_t count_of(const std::string& text, const char* line) {
  size_t n = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
  return n;
}

// The reward ids that lie in the floor's first room (each once).
std::vector<int32_t> rewards_in_first_room(const floor_view_t& view) {
  std::vector<int32_t> found;
  battle::system_t::implement_t* floor = sample_road::floor_battle();
  const plovik::stratum::implement_t* grid = floor ? floor->stratum->implementation() : nullptr;
  if (!grid || grid->room_rects.empty()) return found;
  const auto& room = grid->room_rects.front();
  for (const floor_item_t& item : view.items) {
    const auto [id, x, z, flags, count, level, a0, a1] = item;
    const bool inside = x >= room.x0 && x < room.x1 && z >= room.y0 && z < room.y1;
    if (inside && std::find(std::begin(kRewardIds), std::end(kRewardIds), id) != std::end(kRewardIds) &&
        std::find(found.begin(), found.end(), id) == found.end())
      found.push_back(id);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// Gives every computer-controlled unit of the running floor its decision log,
// as the first turn does, and answers how many there are.
size_t give_npcs_their_logs() {
  size_t npcs = 0;
  if (battle::system_t::implement_t* floor = sample_road::floor_battle())
    for (auto& [id, unit] : floor->units)
      if (unit && dynamic_cast<battle::unit::npc_unit_t*>(unit.get())) {
        battle::unit::decision_log_of(*unit);
        ++npcs;
      }
  return npcs;
}

// How many elements of a "battle" document's "units" hold an array under the key.
size_t units_holding(const std::vector<uint8_t>& bytes, const char* key) {
  const pdlValue root = pdl_decode_range(std::span<const uint8_t>(bytes), false);
  const pdlValue* units = root.is_object() ? root.find("units") : nullptr;
  size_t n = 0;
  if (units && units->is_array())
    for (const pdlValue& unit : units->elements())
      if (const pdlValue* log = unit.is_object() ? unit.find(key) : nullptr; log && log->is_array()) ++n;
  return n;
}

// The "marker" entry of a "battle" document (the revealed units, an encoded
// array of ids): its elements, and how many of them name a unit or floor
// object of the document.
struct marked_t {
  size_t elements = 0;
  size_t units = 0;
};
marked_t marked_units(const std::vector<uint8_t>& bytes) {
  marked_t marked;
  const pdlValue root = pdl_decode_range(std::span<const uint8_t>(bytes), false);
  const pdlValue* marker = root.is_object() ? root.find("marker") : nullptr;
  if (!marker) return marked;
  std::set<uint32_t> saved_ids;
  for (const char* list : {"units", "lowers"})
    if (const pdlValue* objects = root.find(list); objects && objects->is_array())
      for (const pdlValue& object : objects->elements())
        if (const pdlValue* id = object.is_object() ? object.find("unit") : nullptr)
          saved_ids.insert(pdl_get_uint(*id).value);
  const pdl_binary_t inner = pdl_get_binary(*marker);
  if (!inner.ok) return marked;
  const pdlValue ids = pdl_decode_range(inner.begin, inner.end, false);
  if (!ids.is_array()) return marked;
  for (const pdlValue& id : ids.elements()) {
    ++marked.elements;
    marked.units += saved_ids.contains(pdl_get_uint(id).value);
  }
  return marked;
}

// The "battle" section of the game-data document that a slot file holds;
// empty when the file, the document or the section is missing.
std::vector<uint8_t> slot_battle_bytes(int32_t slot) {
  SaveRecord record;
  if (!ReadSlotFile(SlotFilePath(slot).c_str(), record)) return {};
  // The data array: the script-variable block ("SCR ", version, its size),
  // then the game-data document.
  if (record.data.size() < kScriptVarBlockHeader) return {};
  uint32_t block = 0;
  std::memcpy(&block, record.data.data() + 8, sizeof block);
  if (block > record.data.size()) return {};
  const std::span<const uint8_t> document(record.data.data() + block, record.data.size() - block);
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(document, false, &status);
  const pdlValue* section = root.find("battle");
  if (status != pdl_status_t::ok || !section) return {};
  const pdl_binary_t bytes = pdl_get_binary(section->tag(), section->end());
  return bytes.ok ? std::vector<uint8_t>(bytes.begin, bytes.end) : std::vector<uint8_t>{};
}

// Two "battle" documents compared as the restore must keep them: equal but
// for what a restore gives anew by rule. Every unit and floor object takes a
// new id from the battle's counter (the saved ids map one to one onto them,
// wherever they appear: "unit" and the marker set), and the valets are
// registered again as a batch, which renumbers their turn order keeping it;
// the player placed again has moved this turn. The first difference is described in `why`.
class battle_documents_t {
 public:
  bool same(const pdlValue& saved, const pdlValue& restored, std::string& why) {
    why.clear();
    if (!saved.is_object() || !restored.is_object()) return fail(why, "", "a root is not an object");
    // The ids: element i of "units" and of "lowers" is the same object.
    for (const char* list : {"units", "lowers"}) {
      const pdlValue* a = saved.find(list);
      const pdlValue* b = restored.find(list);
      if (!a || !b || a->size() != b->size()) return fail(why, list, "not both there with as many elements");
      for (size_t i = 0; i < a->size(); ++i) {
        const pdlValue* id_a = a->at(i)->find("unit");
        const pdlValue* id_b = b->at(i)->find("unit");
        if (!id_a || !id_b) return fail(why, list, "an element without its id");
        if (!ids_.emplace(pdl_get_uint(*id_a).value, pdl_get_uint(*id_b).value).second)
          return fail(why, list, "two elements with one id");
      }
    }
    if (!compare(saved, restored, "", why)) return false;
    // The valets keep their order.
    for (size_t i = 1; i < valet_orders_.size(); ++i)
      if ((valet_orders_[i - 1].first < valet_orders_[i].first) !=
          (valet_orders_[i - 1].second < valet_orders_[i].second))
        return fail(why, "valet", "the valets' order changed");
    return true;
  }

 private:
  static bool fail(std::string& why, const std::string& path, const std::string& what) {
    why = path + ": " + what;
    return false;
  }
  bool mapped(uint32_t saved, uint32_t restored) const {
    const auto at = ids_.find(saved);
    return at != ids_.end() && at->second == restored;
  }
  // The marker set: an encoded array of unit ids.
  bool same_markers(const pdlValue& a, const pdlValue& b) const {
    const pdl_binary_t bytes_a = pdl_get_binary(a), bytes_b = pdl_get_binary(b);
    if (!bytes_a.ok || !bytes_b.ok) return false;
    const pdlValue set_a = pdl_decode_range(bytes_a.begin, bytes_a.end, false);
    const pdlValue set_b = pdl_decode_range(bytes_b.begin, bytes_b.end, false);
    if (set_a.size() != set_b.size()) return false;
    std::vector<uint32_t> ids_a, ids_b;
    for (const pdlValue& id : set_a.elements()) {
      const auto at = ids_.find(pdl_get_uint(id).value);
      ids_a.push_back(at == ids_.end() ? 0 : at->second);
    }
    for (const pdlValue& id : set_b.elements()) ids_b.push_back(pdl_get_uint(id).value);
    std::sort(ids_a.begin(), ids_a.end());
    std::sort(ids_b.begin(), ids_b.end());
    return ids_a == ids_b;
  }
  static bool same_scalar(const pdlValue& a, const pdlValue& b) {
    if (a.scalar_kind() != b.scalar_kind()) return false;
    switch (a.scalar_kind()) {
      case pdl_int:
        return pdl_get_int64(a).value == pdl_get_int64(b).value;
      case pdl_uint:
        return pdl_get_uint64(a).value == pdl_get_uint64(b).value;
      case pdl_real: {
        const double x = pdl_get_double(a).value, y = pdl_get_double(b).value;
        return std::memcmp(&x, &y, sizeof x) == 0;
      }
      case pdl_binary: {
        const pdl_binary_t x = pdl_get_binary(a), y = pdl_get_binary(b);
        return x.size() == y.size() && std::equal(x.begin, x.end, y.begin);
      }
      default:
        return pdl_to_string(a).value == pdl_to_string(b).value;
    }
  }
  bool compare(const pdlValue& a, const pdlValue& b, const std::string& path, std::string& why) {
    const std::string key = path.substr(path.find_last_of('.') + 1);
    if (key == "unit")
      return mapped(pdl_get_uint(a).value, pdl_get_uint(b).value) || fail(why, path, "the ids do not map");
    if (key == "valet") {
      valet_orders_.emplace_back(pdl_get_uint(a).value, pdl_get_uint(b).value);
      return true;
    }
    if (key == "marker") return same_markers(a, b) || fail(why, path, "other units marked");
    // The player is placed again, which the player's log notes as a move of
    // the turn (its "moved" byte, the second of "pc"; the next turn start
    // clears it).
    if (path.ends_with(".pc[1]") && b.as_bool_or(false)) return true;
    if (a.is_array() != b.is_array() || a.is_object() != b.is_object()) return fail(why, path, "other kinds");
    if (a.is_array()) {
      if (a.size() != b.size()) return fail(why, path, "other lengths");
      for (size_t i = 0; i < a.size(); ++i)
        if (!compare(*a.at(i), *b.at(i), path + "[" + std::to_string(i) + "]", why)) return false;
      return true;
    }
    if (a.is_object()) {
      if (a.size() != b.size()) return fail(why, path, "other keys");
      for (const auto& [name, value] : a.members()) {
        const pdlValue* other = b.find(name);
        const std::string inner = path + "." + std::string(name.c_str());
        if (!other) return fail(why, inner, "missing");
        if (!compare(value, *other, inner, why)) return false;
      }
      return true;
    }
    return same_scalar(a, b) || fail(why, path, "other values");
  }

  std::map<uint32_t, uint32_t> ids_;
  std::vector<std::pair<uint32_t, uint32_t>> valet_orders_;
};

// The running floor stored as a save stores it.
std::vector<uint8_t> stored_battle_bytes() {
  const auto store = data::game_state_hooks().store_battle;
  if (!store) return {};
  pdlWriter writer;
  return store(writer) ? writer.finish() : std::vector<uint8_t>{};
}

// The centre of a slot's cell in the open save or load menu, in screen pixels.
bool slot_cell_centre(save_load_menu2_t& menu, int32_t slot, int& x, int& y) {
  menu2::CMenu2* grid = menu.page_grid(menu.current_page());
  if (!grid || menu.current_page() != slot / 10) return false;
  const menu2::SRectF rect = grid->GetCellRect({(slot % 10) / 5, slot % 5});
  x = static_cast<int>((rect.left + rect.right) / 2);
  y = static_cast<int>((rect.top + rect.bottom) / 2);
  return rect.right > rect.left && rect.bottom > rect.top;
}

// Whether the cursor of the open save or load menu stands on the slot's cell.
bool on_slot(save_load_menu2_t& menu, int32_t slot) {
  menu2::CMenu2* grid = menu.page_grid(menu.current_page());
  if (!grid || menu.current_page() != slot / 10) return false;
  const menu2::cell_t& cursor = grid->GetCursor();
  return cursor.column == (slot % 10) / 5 && cursor.row == slot % 5;
}

// The front box's first line (UTF-8), or empty when no box is in front.
std::string front_box_line() {
  if (toplevel_menus().empty()) return {};
  const auto box = std::dynamic_pointer_cast<messagebox_t>(toplevel_menus().front());
  const menu2::CMenu2Item* line = box ? box->menu()->GetItem({0, 0}) : nullptr;
  return line ? platform::cp932_to_utf8(line->text) : std::string();
}

// The command under the camp menu's cursor, or 0.
int32_t command_under_cursor() {
  const auto menu = sample_road::top_camp_menu();
  if (!menu || !menu->widget || !menu->widget->menu) return 0;
  any::CAny* value = menu->widget->item_data(menu->widget->toolkit().GetCursor().row);
  return value && value->is_integer() ? static_cast<int32_t>(value->int64_value()) : 0;
}

struct road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  int taps = 0;
  int last_phase = -1;  // the phase before the end of the road
  std::string printed;
  // The first game.
  int32_t facing_at_start = INT32_MIN;
  int32_t facing_held = INT32_MIN;  // after the arrow held with Tab
  int seek_turns = 0;
  int walk_key = 0;  // the arrow held for a step under way
  int32_t walk_from = -1;
  std::vector<sample_road::chaser_t> chasers_saved;
  std::string enemies_saved;  // where the player and every enemy stood, for a failure's message
  floor_view_t saved;
  std::vector<int32_t> rewards_saved;
  size_t npcs = 0;
  bool save_menu_opened = false;
  std::string save_notice;
  bool slot_written = false;
  std::vector<uint8_t> slot_bytes;
  sample_road::markers_seen_t markers;  // the figures' markers as the save was made
  bool camp_left = false;
  std::string title_question;
  bool title_shown = false;
  // An operation guide up as the game returns to the title: the game data's
  // reset leaves none.
  bool guide_up_before_title = false;
  size_t guides_at_title = 99;
  bool load_menu_over_title = false;
  std::string load_question;
  // The loaded game.
  bool restore_asked = false;  // the cave found the saved floor (it printed so)
  floor_view_t restored;
  std::vector<sample_road::chaser_t> chasers_restored;
  std::vector<int32_t> rewards_restored;
  std::vector<uint8_t> restored_bytes;
};
road_t road;

void next(road_t& r, int phase) {
  if (phase == kGiveUp) r.last_phase = r.phase;
  r.phase = phase;
  r.wait = 0;
  r.taps = 0;
}
// The player's cell and HP and each living enemy's cell, HP and pursuit.
std::string describe_enemies(battle::system_t::implement_t& floor) {
  std::ostringstream out;
  if (const auto player = floor.player())
    out << "player at (" << player->cells.x0 << ", " << player->cells.y0 << ") hp " << player->hp();
  for (const auto& [id, unit] : floor.units) {
    if (!unit || !sample_road::is_enemy(*unit) || unit->hp() < 1.0) continue;
    out << "; enemy 0x" << std::hex << unit->race_id() << std::dec << " at (" << unit->cells.x0 << ", "
        << unit->cells.y0 << ") hp " << unit->hp();
    if (unit->ai_log) out << " chase " << unit->ai_log->chase << " goal " << unit->ai_log->goal;
  }
  return out.str();
}

bool out_of_patience(const road_t& r) { return r.wait > kPatience; }

namespace walk = sample_road::floor_walk;

// One frame of the walk toward the enemies: a step with a held arrow along
// the floor's route to the nearest one (released once the player stands on
// another cell), or a wait with the pass key where no step leads there. True
// once an enemy is chasing the party, or after the turn limit.
bool seek_turn(road_t& r) {
  battle::system_t::implement_t* floor = sample_road::floor_battle();
  const auto player = floor ? floor->player() : nullptr;
  if (!player || player->hp() < 1.0) {
    next(r, kGiveUp);
    return false;
  }
  if (r.walk_key != 0) {  // a step under way
    const bool stepped = plovik::stratum::cell_index(walk::cell_of(*player)) != r.walk_from;
    if (stepped || r.wait > kPatience) {
      player::release(r.walk_key);
      r.walk_key = 0;
      r.wait = 0;
      if (stepped)
        ++r.seek_turns;
      else
        r.taps = 1;  // the step never came: a wait instead
    }
    return false;
  }
  if (r.taps > 0) {  // a wait under way
    if (sample_road::pass_turn(r.taps++)) {
      r.taps = 0;
      r.wait = 0;
      ++r.seek_turns;
    }
    return false;
  }
  if (r.wait < 5 || !sample_road::floor_controller_ready()) return false;
  if (!sample_road::chasing_enemies(*floor).empty() || r.seek_turns >= kSeekLimit) return true;
  // Toward the nearest enemy a way leads to: one beyond the walls of another
  // part of the floor would keep the walk waiting where nobody sees it.
  const walk::point_t at = walk::cell_of(*player);
  walk::point_t enemy{-1, -1};
  const walk::arrow_t* step = nullptr;
  for (const walk::point_t& candidate : sample_road::enemies_by_distance(*floor)) {
    step = walk::arrow_of(walk::next_arrow(*floor, at, candidate));
    if (step) {
      enemy = candidate;
      break;
    }
  }
  // No way to any, or a unit in the way (the enemy come up to the player among them): a wait.
  if (!step ||
      !walk::walkable(*floor, walk::taken_cells(*floor, enemy), {at.x + step->dx, at.y + step->dy})) {
    r.taps = 1;
    return false;
  }
  r.walk_key = step->key;
  r.walk_from = plovik::stratum::cell_index(walk::cell_of(*player));
  player::press(r.walk_key);
  return false;
}

void after_drawing() {
  road_t& r = road;
  // Registered here, after the program's own subsystems: the floor menu is the camp's.
  if (++r.frames == 1) register_camp();
  if (r.frames == kFrameLimit) sample_road::close_game();
  ++r.wait;
  const ScenarioRunState& state = Scenario();
  switch (r.phase) {
    case 0:  // every page up to the choice; the party's camp on the way is left at once
      if (sample_road::leave_party_camp()) break;
      if (ChoiceState().choice_shown && dynamic_cast<CSelectMenu*>(CMenu::Active()))
        next(r, 1);
      else if (state.message_wait)
        sample_road::advance = true;
      break;
    case 1:  // down to 洞窟, a quick tap a frame, then Enter
      if (r.wait < 20) break;
      if (r.taps++ < kCave) {
        player::tap(VK_DOWN);
      } else {
        player::tap(VK_RETURN);
        next(r, 2);
      }
      break;
    case 2:  // read on until the floor runs and its controller may act
      if (sample_road::floor_controller_ready() && r.wait > 10) {
        r.facing_at_start = sample_road::row_answer("BTL_GetPlayerDir");
        next(r, kSeek);
      } else if (state.message_wait && r.wait % 5 == 0) {
        sample_road::advance = true;
      } else if (r.wait > 20 * kPatience) {
        next(r, kGiveUp);
      }
      break;
    case 3:  // Tab held: the right arrow held a few frames, then the left one tapped
      if (r.wait == 4) player::release(VK_RIGHT);
      if (r.wait == 10) {
        r.facing_held = sample_road::row_answer("BTL_GetPlayerDir");
        player::tap(VK_LEFT);
      }
      if (r.wait == 18) {
        player::release(VK_TAB);
        next(r, 4);
      }
      break;
    case kSeek:  // toward the nearest enemy, a turn at a time, until one chases the party
      if (seek_turn(r)) {
        player::press(VK_TAB);
        player::press(VK_RIGHT);
        next(r, 3);
      }
      break;
    case 4:  // the floor as it is saved; then a lone Space
      if (r.wait < 10 || !sample_road::floor_controller_ready()) break;
      r.saved = read_floor();
      r.rewards_saved = rewards_in_first_room(r.saved);
      r.npcs = give_npcs_their_logs();
      r.chasers_saved = sample_road::chasing_enemies(*sample_road::floor_battle());
      r.enemies_saved = describe_enemies(*sample_road::floor_battle());
      player::tap(VK_SPACE);
      next(r, 5);
      break;
    case 5:  // the floor menu: the cursor down to セーブ, then Enter
      if (!sample_road::floor_menu_up()) {
        if (out_of_patience(r)) next(r, kGiveUp);
        break;
      }
      if (r.wait < 20 || r.wait % 6 != 0) break;
      if (command_under_cursor() == kSaveCommand) {
        player::tap(VK_RETURN);
        next(r, 6);
      } else if (r.taps++ < 10) {
        player::tap(VK_DOWN);
      } else {
        next(r, kGiveUp);
      }
      break;
    case 6:  // the save menu: a click on slot 002
      if (save_load_menu2_t* menu = sample_road::open_slot_menu(); menu && menu->is_save() && r.wait > 15) {
        r.save_menu_opened = true;
        int x = 0, y = 0;
        if (!slot_cell_centre(*menu, kSlot, x, y)) {
          next(r, kGiveUp);
          break;
        }
        player::click(x, y);
        next(r, 7);
      } else if (out_of_patience(r)) {
        next(r, kGiveUp);
      }
      break;
    case 7:  // the notice, answered with Enter
      if (const std::string line = front_box_line(); !line.empty() && r.wait > 10) {
        r.save_notice = line;
        player::tap(VK_RETURN);
        next(r, 8);
      } else if (out_of_patience(r)) {
        next(r, kGiveUp);
      }
      break;
    case 8:  // the slot holds the game; Escape leaves the camp
      if (toplevel_menu_count() != 0) {
        if (out_of_patience(r)) next(r, kGiveUp);
        break;
      }
      if (!r.slot_written) {
        r.slot_written = save_slot_table()[kSlot].used != 0;
        r.slot_bytes = slot_battle_bytes(kSlot);
        if (auto* floor = sample_road::floor_battle())
          if (auto* body = sample_road::screen_body(*floor)) r.markers = sample_road::markers_seen(*body);
      }
      if (sample_road::camp_gone() && r.wait > 10) {
        r.camp_left = true;
        next(r, 9);
      } else if (r.wait % 20 == 10) {
        player::tap(VK_ESCAPE);
      } else if (r.wait > 3 * kPatience) {
        next(r, kGiveUp);
      }
      break;
    case 9:  // the window menu's タイトルに戻る
      if (r.wait < 10) break;
      plovik::Interface::set_operation_guide(true, std::nanf(""), 0.5);
      r.guide_up_before_title = plovik::Interface::is_operation_guide();
      PostMessageA(g_MainWindow, WM_COMMAND, kCmdReturnToTitle, 0);
      next(r, 10);
      break;
    case 10:  // its question: Y
      if (const std::string line = front_box_line(); !line.empty() && r.wait > 10) {
        r.title_question = line;
        player::tap('Y');
        sample_road::title_choice = 3;  // つづきから, once the title stands
        next(r, 11);
      } else if (out_of_patience(r)) {
        next(r, kGiveUp);
      }
      break;
    case 11:  // the title; つづきから opens the load menu over it: down to slot 002, Enter
      if (CProcess::IsTop("Title") && !r.title_shown) {
        r.title_shown = true;
        r.guides_at_title = plovik::Interface::operation_guides().size();
      }
      if (save_load_menu2_t* menu = sample_road::open_slot_menu(); menu && !menu->is_save() && r.wait > 15) {
        r.load_menu_over_title = r.load_menu_over_title || CurrentTitleProcess() != nullptr;
        if (r.wait % 6 != 0) break;
        if (on_slot(*menu, kSlot)) {
          player::tap(VK_RETURN);
          next(r, 12);
        } else if (r.taps++ < 10) {
          player::tap(VK_DOWN);
        } else {
          next(r, kGiveUp);
        }
      } else if (r.wait > 4 * kPatience) {
        next(r, kGiveUp);
      }
      break;
    case 12:  // the load question: Y
      if (const std::string line = front_box_line(); !line.empty() && r.wait > 10) {
        r.load_question = line;
        player::tap('Y');
        next(r, 13);
      } else if (out_of_patience(r)) {
        next(r, kGiveUp);
      }
      break;
    case 13:  // the scene comes back to the cave; read on until the floor runs again
      r.restore_asked = r.restore_asked || r.printed.find(kRestored) != std::string::npos;
      if (sample_road::floor_controller_ready() && r.wait > 10) {
        r.restored = read_floor();
        r.rewards_restored = rewards_in_first_room(r.restored);
        r.restored_bytes = stored_battle_bytes();
        r.chasers_restored = sample_road::chasing_enemies(*sample_road::floor_battle());
        next(r, kGiveUp);
      } else if (state.message_wait && toplevel_menu_count() == 0 && r.wait % 5 == 0) {
        sample_road::advance = true;
      } else if (r.wait > 20 * kPatience) {
        next(r, kGiveUp);
      }
      break;
    case kGiveUp:  // the end of the road, reached or not
      sample_road::close_game();
      next(r, kGiveUp + 1);
      break;
    default:
      break;
  }
}

TEST(FloorSaveRoad, AFloorSavedFromTheFloorMenuComesBackAsItWasAfterLoadingFromTheTitle) {
  road = road_t{};
  platform::set_debug_output_hook([](std::string_view text) { road.printed += text; });
  // A restored npc log advances its streams by the clock; a still clock
  // advances nothing, so the restored floor stores the saved bytes again.
  battle::logic::set_decision_log_clock([] { return 0.0; });
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  battle::logic::set_decision_log_clock(nullptr);
  platform::set_debug_output_hook(nullptr);
  const road_t& r = road;
  ASSERT_LT(r.frames, kFrameLimit) << "the road stopped in phase " << r.phase << "; printed: " << r.printed;

  // The first game: the floor runs, the player turns, the save goes into 002.
  ASSERT_TRUE(r.saved.read) << "the floor never ran; printed: " << r.printed;
  EXPECT_EQ(r.last_phase, 13) << "the road ended early";
  EXPECT_NE(r.saved.x, INT32_MIN);
  EXPECT_EQ(r.facing_held, 2) << "Tab held and the right arrow held";
  EXPECT_EQ(r.saved.facing, kTurnedFacing) << "Tab held and a quick tap of the left arrow";
  EXPECT_GE(r.saved.enemies, 1);
  EXPECT_FALSE(r.chasers_saved.empty())
      << "no enemy took up a pursuit in " << r.seek_turns << " turns; " << r.enemies_saved;
  std::vector<int32_t> rewards(std::begin(kRewardIds), std::end(kRewardIds));
  std::sort(rewards.begin(), rewards.end());
  EXPECT_EQ(r.rewards_saved, rewards) << "the reward set lies in the first room";
  EXPECT_TRUE(r.save_menu_opened) << "the floor menu's セーブ opens the save menu";
  EXPECT_EQ(r.save_notice, "ゲームデータを保存しました。");
  EXPECT_TRUE(r.slot_written);
  EXPECT_FALSE(r.slot_bytes.empty()) << "the save made on the floor holds the running floor";
  EXPECT_EQ(units_holding(r.slot_bytes, battle::logic::kSavedPlayerLogKey), 1u)
      << "the player's log is saved";
  EXPECT_GE(r.npcs, 1u);
  EXPECT_EQ(units_holding(r.slot_bytes, battle::logic::kSavedNpcLogKey), r.npcs)
      << "every npc's log is saved";
  EXPECT_TRUE(r.camp_left);
  EXPECT_EQ(r.title_question, "タイトルに戻ってもよろしいですか？");
  EXPECT_TRUE(r.title_shown);
  EXPECT_TRUE(r.guide_up_before_title);
  EXPECT_EQ(r.guides_at_title, 0u) << "the reset for the title left an operation guide";
  EXPECT_TRUE(r.load_menu_over_title);
  EXPECT_FALSE(r.load_question.empty());

  // The loaded game: the cave rebuilt the saved floor.
  EXPECT_TRUE(r.restore_asked) << "printed: " << r.printed;
  EXPECT_EQ(count_of(r.printed, kReady), 1u) << "no new floor was set up in the loaded game";
  ASSERT_TRUE(r.restored.read) << "the loaded floor never ran; printed: " << r.printed;
  EXPECT_EQ(r.restored.x, r.saved.x);
  EXPECT_EQ(r.restored.z, r.saved.z);
  EXPECT_EQ(r.restored.facing, r.saved.facing);
  EXPECT_EQ(r.restored.enemies, r.saved.enemies);
  EXPECT_EQ(r.restored.items, r.saved.items) << "the items lie where they lay, the reward set among them";
  EXPECT_EQ(r.rewards_restored, r.rewards_saved);
  // The pursuits go on: the same enemies on the same cells, their logs
  // keeping the count and the goal of the chase.
  EXPECT_EQ(r.chasers_restored, r.chasers_saved);
  EXPECT_FALSE(r.restored_bytes.empty());
  EXPECT_EQ(units_holding(r.restored_bytes, battle::logic::kSavedNpcLogKey), r.npcs)
      << "the npcs' logs came back";
  // The revealed units go into the save as an array of ids of saved objects
  // and come back as many (the comparison below maps them onto the new ids).
  // Only objects of a kind the screen remembers (traps, the stairs) are kept:
  // the walk may save before any came into sight.
  const marked_t marked_saved = marked_units(r.slot_bytes), marked_restored = marked_units(r.restored_bytes);
  EXPECT_GE(r.markers.remembered, 1) << "the traps and the stairs stand as figures with their markers";
  EXPECT_EQ(marked_saved.elements, static_cast<size_t>(r.markers.revealed))
      << "the save holds the revealed objects (" << r.markers.marked << " of " << r.markers.remembered
      << " marked)";
  EXPECT_EQ(marked_saved.units, marked_saved.elements) << "every revealed id names a saved unit or object";
  EXPECT_EQ(marked_restored.elements, marked_saved.elements);
  EXPECT_EQ(marked_restored.units, marked_restored.elements);
  // Stored again, the restored floor gives the saved document (new ids and
  // turn-order numbers aside, which the restore gives anew by rule).
  std::string why;
  EXPECT_TRUE(battle_documents_t().same(pdl_decode_range(std::span<const uint8_t>(r.slot_bytes), false),
                                        pdl_decode_range(std::span<const uint8_t>(r.restored_bytes), false),
                                        why))
      << why;
}

}  // namespace floor_save_road_test
