/*
 * Advances, draws and loads the 3-D layer of a core: camera view, field, render nodes and effects.
 * Each draw applies the view and lights, then takes the camera snapshot that prerendering, the
 * passes and later picks share. Without a field, draw runs the passes itself in a fixed order.
 * With one it hands over to the field, and the stage hook set by load_field leads back to
 * field_stage, which runs passes at chosen stages. Effects are optional services, each tested
 * before its call.
 */
#include "core/layer3d/layer3d.h"

#include <algorithm>
#include <climits>

#include "core/graphic/blend.h"
#include "core/graphic/defaults.h"
#include "core/graphic/state_keepers.h"
#include "core/graphic/state_scope.h"
#include "core/layer3d/published_frame.h"
#include "framework/graphics/d3d_application.h"
#include "plib/log.h"
#include "plib/registry.h"

namespace plovik::core {

namespace {

IDirect3DDevice9* device() { return g_D3DApp ? g_D3DApp->device : nullptr; }

void set_state(D3DRENDERSTATETYPE state, DWORD value) {
  if (IDirect3DDevice9* d = device()) d->SetRenderState(state, value);
}

// Updates the application's copy of the world matrix and the device together, so the two agree.
void default_world() {
  if (!g_D3DApp) return;
  g_D3DApp->world = *graphic::identity_matrix();
  if (g_D3DApp->device) g_D3DApp->device->SetTransform(D3DTS_WORLD, graphic::identity_matrix().get());
}

const graphic::raw_blend_ex_t& ex_preset(int index) { return *graphic::blend_ex_presets[index]; }

// The object pointer must have been made from an implement_t pointer, as load_field does. One made
// from a base class could hold another address and the cast back would be wrong.
bool stage_trampoline(void* object, int32_t stage, bool skip, void*) {
  return static_cast<has_3d_t::implement_t*>(object)->field_stage(stage, skip);
}

void select_first_animation(layer3d::animated_t* object) {
  if (!object || !object->has_animation_controller()) return;
  // A failure is only logged, so a model without a usable animation does not stop the load.
  const HRESULT hr = object->SetAnimation(nullptr, 0.0);
  if (FAILED(hr))
    LogPrintf("%s: %s \"%s:%s\"", "D3DObject::SetAnimation", DXGetErrorStringA(hr),
              object->name() ? object->name() : "(no name)", "(NULL)");
}

}  // namespace

has_3d_t::implement_t::implement_t() : view(std::make_unique<view_t>()) {
  advancer::node_t::order = 2147483646;
  inputter::node_t::order = -2147483647;
}

has_3d_t::implement_t::~implement_t() {
  if (const auto& reset = layer3d::services().reset_effects) reset();
  layer3d::stage_hook_t& hook = layer3d::field_stage_hook();
  // Another instance may have loaded a field since and own the hook, so it is cleared only when it
  // still points here.
  if (hook.object == this) hook = layer3d::stage_hook_t{};
}

void has_3d_t::implement_t::attach_to_core(core_t& owner) {
  core = &owner;
  // The object must already be owned by a shared pointer, so this cannot run from the constructor.
  // The pointers below share that ownership while pointing at the separate base classes.
  const std::shared_ptr<implement_t> self = shared_from_this();
  owner.advancers->add(std::shared_ptr<advancer::node_t>(self, static_cast<advancer::node_t*>(this)));
  owner.inputters->add(std::shared_ptr<inputter::node_t>(self, static_cast<inputter::node_t*>(this)));
  if (owner.debug)
    owner.debug->push(
        std::shared_ptr<quillomex::supplier_t>(self, static_cast<quillomex::supplier_t*>(this)));
}

void has_3d_t::implement_t::advance(const inputter::state_t& state) {
  // In a hold the view runs on elapsed time, while the field and effects stay on the step.
  const double t = state.hold ? state.elapsed : state.step;
  view->step(t);
  view->apply();
  if (field) {
    layer3d::field_clock() += state.step;
    field->advance(state.step);
  }
  const layer3d::services_t& s = layer3d::services();
  if (s.setup_effect_camera) s.setup_effect_camera();
  if (s.apply_effect_lights) s.apply_effect_lights();
  if (s.update_effects) s.update_effects(state.step);
  if (s.clear_effect_camera_changed) s.clear_effect_camera_changed();
}

void has_3d_t::implement_t::render_pass(int32_t pass) {
  // Starts each pass from the identity world matrix, whatever the previous pass left set.
  default_world();
  render::pass_t record;
  record.snapshot = graphic::camera_snapshot.device;
  record.pass = pass;
  record.frame = frame;
  record.fog = fog;
  renders.render(record);
}

void has_3d_t::implement_t::effect_pass(int32_t pass) {
  if (const auto& draw_effects = layer3d::services().draw_effects) draw_effects(pass, -1);
}

void has_3d_t::implement_t::draw(const std::function<void()>& predraw,
                                 const std::function<void(int)>& layer) {
  graphic::scene_state_scope_t scope;
  view->apply();
  const SFieldEnvironment& env = view->current;
  env.ApplyLights();
  view->apply_scene_lights();
  env.ApplyAmbient();
  set_state(D3DRS_SPECULARENABLE, env.specular ? TRUE : FALSE);
  env.ApplyFog();
  // Taken after the view is applied; any earlier and the passes would use the previous camera.
  graphic::refresh_camera_snapshot();

  // Skips 0 when the counter wraps.
  if (++frame == 0) frame = 1;
  layer3d::publish_frame(graphic::camera_snapshot.device.combined, graphic::camera_snapshot.device.viewport);
  renders.for_each([](render::node_t& node) { node.prerender(graphic::camera_snapshot.device); });
  if (predraw) predraw();

  DWORD fog_state = FALSE;
  // Fog is read back from the device after predraw, so a change made there reaches the passes.
  // Without a device it counts as off.
  if (IDirect3DDevice9* d = device()) d->GetRenderState(D3DRS_FOGENABLE, &fog_state);
  fog = fog_state != FALSE;
  const layer3d::services_t& s = layer3d::services();
  if (s.setup_effect_camera) s.setup_effect_camera();
  if (s.apply_effect_lights) s.apply_effect_lights();

  if (field) {
    // Kept for field_stage, which has no layer parameter of its own.
    layer_draw = layer;
    // The size is taken at the first draw with a field and kept from then on; without a device it
    // comes from the settings.
    if (!viewport_fixed_) {
      viewport_fixed_ = true;
      field_viewport_ = D3DVIEWPORT9{0, 0, 0, 0, 0.0f, 1.0f};
      if (g_D3DApp && g_D3DApp->device) {
        field_viewport_.Width = g_D3DApp->presentation.BackBufferWidth;
        field_viewport_.Height = g_D3DApp->presentation.BackBufferHeight;
      } else {
        field_viewport_.Width = ReadMainSetting("ScreenWidth", 1280);
        field_viewport_.Height = ReadMainSetting("ScreenHeight", 720);
      }
    }
    field->draw(view->current, field_viewport_);
  } else {
    // Without a field, pass 0 gets depth testing and writing, and pass 1 is drawn with blending
    // off. Layer 0 follows before the blended passes, so it lies between the two groups.
    default_world();
    set_state(D3DRS_ALPHABLENDENABLE, TRUE);
    {
      graphic::render_state_keeper_t z_func(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
      graphic::render_state_keeper_t z_enable(D3DRS_ZENABLE, TRUE);
      graphic::render_state_keeper_t z_write(D3DRS_ZWRITEENABLE, TRUE);
      graphic::render_state_keeper_t alpha_test(D3DRS_ALPHATESTENABLE, FALSE);
      graphic::render_state_keeper_t fog_enable(D3DRS_FOGENABLE, fog ? TRUE : FALSE);
      render_pass(0);
    }
    set_state(D3DRS_ALPHABLENDENABLE, FALSE);
    graphic::apply_blend_ex(ex_preset(0));
    render_pass(1);
    effect_pass(0);
    set_state(D3DRS_ALPHABLENDENABLE, TRUE);
    if (layer) layer(0);
    {
      graphic::blend_keeper_t blend(&ex_preset(4));
      render_pass(2);
    }
    graphic::apply_blend_ex(ex_preset(2));
    render_pass(3);
    effect_pass(6);
    graphic::apply_blend_ex(ex_preset(0));
    render_pass(4);
    effect_pass(2);
    graphic::apply_blend_ex(ex_preset(1));
    render_pass(5);
    effect_pass(5);
    graphic::apply_blend_ex(ex_preset(0));
    default_world();
    render_pass(6);
    render_pass(7);
  }
  if (layer) layer(1);
  {
    // Plain alpha blending with no depth test, fog or lighting, so these effects cover the scene
    // whatever its depth.
    graphic::render_state_keeper_t alpha_test(D3DRS_ALPHATESTENABLE, FALSE);
    graphic::render_state_keeper_t alpha_blend(D3DRS_ALPHABLENDENABLE, TRUE);
    graphic::render_state_keeper_t src(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    graphic::render_state_keeper_t dest(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    graphic::render_state_keeper_t fog_enable(D3DRS_FOGENABLE, FALSE);
    graphic::render_state_keeper_t lighting(D3DRS_LIGHTING, FALSE);
    graphic::render_state_keeper_t specular(D3DRS_SPECULARENABLE, FALSE);
    graphic::render_state_keeper_t z_enable(D3DRS_ZENABLE, FALSE);
    graphic::render_state_keeper_t z_write(D3DRS_ZWRITEENABLE, FALSE);
    default_world();
    // Last of all, over the front layer, the effects of pass 8 (the screen
    // fades, the battle's floating numbers and cut-ins), under these states.
    effect_pass(8);
  }
}

bool has_3d_t::implement_t::field_stage(int32_t stage, bool skip) {
  if (skip) return true;
  switch (stage) {
    case 1:
    case 5: {
      // Only one of the two stages does this work: with opaque_stage at 5, stage 1 does nothing.
      if (stage != opaque_stage) break;
      graphic::blend_keeper_t blend(nullptr);
      graphic::render_state_keeper_t alpha_blend(D3DRS_ALPHABLENDENABLE, TRUE);
      // With a field, pass 0 goes to the shadow list and not through render_pass. Shadows come
      // before pass 1.
      if (!shadows.empty()) {
        render::pass_t record;
        record.snapshot = graphic::camera_snapshot.device;
        record.pass = 0;
        record.frame = frame;
        record.fog = fog;
        SHADOW::draw_shadows(shadows, record);
      }
      graphic::apply_blend_ex(ex_preset(0));
      set_state(D3DRS_ALPHABLENDENABLE, FALSE);
      render_pass(1);
      effect_pass(0);
      set_state(D3DRS_ALPHABLENDENABLE, TRUE);
      if (layer_draw) layer_draw(0);
      break;
    }
    case 6: {
      graphic::blend_keeper_t blend(&ex_preset(4));
      render_pass(2);
      break;
    }
    case 9: {
      graphic::blend_keeper_t blend(&ex_preset(0));
      render_pass(4);
      effect_pass(2);
      break;
    }
    case 13: {
      graphic::blend_keeper_t blend(&ex_preset(1));
      render_pass(5);
      effect_pass(5);
      break;
    }
    // Pass 3 belongs to this stage, whereas the path without a field draws it before passes 4 and
    // 5.
    case 14: {
      graphic::blend_keeper_t blend(&ex_preset(2));
      render_pass(3);
      effect_pass(6);
      break;
    }
    case 15: {
      graphic::blend_keeper_t blend(&ex_preset(0));
      render_pass(6);
      render_pass(7);
      break;
    }
    default:
      break;
  }
  return true;
}

// The old models go first, then a new field is made for the loader to fill; it is null when no
// service makes one. The result is the loader's, or false without a loader. The steps after it run
// even on failure, so the view is reset and the hook points here either way.
bool has_3d_t::implement_t::load_field(const loader_t& loader) {
  models_.clear();
  const auto& make_field = layer3d::services().make_field;
  field = make_field ? make_field() : nullptr;
  const bool result = loader ? loader(*view, field, models_) : false;
  view->reset_to_field();
  // The loop below uses each model without a null test, so empty entries must go first.
  models_.erase(std::remove(models_.begin(), models_.end(), nullptr), models_.end());
  for (const model_ptr& model : models_) select_first_animation(model->object());
  if (field)
    if (layer3d::model_t* own = field->model()) select_first_animation(own->object());
  layer3d::field_stage_hook() = layer3d::stage_hook_t{this, &stage_trampoline};
  return result;
}

D3DXVECTOR3 has_3d_t::implement_t::pick(float x, float y, float height) {
  // The plane is rebuilt only for a new height. Written negated, the test also rebuilds when
  // either value is NaN.
  if (!(plane_height_ == height)) {
    const D3DXVECTOR3 point(0.0f, height, 0.0f), normal(0.0f, 1.0f, 0.0f);
    D3DXPlaneFromPointNormal(&plane_, &point, &normal);
    plane_height_ = height;
    ++plane_builds;
  }
  const graphic::device_snapshot_t& snapshot = graphic::camera_snapshot.device;
  // Depth 0 and 1 put the same screen point on the near and far planes, giving two points on the
  // line of sight. It uses the last snapshot, so the result matches the camera as last refreshed.
  const D3DXVECTOR3 screen_near(x, y, 0.0f), screen_far(x, y, 1.0f);
  D3DXVECTOR3 near_point(0, 0, 0), far_point(0, 0, 0);
  // The combined matrix stands in for the projection; the null view and world count as identity.
  D3DXVec3Unproject(&near_point, &screen_near, &snapshot.viewport, &snapshot.combined, nullptr, nullptr);
  D3DXVec3Unproject(&far_point, &screen_far, &snapshot.viewport, &snapshot.combined, nullptr, nullptr);
  D3DXVECTOR3 hit;
  // A line parallel to the plane has no hit and gives the far point. The line has no ends, so a
  // hit can also lie behind the camera.
  if (!D3DXPlaneIntersectLine(&hit, &plane_, &near_point, &far_point)) return far_point;
  return hit;
}

// Both angles are in radians; the debug lines convert them to degrees for display.
std::shared_ptr<graphic::raw_camera_t> make_camera(const D3DXVECTOR3& at, float axis, float angle,
                                                   float distance) {
  return std::make_shared<graphic::raw_camera_t>(
      graphic::raw_camera_t{at.x, at.y, at.z, axis, angle, distance});
}

std::shared_ptr<_FLDPERS> make_perspective(float fov, float aspect, float near_plane, float far_plane) {
  return std::make_shared<_FLDPERS>(_FLDPERS{fov, aspect, near_plane, far_plane});
}

}  // namespace plovik::core
