// Fills the 3-D layer's effect entries with the effect framework: every scene
// (the 3-D layer, the field, the battle screen, the title, the scenario)
// reaches the one effect runtime through them.
#include "core/layer3d/scene_services.h"
#include "effect/base/effect_handle.h"
#include "effect/base/effect_table.h"
#include "effect/base/shared_values.h"
#include "effect/camera/effect_camera.h"
#include "effect/factory/builder_registry.h"
#include "effect/factory/effect_factory.h"
#include "effect/factory/layer_request.h"
#include "effect/frame/effect_frame.h"
#include "effect/lights/effect_light.h"
#include "effect/sound/sound_effect.h"

namespace {

namespace layer3d = plovik::core::layer3d;

// The smoke entries run the rows of their ids (3: smoke, 2: puff) once
// those rows are live.
constexpr int32_t kSmokeId = 3;
constexpr int32_t kSmokePuffId = 2;

void spawn_by_id(int32_t id, const D3DXVECTOR3& point, float size) {
  if (!EffectIdLive(id)) return;
  EffectRequest q;
  q.effect_id = id;
  q.position[0] = point.x;
  q.position[1] = point.y;
  q.position[2] = point.z;
  q.size = size;
  DropEffectResult(CreateEffect(q));
}

uint32_t flags_of(const CEffect& e) {
  return (e.registered() ? layer3d::kEffectRegistered : 0u) | (e.kept() ? layer3d::kEffectKeep : 0u);
}

}  // namespace

void register_effect() {
  InstallDelayedSounds();
  layer3d::services_t& s = layer3d::services();
  s.setup_effect_camera = [] { effect_camera.Setup(); };
  s.apply_effect_lights = [] { ApplyEffectLights(); };
  s.update_effects = [](double step) { UpdateEffects(step); };
  s.draw_effects = [](int32_t pass, int32_t mask) { DrawEffects(pass, static_cast<uint32_t>(mask)); };
  s.clear_effect_camera_changed = [] {
    if (!effect_camera.set_up) return;
    effect_camera.set_up = 0;
    effect_camera.fog_enabled = 0;
  };
  s.reset_effects = [] { ClearEffects(); };
  s.draw_effect_slots = [] { DrawEffectSlots(effect_table.slot_count()); };
  s.set_effect_pass = [](int32_t pass, int32_t mask) {
    CurrentEffectPass = pass;
    CurrentDrawMask = static_cast<uint32_t>(mask);
  };
  s.set_effect_time_mask = [](uint32_t mask) { CurrentTimeMask = mask; };
  s.has_live_effects = [] { return !effect_table.empty(); };
  s.live_effect_count = [](int32_t pass) { return effect_table.live_count(pass); };

  s.create_effect = [](const layer3d::effect_request_t& r) {
    return EffectHandle(CreateEffect(EffectRequestOf(r)));
  };
  // The handle, which nobody holds, goes with the effect.
  s.drop_effect_result = [](layer3d::effect_t* handle) { DropEffectResult(EffectOf(handle)); };
  s.spawn_smoke = [](const D3DXVECTOR3& point, float size) { spawn_by_id(kSmokeId, point, size); };
  s.spawn_smoke_puff = [](const D3DXVECTOR3& point, float size) { spawn_by_id(kSmokePuffId, point, size); };
  s.register_effect = [](layer3d::effect_t* handle, int32_t mode, uint32_t flags) {
    CEffect* e = EffectOf(handle);
    if (!e) return;
    if (flags & layer3d::kEffectKeep) {
      e->flags |= kEffectFlagKeep;
      EffectHoldHandle(handle);
    }
    e->Register(mode);
  };
  s.effect_flags = [](layer3d::effect_t* handle) {
    const CEffect* e = EffectOf(handle);
    return e ? flags_of(*e) : 0u;
  };
  s.unregister_effect = [](layer3d::effect_t* handle) {
    if (CEffect* e = EffectOf(handle)) e->Unregister();
  };
  s.delete_effect = [](layer3d::effect_t* handle) { EffectDeleteHandle(handle); };
  s.fade_out_effect = [](layer3d::effect_t* handle) {
    CEffect* e = EffectOf(handle);
    if (!e || !e->fades_when_hidden || !e->registered()) return false;
    e->SetVisible(0);
    // No longer kept nor held: the table deletes it, and its handle, at its end.
    e->flags &= ~kEffectFlagKeep;
    handle->held = false;
    return true;
  };
  s.set_effect_position = [](layer3d::effect_t* handle, float x, float y, float z) {
    const float at[3] = {x, y, z};
    if (CEffect* e = EffectOf(handle)) e->SetPosition(at);
  };
  s.set_effect_scale = [](layer3d::effect_t* handle, float scale) {
    if (CEffect* e = EffectOf(handle)) e->SetScale(scale);
  };
  s.set_effect_alpha = [](layer3d::effect_t* handle, int32_t alpha) {
    if (CEffect* e = EffectOf(handle)) e->SetVisible(alpha);
  };
  s.advance_effect = [](layer3d::effect_t* handle, double dt) {
    CEffect* e = EffectOf(handle);
    if (!e) return false;
    e->elapsed += dt;
    return e->Update(dt);
  };
  // An effect runs by itself while the table lists it.
  s.is_self_running = [](layer3d::effect_t* handle) {
    const CEffect* e = EffectOf(handle);
    return e && e->registered();
  };
  s.is_registered_effect = [](layer3d::effect_t* handle) {
    const CEffect* e = EffectOf(handle);
    return e && e->registered();
  };
}
