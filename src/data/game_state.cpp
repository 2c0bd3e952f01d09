/*
 * Holds the program-wide sections as function-local statics, each built on first use and entered
 * in a registry by its constructor. Accessors go through the lazy section, which decodes on demand
 * and marks its bytes stale when written. The reset of the variables iterates the registry, so a
 * new section is emptied with the rest unless it opts out. Drop streams are stored as seeds and a
 * draw count, and their engine is rebuilt by a matrix jump instead of replaying the draws.
 */
#include "data/game_state.h"

#include <algorithm>
#include <cstring>

#include "data/battle/btConfig.h"
#include "data/dungeon.h"
#include "data/inventory.h"
#include "data/passive_set.h"
#include "data/tables.h"
#include "data/valet.h"
#include "plib/xorshift.h"

namespace plovik::data {

// ---- Registry ----

namespace {
// Exists as soon as the first section constructor asks for it, whatever the initialisation order.
// Being complete before that section is, it is also destroyed after it, which the destructor of a
// static section relies on.
std::vector<section_base_t*>& registry() {
  static std::vector<section_base_t*> list;
  return list;
}

// Builds every section of the game state (the valet map included) so that
// the registry knows them before a load looks for one by key.
void make_own_sections() {
  static bool made = false;
  if (made) return;
  made = true;
  // Registration follows this order only for sections that nothing has used earlier.
  ivalue_section();
  fvalue_section();
  svalue_section();
  player_section();
  existing_players();
  capture_map();
  party_section();
  active_valets();
  youriki_values();
  youriki_ranks();
  bag_section();
  storage_section();
  delivery_section();
  result_section();
  shortcut_section();
  kill_set();
  best_experience();
  drop_stream_section();
  valet_section();
}
}  // namespace

section_base_t::section_base_t(const char* key) : key_(key) { registry().push_back(this); }

section_base_t::~section_base_t() { std::erase(registry(), this); }

// The old runtime value stays in place until ensure_parsed clears it and decodes; raw() still
// shows it meanwhile.
void section_base_t::load_bytes(std::span<const uint8_t> bytes) {
  saved.assign(bytes.begin(), bytes.end());
  present = true;
  parsed = false;
}

// The span views the registry's own vector, so no section may be constructed or destroyed while a
// caller iterates it.
std::span<section_base_t* const> sections() {
  make_own_sections();
  return registry();
}

// Compares text, not pointers; with duplicate keys the first registered wins, and an unknown key
// gives null.
section_base_t* find_section(std::string_view key) {
  for (section_base_t* section : sections())
    if (key == section->key()) return section;
  return nullptr;
}

// ---- Drop streams ----

drop_stream_t fresh_drop_stream() {
  const random_seed_t seed = make_random_seed();
  return {seed.x, seed.y, false, 0};
}

// Advances by repeated squaring: power holds the step matrix raised to 1, 2, 4 and so on, and is
// applied wherever steps has a bit set. For steps = 5 (binary 101), power 1 is applied, power 2 is
// skipped and power 4 is applied, after two squarings. Zero steps return the state unchanged.
uint64_t xorshift64_jump(uint64_t state, uint64_t steps) {
  // A step is linear over GF(2): column i of its matrix is the image of bit i.
  using matrix_t = std::array<uint64_t, 64>;
  auto apply = [](const matrix_t& m, uint64_t v) {
    uint64_t r = 0;
    // Multiplies by XORing the columns that belong to v's set bits, and ends once none remain.
    for (int i = 0; v; ++i, v >>= 1)
      if (v & 1) r ^= m[i];
    return r;
  };
  matrix_t power;
  for (int i = 0; i < 64; ++i) {
    uint64_t s = uint64_t{1} << i;
    // Must match the engine's own step, or a restored stream would diverge from the saved one.
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    power[i] = s;
  }
  while (steps) {
    if (steps & 1) state = apply(power, state);
    steps >>= 1;
    // Skips a squaring whose result would go unused.
    if (!steps) break;
    matrix_t squared;
    // Column i of the square is the matrix applied to its own column i. A second array is needed
    // because power is read throughout the loop.
    for (int i = 0; i < 64; ++i) squared[i] = apply(power, power[i]);
    power = squared;
  }
  return state;
}

Xorshift::xorshift_t<64> restore_drop_stream(const drop_stream_t& stream) {
  Xorshift::xorshift_t<64> engine{stream.seed_a, stream.seed_b};
  // A negative counter must not reach the cast: -1 would become 2^64 - 1 steps.
  if (stream.counter > 0)
    engine.set_state(xorshift64_jump(engine.state(), static_cast<uint64_t>(stream.counter)));
  return engine;
}

// ---- Sections ----

namespace {
void empty_player(level_state_t& p) { p = level_state_t{1, 1, 0}; }
// Runs at construction and before each decode as well as on reset, so new seeds are drawn even
// when saved ones then replace them.
void empty_streams(drop_streams_t& s) {
  for (drop_stream_t& stream : s.streams) stream = fresh_drop_stream();
}
}  // namespace

lazy_t<level_state_t>& player_section() {
  static lazy_t<level_state_t> section("pc", empty_player);
  return section;
}
lazy_set_t& existing_players() {
  static lazy_set_t section("exist");
  return section;
}
lazy_map_t& capture_map() {
  static lazy_map_t section("cvalet");
  return section;
}
lazy_t<std::vector<int32_t>>& party_section() {
  static lazy_t<std::vector<int32_t>> section("pvalet");
  return section;
}
lazy_set_t& active_valets() {
  static lazy_set_t section("avalet");
  return section;
}
lazy_map_t& youriki_values() {
  static lazy_map_t section("vyriki");
  return section;
}
lazy_map_t& youriki_ranks() {
  static lazy_map_t section("ryriki");
  return section;
}
lazy_t<battle_result_t>& result_section() {
  // The initialiser of kept runs once, right after the section is built; its comma expression is
  // there to clear the flag.
  static lazy_t<battle_result_t> section("result");
  // Only the full reset empties the battle result.
  static const bool kept = (section.reset_with_variables = false, true);
  (void)kept;
  return section;
}
lazy_t<shortcuts_t>& shortcut_section() {
  static lazy_t<shortcuts_t> section("shortcut");
  return section;
}
lazy_set_t& kill_set() {
  static lazy_set_t section("kill");
  return section;
}
lazy_map_t& best_experience() {
  static lazy_map_t section("bexp");
  return section;
}
lazy_t<drop_streams_t>& drop_stream_section() {
  static lazy_t<drop_streams_t> section("rdrp", empty_streams);
  return section;
}

const level_state_t& player() { return player_section().get(); }
const battle_result_t& result() { return result_section().get(); }
void touch_result() { result_section().touch(); }
const std::vector<int32_t>& party() { return party_section().get(); }
const shortcuts_t& shortcuts() { return shortcut_section().get(); }
const id_set_t& existing_valets() { return existing_players().get(); }
shortcuts_t& shortcuts_for_write() { return shortcut_section().for_write(); }
std::vector<int32_t>& party_for_write() { return party_section().for_write(); }
const drop_streams_t& drop_streams() { return drop_stream_section().get(); }

// Not a registered section, so reset_variables does not reach it; reset_all clears it by hand.
std::vector<uint8_t>& battle_bytes() {
  static std::vector<uint8_t> bytes;
  return bytes;
}

// ---- Hooks ----

game_state_hooks_t& game_state_hooks() {
  static game_state_hooks_t hooks;
  return hooks;
}

// An absent hook counts as no running floor.
bool battle_floor_running() {
  const game_state_hooks_t& hooks = game_state_hooks();
  return hooks.battle_floor_running && hooks.battle_floor_running();
}

// ---- Resets ----

void reset_drop_streams() { drop_stream_section().reset(); }

void reset_dungeon_state() {
  set_dungeon(nullptr);
  set_dung2(nullptr);
  set_status(nullptr);
  if (get_ivalue(kPlayerCounter) != 0) set_ivalue(kPlayerCounter, 0);
}

void reset_variables() {
  if (game_state_hooks().clear_item_selection) game_state_hooks().clear_item_selection();
  // Done while the party and valet sections still hold their values, since the loop below empties
  // them.
  release_party_passives();
  // Every section but the battle result: variables, lists, valets, the player
  // record and fresh drop streams.
  for (section_base_t* section : sections())
    if (section->reset_with_variables) section->reset();
  // These values have to follow the loop, which has just emptied the script integers; each is
  // written only if it differs.
  if (get_ivalue(kResetMarker) != 1) set_ivalue(kResetMarker, 1);
  if (get_ivalue(kBattleSetting) != 2) set_ivalue(kBattleSetting, 2);
  const int32_t max_mp = battle::config_int(2, 1);
  if (get_ivalue(kMaxMp) != max_mp) set_ivalue(kMaxMp, max_mp);
}

void reset_all() {
  game_state_hooks_t& hooks = game_state_hooks();
  if (hooks.release_process_bodies) hooks.release_process_bodies();
  if (hooks.flush_operation_guides) hooks.flush_operation_guides();
  battle_bytes().clear();
  // reset_variables passes over this section, so it is emptied here.
  result_section().reset();
  invalidate_passives();
  reset_dungeon_state();
  reset_variables();
  reset_all_tables();
  if (hooks.clear_camp_keep_map) hooks.clear_camp_keep_map();
  if (hooks.free_cached_tables) hooks.free_cached_tables();
}

}  // namespace plovik::data
