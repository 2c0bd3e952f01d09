// The backdrop scene driven by operation sequences from outside bytes, as a
// script could call it: settings of any value (NaN, infinite, huge,
// negative), starts with and without prewarm, releases, frames of any step
// and draws, on a recording device under the address sanitizer. The scene
// must keep its particles within its cap, and nothing may be left alive.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "effect/backdrop/scene_mgr.h"
#include "effect/backdrop/scene_particles.h"
#include "effect/backdrop/scene_settings.h"
#include "effect/base/effect_table.h"
#include "effect/base/shared_values.h"
#include "effect/frame/effect_frame.h"
#include "framework/graphics/d3d_application.h"
#include "fuzz_fail.h"
#include "plib/log.h"
#include "recording_device.h"

namespace {

// Reads values off the input; past its end every value is 0.
class reader_t {
 public:
  reader_t(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <class T>
  T value() {
    unsigned char bytes[sizeof(T)] = {};
    for (unsigned char& b : bytes) b = byte();
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// Names a script might give: none, the default mark, pictures that may or
// may not exist, and printf-like text.
const char* const kNames[] = {nullptr, "", "*", "*rain", "ball_02", "firefly", "no_such_picture", "%s%n%x"};

// Operations per input: each may prewarm a scene, so enough for long
// sequences without making one input run for minutes.
constexpr int kMostOperations = 48;

void run_frames(reader_t& in) {
  const int frames = in.byte() % 16;
  const double step = in.value<float>();
  CurrentTimeMask = kEffectGroupBackdrop;
  for (int i = 0; i < frames; ++i) UpdateEffects(step);
  CurrentTimeMask = 0xFFFFFFFFu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  if (!fuzz_support::open_recording_device()) __builtin_trap();
  GetSceneSettings() = SceneSettings{};
  GetSceneCamera() = SceneCamera{};
  SceneFieldOfView() = 0;
  reader_t in(data, size);
  for (int n = 0; n < kMostOperations && !in.done(); ++n) {
    switch (in.byte() % 8) {
      case 0: {
        const auto kind = in.value<int32_t>();
        const auto speed = in.value<float>();
        const auto scale = in.value<float>();
        const auto rate = in.value<double>();
        CSceneMgr::SetInfo(kind, speed, scale, rate, kNames[in.byte() % std::size(kNames)]);
        break;
      }
      case 1: {
        const auto extent = in.value<float>();
        const auto top = in.value<float>();
        CSceneMgr::SetArea(extent, top, in.value<float>());
        break;
      }
      case 2: {
        const auto duration = in.value<double>();
        const auto yaw = in.value<float>();
        const auto pitch = in.value<float>();
        CSceneMgr::SetCamera(duration, yaw, pitch, in.value<float>());
        break;
      }
      case 3:
        CSceneMgr::SetFov(in.value<float>());
        break;
      case 4:
        CSceneMgr::Exec((in.byte() & 1) != 0);
        break;
      case 5:
        CSceneMgr::Release();
        break;
      case 6:
        run_frames(in);
        break;
      default:
        DrawEffects(kScenePass, kEffectGroupBackdrop);
        break;
    }
    if (scene_mgr && scene_mgr->particles.size() > CSceneMgr::kMaxParticles)
      fuzz_support::fail("the scene kept more particles than its cap");
  }
  ClearEffects();
  if (scene_mgr || !effect_table.empty()) fuzz_support::fail("an effect outlived ClearEffects");
  return 0;
}
