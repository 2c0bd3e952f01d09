// Effects the battle screen starts on and between figures, shared by the
// facade's effect commands, the auras and the figure operations.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "battle/battle_screen.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::core {
class core_t;
namespace layer3d {
class effect_t;
}
}  // namespace plovik::core

namespace plovik::Xorshift {
template <int Bits>
struct xorshift_t;
}

namespace plovik::Interface {

// Whether the effect is one the effect table lists (a null one never is).
bool is_live_effect(core::layer3d::effect_t* effect);

// The white screen flash of a bomb removal, longer when `strong`.
void playBombRemove(core::core_t& core, bool strong);
// The smoke burst of a bomb removal at a ground point, then its sound
// ("sc113") through the sound front end, or through `play` when given.
void bomb_remove_smoke(const D3DXVECTOR3& position, int32_t strength);
void bomb_remove_smoke(const D3DXVECTOR3& position, int32_t strength,
                       const std::function<void(const char* name, float volume)>& play);

// A "btEffect" record's base time and three phase times for a user's area
// and a target point; all 0 without the record.
std::array<double, 4> effect_timing(int32_t effect_id, const area_t& user, const float_point_t& target);

// Frees the "btSingly" and "btEffect" tables; both load again on next use.
// The game-data reset runs it with every other table's.
void reset_effect_tables();

// The generator of the "btSingly" effects' random placements, one for the
// screen: the 32-bit xorshift, seeded on first use from the first word of a
// fresh program seed.
Xorshift::xorshift_t<32>& effect_placement_random();

}  // namespace plovik::Interface
