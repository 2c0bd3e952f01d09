// The persistent game state: one program-wide object per section of the save
// document. A section is decoded from its saved bytes only on first access,
// so a load copies byte blocks and a section nothing touches is written back
// byte for byte. Read accessors decode once; write accessors also clear
// `present`, so the next save encodes the runtime object again.
//
// Sections of other owners (the valet map, for one) are lazy_t objects too:
// every lazy_t registers itself under its save key, the reset of the
// variables empties every registered section but "result", and the document
// code finds sections by key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "data/queries.h"
#include "data/random.h"
#include "data/script_variables.h"
#include "plib/pdl.h"

namespace plovik::data {

// ---- Section bookkeeping ----

class section_base_t {
 public:
  explicit section_base_t(const char* key);
  virtual ~section_base_t();
  section_base_t(const section_base_t&) = delete;
  section_base_t& operator=(const section_base_t&) = delete;

  const char* key() const { return key_; }
  // The runtime object holds the section's value.
  bool parsed = true;
  // The saved bytes hold the section's value.
  bool present = false;
  // One encoded pdl value.
  std::vector<uint8_t> saved;

  // A load: the bytes become the value, decoded on the next access.
  void load_bytes(std::span<const uint8_t> bytes);
  // Marks the runtime object changed (decoding it first when needed).
  void touch() {
    ensure_parsed();
    present = false;
  }
  // Empties the runtime object: parsed set, present cleared, bytes dropped.
  virtual void reset() = 0;
  virtual void ensure_parsed() = 0;
  // The reset of the variables empties this section ("result" opts out).
  bool reset_with_variables = true;

 private:
  const char* key_;
};

// Every registered section, in registration order.
std::span<section_base_t* const> sections();
section_base_t* find_section(std::string_view key);

// A lazily decoded section holding a T. `empty` sets the value a reset gives;
// `decoder` (installed by the document code) fills it from the saved value; a
// failed decode or a root of the wrong kind leaves the emptied value.
template <class T>
class lazy_t : public section_base_t {
 public:
  using empty_fn = void (*)(T&);
  using decoder_fn = void (*)(const pdlValue&, T&);

  explicit lazy_t(const char* key, empty_fn empty = nullptr) : section_base_t(key), empty_(empty) { clear(); }

  const T& get() {
    ensure_parsed();
    return value_;
  }
  T& for_write() {
    ensure_parsed();
    present = false;
    return value_;
  }
  // The object as it is, without decoding (the document writer's view).
  T& raw() { return value_; }

  void reset() override {
    clear();
    parsed = true;
    present = false;
    saved.clear();
  }
  void ensure_parsed() override {
    if (parsed) return;
    clear();
    if (present && decoder) {
      pdl_status_t status = pdl_status_t::ok;
      const pdlValue root = pdl_decode_range(std::span<const uint8_t>(saved), false, &status);
      if (status == pdl_status_t::ok && !root.empty()) decoder(root, value_);
    }
    parsed = true;
  }

  decoder_fn decoder = nullptr;

 private:
  void clear() {
    if (empty_)
      empty_(value_);
    else
      value_ = T{};
  }
  T value_{};
  empty_fn empty_;
};

using id_set_t = std::set<int32_t>;
using id_map_t = std::map<int32_t, int32_t>;
using lazy_set_t = lazy_t<id_set_t>;
using lazy_map_t = lazy_t<id_map_t>;

// ---- Small records ----

// The latest battle result.
struct battle_result_t {
  static constexpr uint32_t kSacrifice = 0x200;
  int32_t result = -1;  // -1: none
  int32_t value = 0;
  uint32_t flags = 0;
  bool marker = false;
};

// A camp shortcut slot: two words.
using shortcut_t = std::array<int32_t, 2>;
using shortcuts_t = std::array<shortcut_t, 10>;

// A random stream of the initial floor items: the two seed words of a 64-bit
// xorshift engine, the last outcome (`flag`) and the number of draws taken
// since seeding. `streak` counts the equal outcomes in a row; it lives in
// memory only (never saved: 0 after a load or a reset).
struct drop_stream_t {
  uint32_t seed_a = 0;
  uint32_t seed_b = 0;
  bool flag = false;
  int32_t counter = 0;
  int32_t streak = 0;
};
struct drop_streams_t {
  std::array<drop_stream_t, 2> streams;
};
// A fresh stream: seeds from make_random_seed, counter 0, flag clear.
drop_stream_t fresh_drop_stream();
// The engine of a saved stream: seeded, then moved on `counter` draws by a jump
// (never a loop over the count); a negative counter counts as 0.
Xorshift::xorshift_t<64> restore_drop_stream(const drop_stream_t& stream);
// The xorshift64 state after `steps` steps, in at most 64 matrix squarings.
uint64_t xorshift64_jump(uint64_t state, uint64_t steps);

// ---- The sections ----

lazy_t<level_state_t>& player_section();        // "pc"
lazy_set_t& existing_players();                 // "exist"
lazy_map_t& capture_map();                      // "cvalet"
lazy_t<std::vector<int32_t>>& party_section();  // "pvalet"
lazy_set_t& active_valets();                    // "avalet"
lazy_map_t& youriki_values();                   // "vyriki"
lazy_map_t& youriki_ranks();                    // "ryriki"
lazy_t<battle_result_t>& result_section();      // "result"
lazy_t<shortcuts_t>& shortcut_section();        // "shortcut"
lazy_set_t& kill_set();                         // "kill"
lazy_map_t& best_experience();                  // "bexp" (key 0: the player character)
lazy_t<drop_streams_t>& drop_stream_section();  // "rdrp"

// Read accessors (decode once).
const level_state_t& player();
const battle_result_t& result();
// Decodes the latest battle result if needed and marks it changed, so that
// the next save writes it anew.
void touch_result();
const std::vector<int32_t>& party();
const shortcuts_t& shortcuts();
const drop_streams_t& drop_streams();
// The valets that exist ("exist"); id 0 never counts.
const id_set_t& existing_valets();

// Write accessors: the section is encoded anew at the next save.
shortcuts_t& shortcuts_for_write();
std::vector<int32_t>& party_for_write();

// The running battle's own bytes ("battle"), copied on load, never decoded here.
std::vector<uint8_t>& battle_bytes();

// The floor context ("inf") is floor_context() of data/queries.h.

// Keys that exist as names only: never written, never read.
constexpr std::array<const char*, 9> kUnusedSectionKeys = {"svalet", "lvalet", "valet",  "oyriki", "skill",
                                                           "rvalue", "rflags", "key_kb", "pwords"};

// ---- Services of other subsystems ----

// What the game state needs of the battle, camp and presentation subsystems;
// each fills its entries when it starts. An absent entry means that subsystem
// is not running (no battle, no camp, no panels).
struct game_state_hooks_t {
  // A battle object with a floor exists (the identification roll's test).
  bool (*battle_floor_running)() = nullptr;
  // Drops the program's references to the camp and battle process bodies.
  void (*release_process_bodies)() = nullptr;
  // Gives each queued operation-guide panel a last update and empties the queue.
  void (*flush_operation_guides)() = nullptr;
  // Empties the camp's program-wide map.
  void (*clear_camp_keep_map)() = nullptr;
  // Drops the current item selection of the item script functions.
  void (*clear_item_selection)() = nullptr;
  // Frees the cached range and motion tables and the other cached id lists.
  void (*free_cached_tables)() = nullptr;
  // Writes the running battle's state into a fresh writer for the save
  // document; false when it cannot. Absent while no battle runs.
  bool (*store_battle)(pdlWriter& writer) = nullptr;
};
game_state_hooks_t& game_state_hooks();
bool battle_floor_running();

// ---- Resets ----

void reset_drop_streams();
// Destroys the dungeon, dung2 and status objects; clears script integer 32.
void reset_dungeon_state();
// Empties the variables, item lists, valet sections and the player record.
void reset_variables();
// The start of a new game and the first step of a load.
void reset_all();

}  // namespace plovik::data
