// The title's frame: 60 items over 16 layers, 40 of their animations running,
// updated and drawn on the recording device, beside the 16.7 ms frame budget,
// with the heap allocations counted per frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "allocation_counter.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "platform/d3d9/device_extras.h"
#include "system/title_balloon_services.h"
#include "system/title_device_services.h"
#include "system/title_process.h"
#include "system/title_records.h"
#include "system/title_state.h"

namespace {

// The benchmark brings up a recording device, puts stub services behind the title, fills the
// title's state with items and animations as raw records, and then times one Update and one Draw
// per iteration. bench_services_t answers all that the title asks of its surroundings with fixed
// values, so frames don't depend on input or sound. The order of setup matters: device, services,
// title, items, process. Teardown pops the processes first, while the services and the device are
// still there.
constexpr double kFrameBudget = 1.0 / 60;

// Pictures made on the device; no window, no pad, no sound.
class bench_services_t final : public title_device_services_t, public title_balloon_services_t {
 public:
  D3DTexture* LoadPicture(const char*) override {
    D3DTexture* texture = nullptr;
    CreateD3DTexture(&texture, 256, 256, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    return texture;
  }
  void PlaySound(const char*) override {}
  void SetCursorKind(int32_t) override {}
  bool FramesSuspended() override { return false; }
  POINT CursorPos() override { return {300, 300}; }
  void SetCursorPos(POINT) override {}
  void PostToWindow(UINT, WPARAM, LPARAM) override {}
  bool FastForward() override { return false; }
  bool TypedWord(const char*) override { return false; }
  title_pad_poll_t PollPad() override { return {}; }
  void CreateBalloon(int32_t, int32_t, const char*) override {}
  void DeleteBalloon() override {}
  bool BalloonExists() override { return false; }
};

// 60 one-cell items, layer i % 16, every third with a shadow and glow; the
// first 40 with a long-running animation of one of the four kinds.
void add_items() {
  namespace layout = plovik::layout;
  using L = title_item_layout;
  using A = title_animation_layout;
  // Both buffers start as zeros, so a field not written below reads as 0.
  std::vector<uint8_t> items(60 * L::size), animations(40 * A::size);
  for (int32_t i = 0; i < 60; ++i) {
    uint8_t* r = items.data() + size_t(i) * L::size;
    layout::write(r, L::id, i);
    layout::write(r, L::picture[0], "normal");
    layout::write(r, L::picture[1], "hovered");
    layout::write(r, L::layer, i % 16);
    // i = 0, 3, 6 and so on up to 57 get the flags, 20 of the 60 items.
    layout::write(r, L::flags, i % 3 == 0 ? 3 : 0);
    for (const auto& f : {L::columns, L::rows, L::max_cells, L::layout}) layout::write(r, f, 1);
    layout::write(r, L::cell_width, 120);
    layout::write(r, L::cell_height, 40);
    layout::write(r, L::x, 20 * i);
    layout::write(r, L::y, 11 * i);
    layout::write(r, L::result, i);
    layout::write(r, L::right_value, -1);
    layout::write(r, L::name_tie, -1);
    // Items 40 to 59 stop here; the animation buffer has room for 40 records only.
    if (i >= 40) continue;
    uint8_t* a = animations.data() + size_t(i) * A::size;
    layout::write(a, A::item_id, i);
    layout::write(a, A::flags, 3);
    // Must outlast the run: 5000 updates of 1/60 come to about 83 seconds, below 1e6 whether
    // counted in seconds or milliseconds.
    layout::write(a, A::duration, 1e6f);
    layout::write(a, A::kind, 1 + i % 4);
    // Items 0 to 22 take easings 0 to 22, and items 23 to 39 start again at 0.
    layout::write(a, A::easing, i % 23);
    for (size_t k = 0; k < 4; ++k) layout::write(a, A::value, 0.5f, k);
  }
  AddTitleItemsFromBytes(*CurrentTitleState(), items.data(), items.size(), animations.data(),
                         animations.size());
  EndAddTitleItem();
}

void BM_TitleFrame(benchmark::State& state) {
  // The last argument 0 keeps a driver already set in the environment. SDL reads the variable when
  // its video starts, so it is set before the application is created.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!CreateD3DApplication()) return state.SkipWithError("no Direct3D");
  PresentParameters = DefaultPresentParameters();
  if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_RECORDING))) return state.SkipWithError("no device");
  IDirect3DDevice9* device = g_D3DApp->device;
  bench_services_t services;
  SetTitleDeviceServices(&services);
  SetTitleBalloonServices(&services);
  InitTitle();
  // Comes after InitTitle because add_items dereferences CurrentTitleState.
  add_items();
  ExecTitle();
  CTitleProcess* title = CurrentTitleProcess();
  // The pointer over an item: the hovered look, its pulse and glow are drawn too.
  title->WindowMessage(nullptr, 0x0200, 0, 0);
  std::vector<double> seconds;
  uint64_t allocated = 0, frames = 0;
  for (auto _ : state) {
    // Drops the last frame's recorded calls, so the list doesn't grow over the run. It stands
    // before both readings and so counts neither as time nor as allocations.
    platform::d3d9::clear_recorded_calls(device);
    const uint64_t before = bench::allocations.load();
    const auto start = std::chrono::steady_clock::now();
    title->Update(1.0 / 60);
    device->BeginScene();
    title->Draw();
    device->EndScene();
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocated += bench::allocations.load() - before;
    ++frames;
    state.SetIterationTime(taken);
    // Any growth of this vector falls after the second allocation reading and stays out of the
    // count.
    seconds.push_back(taken);
  }
  std::sort(seconds.begin(), seconds.end());
  // With 5000 samples this is element 2500 of the sorted times, the upper of the two middle ones.
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
  state.counters["budget_ms"] = kFrameBudget * 1000;
  state.counters["allocations_per_frame"] = double(allocated) / double(frames);
  CProcess::PopAll();
  // The services object lives on this function's stack, so both pointers are cleared before it
  // goes.
  SetTitleDeviceServices(nullptr);
  SetTitleBalloonServices(nullptr);
  DestroyD3DApplication();
}
BENCHMARK(BM_TitleFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
