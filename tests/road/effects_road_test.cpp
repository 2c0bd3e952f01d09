// The effects the sample's actions play on the 洞窟 floor, as a table of
// (action, effect id). The reader takes 洞窟 at the choice and reads on to the
// running floor; then, for each row, the player performs the row's action
// with the keyboard as a person does, and the road sees that the id's builder
// made its effect, that the effect has ended some frames later, that the
// effect table's live counts are back to 0 and that the log names no picture
// or sound that could not be found while it played. The builders are watched
// through their bindings: each row's builder is bound again to a recorder
// that calls the real one.
//
// Rows: the コボルト beside the player casts つらら while the player passes
// turns, and needles of ice rise under the player; 雷の巻物 read from the
// camp's 持ち物 (使う) with the コボルト in front strikes it from the sky; the
// plain attack (Enter with the コボルト in front) shows its hit mark and,
// watched during the same attack, the number of the HP it took;
// 斬りつけ decided in the camp's skill list is cast, its user standing in
// the skill circle first; 薬草 used from the camp's 持ち物 heals the wounded
// player in a spiral of green balls (傷薬 is for the camp outside a battle).
// Then the player walks onto the poison trap the cave lays two cells from its
// start: each step kicks up its smoke puff, the trap's poison rises around
// the player, who is poisoned, and the trap, revealed, wears its circle
// marker, which its figure holds (kept, so the live counts leave it out)
// until the trap goes with the floor. 毒消し草 cures the poison in green
// crosses, 命の木の実 brings the wounded player back in a revival, and the
// smoke ball asks for an effect without a row, which the default smoke
// answers and the caller, keeping nothing, deletes at once.
//
// The 弓コボルト the cave places near the player shoots an arrow, which flies
// to the player's side and ends there, and once beside the player whirls its
// blade at it, or calls a pillar of lightning down on it; the enemies' rows
// count what they played since the floor ran, so a spell, arrow or blow seen
// while the road waited for an earlier row costs no more turns. The cast
// 斬りつけ's cut streaks across the enemy, the cast 波斬り raises its sword
// wave through it; the knife and then the spear, taken up through the camp's
// 持ち物 (装備), change the plain attack's hit to their own, and the plain one
// shows no more. Every unit stands at its full HP as a row begins and through the
// turns the road waits, so that no row's blows fell the enemies the later
// rows need or the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "battle/scene/main.h"
#include "battle/unit/ltrap.h"
#include "battle/unit/unit.h"
#include "camp/trade/belongings_menu.h"
#include "cave_entry.h"
#include "effect/base/effect_table.h"
#include "effect/catalogue/crush/crush.h"
#include "effect/factory/builder_registry.h"
#include "effect/render/vertex_mgr.h"
#include "effect/factory/effect_row.h"
#include "floor_turns.h"
#include "floor_walk.h"
#include "platform/base/debug_output.h"
#include "stratum/grid/coordinates.h"

void register_camp();

namespace effects_road_test {

namespace battle = plovik::battle;
namespace camp = plovik::camp;
namespace player = sample_road::player;
namespace walk = sample_road::floor_walk;

constexpr int kFrameLimit = 9000;
constexpr int kPatience = 150;                  // frames a step waits for what it asked
constexpr int kEndPatience = 8 * kPatience;     // frames an action's effects may take to end
constexpr int kSettle = 6;                      // frames a menu stands before the player acts
constexpr int kTapEvery = 3;                    // frames between taps on a menu
constexpr int kMaxTaps = 16;                    // down-key taps a cursor may need
constexpr int32_t kCut = 0x10000005;            // 斬りつけ, the player's cast skill
constexpr int32_t kWaveCut = 0x10000012;        // 波斬り, its second
constexpr int kTurnsForAnEnemy = 40;            // turns the player waits for an enemy to come beside it
constexpr int kTurnsForASpell = 30;             // turns the player waits for the enemy beside it to cast
constexpr int32_t kThunderScroll = 0x02000008;  // 雷の巻物, read from the bag
constexpr int32_t kBelongingsCommand = 47;      // 持ち物
constexpr int32_t kPoisonTrap = 0x01000004;     // 毒わな, two cells from the player's start
constexpr int32_t kPoison = 0x2400000A;         // the condition it gives
constexpr int32_t kFireBomb = 0x0200000C;       // 火炎玉, thrown from the bag
constexpr size_t kStormRocks = 13;              // the breaking rocks of the fire bomb's storm
constexpr int32_t kKnife = 0x03000004;          // 短剣, worn through the camp
constexpr int32_t kSpear = 0x03000002;          // 鉄の槍, worn through the camp
constexpr int kStepLimit = 12;                  // steps the walk onto the trap may take

enum class action_t {
  enemy_casts,
  read_from_belongings,
  // Steps toward the poison trap until the player stands on it.
  walk_onto_poison_trap,
  plain_attack,
  cast_from_skill_list,
  // The row's item worn through the camp's 持ち物 (装備), then the plain
  // attack on the enemy beside.
  equip_and_attack,
  // No action of its own: the HP pop-up of the blow of the row before,
  // showing the HP the blow took from the enemy.
  hp_pop_of_the_blow,
  // No action of its own: another effect of the action of the rows before.
  same_action,
};

// What a row's effect does once made.
enum class lasts_t {
  ends,  // it ends by itself, the live counts back to 0
  held,  // a figure holds it, kept, until the figure goes
};

struct effect_row_t {
  const char* name;
  action_t action;
  int32_t effect_id;
  const char* builder;  // the builder the id runs
  int32_t item = kThunderScroll;  // the item a read_from_belongings row uses, the skill a cast decides
  bool wounded = false;           // the player stands at half its HP first (a heal needs a wound)
  lasts_t lasts = lasts_t::ends;
  bool on_the_player = false;     // the item aims at its user: no enemy need stand beside
  bool flies = false;             // a shot: it ends at a unit of the player's side, away from its start
};

const effect_row_t kRows[] = {
    {"the enemy's ice spell on the player", action_t::enemy_casts, 99, "SpawnIceNeedle"},
    {"the enemy's fire breath on the player", action_t::enemy_casts, 216, "SpawnFireBreathRed"},
    {"the archer's arrow at the player", action_t::enemy_casts, 237, "SpawnArrowShot1", kThunderScroll, false,
     lasts_t::ends, false, true},
    {"the archer's whirling blow on the player", action_t::enemy_casts, 205, "SpawnRotateBlow"},
    {"the archer's lightning pillar on the player", action_t::enemy_casts, 196,
     "efEffect::COlwynSkill7::COlwynSkill7"},
    {"the thunder scroll read at the enemy", action_t::read_from_belongings, 102, "SpawnThunderVolt"},
    {"the fire bomb's flame burst on the enemy", action_t::read_from_belongings, 285, "SpawnFireBottleHit",
     kFireBomb},
    {"the fire bomb's explosion", action_t::same_action, 264, "SpawnExplosion"},
    {"the fire bomb's storm of breaking rocks", action_t::same_action, 88, "SpawnCrush"},
    {"the plain attack's hit", action_t::plain_attack, 302, "SpawnBallStreakHitKind"},
    {"the plain attack's HP pop-up", action_t::hp_pop_of_the_blow, 687, "SpawnNumberPopup1"},
    {"the knife's hit", action_t::equip_and_attack, 157, "SpawnKnifeSkill", kKnife},
    {"the spear's thrust", action_t::equip_and_attack, 90, "SpawnHitThrust3", kSpear},
    {"the wave cut's sword wave through the enemy", action_t::cast_from_skill_list, 195,
     "efEffect::CSwordSkill::CSwordSkill", kWaveCut},
    {"the skill circle of a cast", action_t::cast_from_skill_list, 510, "SpawnSkillCircleKind", kCut},
    {"the cut's streaks across the enemy", action_t::same_action, 252, "SpawnSlashHit"},
    {"the herb used on the player", action_t::read_from_belongings, 318, "SpawnHeal3", 0x02000002, true,
     lasts_t::ends, true},
    {"a step of the player", action_t::walk_onto_poison_trap, 2, "SpawnSmokePuff"},
    {"the poison trap's condition on the player", action_t::same_action, 29, "SpawnBatPoison"},
    {"the revealed poison trap's marker", action_t::same_action, 692, "SpawnCircleTrap", kThunderScroll, false,
     lasts_t::held},
    {"the antidote's cure of the poison", action_t::read_from_belongings, 366,
     "efEffect::CCureBadStatus::CCureBadStatus", 0x02000009, false, lasts_t::ends, true},
    {"the fruit of life's revival", action_t::read_from_belongings, 417, "efEffect::CRevival::CRevival",
     0x0200000A, true, lasts_t::ends, true},
    {"the smoke ball's effect without a row", action_t::read_from_belongings, 700, "SpawnSmokeTest", 0x0200000B,
     false, lasts_t::ends, true},
};
constexpr size_t kRowCount = std::size(kRows);

// Where a builder's call put its effect, and its second argument as an
// integer; for a shot, how far its end lies from the nearest unit of the
// player's side and from its start, in cells, when it was loosed.
struct amount_t {
  std::array<float, 3> at;
  int32_t amount;
  float end_off = -1;
  float way = -1;
};

// A builder bound again: the real binding, and what it made.
struct recorder_t {
  effect_binding_t real;
  int calls = 0;
  std::vector<CEffect*> made;
  std::vector<amount_t> amounts;
};

// The distance on the ground between two points, in cells.
float cells_apart(const float* a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 one = plovik::stratum::world_of_rect({0, 0, 1, 1}, 0.0f);
  const D3DXVECTOR3 next = plovik::stratum::world_of_rect({1, 0, 2, 1}, 0.0f);
  const float cell = std::hypot(next.x - one.x, next.z - one.z);
  return std::hypot(a[0] - b.x, a[2] - b.z) / cell;
}

// A shot's end against the units of the player's side: the nearest's distance.
float off_the_party(const float* end) {
  float nearest = 1e9f;
  if (battle::system_t::implement_t* floor = sample_road::floor_battle())
    for (const auto& [id, unit] : floor->units)
      if (unit && !sample_road::is_enemy(*unit))
        nearest = std::min(nearest, cells_apart(end, plovik::stratum::world_of_rect(unit->cells, 0.0f)));
  return nearest;
}

CEffect* record(const effect_args_t& args, void* context) {
  auto* recorder = static_cast<recorder_t*>(context);
  ++recorder->calls;
  if (args.count > 1 && args[0].kind == effect_arg_kind_t::kVec3) {
    const float* at = args[0].vec3();
    amount_t amount{{at[0], at[1], at[2]}, args[1].integer()};
    if (args[1].kind == effect_arg_kind_t::kVec3) {
      const float* end = args[1].vec3();
      amount.end_off = off_the_party(end);
      amount.way = cells_apart(at, D3DXVECTOR3(end[0], end[1], end[2]));
    }
    recorder->amounts.push_back(amount);
  }
  CEffect* effect = recorder->real.fn(args, recorder->real.context);
  if (effect) recorder->made.push_back(effect);
  return effect;
}

struct row_seen_t {
  bool bound = false;   // the recorder took the builder's binding
  bool acted = false;   // the action was given
  int calls = 0;        // the builder's calls during the action
  bool ended = false;   // its effects gone and the live counts 0
  int live_after = -1;  // the live counts' sum when the road stopped waiting
  std::string log;      // the log while the action played
  double hp_lost = -1;  // what the action's enemy lost (-1: it is gone)
  std::vector<amount_t> amounts;  // the builder's calls during the action
  int steps = 0;        // the steps the action took
  int held = 0;         // its effects still in the table, kept, when it ended
  bool poisoned = false;  // the player had the poison when the action ended
  int plain_hits = 0;     // the plain attack's hit marks made during the action
};

enum phase_t : int {
  kToFloor,
  kOnFloor,
  kWaitTurn,
  kEnemyTurns,
  kAttack,
  kCommandMenu,
  kList,
  kActions,
  kLeave,
  kWalk,
  kEnd,
  kDone
};

struct road_t {
  int frames = 0;
  int phase = kToFloor;
  sample_road::cave_entry_t entry;
  int wait = 0;
  int taps = 0;
  size_t row = 0;
  int gave_up_in = -1;
  int32_t enemy_direction = -1;
  const battle::unit::unit_t* enemy = nullptr;  // the action's, compared only
  double enemy_hp = 0;                          // its HP when the action began
  int turns_waited = 0;
  int steps = 0;
  int walk_key = 0;       // the arrow held for a step, until the player has moved
  bool equipped = false;  // the row's weapon is worn: its attack comes next
  int plain_from = 0;     // the plain attack's hit marks made before the action
  int32_t walk_from = -1;  // the player's cell when the step began
  std::vector<const CEffect*> markers;  // the held effects the road saw made
  std::vector<const CEffect*> rocks;     // the breaking rocks seen in the table
  std::vector<const D3DObject*> rock_models;  // the models they drew, each once
  size_t log_from = 0;
  std::string printed;
  std::optional<effect_bindings_scope_t> bindings;
  recorder_t recorders[kRowCount];
  row_seen_t seen[kRowCount];
};
road_t road;

void next(road_t& r, int phase) {
  r.phase = phase;
  r.wait = 0;
  r.taps = 0;
}
void give_up(road_t& r) {
  r.gave_up_in = r.phase;
  next(r, kEnd);
}

// Effects live in the table, leaving out those a holder keeps (a shown
// trap's indicator or marker lasts as long as its trap) and the batch
// managers of the render items, which last for the run.
int live_effects() {
  int sum = 0;
  for (const CEffect* e : effect_table.slots)
    sum += e && e->registered() && !e->kept() && e->pass_id >= 0 && e->pass_id < kEffectPassCount &&
           !dynamic_cast<const CVertexMgr*>(e);
  return sum;
}

// Notes the breaking rocks in the table and the models they hold.
void watch_rocks(road_t& r) {
  for (const CEffect* e : effect_table.slots) {
    const auto* rock = dynamic_cast<const efEffect::CCrush*>(e);
    if (!rock) continue;
    if (std::find(r.rocks.begin(), r.rocks.end(), e) == r.rocks.end()) r.rocks.push_back(e);
    if (rock->model && std::find(r.rock_models.begin(), r.rock_models.end(), rock->model) == r.rock_models.end())
      r.rock_models.push_back(rock->model);
  }
}

// Every living unit of the floor back at its full HP (the player at half
// for a heal): the rows' blows, and the blows the units trade while the
// road waits, fell none of them.
void everyone_at_full_hp(battle::system_t::implement_t& floor, bool wounded) {
  for (const auto& [id, unit] : floor.units)
    if (unit && unit->hp() >= 1.0)
      unit->set_hp(unit->max_hp() / (wounded && unit->is_player() ? 2 : 1), false);
}

bool in_table(const CEffect* effect) {
  for (const CEffect* e : effect_table.slots)
    if (e == effect) return true;
  return false;
}

// Each row's builder bound to its recorder, with the kinds of the real binding.
void watch_builders(road_t& r) {
  r.bindings.emplace();
  for (size_t i = 0; i < kRowCount; ++i) {
    // An id without a row runs the default row.
    const resolved_id_t* id = EffectIdLive(kRows[i].effect_id) ? ResolvedEffectId(kRows[i].effect_id)
                                                                : EffectDispatchOf(kRows[i].effect_id);
    if (!id || !id->live || id->call_count != 1 || !id->calls[0].binding) continue;
    r.recorders[i].real = *id->calls[0].binding;
    r.seen[i].bound = BindEffectBuilder(kRows[i].builder, r.recorders[i].real.kinds, record, &r.recorders[i]);
  }
}

// A living enemy on the cell next to the player in an arrow direction: that
// direction (-1 when none) and the enemy.
struct beside_t {
  int32_t direction = -1;
  battle::unit::unit_t* enemy = nullptr;
};
beside_t enemy_beside(battle::system_t::implement_t& floor) {
  const walk::point_t at = walk::cell_of(*floor.player());
  for (const walk::arrow_t& arrow : walk::kArrows)
    for (const auto& [id, unit] : floor.units) {
      if (!unit || !sample_road::is_enemy(*unit) || unit->hp() < 1.0) continue;
      const int32_t x = at.x + arrow.dx, y = at.y + arrow.dy;
      if (x >= unit->cells.x0 && x < unit->cells.x1 && y >= unit->cells.y0 && y < unit->cells.y1)
        return {arrow.direction, unit.get()};
    }
  return {};
}

using sample_road::command_of;
using sample_road::item_of;
using sample_road::skill_of;
using sample_road::value_under_cursor;

// The row of the plain attack's hit mark.
size_t plain_hit_row() {
  for (size_t i = 0; i < kRowCount; ++i)
    if (kRows[i].action == action_t::plain_attack) return i;
  return 0;
}

// The end of the rows the action of row `row` plays: it and the pop-up rows
// after it.
size_t rows_of_action(size_t row) {
  size_t end = row + 1;
  while (end < kRowCount && (kRows[end].action == action_t::hp_pop_of_the_blow ||
                              kRows[end].action == action_t::same_action))
    ++end;
  return end;
}

// The HP the action's enemy has lost since it began; -1 when it is gone.
double enemy_hp_lost(const road_t& r) {
  for (const auto& [id, unit] : sample_road::floor_battle()->units)
    if (unit.get() == r.enemy) return r.enemy_hp - unit->hp();
  return -1;
}

// Whether the row takes an item from the bag (else it casts a listed skill).
bool reads_an_item(const road_t& r) {
  return kRows[r.row].action == action_t::read_from_belongings || kRows[r.row].action == action_t::equip_and_attack;
}
// Whether the attack phase opens the floor menu (else Enter strikes).
bool opens_the_menu(const road_t& r) {
  return kRows[r.row].action == action_t::read_from_belongings ||
         kRows[r.row].action == action_t::cast_from_skill_list ||
         (kRows[r.row].action == action_t::equip_and_attack && !r.equipped);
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

// The action given: the road waits for the builders of its rows, for their
// effects to end and for the live counts to reach 0, then reads the log of
// that time.
void watch_action(road_t& r) {
  const size_t end = rows_of_action(r.row);
  watch_rocks(r);
  bool called = true, gone = true;
  for (size_t i = r.row; i < end; ++i) {
    called = called && r.recorders[i].calls > 0;
    // A held effect stays, kept by its figure; every other has ended.
    for (const CEffect* effect : r.recorders[i].made)
      gone = gone && (kRows[i].lasts == lasts_t::held ? in_table(effect) && effect->kept() : !in_table(effect));
  }
  const bool settled = called && gone && live_effects() == 0 && sample_road::floor_controller_ready() &&
                       sample_road::camp_gone();
  if (settled || r.wait > kEndPatience) {
    for (size_t i = r.row; i < end; ++i) {
      row_seen_t& seen = r.seen[i];
      seen.calls = r.recorders[i].calls;
      seen.ended = settled;
      seen.live_after = live_effects();
      seen.log = r.printed.substr(r.log_from);
      seen.hp_lost = enemy_hp_lost(r);
      seen.amounts = r.recorders[i].amounts;
      seen.steps = r.steps;
      seen.plain_hits = r.recorders[plain_hit_row()].calls - r.plain_from;
      seen.held = 0;
      for (const CEffect* effect : r.recorders[i].made) {
        seen.held += in_table(effect) && effect->kept();
        if (kRows[i].lasts == lasts_t::held) r.markers.push_back(effect);
      }
      battle::system_t::implement_t* floor = sample_road::floor_battle();
      const auto player = floor ? floor->player() : nullptr;
      if (player) {
        const std::vector<int32_t> ids = player->passive_ids();
        seen.poisoned = std::find(ids.begin(), ids.end(), kPoison) != ids.end();
      }
    }
    r.row = end;
    if (r.row < kRowCount)
      next(r, kOnFloor);
    else
      next(r, kEnd);
  }
}

// The cell of the poison trap on the floor; {-1, -1} when there is none.
walk::point_t poison_trap_cell(battle::system_t::implement_t& floor) {
  for (const auto& entry : floor.lowers.entries()) {
    const auto* trap = dynamic_cast<const battle::unit::ltrap_t*>(entry.object.get());
    if (trap && trap->race_id() == kPoisonTrap) return {trap->area().x0, trap->area().y0};
  }
  return {-1, -1};
}

// One frame of the walk onto the poison trap: the held arrow let go once
// the player has left its cell; on the trap, the effects are watched.
void walk_onto_trap(road_t& r) {
  battle::system_t::implement_t& floor = *sample_road::floor_battle();
  const auto player = floor.player();
  if (!player) {
    give_up(r);
    return;
  }
  const int32_t here = plovik::stratum::cell_index(walk::cell_of(*player));
  if (r.walk_key != 0) {
    if (here == r.walk_from) return;
    player::release(r.walk_key);
    r.walk_key = 0;
    ++r.steps;
    r.wait = 0;
  }
  const walk::point_t trap = poison_trap_cell(floor);
  if (trap.x < 0 || r.steps > kStepLimit) {
      give_up(r);
    return;
  }
  if (walk::cell_of(*player) == trap) {
    watch_action(r);
    return;
  }
  if (r.wait > kEndPatience) {
    give_up(r);
    return;
  }
  if (r.wait < kSettle || !sample_road::floor_controller_ready()) return;
  const int32_t arrow = walk::next_arrow(floor, walk::cell_of(*player), trap);
  if (arrow < 0) {
      give_up(r);
    return;
  }
  r.walk_key = walk::arrow_of(arrow)->key;
  r.walk_from = here;
  player::press(r.walk_key);
}

void after_drawing() {
  road_t& r = road;
  if (++r.frames == 1) {
    register_camp();
    watch_builders(r);
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
  ++r.wait;
  switch (r.phase) {
    case kToFloor:  // up to the choice, 洞窟, and on until the floor's controller may act
      if (r.entry.step())
        next(r, kOnFloor);
      else if (r.entry.stage == sample_road::cave_entry_t::lost)
        give_up(r);
      break;
    case kOnFloor: {  // the floor quiet; the row's action begins
      if (r.wait < 10 || !sample_road::floor_controller_ready() || !sample_road::camp_gone()) {
        if (r.wait > 4 * kPatience) give_up(r);
        break;
      }
      battle::system_t::implement_t& floor = *sample_road::floor_battle();
      // An enemy beside the player to act on, else a turn's wait for one
      // (the walk and the items the player uses on itself need none).
      const beside_t beside = enemy_beside(floor);
      const bool alone = kRows[r.row].action == action_t::walk_onto_poison_trap || kRows[r.row].on_the_player;
      if (!beside.enemy && !alone) {
        if (++r.turns_waited > kTurnsForAnEnemy)
          give_up(r);
        else
          next(r, kWaitTurn);
        break;
      }
      // What earlier turns played ends first (the row's check says what stays).
      if (live_effects() != 0 && r.wait < 2 * kPatience) break;
      r.enemy_direction = beside.direction;
      r.turns_waited = 0;  // each row waits its own turns for an enemy
      // Each row acts on the enemies and the player at their full HP, so
      // that the rows' blows fell none of them before the last.
      everyone_at_full_hp(floor, kRows[r.row].wounded);
      r.enemy = beside.enemy;
      r.enemy_hp = beside.enemy ? beside.enemy->hp() : 0.0;
      r.steps = 0;
      r.log_from = r.printed.size();
      r.equipped = false;
      r.plain_from = r.recorders[plain_hit_row()].calls;
      for (size_t i = r.row; i < rows_of_action(r.row); ++i) {
        r.seen[i].acted = true;
        // What earlier actions made counts no more; but an enemy's spell,
        // shot or blow counts from the floor's start, so that one played
        // while an earlier row waited is not waited for again.
        if (kRows[r.row].action == action_t::enemy_casts) continue;
        r.recorders[i].calls = 0;
        r.recorders[i].made.clear();
        r.recorders[i].amounts.clear();
      }
      switch (kRows[r.row].action) {
        case action_t::enemy_casts:
          next(r, kEnemyTurns);
          break;
        case action_t::read_from_belongings:
        case action_t::plain_attack:
        case action_t::equip_and_attack:
        case action_t::cast_from_skill_list:
          next(r, kAttack);
          break;
        case action_t::walk_onto_poison_trap:
          next(r, kWalk);
          break;
        case action_t::hp_pop_of_the_blow:  // a table that opens with one has no action
        case action_t::same_action:
          give_up(r);
          break;
      }
      break;
    }
    case kWaitTurn:  // the pass key: Space held, Enter tapped, Space up; the turn played
      if (sample_road::pass_turn(r.wait))
        next(r, kOnFloor);
      else if (r.wait > kEndPatience)
        give_up(r);
      break;
    case kEnemyTurns:  // whole turns passed until the enemy's spell has played; then the effects
      if (r.recorders[r.row].calls > 0) {
        watch_action(r);
      } else if (sample_road::pass_turn(r.wait)) {
        if (++r.turns_waited > kTurnsForASpell) give_up(r);
        r.wait = 0;
        // The units stay at their full HP through the turns waited.
        everyone_at_full_hp(*sample_road::floor_battle(), false);
      } else if (r.wait > kEndPatience) {
        give_up(r);
      }
      break;
    case kAttack:  // Tab held, the arrow toward the enemy, Tab up; then Enter and the effects, or the floor
                   // menu
      if (r.wait == 1 && !sample_road::floor_controller_ready()) {
        r.wait = 0;  // the turn the weapon took still plays
        if (++r.taps > kEndPatience) give_up(r);
      } else if (r.wait == 1) {
        // The turn the weapon took may have moved the enemies: the blow goes
        // at the one beside now.
        if (r.equipped)
          if (const beside_t beside = enemy_beside(*sample_road::floor_battle()); beside.enemy) {
            r.enemy_direction = beside.direction;
            r.enemy = beside.enemy;
            r.enemy_hp = beside.enemy->hp();
          }
        player::press(VK_TAB);
        // Facing the enemy when one stands beside; an item for the player
        // itself faces where the player faces.
        if (const walk::arrow_t* arrow = walk::arrow_of(r.enemy_direction)) player::tap(arrow->key);
      } else if (r.wait == 5) {
        player::release(VK_TAB);
      } else if (r.wait == 12) {
        const bool menu = opens_the_menu(r);
        player::tap(menu ? VK_SPACE : VK_RETURN);
        if (menu) next(r, kCommandMenu);
      } else if (r.wait > 12) {
        watch_action(r);
      }
      break;
    case kCommandMenu:  // the floor menu: down to the skill or belongings command, Enter
      if (!sample_road::floor_menu_up()) {
        if (r.wait > kPatience) give_up(r);
        break;
      }
      if (r.wait < kSettle) break;
      if (decide_row(r, *sample_road::top_camp_menu(), [&](const any::CAny* v) {
            return command_of(v) == (reads_an_item(r) ? kBelongingsCommand : camp::kSkillCommand);
          }))
        next(r, kList);
      break;
    case kList:  // the list: down to the row's skill (used as it is decided) or to the item, Enter
      if (auto list = sample_road::top_menu<camp::itemlike_menu_t>();
          list && list->widget && r.wait >= kSettle) {
        if (decide_row(r, *list, [&](const any::CAny* v) {
              return (reads_an_item(r) ? item_of(v) : skill_of(v)) == kRows[r.row].item;
            }))
          next(r, reads_an_item(r) ? kActions : kLeave);
      } else if (r.wait > kPatience) {
        give_up(r);
      }
      break;
    case kActions:  // the item's commands: down to 使う (or 装備 for a weapon), Enter
      if (auto menu = sample_road::top_camp_menu();
          menu && dynamic_cast<camp::belongings_menu_t*>(menu.get()) && r.wait >= kSettle) {
        const int32_t command = kRows[r.row].action == action_t::equip_and_attack
                                    ? camp::belongings_menu_t::kEquip
                                    : camp::belongings_menu_t::kUse;
        if (decide_row(r, *menu, [command](const any::CAny* v) { return command_of(v) == command; }))
          next(r, kLeave);
      } else if (r.wait > kPatience) {
        give_up(r);
      }
      break;
    case kLeave:  // Escape until the camp has gone; then the effects, or the worn weapon's attack
      if (!sample_road::camp_gone()) {
        if (r.wait % (3 * kTapEvery) == kTapEvery) player::tap(VK_ESCAPE);
        if (r.wait > kEndPatience) give_up(r);
      } else if (kRows[r.row].action == action_t::equip_and_attack && !r.equipped) {
        r.equipped = true;
        next(r, kAttack);
      } else {
        watch_action(r);
      }
      break;
    case kWalk:  // an arrow held until the player has moved, then the next, until it stands on the trap
      walk_onto_trap(r);
      break;
    case kEnd:
      sample_road::close_game();
      next(r, kDone);
      break;
    default:
      break;
  }
}

// A line of the log that names a picture or sound that could not be had.
bool names_a_missing_file(const std::string& log) {
  for (const char* mark : {"not found", "Not found", "NOT FOUND", "bmp\\effect", "sound\\"})
    if (log.find(mark) != std::string::npos) return true;
  return false;
}

TEST(EffectsRoad, EachSampleActionOnTheCaveFloorPlaysItsEffectWhichEndsCleanly) {
  platform::set_debug_output_hook([](std::string_view text) { road.printed += text; });
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  platform::set_debug_output_hook(nullptr);
  road.bindings.reset();
  const road_t& r = road;
  // The trap went with the floor, and its figure deleted the marker it held.
  EXPECT_FALSE(r.markers.empty());
  for (const CEffect* marker : r.markers) EXPECT_FALSE(in_table(marker));
  // The fire bomb's rocks all broke from the one model, loaded once.
  EXPECT_EQ(r.rocks.size(), kStormRocks);
  EXPECT_EQ(r.rock_models.size(), 1u);
  ASSERT_LT(r.frames, kFrameLimit) << "the road stopped in phase " << r.phase << " of row " << r.row;
  EXPECT_EQ(r.gave_up_in, -1) << "the road gave up in phase " << r.gave_up_in << " of row "
                              << (r.row < kRowCount ? kRows[r.row].name : "(after the last)");
  for (size_t i = 0; i < kRowCount; ++i) {
    SCOPED_TRACE(kRows[i].name);
    const row_seen_t& seen = r.seen[i];
    if (kRows[i].builder == std::string_view("SpawnSmokeTest")) {
      // An id without a row: the default row answers it.
      EXPECT_FALSE(EffectIdLive(kRows[i].effect_id)) << "id " << kRows[i].effect_id;
      EXPECT_TRUE(EffectIdLive(kDefaultEffectId));
    } else {
      EXPECT_TRUE(EffectIdLive(kRows[i].effect_id)) << "id " << kRows[i].effect_id;
    }
    EXPECT_TRUE(seen.bound) << kRows[i].builder << " was not bound for id " << kRows[i].effect_id;
    EXPECT_TRUE(seen.acted);
    EXPECT_GT(seen.calls, 0) << "id " << kRows[i].effect_id << " never ran " << kRows[i].builder << "; log:\n"
                             << seen.log;
    EXPECT_TRUE(seen.ended) << "still live: " << seen.live_after;
    EXPECT_EQ(seen.live_after, 0);
    EXPECT_FALSE(names_a_missing_file(seen.log)) << seen.log;
    // A held marker stays, kept by its figure; nothing else is left behind.
    EXPECT_EQ(seen.held, kRows[i].lasts == lasts_t::held ? 1 : 0);
    if (kRows[i].action == action_t::walk_onto_poison_trap) {
      EXPECT_GE(seen.calls, seen.steps) << "a puff for each step";
      EXPECT_GE(seen.steps, 2);
    }
    if (kRows[i].effect_id == 29) {
      EXPECT_TRUE(seen.poisoned) << "the trap poisons the one who steps on it";
    }
    if (kRows[i].effect_id == 366) {
      EXPECT_FALSE(seen.poisoned) << "the antidote cures the poison";
    }
    if (kRows[i].action == action_t::equip_and_attack) {
      EXPECT_EQ(seen.plain_hits, 0) << "the worn weapon's hit shows in place of the plain attack's";
    }
    if (kRows[i].flies) {
      // Loosed from the archer a cell or more away (a third of a cell ahead
      // of it), it ends at the unit of the player's side it was shot at.
      ASSERT_FALSE(seen.amounts.empty());
      for (const amount_t& shot : seen.amounts) {
        EXPECT_LT(shot.end_off, 0.5f) << "the arrow ends off its target";
        EXPECT_GE(shot.way, 0.6f) << "the arrow flies from its archer";
      }
    }
    if (kRows[i].action == action_t::hp_pop_of_the_blow) {
      // The numbers popped where the blow's popped first, over the enemy, add
      // up to the HP the rules took from it (the turn may hold a second blow
      // at it, and the numbers of the blows at the player).
      const auto& amounts = seen.amounts;
      ASSERT_FALSE(amounts.empty());
      EXPECT_GT(amounts[0].amount, 0);
      int64_t over_the_enemy = 0;
      for (const auto& a : amounts) over_the_enemy += a.at == amounts[0].at ? a.amount : 0;
      EXPECT_GT(seen.hp_lost, 0.0) << "the blow leaves the enemy standing";
      EXPECT_EQ(over_the_enemy, static_cast<int64_t>(seen.hp_lost));
    }
  }
}

}  // namespace effects_road_test
