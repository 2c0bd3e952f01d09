// The battle process of the current dungeon floor and the battle system it
// owns, as far as the script functions reach them; null outside a floor.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace plovik::battle {

// "Unset" in any cell coordinate, passed through both ways unchanged.
constexpr int32_t kUnsetCell = INT32_MIN;

// Scripts number the cells inside the grid's border of two cells.
constexpr int32_t to_battle_cell(int32_t script_cell) {
  return script_cell == kUnsetCell ? kUnsetCell : script_cell + 2;
}
constexpr int32_t to_script_cell(int32_t battle_cell) {
  return battle_cell == kUnsetCell ? kUnsetCell : battle_cell - 2;
}

// Where the player unit stands (battle cells) and which way it faces.
struct unit_place_t {
  int32_t x = 0;
  int32_t z = 0;
  int32_t direction = 0;
};

// The battle system of one floor. Cells here are the battle's own (border
// included). The state the script functions read and set directly is plain
// data; the operations are the battle system's.
class system_t {
 public:
  class implement_t;         // the battle mode object behind this face (battle/mode/battle_mode.h)
  class race_distributer_t;  // the enemy races of the floor (battle/distributer/distributer.h)

  virtual ~system_t() = default;

  int32_t grid_width = 0;
  int32_t grid_depth = 0;
  // 2: the win event is reserved.
  int32_t event_state = 0;
  int32_t turn = 0;
  // Whether common enemies drop kotodama and youkon and give youriki.
  bool zako_kotodama = true;
  bool zako_youkon = true;
  bool zako_youriki = true;
  bool zako_reserved = false;
  int32_t mutant_reserved = 0;
  // Hunger runs faster on this floor.
  bool accel_hungry = false;

  virtual int32_t count_enemies() = 0;
  virtual bool is_stay_enemy() = 0;
  // The boss flag of the latest battle result while there is one; else
  // whether a boss unit with at least 1 HP is on the floor.
  virtual bool is_boss_alive() = 0;
  // Nothing without a player unit.
  virtual std::optional<unit_place_t> player_place() = 0;

  virtual bool load_stratum(bool flag) = 0;
  virtual bool load_raw_stratum(int32_t kind, const char* folder, bool flag) = 0;
  // The direction of the player unit seen from a cell; 4 without one.
  virtual int32_t get_opposite_dir(int32_t x, int32_t z, int32_t unit_id) = 0;
  // Places the character's player unit; false when no cell takes it.
  virtual bool set_player(int32_t character_id, int32_t x, int32_t z, int32_t direction) = 0;
  // A monster takes bits 0 and 1 of the flags as its markers (bit 1 also
  // raises the level by config 95), an object kind the flags as its
  // visibility. level: 0x80000000 takes the floor's level. Player kinds are
  // refused; monsters become enemies, object kinds floor objects.
  virtual bool add_any_unit(int32_t unit_id, int32_t x, int32_t z, int32_t direction, int32_t level,
                            int32_t flags) = 0;
  virtual bool add_select_item(int32_t x, int32_t z) = 0;
  // count 0x80000000: the floor's default.
  virtual bool add_initial_enemy(int32_t mode, int32_t count) = 0;
  virtual bool add_initial_stop() = 0;
  virtual void add_initial_stop_sp(int32_t value) = 0;
  virtual bool add_initial_trap(bool most, bool option) = 0;
  virtual bool add_initial_item(bool most) = 0;
  // style is 0 to 7 here; an unset x or z takes the middle of the room.
  virtual int32_t add_reward_item(int32_t x, int32_t z, int32_t style, int32_t id, float percent) = 0;
  virtual void popup_kotodama(int32_t item_id, bool message) = 0;
  virtual int32_t popup_youkon(int32_t amount, bool message) = 0;
  virtual bool look_player(float seconds) = 0;
  // Angles already in radians.
  virtual bool look_boss(int32_t mode, const std::array<float, 9>& values) = 0;
  virtual void preload(int32_t unit_id) = 0;
  // The MP figure of the cockpit after the scripts raised the MP.
  virtual void refresh_mp() = 0;
  // Rots the bag's items by the player's rot passives; whether any changed.
  virtual bool rot_items() = 0;
  // The first run starts the floor; every run drives it on.
  virtual void start() = 0;
  virtual void run() = 0;

  // ---- globals: the active player on the floor ----

  // Replaces the player unit by the character's on its cell and facing, or
  // places the character and the party when no player unit stands; false
  // while neither the scene controller nor a camp can take the switch.
  virtual bool switch_active_player(int32_t character_id) = 0;
};

// The process that owns the battle system while a floor exists. The system
// is shared: the running battle's process body holds it too (as its core).
class battle_process_t {
 public:
  explicit battle_process_t(std::shared_ptr<system_t> system) : system(std::move(system)) {}
  // The running battle's holder also ends its process body.
  virtual ~battle_process_t() = default;
  battle_process_t(const battle_process_t&) = delete;
  battle_process_t& operator=(const battle_process_t&) = delete;

  bool visible = false;
  bool update = false;
  // 1 active, -1 running held (`held` set), 0 inactive.
  int32_t run_state = 0;
  bool held = false;
  bool started = false;
  std::shared_ptr<system_t> system;
};

// The one battle process of the current floor; null outside a floor.
extern std::shared_ptr<battle_process_t> battle_holder;

// The current battle system, or null.
inline system_t* current_system() { return battle_holder ? battle_holder->system.get() : nullptr; }

}  // namespace plovik::battle
