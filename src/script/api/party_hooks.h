// What the party rows need of the battle and the camp. Each fills its
// entries when it starts; an empty entry means that subsystem is not running
// (no battle floor, no open camp).
#pragma once

#include <cstdint>

namespace plovik::script_api {

struct party_hooks_t {
  // Makes the character the active player on the running floor (replacing or
  // placing the player unit); false when the floor refuses.
  bool (*set_active_player)(int32_t id) = nullptr;
  // Tells the open camp that the active player changed.
  void (*switch_player)(int32_t id) = nullptr;
};

party_hooks_t& party_hooks();

}  // namespace plovik::script_api
