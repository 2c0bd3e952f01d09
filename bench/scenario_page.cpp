// The scenario page's costs: laying out a full page (four lines of 28
// full-width characters) and one scenario frame (update and draw) while that
// page reveals, each beside the 16.7 ms frame budget, with the heap
// allocations counted per frame once the page is laid out. The frame is
// measured twice: with fonts and a sink that draw nothing, and on the
// recording Direct3D device with the game's own fonts, text texture and
// planes, so the drawing's cost is in the figure.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "app/app_globals.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font.h"
#include "platform/base/text_codec.h"
#include "platform/d3d9/device_extras.h"
#include "script/host/script_system.h"
#include "script/message/message_commands.h"
#include "script/message/message_window.h"
#include "script/message/message_window_draw.h"
#include "script/scenario_process.h"
#include "script/scenario_state.h"
#include "script/text/text_layout.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr double kFrameBudget = 1.0 / 60;

// Widths from a table filled once per character: the layout measures each
// character as it goes, as a glyph-cached font answers.
class cached_font_t final : public layout_font_t {
 public:
  explicit cached_font_t(const MessageFontDesc& desc) : layout_font_t(desc) {}
  int32_t TextWidth(std::string_view text) override {
    int32_t width = 0;
    for (size_t i = 0; i < text.size();) {
      const size_t n = CharLength(text, i);
      width += n == 2 ? 27 : 13;
      i += n;
    }
    return width;
  }
  int32_t CellHeight() const override { return 27; }
  int32_t BaselineOffset() const override { return 3; }
  bool Proportional() const override { return false; }
  void Draw(int32_t, int32_t, std::string_view, D3DCOLOR, D3DCOLOR*, D3DCOLOR*, uint32_t) override {}
};

class counting_sink_t final : public glyph_sink_t {
 public:
  void DrawGlyphs(int32_t, int32_t, layout_font_t&, D3DCOLOR, D3DCOLOR*, std::string_view text) override {
    drawn += text.size();
  }
  size_t drawn = 0;
};

counting_sink_t sink;

std::string full_page() {
  std::string utf8;
  for (int line = 0; line < 4; ++line) {
    for (int i = 0; i < 28; ++i) utf8 += "あ";
    utf8 += "\n";
  }
  return platform::utf8_to_cp932(utf8);
}

void set_up() {
  MessageFontHeight = 25;
  AppSettings.TextSpeed = 8;
  SetMessageFontMaker(
      [](const MessageFontDesc& desc) -> font_ref_t { return std::make_shared<cached_font_t>(desc); });
  SetMessageGlyphSink(&sink);
  SetScenarioInputSource([] { return scenario_input_t{}; });
  MessageWindow& window = CurrentWindow();
  window.text_x = 262;
  window.text_y = 551;
  window.name_x = 262;
  window.name_y = 512;
}

void lay_out_page(const std::string& page) {
  Scenario().glyph_queue.clear();
  CurrentWindow().line_count = -1;
  Script_text(page.c_str());
  FlushPendingTexts();
}

void BM_LayOutAFullPage(benchmark::State& state) {
  set_up();
  const std::string page = full_page();
  std::vector<double> seconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    lay_out_page(page);
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
  state.counters["budget_ms"] = kFrameBudget * 1000;
  state.counters["glyphs"] = static_cast<double>(Scenario().glyph_queue.size());
}
BENCHMARK(BM_LayOutAFullPage)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_FrameWhileThePageReveals(benchmark::State& state) {
  set_up();
  const std::string page = full_page();
  CScriptProcess* process = new CScriptProcess();
  std::vector<double> seconds;
  long allocated = 0;
  long frames = 0;
  lay_out_page(page);
  for (auto _ : state) {
    if (AreAllGlyphsRevealed()) {
      state.PauseTiming();
      lay_out_page(page);
      Scenario().message_wait = true;
      state.ResumeTiming();
    }
    const long before = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    process->Update(1.0 / 60);
    process->Draw();
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocated += allocations.load() - before;
    ++frames;
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  CProcess::PopAll();
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
  state.counters["budget_ms"] = kFrameBudget * 1000;
  state.counters["allocations_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWhileThePageReveals)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5000);

// The game's fonts drawing into the window's text texture and its planes
// drawn over the back buffer, on the recording device.
struct recording_device_t {
  bool open() {
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::recording);
    if (!CreateD3DApplication()) return false;
    PresentParameters = DefaultPresentParameters();
    if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL))) return false;
    SceneRect = {0, 0, 1280, 720};
    return GDIPLUS::Initialize();
  }
  ~recording_device_t() {
    for (MessageWindow& window : MessageWindows()) ResetState(window);
    ClearFontCache();
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    DestroyD3DApplication();
  }
};

void BM_FrameWhileThePageRevealsOnTheRecordingDevice(benchmark::State& state) {
  recording_device_t device;
  if (!device.open()) return state.SkipWithError("no recording device");
  set_up();
  SetMessageFontMaker(nullptr);
  InstallMessageWindowDrawing();
  const std::string page = full_page();
  CScriptProcess* process = new CScriptProcess();
  IDirect3DDevice9* d3d = g_D3DApp->device;
  std::vector<double> seconds;
  long allocated = 0;
  long frames = 0;
  lay_out_page(page);
  Scenario().message_wait = true;
  for (auto _ : state) {
    if (AreAllGlyphsRevealed()) {
      state.PauseTiming();
      lay_out_page(page);
      Scenario().message_wait = true;
      platform::d3d9::clear_recorded_calls(d3d);
      state.ResumeTiming();
    }
    const long before = allocations.load();
    const auto start = std::chrono::steady_clock::now();
    d3d->BeginScene();
    process->Update(1.0 / 60);
    process->Draw();
    d3d->EndScene();
    const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    allocated += allocations.load() - before;
    ++frames;
    state.SetIterationTime(taken);
    seconds.push_back(taken);
  }
  CProcess::PopAll();
  SetMessageGlyphSink(&sink);
  // The frame includes the scene's clear of the whole back buffer: a GPU fill
  // on a real device, a CPU one on the recording device. Its own cost is
  // measured here, in the same run, to be set beside the frame's.
  std::vector<double> clears;
  for (int i = 0; i < 200; ++i) {
    const auto start = std::chrono::steady_clock::now();
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    clears.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(clears.begin(), clears.end());
  state.counters["clear_median_ms"] = clears[clears.size() / 2] * 1000;
  std::sort(seconds.begin(), seconds.end());
  state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
  state.counters["budget_ms"] = kFrameBudget * 1000;
  state.counters["allocations_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWhileThePageRevealsOnTheRecordingDevice)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
