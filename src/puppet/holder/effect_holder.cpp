#include "puppet/holder/effect_holder.h"

#include <algorithm>
#include <iterator>

namespace plovik::puppet {

namespace {

// An effect shows only above this alpha.
constexpr uint32_t kEffectFigureHidden = 16;

}  // namespace

effect_t::effect_t(int32_t id, int32_t param0, int32_t param1, float real_param) : saved_id(id) {
  request.id = id;
  request.params[0] = param0;
  request.params[1] = param1;
  request.real_param = real_param;
}

effect_t::~effect_t() { release(); }

void effect_t::release() {
  if (!effect) return;
  const core::layer3d::services_t& s = core::layer3d::services();
  // One that fades out when hidden fades first; the table then deletes it.
  if (s.fade_out_effect && s.fade_out_effect(effect)) {
    effect = nullptr;
    return;
  }
  // A kept effect that ended by itself has already left the table.
  const bool listed = !s.effect_flags || (s.effect_flags(effect) & core::layer3d::kEffectRegistered) != 0;
  if (listed && s.unregister_effect) s.unregister_effect(effect);
  if (s.delete_effect) s.delete_effect(effect);
  effect = nullptr;
}

void effect_t::pose(const render::pass_t* /*view*/, const D3DXVECTOR3& position, const float scale[2],
                    float /*lean*/, D3DCOLOR colour) {
  const core::layer3d::services_t& s = core::layer3d::services();
  if ((colour >> 24) <= kEffectFigureHidden) {
    release();
    request.id = saved_id;
    return;
  }
  const float at[3] = {position.x, position.y, position.z};
  if (effect) {
    if (!std::equal(std::begin(at), std::end(at), std::begin(request.position))) {
      std::copy(std::begin(at), std::end(at), std::begin(request.position));
      if (s.set_effect_position) s.set_effect_position(effect, at[0], at[1], at[2]);
    }
    if (scale[1] != request.size) {
      request.size = scale[1];
      if (s.set_effect_scale) s.set_effect_scale(effect, request.size);
    }
    return;
  }
  if (request.id == 0 || !s.create_effect) return;
  saved_id = request.id;
  std::copy(std::begin(at), std::end(at), std::begin(request.position));
  request.size = scale[1];
  request.rotation = facing;
  effect = s.create_effect(request);
  // One effect per appearance, made or not.
  request.id = 0;
  if (!effect) return;
  // Kept when it ends by itself, so that the figure's pointer stays good
  // until the figure deletes it.
  const uint32_t flags = s.effect_flags ? s.effect_flags(effect) : 0u;
  if (s.register_effect && (flags & (core::layer3d::kEffectRegistered | core::layer3d::kEffectKeep)) !=
                               (core::layer3d::kEffectRegistered | core::layer3d::kEffectKeep))
    s.register_effect(effect, 1, core::layer3d::kEffectKeep);
  if (s.set_effect_position) s.set_effect_position(effect, at[0], at[1], at[2]);
  if (s.set_effect_scale) s.set_effect_scale(effect, request.size);
}

}  // namespace plovik::puppet
