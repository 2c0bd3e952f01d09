// The camp inside the sample cave's battle, driven with the keyboard as a
// person drives it (each key a quick tap inside one frame). The reader takes
// 洞窟 at the choice and reads on to the running floor, where a 薬草 lies
// beside the player and the player wears the shield. Then, each time from the
// floor: a lone Space opens the camp over the battle's own game-state
// interface, whose command menu offers the skill, devil-skill and
// repositioning lists that only a battle shows, and the skill list opens with
// the player's skills; 持ち物 unequips the shield and then equips it again
// through the battle's slots; 持ち物 uses one 薬草 of the bag, which the rules
// resolve at once (the stack shrinks, the action logs the item's use, and its
// recovery row raises the player's HP, lowered in the game state before, by
// its fixed amount); 持ち物
// puts the 傷薬 down, which leaves the bag
// one entry shorter and the 傷薬 lying on the player's cell; 足元 picks it up
// again, which gives the bag back as it was; 持ち物 uses the 捕獲の札 (which the
// cave gives before the floor) on the コボルト the cave placed beside the
// player, turned to and brought into a pinch first: it leaves the floor (one
// enemy less) and joins the party as a valet of its kind, and the use's
// orders log the charm and add the new valet's panel; 持ち物 reads the
// 転移の巻物, which sends the player to another cell of the floor and says so;
// 持ち物 throws a つぶて (which the
// cave gives before the floor) at an enemy the road puts on the cell in front
// of the player, once to take its row's fixed amount off the enemy's HP and
// once more, the enemy's HP set to 1 first, to fell it: the floor counts one
// enemy less and the player gains its experience. Escape leaves the camp
// after each leg. The skill list offers the cut, which the player's MP
// does not cover, disabled; with the cursor on it the preview marks the cells its range in the sample range
// table reaches from the player's cell and facing. Last, "log" typed with the Applications key held writes
// the floor's state dump to the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "battle/io/battle_io.h"
#include "battle/logic/defeat/defeat_rules.h"
#include "battle/logic/orders/order_dump.h"
#include "battle/logic/placement/placement.h"
#include "battle/logic/range/range_table.h"
#include "battle/rules/use.h"
#include "battle/rules/walk.h"
#include "battle/rules_link.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/litem.h"
#include "battle/unit/player_points.h"
#include "battle/unit/unit.h"
#include "camp/facilities/skill_menus.h"
#include "camp/menus/lower_menu.h"
#include "camp/trade/belongings_menu.h"
#include "cave_entry.h"
#include "data/battle/btConfig.h"
#include "data/game_state.h"
#include "data/inventory.h"
#include "data/tables.h"
#include "data/valet.h"
#include "floor_figures.h"
#include "floor_roads.h"
#include "platform/base/debug_output.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/scenario_state.h"
#include "stratum/grid/coordinates.h"
#include "stratum/grid/grid_size.h"
#include "stratum/grid/implement.h"
#include "stratum/grid/stratum.h"
#include "stratum/overlay/overlay_cache.h"

void register_camp();

namespace battle_camp_road_test {

namespace battle = plovik::battle;
namespace camp = plovik::camp;
namespace data = plovik::data;
namespace player = sample_road::player;

constexpr int kFrameLimit = 15000;
constexpr int kPatience = 150;  // frames a step waits for its effect
// Frames a turn may take to play out: every unit's action in turn, the
// enemies' walks included.
constexpr int kTurnPatience = 8 * kPatience;
constexpr int kSettle = 6;    // frames a menu stands before the player acts
constexpr int kTapEvery = 3;  // frames between a quick player's taps on a menu
constexpr int kMaxTaps = 16;  // down-key taps a cursor may need to reach a row
constexpr int32_t kPlayer = 0x0A;
constexpr int32_t kPotion = 0x02000001;  // 傷薬, a stack of 3
constexpr int32_t kHerb = 0x02000002;    // 薬草, the item beside the player
constexpr int32_t kShield = 0x04000001;
constexpr int32_t kHerbRow = 0x02800002;     // 薬草's recovery row
constexpr int32_t kStones = 0x02000005;      // つぶて, the throwing item
constexpr int32_t kStonesRow = 0x02800005;   // its hit: a fixed amount
constexpr int32_t kCharm = 0x02000006;       // 捕獲の札: captures the enemy ahead in a pinch
constexpr int32_t kWarpScroll = 0x02000007;  // 転移の巻物: a random place of the floor
constexpr int32_t kShove = 0x10000008;       // the player's skill that knocks its target back
constexpr int32_t kKobold = 0x201;           // the enemy the cave places beside the player
constexpr double kPinchHp = 1.0;             // the コボルト's HP before the charm
constexpr int32_t kPlayerShare = 20;         // configuration real: the player's share of a fall's experience
constexpr double kLoweredHp = 1.0;           // the player's HP before the 薬草
constexpr int32_t kBelongingsCommand = 47;
constexpr int32_t kUnderfootCommand = 49;
constexpr int32_t kPickUp = 103;
constexpr char kDumpRule[] = "-------------------------";

// One visit to the camp: the command decided on the command menu, then the
// bag item whose row is decided (0: none, the command's list is read), then
// the item command decided.
struct leg_t {
  const char* name;
  int32_t command;
  int32_t item;
  int32_t action;
};
const leg_t kLegs[] = {
    {"skills", camp::kSkillCommand, 0, 0},
    {"unequip", kBelongingsCommand, kShield, camp::belongings_menu_t::kUnequip},
    {"equip", kBelongingsCommand, kShield, camp::belongings_menu_t::kEquip},
    {"use", kBelongingsCommand, kHerb, camp::belongings_menu_t::kUse},
    {"put down", kBelongingsCommand, kPotion, camp::belongings_menu_t::kDrop},
    {"pick up", kUnderfootCommand, kPotion, kPickUp},
    {"capture", kBelongingsCommand, kCharm, camp::belongings_menu_t::kUse},
    {"warp", kBelongingsCommand, kWarpScroll, camp::belongings_menu_t::kUse},
    {"throw", kBelongingsCommand, kStones, camp::belongings_menu_t::kAim0},
    {"throw to fell", kBelongingsCommand, kStones, camp::belongings_menu_t::kAim0},
    {"shove", camp::kSkillCommand, kShove, 0},
};
constexpr size_t kHealLeg = 3;
constexpr size_t kCaptureLeg = 6;
constexpr size_t kWarpLeg = 7;
constexpr size_t kThrowLeg = 8;
constexpr size_t kFellLeg = 9;
constexpr size_t kShoveLeg = 10;
constexpr size_t kLegCount = sizeof kLegs / sizeof kLegs[0];

// A bag entry as the road compares bags: id, count or owner, flags.
using bag_entry_t = std::tuple<int32_t, int32_t, uint8_t>;
// An item lying on the floor: id, cell x, cell z.
using lying_t = std::tuple<int32_t, int32_t, int32_t>;

struct snapshot_t {
  std::vector<bag_entry_t> bag;
  std::vector<lying_t> lying;
  int32_t x = INT32_MIN, z = INT32_MIN;
  double hp = -1.0, max_hp = -1.0;  // the player's
  int32_t experience = -1;          // the player's, in the game state
  int32_t enemies = -1;             // BTL_GetEnemyCount's answer
  double target_hp = -1.0;          // the enemy the throws aim at; -1 once gone
  bool captive_on_floor = false;    // the コボルト the charm aims at
  double captive_hp = -1.0;
  int32_t captive_x = INT32_MIN, captive_z = INT32_MIN;
  double shoved_hp = -1.0;    // the enemy the shove aims at
  bool kobold_valet = false;  // BTL_IsValetExist's answer for its kind
  bool kobold_in_party = false;
  bool read = false;
};

struct leg_seen_t {
  bool camp_opened = false;
  bool battle_io = false;         // the camp runs over the battle's io_t
  std::vector<int64_t> commands;  // the command menu's rows (grey ones negative)
  std::vector<int64_t> actions;   // the item command menu's rows
  std::vector<std::string> rows;  // the skill list's labels (UTF-8)
  std::vector<bool> enabled;      // the skill list's rows as offered
  std::vector<bool> usable;       // the rules' answer for each row's skill
  // With the cursor on the first row: the cells the preview marks, and the
  // open cells the range table gives that row's skill from the player.
  std::vector<battle::cell_t> marked, reach;
  bool decided = false;  // the leg's last row was decided
  snapshot_t before, after;
  bool underfoot_stayed = false;      // the underfoot menu still stood after its decision
  bool left = false;                  // the camp went and the floor took input again
  size_t uses_from = 0, uses_to = 0;  // the resolved uses of the leg in road_t::uses
};

struct road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  int taps = 0;
  int floor_settle = 10;  // frames kOnFloor lets the floor stand before the player acts
  size_t leg = 0;
  int stopped_at = -1;  // the phase in which the road gave up, or -1
  std::string printed;
  leg_seen_t seen[kLegCount];
  size_t log_from = 0;  // where the log stood before "log" was typed
  bool typed = false;
  std::string dump;  // the log from the typing on
  bool done = false;
  // The orders of every use the rules resolved, as dumped (UTF-8).
  std::vector<std::string> uses;
  bool spying = false;
  double herb_amount = -1.0;  // the 薬草 row's fixed amount, read while the game runs
  // The throws' arrangement: the arrow turned to, the enemy moved in front.
  int arrow = 0;
  int32_t facing = -1;
  std::weak_ptr<battle::unit::unit_t> target;
  std::weak_ptr<battle::unit::unit_t> captive;  // the コボルト the charm aims at
  bool spawned = false;                         // the road put a one-cell enemy of its own for the throws
  double stones_amount = -1.0;                  // the つぶて row's fixed amount
  int32_t expected_experience = -1;
  // The shove's arrangement: its enemy and the cell before the wall behind it.
  std::weak_ptr<battle::unit::unit_t> shoved;
  battle::cell_t against_wall{INT32_MIN, INT32_MIN};
  battle::cell_t shoved_to{INT32_MIN, INT32_MIN};  // as the shove's use left it
  sample_road::cave_entry_t entry;
};
road_t road;

enum phase_t : int {
  kToFloor,
  kOnFloor,
  kTurn,
  kCommandMenu,
  kList,
  kActions,
  kEffect,
  kLeave,
  kTypeLog,
  kReadLog,
  kEnd,
  kStopped,
};

void next(road_t& r, int phase) {
  r.phase = phase;
  r.wait = 0;
  r.taps = 0;
}
void give_up(road_t& r) {
  r.stopped_at = r.phase;
  next(r, kEnd);
}

snapshot_t snapshot() {
  snapshot_t s;
  battle::system_t::implement_t* floor = sample_road::floor_battle();
  if (!floor) return s;
  for (const data::item_t& item : data::bag()) s.bag.emplace_back(item.id, item.count_or_owner, item.flags);
  for (const auto& entry : floor->lowers.entries())
    if (const auto* lying = dynamic_cast<const battle::unit::litem_t*>(entry.object.get()))
      s.lying.emplace_back(lying->item.id, *lying->x, *lying->z);
  std::sort(s.lying.begin(), s.lying.end());
  if (const auto place = floor->player_place()) {
    s.x = place->x;
    s.z = place->z;
  }
  if (const auto player = floor->player()) {
    s.hp = player->hp();
    s.max_hp = player->max_hp();
  }
  s.experience = data::player_section().get().experience;
  s.enemies = sample_road::row_answer("BTL_GetEnemyCount");
  if (const auto target = road.target.lock(); target && floor->units.count(target->id()))
    s.target_hp = target->hp();
  if (const auto captive = road.captive.lock()) {
    s.captive_on_floor = floor->units.count(captive->id()) != 0;
    s.captive_hp = captive->hp();
    s.captive_x = captive->area().x0;
    s.captive_z = captive->area().y0;
  }
  if (const auto shoved = road.shoved.lock()) s.shoved_hp = shoved->hp();
  s.kobold_valet = data::is_valet_exist(kKobold);
  s.kobold_in_party = data::in_party(kKobold);
  s.read = true;
  return s;
}

using sample_road::command_of;
using sample_road::item_of;
using sample_road::skill_of;
using sample_road::value_under_cursor;

std::vector<int64_t> commands_of(camp::menu_node_t& menu) {
  std::vector<int64_t> out;
  for (int32_t row = 0;; ++row) {
    const any::CAny* value = menu.widget->item_data(row);
    if (!value) return out;
    out.push_back(command_of(value));
  }
}

bool cell_before(const battle::cell_t& a, const battle::cell_t& b) {
  return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// The skill list's rows: offered enabled, and the rules' answer for their skills.
void read_skill_rows(camp::widget_t& widget, leg_seen_t& seen) {
  battle::system_t::implement_t* floor = sample_road::floor_battle();
  const auto player = floor ? floor->player() : nullptr;
  for (const any::CAny& value : widget.records) {
    const auto* row = value.get_if<camp::row_value_t>();
    const auto* skill = row ? dynamic_cast<const camp::skill_row_t*>(row->first.get()) : nullptr;
    if (!skill) continue;
    seen.enabled.push_back(row->second);
    seen.usable.push_back(player && battle::rules_table().can_use_skill &&
                          battle::rules_table().can_use_skill(*player, skill->record));
  }
}

// The cells the live preview marks (reach and target colours), and those the
// range table gives the first row's skill from the player's cell and facing.
void read_preview(camp::widget_t& widget, leg_seen_t& seen) {
  battle::system_t::implement_t* floor = sample_road::floor_battle();
  const auto player = floor ? floor->player() : nullptr;
  plovik::stratum::implement_t* grid = floor && floor->stratum ? floor->stratum->implementation() : nullptr;
  const auto* first = widget.records.empty() ? nullptr : widget.records.front().get_if<camp::row_value_t>();
  const auto* skill = first ? dynamic_cast<const camp::skill_row_t*>(first->first.get()) : nullptr;
  if (!player || !grid || !grid->overlays || !skill) return;
  grid->overlays->cell_marks.find([&](const plovik::stratum::overlay_cache_t::marks_key_t& key) {
    for (const auto& cell : key.cells) seen.marked.push_back({cell.x, cell.y});
    return false;
  });
  battle::logic::range_key_t key;
  key.id = skill->record.value12();
  const battle::area_t& own = player->area();
  for (const battle::logic::point_t& offset : battle::logic::key_cells(key, 0, player->dir)) {
    const battle::cell_t cell{own.x0 + offset.x, own.y0 + offset.y};
    const plovik::stratum::grid_no n = plovik::stratum::cell_index({cell.x, cell.y});
    if (n != plovik::stratum::no_cell && floor->stratum->cell(n).open) seen.reach.push_back(cell);
  }
  std::sort(seen.marked.begin(), seen.marked.end(), cell_before);
  seen.marked.erase(std::unique(seen.marked.begin(), seen.marked.end()), seen.marked.end());
}

std::vector<std::string> labels_of(camp::widget_t& widget) {
  std::vector<std::string> out;
  for (const any::CAny& value : widget.records) {
    const auto* row = value.get_if<camp::row_value_t>();
    if (!row) continue;
    const plovik::string_t label = row->first->label();
    out.push_back(platform::cp932_to_utf8(std::string_view(label.c_str(), label.size())));
  }
  return out;
}

// Walks the cursor down to the row `wanted` accepts and decides it with
// Enter: true once decided. Gives up after kMaxTaps taps.
template <class Wanted>
bool decide_row(road_t& r, camp::menu_node_t& menu, Wanted wanted) {
  const sample_road::row_walk_t walk =
      sample_road::walk_to_row(menu, r.wait, r.taps, wanted, kTapEvery, kMaxTaps);
  if (walk == sample_road::row_walk_t::lost) give_up(r);
  return walk == sample_road::row_walk_t::decided;
}

bool settled(const road_t& r) { return r.wait >= kSettle; }

// The arrows that turn the player with Tab held, the facing each gives and
// the cell in front of that facing.
struct arrow_t {
  int key;
  int32_t facing;
  int dx, dz;
};
constexpr arrow_t kArrows[] = {
    {VK_UP, 0, 0, -1}, {VK_RIGHT, 2, 1, 0}, {VK_DOWN, 4, 0, 1}, {VK_LEFT, 6, -1, 0}};

// The enemy a leg aims at: the charm's コボルト, the shove's, or the throws' target.
std::weak_ptr<battle::unit::unit_t>& aimed(road_t& r) {
  return r.leg == kCaptureLeg ? r.captive : r.leg == kShoveLeg ? r.shoved : r.target;
}

// A live one-cell enemy of the floor: for the charm the コボルト nearest to
// the player (the one the cave placed beside it), for the throws the first.
std::shared_ptr<battle::unit::unit_t> pick_enemy(const road_t& r) {
  battle::system_t::implement_t* floor = sample_road::floor_battle();
  const auto place = floor ? floor->player_place() : std::nullopt;
  if (!place) return nullptr;
  std::shared_ptr<battle::unit::unit_t> enemy;
  int nearest = INT32_MAX;
  for (const auto& [id, unit] : floor->units) {
    if (!dynamic_cast<battle::unit::enemy_unit_t*>(unit.get()) || unit->size != 1 || unit->hp() < 1.0)
      continue;
    if (r.leg != kCaptureLeg) return unit;
    const int distance = std::max(std::abs(unit->area().x0 - place->x), std::abs(unit->area().y0 - place->z));
    if (unit->initial_race_id() == kKobold && distance < nearest) {
      nearest = distance;
      enemy = unit;
    }
  }
  return enemy;
}

// The leg's arrangement: its enemy and the first arrow whose cell in front of
// the player could take it. False when the floor offers none.
bool choose_target(road_t& r) {
  battle::system_t::implement_t* floor = sample_road::floor_battle();
  const auto place = floor ? floor->player_place() : std::nullopt;
  if (!place) return false;
  std::shared_ptr<battle::unit::unit_t> enemy = pick_enemy(r);
  // The floor's one-cell enemies may all be gone by the throws (the
  // population is random): the road then puts a コボルト of its own.
  if (!enemy && r.leg != kCaptureLeg && !r.spawned) {
    r.spawned = true;
    floor->add_any_unit(kKobold, place->x, place->z, 4, 1, 0);
    enemy = pick_enemy(r);
  }
  if (!enemy) return false;
  battle::placement_t request;
  request.record = enemy->race.data();
  request.size = enemy->size;
  request.kind = 1;
  for (size_t i = 0; i < std::size(kArrows); ++i)
    if (battle::can_place(request, *floor, {place->x + kArrows[i].dx, place->z + kArrows[i].dz})) {
      r.arrow = static_cast<int>(i);
      aimed(r) = enemy;
      return true;
    }
  return false;
}

// The shove's arrangement: a cell of the floor from which, one arrow away,
// an enemy has one open cell and then a wall behind it; the player is put
// there (the turn and the enemy in front follow as for the throws). False
// when the floor has none.
bool arrange_shove(road_t& r) {
  battle::system_t::implement_t* floor = sample_road::floor_battle();
  const auto player = floor ? floor->player() : nullptr;
  std::shared_ptr<battle::unit::unit_t> enemy = floor ? pick_enemy(r) : nullptr;
  if (!enemy && player) {
    floor->add_any_unit(kKobold, player->area().x0, player->area().y0, 4, 1, 0);
    enemy = pick_enemy(r);
  }
  if (!player || !enemy || !floor->stratum) return false;
  const auto open = [&](int32_t x, int32_t z) {
    const battle::area_t cell{x, z, x + 1, z + 1};
    if (!battle::area_walkable(*floor->stratum, cell)) return false;
    for (const auto& [id, unit] : floor->units)
      if (unit && unit != player && unit != enemy && battle::areas_overlap(unit->area(), cell)) return false;
    return true;
  };
  const auto wall = [&](int32_t x, int32_t z) {
    const plovik::stratum::grid_no n = plovik::stratum::cell_index({x, z});
    return n != plovik::stratum::no_cell && floor->stratum->cell(n).kind == plovik::stratum::kWallCell;
  };
  const auto size = plovik::stratum::grid_size();
  for (int32_t z = 0; z < static_cast<int32_t>(size.height); ++z)
    for (int32_t x = 0; x < static_cast<int32_t>(size.width); ++x)
      for (size_t i = 0; i < std::size(kArrows); ++i) {
        const arrow_t& arrow = kArrows[i];
        const int32_t ex = x + arrow.dx, ez = z + arrow.dz;
        if (!open(x, z) || !open(ex, ez) || !open(ex + arrow.dx, ez + arrow.dz) ||
            !wall(ex + 2 * arrow.dx, ez + 2 * arrow.dz))
          continue;
        player->cells = {x, z, x + 1, z + 1};
        sample_road::place_figure(*player);
        r.arrow = static_cast<int>(i);
        r.shoved = enemy;
        r.against_wall = {ex + arrow.dx, ez + arrow.dz};
        return true;
      }
  return false;
}

// The enemy on the cell in front of the player, as the arrangement puts it.
void move_target_in_front(road_t& r) {
  battle::system_t::implement_t* floor = sample_road::floor_battle();
  const auto place = floor ? floor->player_place() : std::nullopt;
  const auto target = aimed(r).lock();
  if (!place || !target) return;
  const arrow_t& arrow = kArrows[r.arrow];
  const int x = place->x + arrow.dx, z = place->z + arrow.dz;
  target->cells = {x, z, x + target->size, z + target->size};
  sample_road::place_figure(*target);
}

void after_drawing() {
  road_t& r = road;
  // Registered here, after the program's own subsystems: the floor menu is the camp's.
  if (++r.frames == 1) register_camp();
  // Every resolved use's orders are kept for the checks.
  if (!r.spying && battle::rules_table().run_use) {
    r.spying = true;
    battle::rules_table().run_use = [resolve = battle::rules_table().run_use](
                                        battle::act::order_list_t& out, battle::unit::unit_t& unit,
                                        battle::logic::use_t& use,
                                        std::shared_ptr<battle::logic::walk_record_t>& walk) {
      const int32_t result = resolve(out, unit, use, walk);
      road.uses.push_back(platform::cp932_to_utf8(battle::act::dump_orders(out)));
      // Where the shove left its enemy, before the enemies' own turns.
      if (const auto shoved = road.shoved.lock()) road.shoved_to = {shoved->area().x0, shoved->area().y0};
      return result;
    };
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
  ++r.wait;
  const leg_t& leg = kLegs[r.leg < kLegCount ? r.leg : 0];
  leg_seen_t& seen = r.seen[r.leg < kLegCount ? r.leg : 0];
  switch (r.phase) {
    case kToFloor:  // up to the choice, 洞窟, and on until the floor's controller may act
      if (r.entry.step())
        next(r, kOnFloor);
      else if (r.entry.stage == sample_road::cave_entry_t::lost)
        give_up(r);
      break;
    case kOnFloor:  // the floor as it stands; then a lone Space
      // Once the camp has been left (kLeave waited for the same), the player
      // acts as the floor takes input again; first on the floor, and after
      // the road moved a unit itself (kTurn), it stands ten frames.
      if (r.wait < r.floor_settle || !sample_road::floor_controller_ready() || !sample_road::camp_gone()) {
        if (r.wait > 4 * kPatience) give_up(r);
        break;
      }
      // Before the 薬草: the player's HP lowered in the game state.
      if (r.leg == kHealLeg) {
        if (const auto player = sample_road::floor_battle()->player())
          battle::unit::set_player_hp(*player, kLoweredHp);
        // (0 × stat + offset) × factor
        if (const data::skill_record_t row = data::find_skill_record(kHerbRow))
          r.herb_amount = static_cast<double>(row.real_param(1)) * static_cast<double>(row.real_param(2));
      }
      // Before the charm and the first throw: the player turned to a free
      // cell and the leg's enemy put on it.
      if ((r.leg == kCaptureLeg || r.leg == kThrowLeg) && aimed(r).expired()) {
        if (!choose_target(r)) {
          give_up(r);
          break;
        }
        if (const data::skill_record_t row = data::find_skill_record(kStonesRow))
          r.stones_amount = static_cast<double>(row.real_param(1)) * static_cast<double>(row.real_param(2));
        next(r, kTurn);
        break;
      }
      // Before the shove: the player and an enemy set out before a wall.
      if (r.leg == kShoveLeg && r.shoved.expired()) {
        if (!arrange_shove(r)) {
          give_up(r);
          break;
        }
        next(r, kTurn);
        break;
      }
      // Then the コボルト brought into a pinch.
      if (r.leg == kCaptureLeg)
        if (const auto captive = r.captive.lock()) captive->set_hp(kPinchHp, false);
      // Before the second: the enemy at its last HP, and the share of its experience the player is due.
      if (r.leg == kFellLeg) {
        if (const auto target = r.target.lock()) {
          target->set_hp(1.0, false);
          const double value =
              battle::logic::defeat_rules::experience_value(*sample_road::floor_battle(), *target);
          r.expected_experience = static_cast<int32_t>(battle::config_double(kPlayerShare, 0.5) * value);
        }
      }
      r.floor_settle = 0;
      seen.uses_from = r.uses.size();
      seen.before = snapshot();
      player::tap(VK_SPACE);
      next(r, kCommandMenu);
      break;
    case kTurn:  // Tab held and the arrow tapped; then the enemy moved in front
      if (r.wait == 5) {
        player::press(VK_TAB);
      } else if (r.wait == 9) {
        player::tap(kArrows[r.arrow].key);
      } else if (r.wait == 13) {
        player::release(VK_TAB);
      } else if (r.wait >= 25) {
        if (const auto player = sample_road::floor_battle()->player()) r.facing = player->dir;
        move_target_in_front(r);
        r.floor_settle = 10;
        next(r, kOnFloor);
      }
      break;
    case kCommandMenu:  // the floor menu: the cursor down to the leg's command, then Enter
      if (!sample_road::floor_menu_up()) {
        if (r.wait > kPatience) give_up(r);
        break;
      }
      if (!settled(r)) break;
      if (!seen.camp_opened) {
        seen.camp_opened = true;
        const camp::system_t* running = camp::running_system();
        seen.battle_io = running && dynamic_cast<battle::io_t*>(running->io.get()) != nullptr;
        seen.commands = commands_of(*sample_road::top_camp_menu());
      }
      if (decide_row(r, *sample_road::top_camp_menu(),
                     [&](const any::CAny* v) { return command_of(v) == leg.command; }))
        next(r, leg.command == kUnderfootCommand ? kActions : kList);
      break;
    case kList:  // the command's list: read it, or decide the leg's item
      if (auto list = sample_road::top_menu<camp::itemlike_menu_t>(); list && list->widget && settled(r)) {
        if (leg.item == 0) {
          seen.rows = labels_of(*list->widget);
          read_skill_rows(*list->widget, seen);
          read_preview(*list->widget, seen);
          seen.decided = true;
          next(r, kEffect);
        } else if (decide_row(r, *list, [&](const any::CAny* v) {
                     return item_of(v) == leg.item || skill_of(v) == leg.item;
                   })) {
          // A skill is used as it is decided.
          seen.decided = leg.command == camp::kSkillCommand;
          next(r, seen.decided ? kEffect : kActions);
        }
      } else if (r.wait > kPatience) {
        give_up(r);
      }
      break;
    case kActions:  // the item's commands: the cursor to the leg's, then Enter
      if (auto menu = sample_road::top_camp_menu(); menu &&
                                                    (dynamic_cast<camp::belongings_menu_t*>(menu.get()) ||
                                                     dynamic_cast<camp::lower_menu_t*>(menu.get())) &&
                                                    settled(r)) {
        if (seen.actions.empty()) seen.actions = commands_of(*menu);
        if (decide_row(r, *menu, [&](const any::CAny* v) { return command_of(v) == leg.action; })) {
          seen.decided = true;
          next(r, kEffect);
        }
      } else if (r.wait > kPatience) {
        give_up(r);
      }
      break;
    case kEffect:  // what the action changed, once the screen has taken it
      // The rules resolve a use as it is decided; its presentation plays out
      // while the camp is left (kLeave waits for the floor's controller).
      if (r.wait < kSettle) break;
      seen.after = snapshot();
      seen.uses_to = r.uses.size();
      if (auto menu = sample_road::top_camp_menu())
        seen.underfoot_stayed = dynamic_cast<camp::lower_menu_t*>(menu.get()) != nullptr;
      next(r, kLeave);
      break;
    case kLeave:  // Escape until the camp has gone and the floor takes input again
      if (sample_road::camp_gone() && sample_road::floor_controller_ready() && r.wait > 10) {
        seen.left = true;
        if (++r.leg < kLegCount)
          next(r, kOnFloor);
        else
          next(r, kTypeLog);
      } else if (!sample_road::camp_gone() && r.wait % (3 * kTapEvery) == kTapEvery) {
        player::tap(VK_ESCAPE);
      } else if (r.wait > kTurnPatience) {
        give_up(r);
      }
      break;
    case kTypeLog:  // "log" typed with the Applications key held
      if (r.wait == 10) {
        r.log_from = r.printed.size();
        player::press(VK_APPS);
      } else if (r.wait == 14) {
        player::type("log");
      } else if (r.wait == 18) {
        player::release(VK_APPS);
        r.typed = true;
        next(r, kReadLog);
      }
      break;
    case kReadLog:  // the dump reaches the log
      if (r.printed.find("@LOG", r.log_from) != std::string::npos && r.wait > 20) {
        r.dump = r.printed.substr(r.log_from);
        r.done = true;
        next(r, kEnd);
      } else if (r.wait > kPatience) {
        r.dump = r.printed.substr(r.log_from);
        give_up(r);
      }
      break;
    case kEnd:  // the end of the road, reached or not
      sample_road::close_game();
      next(r, kStopped);
      break;
    default:
      break;
  }
}

std::vector<bag_entry_t> without(std::vector<bag_entry_t> bag, int32_t id) {
  bag.erase(
      std::remove_if(bag.begin(), bag.end(), [id](const bag_entry_t& e) { return std::get<0>(e) == id; }),
      bag.end());
  return bag;
}

// The count (or owner) of the first entry of the id, or -1.
int32_t owner_of(const std::vector<bag_entry_t>& bag, int32_t id) {
  for (const auto& [item, owner, flags] : bag)
    if (item == id) return owner;
  return -1;
}

// The log's lines, without their line ends.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    from = end + 1;
  }
  return out;
}

int64_t first_of(const std::vector<int64_t>& rows) { return rows.empty() ? 0 : rows.front(); }

bool contains(const std::vector<int64_t>& rows, int64_t id) {
  return std::find(rows.begin(), rows.end(), id) != rows.end();
}

TEST(BattleCampRoad, TheCampOverTheFloorOffersTheBattleListsAndActsOnTheBagAndTheFloor) {
  road = road_t{};
  platform::set_debug_output_hook([](std::string_view text) { road.printed += text; });
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  platform::set_debug_output_hook(nullptr);
  const road_t& r = road;
  ASSERT_LT(r.frames, kFrameLimit) << "the road stopped in phase " << r.phase << " of leg " << r.leg;
  EXPECT_EQ(r.stopped_at, -1) << "the road gave up in phase " << r.stopped_at << " of leg "
                              << (r.leg < kLegCount ? kLegs[r.leg].name : "log")
                              << "; printed: " << r.printed;

  // The sample floor: the player wears the shield, and a 薬草 lies beside the start.
  const snapshot_t& start = r.seen[0].before;
  ASSERT_TRUE(start.read) << "the floor never ran; printed: " << r.printed;
  EXPECT_EQ(owner_of(start.bag, kShield), kPlayer);
  EXPECT_TRUE(std::any_of(start.lying.begin(), start.lying.end(),
                          [&](const lying_t& item) {
                            const auto [id, x, z] = item;
                            return id == kHerb && std::max(std::abs(x - start.x), std::abs(z - start.z)) == 1;
                          }))
      << "no 薬草 beside the player at (" << start.x << ", " << start.z << ")";

  for (size_t i = 0; i < kLegCount; ++i) {
    SCOPED_TRACE(kLegs[i].name);
    const leg_seen_t& seen = r.seen[i];
    EXPECT_TRUE(seen.camp_opened) << "Space opens the camp over the floor";
    EXPECT_TRUE(seen.battle_io) << "the camp runs over the battle's game-state interface";
    EXPECT_TRUE(seen.decided);
    EXPECT_TRUE(seen.left) << "Escape leaves the camp and the floor takes input again";
  }

  // The battle's command menu: the skill, devil-skill and repositioning lists.
  const leg_seen_t& skills = r.seen[0];
  for (int64_t command : {int64_t{kBelongingsCommand}, int64_t{camp::kSkillCommand},
                          int64_t{camp::kDevilCommand}, int64_t{camp::kReposCommand}})
    EXPECT_TRUE(contains(skills.commands, command)) << "command " << command << " offered";
  EXPECT_EQ(skills.rows, (std::vector<std::string>{"斬りつけ", "たいあたり", "はじき飛ばし", "波斬り"}));
  // Offered as the rules answer: none costs more MP than the player has.
  EXPECT_EQ(skills.enabled, skills.usable);
  EXPECT_EQ(skills.enabled, (std::vector<bool>{true, true, true, true}));
  // The cut's preview: the one cell ahead of the player that its range gives.
  ASSERT_FALSE(skills.reach.empty()) << "the cut reaches no open cell from the player";
  EXPECT_EQ(skills.marked, skills.reach);

  // Unequipped and equipped again through the battle's slots.
  const leg_seen_t& unequip = r.seen[1];
  EXPECT_EQ(first_of(unequip.actions), camp::belongings_menu_t::kUnequip) << "worn: 外す leads";
  EXPECT_EQ(owner_of(unequip.after.bag, kShield), 0);
  const leg_seen_t& equip = r.seen[2];
  EXPECT_EQ(first_of(equip.actions), camp::belongings_menu_t::kEquip) << "carried: 装備 leads";
  EXPECT_EQ(owner_of(equip.after.bag, kShield), kPlayer);
  EXPECT_EQ(equip.after.bag, unequip.before.bag) << "the bag is as it was";

  // Used: the rules resolve the 薬草 at once; one leaves the stack, and the
  // resolved action logs the item's use.
  const leg_seen_t& used = r.seen[3];
  EXPECT_TRUE(contains(used.actions, camp::belongings_menu_t::kUse)) << "使う offered";
  EXPECT_EQ(owner_of(used.after.bag, kHerb), owner_of(used.before.bag, kHerb) - 1);
  ASSERT_EQ(r.uses.size(), r.seen[kLegCount - 1].uses_to) << "the road kept every use";
  ASSERT_EQ(used.uses_to - used.uses_from, 1u) << "one use resolved";
  const std::string& heal = r.uses[used.uses_from];
  EXPECT_NE(heal.find("action_t"), std::string::npos) << heal;
  EXPECT_NE(heal.find("薬草"), std::string::npos) << "the use's log line names the item: " << heal;
  // Its recovery row raises the lowered HP by the row's fixed amount.
  EXPECT_EQ(r.herb_amount, 20.0) << "the sample's 薬草 restores 20";
  EXPECT_EQ(used.before.hp, kLoweredHp);
  ASSERT_GE(used.before.max_hp, kLoweredHp + r.herb_amount) << "room for the whole amount";
  EXPECT_EQ(used.after.hp, kLoweredHp + r.herb_amount) << heal;

  // Put down: the whole stack leaves the bag and lies on the player's cell;
  // the bag the camp left holds the shrunk stack.
  const leg_seen_t& put = r.seen[4];
  EXPECT_EQ(owner_of(put.before.bag, kHerb), owner_of(used.before.bag, kHerb) - 1);
  EXPECT_TRUE(contains(put.actions, camp::belongings_menu_t::kDrop)) << "置く offered";
  EXPECT_EQ(put.after.bag, without(put.before.bag, kPotion));
  EXPECT_EQ(put.after.bag.size() + 1, put.before.bag.size());
  const lying_t underfoot{kPotion, put.after.x, put.after.z};
  EXPECT_EQ(std::count(put.after.lying.begin(), put.after.lying.end(), underfoot), 1)
      << "the 傷薬 lies on the player's cell";

  // Picked up from 足元: the bag as before the put-down, the cell empty.
  const leg_seen_t& pick = r.seen[5];
  EXPECT_TRUE(contains(pick.commands, kUnderfootCommand)) << "足元 offered over the 傷薬";
  EXPECT_TRUE(contains(pick.actions, kPickUp)) << "拾う offered";
  // A pick-up closes the underfoot menu; a refusal would leave it under its notice.
  EXPECT_FALSE(pick.underfoot_stayed) << "拾う taken as done, not refused";
  std::vector<bag_entry_t> picked = pick.after.bag, before = put.before.bag;
  std::sort(picked.begin(), picked.end());
  std::sort(before.begin(), before.end());
  EXPECT_EQ(picked, before);
  EXPECT_EQ(std::count(pick.after.lying.begin(), pick.after.lying.end(), underfoot), 0);

  // The 捕獲の札 on the コボルト in a pinch: the charm leaves the bag, the
  // enemy the floor, and its kind joins the party as a valet; the use's
  // orders log the charm's use and add the new valet's panel.
  const leg_seen_t& captured = r.seen[kCaptureLeg];
  EXPECT_TRUE(contains(captured.actions, camp::belongings_menu_t::kUse)) << "使う offered";
  ASSERT_EQ(captured.uses_to - captured.uses_from, 1u) << "one use resolved";
  const std::string& capture = r.uses[captured.uses_from];
  EXPECT_EQ(owner_of(captured.before.bag, kCharm), 1) << "the cave gives one";
  EXPECT_EQ(owner_of(captured.after.bag, kCharm), -1) << "and it is used up; " << capture;
  EXPECT_TRUE(captured.before.captive_on_floor);
  EXPECT_EQ(captured.before.captive_hp, kPinchHp);
  EXPECT_EQ(std::max(std::abs(captured.before.captive_x - captured.before.x),
                     std::abs(captured.before.captive_z - captured.before.z)),
            1)
      << "the コボルト stands beside the player";
  EXPECT_FALSE(captured.after.captive_on_floor) << capture;
  EXPECT_EQ(captured.after.enemies, captured.before.enemies - 1) << capture;
  EXPECT_FALSE(captured.before.kobold_valet);
  EXPECT_TRUE(captured.after.kobold_valet) << capture;
  EXPECT_TRUE(captured.after.kobold_in_party) << capture;
  EXPECT_NE(capture.find("捕獲の札"), std::string::npos) << "the use's log line names the charm: " << capture;
  EXPECT_NE(capture.find("add_valet_cockpit_t"), std::string::npos) << capture;

  // The 転移の巻物 read: the player stands on another cell, and the log says so.
  const leg_seen_t& warped = r.seen[kWarpLeg];
  ASSERT_EQ(warped.uses_to - warped.uses_from, 1u) << "one use resolved";
  const std::string& warp = r.uses[warped.uses_from];
  EXPECT_EQ(owner_of(warped.before.bag, kWarpScroll), 1) << "the cave gives one";
  EXPECT_EQ(owner_of(warped.after.bag, kWarpScroll), -1) << "and it is used up; " << warp;
  EXPECT_NE(std::make_pair(warped.after.x, warped.after.z), std::make_pair(warped.before.x, warped.before.z))
      << warp;
  EXPECT_NE(warp.find("飛ばされた"), std::string::npos) << warp;

  // Thrown from 持ち物 at the enemy in front: one つぶて leaves the stack and
  // the row's fixed amount leaves the enemy's HP (enough HP left to show it).
  const leg_seen_t& thrown = r.seen[kThrowLeg];
  EXPECT_EQ(r.facing, kArrows[r.arrow].facing) << "Tab held and the arrow turned the player";
  EXPECT_TRUE(contains(thrown.actions, camp::belongings_menu_t::kAim0)) << "投げる offered";
  EXPECT_EQ(owner_of(thrown.after.bag, kStones), owner_of(thrown.before.bag, kStones) - 1);
  ASSERT_EQ(thrown.uses_to - thrown.uses_from, 1u) << "one use resolved";
  const std::string& hit = r.uses[thrown.uses_from];
  EXPECT_EQ(r.stones_amount, 10.0) << "the sample's つぶて hits for 10";
  ASSERT_GT(thrown.before.target_hp, r.stones_amount) << hit;
  // The stone takes its amount; a valet beside the player may strike the same
  // enemy later in the turn.
  EXPECT_NE(hit.find("に10のダメージ"), std::string::npos) << hit;
  EXPECT_LE(thrown.after.target_hp, thrown.before.target_hp - r.stones_amount) << hit;
  EXPECT_EQ(thrown.after.enemies, thrown.before.enemies);

  // Thrown at the enemy's last HP: it falls, the floor counts one enemy
  // less, and the player's share of its experience reaches the game state.
  const leg_seen_t& fell = r.seen[kFellLeg];
  ASSERT_EQ(fell.uses_to - fell.uses_from, 1u) << "one use resolved";
  const std::string& fall = r.uses[fell.uses_from];
  EXPECT_EQ(fell.before.target_hp, 1.0);
  EXPECT_EQ(fell.after.enemies, fell.before.enemies - 1) << fall;
  EXPECT_LE(fell.after.target_hp, 0.0) << "the enemy is gone or without HP; " << fall;
  ASSERT_GT(r.expected_experience, 0) << "the enemy is worth some experience";
  EXPECT_EQ(fell.after.experience, fell.before.experience + r.expected_experience) << fall;

  // The shove from the skill list: the enemy set out two cells before a
  // wall is knocked against it, the crash hurts it, and the log says so.
  const leg_seen_t& shove = r.seen[kShoveLeg];
  EXPECT_TRUE(shove.decided);
  ASSERT_EQ(shove.uses_to - shove.uses_from, 1u) << "one use resolved";
  const std::string& push = r.uses[shove.uses_from];
  EXPECT_EQ(r.shoved_to, r.against_wall) << push;
  ASSERT_GT(shove.before.shoved_hp, 0.0);
  EXPECT_LE(shove.after.shoved_hp, shove.before.shoved_hp - 1.0) << push;
  EXPECT_NE(push.find("壁に激突した"), std::string::npos) << push;

  // "log": the echo on a floor log line, then the state dump between its rules.
  EXPECT_TRUE(r.typed);
  ASSERT_TRUE(r.done) << "no dump; logged since the typing: " << r.dump;
  const std::vector<std::string> lines = lines_of(r.dump);
  const auto echo = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& line) { return line.rfind("@LOG", 0) == 0; });
  ASSERT_NE(echo, lines.end()) << r.dump;
  EXPECT_NE(echo->find(" style:"), std::string::npos) << *echo;
  EXPECT_NE(echo->find(" difficulty:"), std::string::npos) << *echo;
  EXPECT_GE(std::count(echo, lines.end(), std::string(kDumpRule)), 5) << r.dump;
  EXPECT_TRUE(std::any_of(echo, lines.end(),
                          [](const std::string& line) {
                            return line.find(" Pos:(") != std::string::npos &&
                                   line.find(" HP:") != std::string::npos;
                          }))
      << "the units' lines with their cells; " << r.dump;
}

}  // namespace battle_camp_road_test
