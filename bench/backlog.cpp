// The backlog window over 10,000 entries on the recording Direct3D device
// with the game's own fonts: one frame's input and drawing while the view
// moves one entry every frame (the text plane is drawn again each time),
// beside a frame of the same window standing still (the cached text plane
// only), the copy of the scene into the text plane alone (a GPU blit on a
// real device, a CPU copy on the recording one) and the 16.7 ms frame
// budget, with the heap allocations per frame.
#include "script/backlog/backlog.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "app/app_globals.h"
#include "app/frame/process.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/font/d3d_font.h"
#include "platform/base/text_codec.h"
#include "platform/d3d9/device_extras.h"
#include "script/backlog/backlog_window.h"
#include "script/message/message_window.h"
#include "script/scenario_state.h"

namespace {

constexpr double kFrameBudget = 1.0 / 60;
constexpr int kEntries = 10000;

struct recording_device_t {
  bool open() {
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    if (!CreateD3DApplication()) return false;
    PresentParameters = DefaultPresentParameters();
    if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL))) return false;
    SceneRect = {0, 0, 1280, 720};
    SceneScale = 1.0;
    return GDIPLUS::Initialize();
  }
  ~recording_device_t() {
    DestroyBacklog();
    ReleaseBacklogPictures();
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    ClearFontCache();
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    DestroyD3DApplication();
  }
};

// 10,000 entries of a name and two lines of 20 full-width characters, the
// window open on the newest page.
void fill_log() {
  MessageFontHeight = 25;
  CurrentWindow().font_desc = WindowFontDesc();
  CurrentWindow().font = MakeMessageFont(CurrentWindow().font_desc);
  std::string line;
  for (int i = 0; i < 20; ++i) line += "あ";
  line = platform::utf8_to_cp932(line);
  Backlog& log = GetBacklog();
  for (int i = 0; i < kEntries; ++i) {
    log.SetName("Shione");
    log.AddLine(line.c_str());
    log.AddLine(line.c_str());
    log.Commit();
  }
  new CProcess("Script");
  Scenario().message_wait = true;
  log.OpenWindow(false);
  log.window->fade_time = 0;
}

void run(benchmark::State& state, bool scroll) {
  recording_device_t device;
  if (!device.open()) return state.SkipWithError("no recording device");
  fill_log();
  Backlog& log = GetBacklog();
  IDirect3DDevice9* d3d = g_D3DApp->device;
  backlog_input_t in;
  in.pointer = {-1, -1};
  std::vector<double> seconds;
  uint64_t allocated = 0;
  long frames = 0;
  size_t redraws = 0;
  bool up = true;
  for (auto _ : state) {
    // The wheel turns one notch a frame, up and down in turn, so that the
    // command fires every frame and the view moves one entry.
    if (scroll) Scenario().wheel_total = up ? 200 : -200;
    up = !up;
    const uint64_t before = bench::allocations.load();
    const auto start = std::chrono::steady_clock::now();
    d3d->BeginScene();
    double step = 1.0 / 60;
    bool consumed = false;
    log.HandleInput(in, step, consumed);
    redraws += log.window->text_cached ? 0 : 1;
    log.Draw();
    d3d->EndScene();
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocated += bench::allocations.load() - before;
    ++frames;
    state.SetIterationTime(taken);
    seconds.push_back(taken);
    if (frames % 256 == 0) {
      state.PauseTiming();
      platform::d3d9::clear_recorded_calls(d3d);
      state.ResumeTiming();
    }
  }
  CProcess::PopAll();
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
  state.counters["budget_ms"] = kFrameBudget * 1000;
  state.counters["allocations_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["text_redraws_per_frame"] = static_cast<double>(redraws) / static_cast<double>(frames);
}

void BM_BacklogScrolledOneEntryPerFrame(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_BacklogScrolledOneEntryPerFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

void BM_BacklogStandingStill(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_BacklogStandingStill)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

void BM_SceneCopyAlone(benchmark::State& state) {
  recording_device_t device;
  if (!device.open()) return state.SkipWithError("no recording device");
  IDirect3DDevice9* d3d = g_D3DApp->device;
  D3DTexture* target = nullptr;
  if (FAILED(CreateD3DTexture(&target, 1280, 720, D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT)))
    return state.SkipWithError("no render target");
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* surface = nullptr;
  d3d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  target->texture2d()->GetSurfaceLevel(0, &surface);
  const RECT scene = {0, 0, 1280, 720};
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    d3d->StretchRect(back, &scene, surface, &scene, D3DTEXF_POINT);
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  surface->Release();
  back->Release();
  target->Release();
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
}
BENCHMARK(BM_SceneCopyAlone)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

BENCHMARK_MAIN();
