// Effect requests from battle data: any request builds its effect (or the
// default, or nothing), and 120 frames of the effect runtime on the
// recording device keep the table's live effects bounded. A returned
// effect is kept and registered as a requester does; the clear at the end
// deletes everything, and the address sanitizer checks nothing is left.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "effect/base/effect_handle.h"
#include "effect/base/effect_table.h"
#include "effect/factory/effect_factory.h"
#include "effect/frame/effect_frame.h"
#include "framework/graphics/d3d_application.h"
#include "platform/d3d9/device_extras.h"
#include "plib/log.h"

namespace {

bool open_device() {
  static const bool opened = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    if (!g_D3DApp && !CreateD3DApplication()) return false;
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = 64;
    PresentParameters.BackBufferHeight = 64;
    return SUCCEEDED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL));
  }();
  return opened;
}

// Reads the fields in order from the bytes; missing bytes read as 0.
class reader_t {
 public:
  reader_t(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <class T>
  T next() {
    T value{};
    const size_t n = at_ < size_ ? std::min(sizeof(T), size_ - at_) : 0;
    if (n) std::memcpy(&value, data_ + at_, n);
    at_ += sizeof(T);
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// A frame's table never holds more effects than this for one request.
constexpr int32_t kLiveLimit = 4096;
constexpr int32_t kPasses[] = {0, 6, 2, 5, 8, 1, 4};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LogEnabled = 0;
  if (!open_device()) __builtin_trap();
  reader_t in(data, size);
  EffectRequest request;
  request.effect_id = in.next<int32_t>();
  request.start_time = in.next<double>();
  for (float& v : request.position) v = in.next<float>();
  for (float& v : request.second_position) v = in.next<float>();
  for (float& v : request.facing) v = in.next<float>();
  request.size = in.next<float>();
  request.parameter1 = in.next<int32_t>();
  request.parameter2.bits = in.next<uint32_t>();
  request.parameter3.bits = in.next<uint32_t>();

  // Kept as a requester keeps it: through a held handle, given back at the
  // end (which deletes the effect if the clear did not).
  plovik::core::layer3d::effect_t* kept = nullptr;
  if (CEffect* made = CreateEffect(request)) {
    made->flags |= kEffectFlagKeep;
    made->Register(kRegisterFreeSlot);
    kept = EffectHandle(made);
    EffectHoldHandle(kept);
  }
  for (int frame = 0; frame < 120; ++frame) {
    UpdateEffects(1.0 / 60);
    for (int32_t pass : kPasses) DrawEffects(pass, 0xFFFFFFFFu);
    int32_t live = 0;
    for (int32_t pass = 0; pass < kEffectPassCount; ++pass) {
      if (effect_table.live[pass] < 0) __builtin_trap();
      live += effect_table.live[pass];
    }
    if (live > kLiveLimit || effect_table.slot_count() > kLiveLimit) __builtin_trap();
  }
  ClearEffects();
  EffectDeleteHandle(kept);
  if (!effect_table.empty()) __builtin_trap();
  return 0;
}
