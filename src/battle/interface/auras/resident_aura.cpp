// The resident aura: one effect of the framework kept at the figure.
//
// Ownership: the framework's effect table deletes an effect that ends while
// listed, unless the effect is kept. The aura registers its effect as kept,
// so the table only takes an ended effect out of its list; the aura then
// sees it is no longer live and deletes it. Every other end (the figure is
// gone, a stepped effect ends, the aura is released) also goes through the
// aura, which takes a still-listed effect out of the table first. So each
// effect is deleted exactly once, by the aura.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "battle/interface/auras/auras.h"
#include "battle/interface/effects/effects.h"
#include "core/layer3d/scene_services.h"
#include "data/tables.h"

namespace plovik::Interface {

namespace {

namespace layer3d = core::layer3d;

constexpr int32_t kResidentRecord = 37;
// Effect table mode: a free slot, else appended.
constexpr int32_t kEffectTableFreeSlot = 1;

int32_t effect_alpha_of(float fade) {
  // A NaN fade shows nothing.
  const float alpha = fade > 0.0f ? std::min(fade * 255.0f, 255.0f) : 0.0f;
  return static_cast<int32_t>(alpha);
}

}  // namespace

resident_aura_t::resident_aura_t(const std::shared_ptr<base_aura_t>& self, core::core_t* core,
                                 std::weak_ptr<actor_t> actor, float strength)
    : pre_resident_aura_t(self),
      record(data::find_singly_record(kResidentRecord)),
      holder(std::move(actor), record),
      strength(strength) {
  if (!record) return;
  const aura_sample_t sample = sample_aura(holder);
  if (sample.state == aura_sample_t::kGone) return;
  const layer3d::services_t& s = layer3d::services();
  layer3d::effect_request_t request;
  request.id = record.effect();
  request.position[0] = sample.point.x;
  request.position[1] = sample.point.y;
  request.position[2] = sample.point.z;
  request.size = sample.state == aura_sample_t::kShown ? strength * sample.size : 0.0f;
  effect = s.create_effect ? s.create_effect(request) : nullptr;
  if (effect) {
    if (s.register_effect) s.register_effect(effect, kEffectTableFreeSlot, layer3d::kEffectKeep);
    self_running = s.is_self_running && s.is_self_running(effect);
    if (s.set_effect_alpha) s.set_effect_alpha(effect, effect_alpha_of(sample.fade));
  }
  join(core);
}

resident_aura_t::~resident_aura_t() { drop_effect(); }

void resident_aura_t::drop_effect() {
  if (!effect) return;
  core::layer3d::effect_t* const ending = effect;
  effect = nullptr;
  const layer3d::services_t& s = layer3d::services();
  if (is_live_effect(ending) && s.unregister_effect) s.unregister_effect(ending);
  if (s.delete_effect) s.delete_effect(ending);
}

void resident_aura_t::advance(const inputter::state_t& state) {
  if (!state.running || !effect) return;
  if (self_running && !is_live_effect(effect)) {
    drop_effect();
    return;
  }
  const aura_sample_t sample = sample_aura(holder);
  if (sample.state == aura_sample_t::kGone) {
    drop_effect();
    return;
  }
  const layer3d::services_t& s = layer3d::services();
  if (s.set_effect_alpha) s.set_effect_alpha(effect, effect_alpha_of(sample.fade));
  if (sample.state == aura_sample_t::kShown) {
    if (s.set_effect_position) s.set_effect_position(effect, sample.point.x, sample.point.y, sample.point.z);
    if (s.set_effect_scale) s.set_effect_scale(effect, strength * sample.size);
  }
  if (self_running) return;
  if (s.advance_effect && !s.advance_effect(effect, state.step)) drop_effect();
}

}  // namespace plovik::Interface
