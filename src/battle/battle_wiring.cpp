// Registers what the battle serves the others: the battle's lifetime behind
// the script functions, the game state's question whether a floor runs, and
// the floor record's release when the tables go.
#include "battle/battle_services.h"
#include "battle/mode/battle_lifetime.h"
#include "battle/mode/battle_mode.h"
#include "data/game_state.h"
#include "data/tables.h"
#include "stratum/grid/stratum.h"

namespace {

using namespace plovik;

// The floor-table entries keep the services' defaults here.
class battle_services_t final : public battle::services_t {
 public:
  bool initialize(bool cancel_to_leave, bool check_mp) override {
    return battle::initialize_battle(cancel_to_leave, check_mp);
  }
  void mark_initialized() override { battle::battle_initialized(); }
  void raise_process(battle::battle_process_t&) override { battle::raise_battle_process(); }
};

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
  data::remove_table_reset_hook(&forget_floor_record);
  data::add_table_reset_hook(&forget_floor_record);
}
