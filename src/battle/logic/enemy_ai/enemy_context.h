// The state of one enemy decision shared by its stages: the call's
// arguments, what the enemy sees and whether it engages.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/battle_holder.h"
#include "battle/logic/ai/decision_log.h"
#include "battle/logic/enemy_ai/enemy_think.h"
#include "battle/logic/relation/relation.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"
#include "stratum/grid/grid_types.h"

namespace plovik::battle::logic::enemy_ai {

struct context_t {
  act::order_list_t& orders;
  std::shared_ptr<act::action_t>& action;
  unit::unit_t& unit;
  ai_t& log;
  unit::unit_t& player;
  system_t::implement_t& battle;
  int32_t mode = 0;
  npc_sight_t sight;
  seen_map_t seen;
  // False for a unit that carries loot or is timid: it flees and keeps its
  // skill for the end of the decision.
  bool engage = true;
  // The skill use waits for the end of the decision.
  bool deferred = false;
  int32_t room = -1;
  bool alarmed = false;
  bool sees_player = false;
  bool sees_someone = false;
  bool others_seen = false;
};

// The room index of a cell index (-1 outside rooms, off the floor or for -1).
int32_t room_at(const context_t& c, int32_t cell);
// The room's exit cells, sorted; empty outside rooms.
const std::vector<stratum::grid_no>& room_exits(const context_t& c, int32_t room);
bool is_exit_of(const context_t& c, int32_t room, int32_t cell);

// The try_steps test mode of the decision's extra-turn mode.
inline int32_t test_mode(int32_t mode) { return mode == 2 ? 3 : 0; }

// set_chase with the decision's own seen map and sight.
void chase_after(context_t& c, int32_t mode, int32_t value);
// The decision moved or held its place on purpose.
int32_t acted(context_t& c);
// The end of the decision: the deferred use, else nothing.
int32_t final_result(context_t& c);

// Stages, in the order the decision runs them.
bool engages(unit::unit_t& unit);
int32_t use_now(context_t& c);
void perceive(context_t& c);
// True when the blind unit stepped.
bool blind_step(context_t& c);
// True when the unit escaped through an exit.
bool threat_check(context_t& c);
void update_chase(context_t& c);
// True when the unit pursued (acted).
bool pursue(context_t& c);
// The approach towards the player and then each seen unit; true when it did anything.
bool approach_targets(context_t& c);
// 0 to go on, else the decision's result.
int32_t wander(context_t& c);
int32_t outside_rooms(context_t& c);
int32_t in_room(context_t& c, int32_t old_sight_memory);
int32_t leave(context_t& c);

}  // namespace plovik::battle::logic::enemy_ai
