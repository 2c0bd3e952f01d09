/*
 * Steps the effect engine frame by frame for tests and keeps the sounds played meanwhile, each
 * stamped with its frame. The frame counter and the sound list are shared by the whole file, so
 * every stepper advances the same count that a recorder's entries carry. A recorder must exist
 * before the steps whose sounds it is to hold.
 */
#include "support/effect_harness.h"

#include "effect/frame/effect_frame.h"
#include "effect/lights/effect_light.h"
#include "effect/camera/effect_camera.h"
#include "framework/sound/play_sound_effect.h"
#include "platform/d3d9/device_extras.h"

namespace effect_test {

namespace {

int64_t current_frame = 0;
std::vector<sound_play_t> played;

void record(const char* name, int32_t volume) { played.push_back({name, volume, current_frame}); }

}  // namespace

// The list and the observer are shared, so a new recorder empties what an earlier one gathered.
sound_recorder_t::sound_recorder_t() {
  played.clear();
  SetSoundEffectObserver(record);
}

sound_recorder_t::~sound_recorder_t() { SetSoundEffectObserver(nullptr); }

const std::vector<sound_play_t>& sound_recorder_t::plays() const { return played; }

std::vector<std::string> sound_recorder_t::names() const {
  std::vector<std::string> out;
  for (const sound_play_t& p : played) out.push_back(p.name);
  return out;
}

void sound_recorder_t::clear() { played.clear(); }

void seed_engine(uint32_t x, uint32_t y, uint32_t z, uint32_t w) {
  auto& e = plovik::Xorshift::global();
  e.x = x;
  e.y = y;
  e.z = z;
  e.w = w;
}

// Replays a copy of the start state until all four words match the global generator. An untouched
// generator gives 0; with limit 2, three draws give -1.
int64_t draw_counter_t::draws(int64_t limit) const {
  const auto& now = plovik::Xorshift::global();
  auto walk = start_;
  for (int64_t n = 0; n <= limit; ++n) {
    if (walk.x == now.x && walk.y == now.y && walk.z == now.z && walk.w == now.w) return n;
    walk.next();
  }
  return -1;
}

void frame_stepper_t::step(double dt) {
  // Counted first, so sounds from the first step after set-up carry frame 1.
  ++current_frame;
  effect_camera.Setup();
  ApplyEffectLights();
  UpdateEffects(dt);
  for (int32_t pass : {0, 6, 2, 5, 8}) DrawEffects(pass, 0xFFFFFFFFu);
}

std::vector<DWORD> TakeIndexedDraws(IDirect3DDevice9* device) {
  std::vector<DWORD> counts;
  for (const auto& c : platform::d3d9::recorded_calls(device))
    if (c.call == platform::d3d9::call_t::draw_indexed_primitive_up) counts.push_back(c.b);
  // Emptied so that the next call returns only later draws.
  platform::d3d9::clear_recorded_calls(device);
  return counts;
}

void frame_stepper_t::run(int count, double dt) {
  for (int i = 0; i < count; ++i) step(dt);
}

int64_t frame_stepper_t::frame() const { return current_frame; }

void effect_fixture_t::SetUp() {
  open(1280, 720, use_gl());
  ClearEffects();
  current_frame = 0;
  look(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0));
}

void effect_fixture_t::TearDown() {
  ClearEffects();
  app_fixture_t::TearDown();
}

void effect_fixture_t::look(const D3DXVECTOR3& eye, const D3DXVECTOR3& target) {
  D3D_SetPerspective(3.14159265f / 4, 1280.0f / 720.0f, 1.0f, 1000.0f);
  D3D_SetLookAt(eye, target, D3DXVECTOR3(0, 1, 0));
  D3D_UpdateViewMatrices();
}

}  // namespace effect_test
