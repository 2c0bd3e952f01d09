// What one valet decision knows of its valet and the line it walks in, and the
// operations the decision is made of.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/logic/relation/relation.h"
#include "battle/logic/warp/warp_request.h"
#include "battle/mode/battle_mode.h"
#include "battle/rules_link.h"
#include "battle/unit/unit_fwd.h"

namespace plovik::battle::act {
class action_t;
}

namespace plovik::battle::logic {

class ai_t;

// The state of one decision of one valet.
struct valet_context_t {
  act::order_list_t& orders;
  std::shared_ptr<act::action_t>& action;
  unit::valet_unit_t& valet;
  ai_t& log;
  system_t::implement_t& battle;
  unit::unit_t& player;
  int32_t mode = 0;
  int32_t step_kind = 0;
  npc_sight_t sight;
  // The unit the valet follows: its predecessor in the party, else the player.
  std::shared_ptr<unit::unit_t> target;
  // The valet right behind it, if any.
  std::shared_ptr<unit::unit_t> successor;
  // The valet's top-left cell is passage: neither wall nor room.
  bool corridor = false;
  // The room index of the valet's top-left cell, -1 outside rooms.
  int32_t room = -1;
};

// The context of a valet about to decide; the valet must be one of the battle's.
valet_context_t make_valet_context(act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                                   unit::valet_unit_t& valet, ai_t& log, unit::unit_t& player, int32_t mode,
                                   int32_t step_kind);

// The stepping test that goes with an extra-turn mode: strict corners in mode 2.
inline int32_t valet_step_test(int32_t mode) { return mode == 2 ? 3 : 0; }
// The valet steps in the direction when the stepping test lets it.
bool valet_step(valet_context_t& context, int32_t direction);
// The least Chebyshev distance between the two areas (corner cells).
int32_t chebyshev(const area_t& a, const area_t& b);

// The valet's area touches the target's (the target grown by one overlaps
// it); in a corridor two single cells touch only side by side.
bool follow_adjacent(const area_t& target, const area_t& valet, bool corridor);
// The valets earlier in the party order that stand on the valet's top-left
// cell, nearest first, then the player when it stands there too.
std::vector<std::shared_ptr<unit::unit_t>> valets_ahead(system_t::implement_t& battle,
                                                        unit::valet_unit_t& valet, unit::unit_t& player);
// Steps the valet into the cell the unit ahead has just left: -1 when it
// stepped, 0 otherwise. `squeeze`: the unit ahead is left alone when it is
// not on the valet's cell and already touches it.
int32_t follow_footstep(valet_context_t& context, unit::unit_t& ahead, bool squeeze);
// A valet that shares its cell steps to the place that scores best beside the
// player, its predecessor and its successor; true when it stepped.
bool place_near_player(valet_context_t& context);

// Walks along the trails of the target and the units chained behind it,
// other units' cells first, then the player's; true when that ended the
// decision (a step, or any answer in a corridor). `standable_only` keeps the
// trail cells the valet can be placed on.
bool follow_trails(valet_context_t& context, bool standable_only);
// From a place where nothing can be hit, a step beside the target from which
// something can; true when anything was done.
bool seek_attack_place(valet_context_t& context);
// The eight steps in random order, those nearest the valet's facing first;
// true when one was made.
bool step_by_facing(valet_context_t& context);

// One candidate of safest_step: a direction (-1 stays) and its distance to
// the nearest hostile unit, squared.
struct safe_candidate_t {
  int32_t dir = -1;
  float distance = 0.0f;
};
// Steps to the candidate farthest from every hostile unit; true when a step
// was made. The candidates' distances are filled here.
bool safest_step(valet_context_t& context, std::vector<safe_candidate_t>& candidates);
// The move towards the target of a valet that lost the line: -1 moved, a
// positive use result, or 0. `skills`: the caller lets it use a skill when a
// unit it could strike blocks a corridor.
int32_t catch_up(valet_context_t& context, bool skills);

// With the battle in state 3 and the unit's kind-94 passives: whether their
// attack finds a target (over all facings, only the own one when blind).
bool kind94_target(unit::unit_t& unit, const npc_sight_t& sight);
// The non-player use a valet makes; run_npc_use unless a test put another in.
using valet_use_fn = int32_t (*)(act::order_list_t& orders, std::shared_ptr<act::action_t>& action,
                                 unit::unit_t& unit, unit::unit_t& target, int32_t mode, warpable_t& request,
                                 bool blind);
valet_use_fn& valet_use_call();
// The non-player use inside a meddling scope (the open one when `reuse_scope`,
// else a new one with the valet's meddle cells); a positive result stores the
// position records' counters as the valet's run marks.
int32_t valet_use(valet_context_t& context, warpable_t& request, bool reuse_scope);
// The unit record marks a timid unit (flag 0x00100000).
bool record_timid(unit::unit_t& unit);
// The floor holds a sacrifice: valets neither use skills nor seek attack places.
bool valet_sacrifice_held(valet_context_t& context);

}  // namespace plovik::battle::logic
