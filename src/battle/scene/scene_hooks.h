// What the floor's controller calls of the floor parts built apart from it:
// the act-again events, the developer console, the after-command save and
// the valet panels. Each entry is filled by the part that owns it; an empty
// entry answers as the comment says (nothing happens, nothing is pressed).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "battle/rules_link.h"

namespace plovik::Interface {
class actor_t;
}

namespace plovik::battle {

class main_t;
struct control_t;
struct device_frame_t;
namespace unit {
class ltrap_t;
struct reaction_t;
}

struct scene_hooks_t {
  // ---- Events each time the player may act again ----
  // Each answers whether it queued something (absent: false).
  std::function<bool(main_t& main)> youkon_event;
  std::function<bool(main_t& main)> kotodama_event;
  std::function<bool(main_t& main)> follow_valet_event;

  // ---- The developer console: true when it handled the call (absent: false) ----
  std::function<bool(main_t& main, control_t& control)> console;

  // ---- Saving ----
  // The after-command save: saves the script data when the save layer's
  // autosave condition holds (absent: nothing is saved).
  std::function<void(main_t& main)> autosave;

  // ---- Sound ----
  // Plays the units' reactions as one set at full volume (absent: nothing).
  std::function<void(main_t& main, const std::vector<unit::reaction_t>& reactions)> play_reactions;

  // ---- The valet panels after a turn (absent: nothing) ----
  std::function<void(main_t& main)> refresh_valet_panels;

  // ---- events: floor events and command entry points ----
  // The rules' skill of a trap of class 1 or 4 (the skill whose id is the
  // trap's, the trap as user, the player as target, whether the trap hits):
  // appends its orders; negative stops what follows (absent: 0, no orders).
  std::function<int32_t(act::order_list_t& out, unit::ltrap_t& trap, unit::player_unit_t& player, bool hits)>
      trap_skill;
  // A quick key's skill through the battle game-state interface: true when
  // it is available (slot 27) and its use (slot 25) did not answer -1
  // (absent: false, not available).
  std::function<bool(main_t& main, int32_t skill_id)> quick_skill;
};

// The process-wide table; empty until those parts register.
scene_hooks_t& scene_hooks();

}  // namespace plovik::battle
