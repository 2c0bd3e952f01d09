// Registers what the battle serves the others: the battle's lifetime behind
// the script functions (its restore from a loaded game included), the key
// texts of the key configuration, the game state's question whether a floor
// runs and its writer's "battle", the floor record's release when the tables
// go, and the placement rules.
#include <exception>
#include <span>
#include <utility>
#include <vector>

#include "battle/battle_services.h"
#include "battle/floor/floor_table.h"
#include "battle/floor_operations.h"
#include "battle/key_config.h"
#include "battle/mode/battle_lifetime.h"
#include "battle/mode/battle_mode.h"
#include "battle/scene/act_again.h"
#include "battle/scene/console.h"
#include "data/game_state.h"
#include "data/tables.h"
#include "plib/log.h"
#include "plib/pdl.h"
#include "stratum/grid/stratum.h"

namespace {

using namespace plovik;

bool restore_saved_battle();

class battle_services_t final : public battle::services_t {
 public:
  int32_t init_floor(int32_t serial, int32_t mode, int32_t value, bool flag) override {
    return battle::floor::init_floor(serial, mode, value, flag);
  }
  bool next_floor(bool keep_rest, bool allow_monster, bool to_event) override {
    return battle::floor::next_floor(keep_rest, allow_monster, to_event);
  }
  const char* get_floor_name(int32_t serial) override { return battle::floor::get_floor_name(serial); }
  const char* get_floor_name_ex(int32_t serial) override { return battle::floor::get_floor_name_ex(serial); }
  int32_t find_entry_floor_serial(int32_t id) override { return battle::floor::find_entry_floor_serial(id); }
  int32_t find_boss_floor_serial(int32_t id) override { return battle::floor::find_boss_floor_serial(id); }
  int32_t get_terrain(int32_t serial) override { return battle::floor::get_terrain(serial); }
  int32_t get_floor_no(int32_t serial) override { return battle::floor::get_floor_no(serial); }
  int32_t get_floor_level(int32_t serial) override { return battle::floor::get_floor_level(serial); }
  bool is_accel_hungry(int32_t serial) override { return battle::floor::is_accel_hungry(serial); }

  bool initialize(bool cancel_to_leave, bool check_mp) override {
    return battle::initialize_battle(cancel_to_leave, check_mp);
  }
  void mark_initialized() override { battle::battle_initialized(); }
  bool restore_data() override { return restore_saved_battle(); }
  void raise_process(battle::battle_process_t&) override { battle::raise_battle_process(); }

  // The text lives until the next call: the script binding copies it first.
  const char* key_text(int32_t code, int32_t device) override {
    shown_key = battle::key_config_t::instance().key_text(code, device);
    return shown_key.c_str();
  }

 private:
  string_t shown_key;
};

// "BTL_RestoreData": the loaded game's battle bytes rebuild a new battle;
// a battle that cannot be rebuilt is released again. The bytes are used up.
bool restore_saved_battle() {
  std::vector<uint8_t> bytes = std::move(data::battle_bytes());
  data::battle_bytes().clear();
  if (bytes.empty()) return false;
  if (!battle::initialize_battle(false, false)) {
    LogPrintf("BTL_RestoreData: no battle could be made for the saved floor");
    battle::release();
    return false;
  }
  pdl_status_t status = pdl_status_t::ok;
  const pdlValue root = pdl_decode_range(std::span<const uint8_t>(bytes), false, &status);
  bool restored = false;
  if (status != pdl_status_t::ok || !root.is_object()) {
    LogPrintf("BTL_RestoreData: the saved battle is not an object document (%s)", pdl_status_text(status));
  } else if (battle::system_t::implement_t* mode = battle::current_mode()) {
    try {
      restored = mode->restore(root);
    } catch (const std::exception& error) {
      LogPrintf("BTL_RestoreData: the saved battle could not be rebuilt: %s", error.what());
    }
  }
  if (!restored) {
    LogPrintf("BTL_RestoreData: the saved floor was not restored; the battle is released");
    battle::release();
  }
  return restored;
}

// The game-data writer's "battle": the running battle's own document.
bool store_battle(pdlWriter& writer) {
  battle::system_t::implement_t* mode = battle::current_mode();
  if (!mode) return false;
  writer.open_container(pdl_object);
  return mode->store(writer);
}

bool floor_running() {
  const battle::system_t::implement_t* mode = battle::current_mode();
  return mode && mode->stratum && mode->stratum->built();
}

// The record lies in the floor table's block, which a reset frees.
void forget_floor_record() {
  if (battle::system_t::implement_t* mode = battle::current_mode()) mode->floor->record = {};
}

}  // namespace

void register_battle() {
  static battle_services_t services;
  battle::install_services(&services);
  data::game_state_hooks().battle_floor_running = &floor_running;
  data::game_state_hooks().store_battle = &store_battle;
  data::remove_table_reset_hook(&forget_floor_record);
  data::add_table_reset_hook(&forget_floor_record);
  battle::register_act_again_events();
  battle::register_floor_start();
  battle::register_console();
}
