/*
 * Drives the 3-D layer's camera, lens, shakes and scene lights. Setters change the target records
 * and the easing rates in the current environment; step then moves that environment toward the
 * targets, and apply sends it to Direct3D, with the camera offset added if there is one.
 * reset_to_field restarts everything from the field's values and records the defaults that the
 * setters and the update functions fall back on. Target records may be shared, so they are edited
 * through copy_on_write.
 */
#include "core/view/view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/graphics/d3d_application.h"
#include "plib/xorshift.h"

namespace plovik::core {

namespace {

constexpr double kReferenceStep = 1.0 / 60.0;
constexpr float kWideAspect = 1.7777778f;
constexpr float kTwoPi = 6.2831855f;

// The view's own random states, so shaking never moves the program's
// sequence. Each is seeded once, at first need.
Xorshift::xorshift_t<128>& private_state() {
  // The static is seeded on the first call only; afterwards apply advances it by swapping it with
  // the program's engine.
  static Xorshift::xorshift_t<128> state = [] {
    const random_seed_t seed = make_random_seed();
    Xorshift::xorshift_t<128> s;
    s.x = seed.x;
    s.y = seed.y;
    s.z = seed.z;
    s.w = seed.w;
    return s;
  }();
  return state;
}

// Marsaglia's 32-bit xorshift (13, 17, 5) scaled into [0, 1).
double shake_draw() {
  static uint32_t s = [] {
    const uint32_t x = make_random_seed().x;
    // A xorshift state of 0 would produce 0 forever, so a zero seed is replaced.
    return x ? x : 2463534242u;
  }();
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  // The shifted value is at most 2147483647, which is below the divisor, so the result never
  // reaches 1.
  return static_cast<double>(s >> 1) / 2147483649.0;
}

bool all_zero(const graphic::raw_camera_t& c) {
  return c.x == 0 && c.y == 0 && c.z == 0 && c.yaw == 0 && c.pitch == 0 && c.distance == 0;
}

}  // namespace

// The shared null records serve as placeholders. Since has_offset compares pointers, the view
// starts without an offset.
has_3d_t::view_t::view_t()
    : target_perspective(graphic::null_perspective()),
      layer_perspective(std::make_shared<_FLDPERS>(_FLDPERS{1, 1, 1, 1})),
      target_camera(graphic::null_camera()),
      offset(graphic::null_camera()),
      layer_camera(std::make_shared<graphic::raw_camera_t>(graphic::raw_camera_t{1, 1, 1, 1, 1, 1})) {}

void has_3d_t::view_t::reset_to_field() {
  // Overwrites all live state in the environment, including speeds changed by the setters. The
  // list of running shakes is separate and stays.
  current = field;
  // Narrower screens see as much of the field sideways as a 16:9 one. The
  // widening goes to the copy so that a second reset does not widen again.
  const float aspect = ScreenSettingsAspect();
  // At 4:3 the factor is 1.7778 / 1.3333, about 1.333, so a field of view of 0.196 becomes about
  // 0.262.
  if (kWideAspect > aspect) current.perspective.fov *= kWideAspect / aspect;
  // Fresh records detach the view from any other holder of the old targets. They equal the current
  // values, so nothing eases until a setter runs.
  target_perspective = std::make_shared<_FLDPERS>(current.perspective);
  target_camera = std::make_shared<graphic::raw_camera_t>(current.camera);
  working = current.camera;
  defaults.view = {current.camera.yaw, current.camera.pitch, current.camera.distance};
  // Taken after the widening, so restoring the default lens returns to the widened field of view.
  defaults.lens = {current.perspective.fov, current.perspective.far_plane};
  const SFieldCamera& speed = current.camera_speed;
  default_rates.look_at = {speed.x, speed.y, speed.z};
  default_rates.view = {speed.yaw, speed.pitch, speed.distance};
  default_rates.lens = {current.projection_speed[0], current.projection_speed[3]};
}

void has_3d_t::view_t::step(double seconds) {
  current.ApproachCamera(seconds, kReferenceStep, *target_camera);
  current.ApproachProjection(seconds, kReferenceStep, *target_perspective);
  // The step that erases the last shake still writes 0 at the end, so later steps can leave here
  // without touching the amplitude.
  if (shakes.empty()) return;
  float amplitude = 0.0f;
  for (auto it = shakes.begin(); it != shakes.end();) {
    it->elapsed += seconds;
    // The strict comparison also keeps a duration of 0 away from the division.
    if (it->duration > it->elapsed) {
      // Computed from the start amplitude, not the previous value: 0.5 over 2 s is 0.375 after 0.5
      // s.
      it->current =
          it->start == 0.0f ? 0.0f : static_cast<float>(it->start * (1.0 - it->elapsed / it->duration));
      // Shakes do not add up; the strongest one wins.
      amplitude = std::max(amplitude, it->current);
      ++it;
    } else {
      it = shakes.erase(it);
    }
  }
  current.shake = amplitude;
}

void has_3d_t::view_t::apply() {
  // Going back to the shared null record makes has_offset false, so an all-zero offset takes the
  // plain path.
  if (has_offset() && all_zero(*offset)) offset = graphic::null_camera();
  working = current.camera;
  if (!has_offset()) {
    if (current.shake != 0.0f) {
      Xorshift::xorshift_t<128>& program = Xorshift::global();
      // ApplyView draws from the program's engine. The swap lends it the private state for that
      // call; the second swap returns the program's sequence untouched and keeps the private one's
      // progress.
      std::swap(program, private_state());
      current.ApplyView();
      std::swap(program, private_state());
    } else {
      current.ApplyView();
    }
  } else {
    const graphic::raw_camera_t& o = *offset;
    // The sum goes into a local record, so the offset never feeds back into the camera being
    // eased.
    graphic::raw_camera_t c;
    c.x = working.x + o.x;
    c.y = working.y + o.y;
    c.z = working.z + o.z;
    c.yaw = std::fmod(working.yaw + o.yaw, kTwoPi);
    // fmod keeps the sign of its argument: 0.1 - 0.3 gives -0.2, raised here to about 6.083.
    if (c.yaw < 0.0f) c.yaw += kTwoPi;
    // The bound lies just short of a quarter turn. Looking straight up or down would line the view
    // up with the up vector (0, 1, 0) and leave the look-at matrix undefined.
    c.pitch = std::clamp(working.pitch + o.pitch, -kMaxPitch, kMaxPitch);
    // A positive minimum stops a negative offset from pulling the eye through the target point.
    c.distance = std::max(working.distance + o.distance, kMinDistance);
    const D3DXVECTOR3 eye = graphic::camera_eye(c);
    D3DXVECTOR3 look_at = D3DXVECTOR3(c.x, c.y, c.z) + current.camera_offset;
    if (current.shake != 0.0f) {
      const float w = current.shake;
      // Maps a draw from [0, 1) to [-1, 1) before scaling; each axis takes its own draw.
      look_at.x += w * static_cast<float>(2.0 * shake_draw() - 1.0);
      look_at.y += w * static_cast<float>(2.0 * shake_draw() - 1.0);
      look_at.z += w * static_cast<float>(2.0 * shake_draw() - 1.0);
    }
    D3D_SetLookAt(eye, look_at, D3DXVECTOR3(0, 1, 0));
  }
  const _FLDPERS& p = current.perspective;
  D3D_SetPerspective(p.fov, p.aspect, p.near_plane, p.far_plane);
  if (g_D3DApp) {
    g_D3DApp->world = *graphic::identity_matrix();
    if (g_D3DApp->device) g_D3DApp->device->SetTransform(D3DTS_WORLD, graphic::identity_matrix().get());
  }
  D3D_SetViewport(*graphic::default_viewport());
  D3D_UpdateViewMatrices();
}

void has_3d_t::view_t::set_target(const D3DXVECTOR3& at, float dx, float dy, float dz) {
  // The record may be the shared null camera or have another owner, and a direct write would
  // change it for them as well.
  graphic::raw_camera_t& moved = copy_on_write(target_camera);
  moved.x = at.x;
  moved.y = at.y;
  moved.z = at.z;
  // The rates stay in force for later steps until another setter or a reset replaces them.
  current.camera_speed.x = dx;
  current.camera_speed.y = dy;
  current.camera_speed.z = dz;
}

D3DXVECTOR3 has_3d_t::view_t::goal() const {
  return target_camera ? D3DXVECTOR3(target_camera->x, target_camera->y, target_camera->z)
                       : D3DXVECTOR3(0, 0, 0);
}

void has_3d_t::view_t::set_view_offset(size_t index, float offset, float rate) {
  if (index >= defaults.view.size()) return;
  // Braced initialisers run left to right, so copy_on_write has already made the record private
  // when the next two addresses are taken. Reordering them could leave pointers into the shared
  // record.
  float* const targets[3] = {&copy_on_write(target_camera).yaw, &target_camera->pitch,
                             &target_camera->distance};
  float* const rates[3] = {&current.camera_speed.yaw, &current.camera_speed.pitch,
                           &current.camera_speed.distance};
  *targets[index] = defaults.view[index] + offset;
  *rates[index] = std::isnan(rate) ? default_rates.view[index] : rate;
}

void has_3d_t::view_t::set_lens(size_t index, float value, float rate) {
  if (index >= defaults.lens.size()) return;
  _FLDPERS& lens = copy_on_write(target_perspective);
  float* const targets[2] = {&lens.fov, &lens.far_plane};
  // Entries 0 and 3 belong to field of view and far plane; the rates for aspect and near plane are
  // left alone.
  float* const rates[2] = {&current.projection_speed[0], &current.projection_speed[3]};
  *targets[index] = value;
  *rates[index] = std::isnan(rate) ? default_rates.lens[index] : rate;
}

bool has_3d_t::view_t::set_light(uint32_t slot, const D3DLIGHT9& light) {
  if (slot >= lights.size()) return false;
  lights[slot].light = light;
  lights[slot].enabled = 1;
  return true;
}

// Finding a slot does not reserve it; it counts as taken only once set_light enables it.
int32_t has_3d_t::view_t::free_light_slot() const {
  for (size_t i = 0; i < lights.size(); ++i)
    if (lights[i].enabled == 0) return static_cast<int32_t>(i);
  return -1;
}

// Belongs after the field's ApplyLights, which sets the lighting state from its own switches alone
// and would undo the one set here.
void has_3d_t::view_t::apply_scene_lights() {
  IDirect3DDevice9* d = g_D3DApp ? g_D3DApp->device : nullptr;
  if (!d) return;
  uint32_t on = 0;
  for (DWORD i = 0; i < lights.size(); ++i) {
    const bool enabled = lights[i].enabled != 0;
    if (enabled) {
      on |= 1u << i;
      d->SetLight(kSceneLightBase + i, &lights[i].light);
    }
    // Slots that are off now and were off before cost no device call. Slot 2 uses bit value 4 and
    // device index 10.
    if (enabled || (lights_on_device_ & (1u << i)))
      d->LightEnable(kSceneLightBase + i, enabled ? TRUE : FALSE);
  }
  lights_on_device_ = on;
  // The field's lights leave lighting off when none of theirs is on.
  if (on) d->SetRenderState(D3DRS_LIGHTING, TRUE);
}

void has_3d_t::view_t::add_shake(float amplitude, double seconds) {
  // The second amplitude is the fixed start from which step computes the fade.
  shakes.push_back(shake_t{amplitude, amplitude, 0.0, seconds});
}

namespace {

// The update rule over one record's parameters: `write` (index, value)
// takes a number, `restore` (index) the default.
template <size_t N, class Write, class Restore>
void update_parameters(const std::array<float, N>& values, std::array<uint8_t, N>& sticky, Write write,
                       Restore restore) {
  // The flag makes a restore happen once: values 0.2, NaN, NaN write 0.2, restore the default,
  // then do nothing.
  for (size_t i = 0; i < N; ++i) {
    if (!std::isnan(values[i])) {
      sticky[i] = 1;
      write(i, values[i]);
    } else if (sticky[i]) {
      sticky[i] = 0;
      restore(i);
    }
  }
}

}  // namespace

void update_view(has_3d_t::view_t& view, const std::array<float, 3>& values, float rate,
                 std::array<uint8_t, 3>& sticky) {
  // The default is restored as an offset of 0, because set_view_offset adds the default itself.
  update_parameters(
      values, sticky, [&](size_t i, float v) { view.set_view_offset(i, v, rate); },
      [&](size_t i) { view.set_view_offset(i, 0.0f, rate); });
}

void update_lens(has_3d_t::view_t& view, const std::array<float, 2>& values, float rate,
                 std::array<uint8_t, 2>& sticky) {
  // set_lens takes absolute values, so restoring has to pass the default explicitly.
  update_parameters(
      values, sticky, [&](size_t i, float v) { view.set_lens(i, v, rate); },
      [&](size_t i) { view.set_lens(i, view.defaults.lens[i], rate); });
}

}  // namespace plovik::core
