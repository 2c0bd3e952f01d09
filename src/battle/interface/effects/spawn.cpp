// Starting one effect and the sound levels of a spawn.
#include "battle/interface/effects/spawn.h"

#include <optional>

#include "battle/interface/effects/effects.h"
#include "battle/interface/screen_math.h"
#include "data/records.h"

namespace plovik::Interface {

core::layer3d::effect_request_t bare_request(int32_t id, const D3DXVECTOR3& position, float size) {
  core::layer3d::effect_request_t request;
  request.id = id;
  request.position[0] = position.x;
  request.position[1] = position.y;
  request.position[2] = position.z;
  request.size = size;
  request.size2[0] = request.size2[1] = 0.0f;
  return request;
}

void start_effect(const core::layer3d::effect_request_t& request, core::core_t* core, bool strong_flash) {
  if (request.id == kBombFlashEffect) {
    if (core) playBombRemove(*core, strong_flash);
    return;
  }
  // The effect registers itself in the framework's table, which owns it;
  // what the table would not own is dropped.
  const core::layer3d::services_t& s = core::layer3d::services();
  if (!s.create_effect) return;
  core::layer3d::effect_t* made = s.create_effect(request);
  if (made && s.drop_effect_result) s.drop_effect_result(made);
}

spawn_sound_t spawn_sound_of(int32_t singly_flags) {
  if (singly_flags & data::singly_flag::kSilent) return spawn_sound_t::silent;
  if (singly_flags & data::singly_flag::kConfiguredVolume) return spawn_sound_t::configured;
  return spawn_sound_t::plain;
}

void spawn_with(spawn_sound_t sound, const std::function<void()>& spawn) {
  std::optional<effect_spawn_scope_t> scope;
  if (sound == spawn_sound_t::silent) scope.emplace();
  if (sound == spawn_sound_t::configured) scope.emplace(configured_sound_levels());
  spawn();
}

}  // namespace plovik::Interface
