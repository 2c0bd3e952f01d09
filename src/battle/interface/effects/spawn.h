// How the screen starts one effect of the effect framework: the request it
// fills, the bomb-removal flash that effect number 65536 stands for, and the
// sound levels a spawn runs at.
#pragma once

#include <cstdint>
#include <functional>

#include "core/layer3d/scene_services.h"
#include "platform/d3dx9/d3dx9math.h"

namespace plovik::core {
class core_t;
}

namespace plovik::Interface {

// The effect number of the tables that starts the white flash instead.
constexpr int32_t kBombFlashEffect = 65536;

// A request of the number at the point with that size and every other field
// 0 (the two further sizes too: only a travelling effect sets them).
core::layer3d::effect_request_t bare_request(int32_t id, const D3DXVECTOR3& position, float size);

// Starts the request's effect; the flash for effect 65536, strong as asked,
// on the core (nothing without one).
void start_effect(const core::layer3d::effect_request_t& request, core::core_t* core, bool strong_flash);

// The sound levels a spawn runs at: the current ones, silence, or the user's
// configured levels (sounding even while the screen's sound is faded).
enum class spawn_sound_t : uint8_t { plain, silent, configured };
// A "btSingly" record's flags: bit 0 silent, else bit 1 configured.
spawn_sound_t spawn_sound_of(int32_t singly_flags);
// Runs `spawn` at those levels; the silent and configured spawns end with
// one effect-framework step, so the new effects' start sounds play then.
void spawn_with(spawn_sound_t sound, const std::function<void()>& spawn);

}  // namespace plovik::Interface
