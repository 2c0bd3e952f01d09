// The trap indicator: one resident effect held at a trap's figure while the
// figure shows. Ownership as for the resident aura: kept in the effect
// table, deleted by the holder alone.
#include <memory>
#include <utility>

#include "battle/interface/actor/actor.h"
#include "battle/interface/auras/auras.h"
#include "battle/interface/screen/implement.h"
#include "core/layer3d/scene_services.h"
#include "puppet/body/implement.h"
#include "puppet/body/puppet.h"

namespace plovik::Interface {

namespace layer3d = core::layer3d;

trap_indicator_t::trap_indicator_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core,
                                   std::weak_ptr<actor_t> actor, int32_t effect_id, float size)
    : base_aura_t(self), actor(std::move(actor)), effect_id(effect_id), size(size) {
  join(core);
}

trap_indicator_t::~trap_indicator_t() { drop_held_effect(effect); }

void trap_indicator_t::advance(const inputter::state_t& state) {
  if (!state.running) return;
  const std::shared_ptr<actor_t> figure = actor.lock();
  const puppet::implement_t* body = figure && figure->puppet ? figure->puppet->body : nullptr;
  const int32_t alpha = body ? held_effect_alpha(body->fade) : 0;
  // Hidden again or gone: the indicator goes; shown: it is made anew.
  if (alpha == 0) {
    drop_held_effect(effect);
    return;
  }
  const D3DXVECTOR3& at = figure->base_position;
  const layer3d::services_t& s = layer3d::services();
  if (!effect) {
    layer3d::effect_request_t request;
    request.id = effect_id;
    request.position[0] = at.x;
    request.position[1] = at.y;
    request.position[2] = at.z;
    request.size = size;
    effect = make_held_effect(request);
    if (!effect) return;
  }
  if (s.set_effect_position) s.set_effect_position(effect, at.x, at.y, at.z);
  if (s.set_effect_alpha) s.set_effect_alpha(effect, alpha);
}

void actor_t::hold_trap_indicator(int32_t effect_id, float size) {
  trap_indicator.reset();
  if (effect_id <= 0) return;
  trap_indicator = pre_shared::make_pre_shared<trap_indicator_t>(screen ? screen->core : nullptr,
                                                                  weak_from_this(), effect_id, size);
}

}  // namespace plovik::Interface
