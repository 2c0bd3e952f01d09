/*
 * Carries out a motion's timed events: each fire() turns its stored values into a sound, a handler
 * call or smoke. Whatever is needed but absent, be it a player, an owner, a handler, a point or a
 * service, makes the event do nothing.
 */
#include "puppet/events/event.h"

#include <memory>

#include "core/layer3d/scene_services.h"
#include "framework/sound/sound_cache.h"
#include "puppet/body/implement.h"
#include "puppet/holder/locater.h"

namespace plovik::puppet {

// Returned by reference, so assigning to the result replaces the player for later sounds; an empty
// function silences them.
sound_player_t& sound_player() {
  static sound_player_t player = [](const plovik::basic_string_t<char>& name, float volume) {
    sound::play_se(name.c_str(), volume, 0);
  };
  return player;
}

void sound_t::fire(puppet_t* /*owner*/, implement_t& /*body*/) const {
  if (const sound_player_t& play = sound_player()) play(name, volume);
}

// A body whose handle is gone has a null owner, and its handler is then not called.
void callback_t::fire(puppet_t* owner, implement_t& body) const {
  if (owner && body.event_handler) body.event_handler(owner, key, value);
}

void spawn_smoke_at(locater_t* point, float size, bool small) {
  const D3DXVECTOR3* at = point ? point->position() : nullptr;
  if (!at) return;
  const core::layer3d::services_t& services = core::layer3d::services();
  if (small) {
    if (services.spawn_smoke) services.spawn_smoke(*at, size);
  } else if (services.spawn_smoke_puff) {
    services.spawn_smoke_puff(*at, size);
  }
}

// The stored size is relative to the figure's width: size 0.5 on a width of 2 gives smoke 1
// across. The locater lives only for this call.
void smoke_t::fire(puppet_t* /*owner*/, implement_t& body) const {
  const std::unique_ptr<locater_t> locater = body.locater_at(point);
  spawn_smoke_at(locater.get(), body.width * size, small);
}

}  // namespace plovik::puppet
