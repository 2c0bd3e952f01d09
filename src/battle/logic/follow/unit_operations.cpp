// The unit operations whose bodies are the rules': actor sync, the pending
// action flags, hidden, and the exit and trail lists of the decision logs.
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/follow/follow.h"
#include "battle/unit/enemy_unit.h"
#include "battle/unit/player_unit.h"

namespace plovik::battle::logic {
namespace unit_operations_local {

constexpr int32_t kExtraActionPassive = 27;
constexpr int32_t kStateValuePassive = 28;
// The own entry that keeps an enemy hidden.
constexpr int32_t kHiddenEntry = 0x24000019;

log_t* unit_log(unit::unit_t& unit) { return static_cast<log_t*>(unit::decision_log_of(unit).get()); }

pc_t* own_pc_log(unit::player_unit_t& player) {
  unit::decision_log_of(player);
  return player.pc_log.get();
}

}  // namespace unit_operations_local
using namespace unit_operations_local;

void sync_actor(unit::unit_t& unit) {
  // The unit's retire slot attaches its display reference (the player's
  // sight token first, through the rules table's pc_figure_object).
  unit.retire();
}

uint8_t pc_flag(unit::player_unit_t& player) {
  pc_t* log = own_pc_log(player);
  if (!log) return 0;
  if (!player.has_passive(kExtraActionPassive)) log->extra_action = 0;
  return log->extra_action;
}

void clear_pc_flag(unit::player_unit_t& player) {
  if (pc_t* log = own_pc_log(player)) log->extra_action = 0;
}

int32_t ai_flag(unit::unit_t& unit) {
  log_t* log = unit_log(unit);
  if (!log) return 0;
  if (!unit.has_passive(kStateValuePassive)) log->ai_flag = 0;
  return log->ai_flag;
}

bool hidden(unit::unit_t& unit) {
  auto* enemy = dynamic_cast<unit::enemy_unit_t*>(&unit);
  return enemy && enemy->has_own_entry(kHiddenEntry);
}

std::vector<int32_t> exit_list(unit::unit_t& unit) {
  unit::decision_log_of(unit);
  const ai_t* log = unit.ai_log.get();
  return log ? std::vector<int32_t>(log->exits.begin(), log->exits.end()) : std::vector<int32_t>{};
}

std::vector<int32_t> trail_list(unit::unit_t& unit) {
  const log_t* log = unit.pc_log   ? static_cast<const log_t*>(unit.pc_log.get())
                     : unit.ai_log ? static_cast<const log_t*>(unit.ai_log.get())
                                   : unit.plain_log.get();
  return log ? std::vector<int32_t>(log->trail.begin(), log->trail.end()) : std::vector<int32_t>{};
}

}  // namespace plovik::battle::logic
