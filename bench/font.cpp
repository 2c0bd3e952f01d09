// Glyph fonts: drawing 2,000 characters of mixed kana, kanji and ASCII per
// frame from a warm glyph cache (CPU time on the recording backend, GL draw
// calls and frame time on the offscreen GL backend), and glyphs rasterised
// per second into a cold cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/font/font_presets.h"
#include "platform/base/text_codec.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"

namespace {

// Newlines come on top of these, so a frame draws 40 * 50 = 2,000 characters and the text holds
// 2,040.
constexpr int kLines = 40;
constexpr int kPerLine = 50;

// 40 lines of 50 characters: kana, kanji and ASCII mixed, about 120 distinct.
std::string frame_text() {
  const std::u32string pool =
      U"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわをん"
      U"アイウエオカキクケコサシスセソ漢字表示速度計測文章描画試験東西南北春夏秋冬山川海空雨雪風花"
      U"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,!?";
  std::wstring wide;
  // The fixed seed gives the same text on every call, so the recording and GL runs draw identical
  // characters.
  uint32_t seed = 2024;
  for (int line = 0; line < kLines; ++line) {
    for (int i = 0; i < kPerLine; ++i) {
      // The 32-bit product wraps by design. The low bits of such a generator repeat quickly, so
      // the index is taken from the bits above the lowest eight.
      seed = seed * 1664525u + 1013904223u;
      wide.push_back(static_cast<wchar_t>(pool[(seed >> 8) % pool.size()]));
    }
    wide.push_back(L'\n');
  }
  // In code page 932 the kana and kanji take two bytes and ASCII one, so the byte length exceeds
  // the character count.
  return platform::wide_to_cp932(wide);
}

struct session_t {
  platform::win32::unique_window_t window;
  D3DFont* font = nullptr;

  // Returns false at the first step that fails; the caller then skips its benchmark and the
  // destructor still runs. The backend is chosen before the application and device are created.
  // Only GL gets a window, so a recording session passes a null main window.
  bool open(bool gl) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::d3d9::set_hal_backend(gl ? platform::d3d9::backend_t::gl
                                       : platform::d3d9::backend_t::recording);
    if (gl) {
      window.reset(platform::win32::CreateGLWindow("font bench", 1280, 720));
      if (!window) return false;
    }
    if (!CreateD3DApplication()) return false;
    g_D3DApp->main_window = window.get();
    PresentParameters = DefaultPresentParameters();
    if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL))) return false;
    if (!GDIPLUS::Initialize()) return false;
    D3DFontDesc desc = FontPresetGroup(kFontPresetMsGothic)[0];
    desc.log_font.lfHeight = 16;
    return SUCCEEDED(CreateD3DFont(&font, desc, 0));
  }
  // Teardown runs against the order of open(): the fonts go before GDI+ and the device, and the
  // window goes last because the GL device presents to it.
  ~session_t() {
    ReleaseD3DFont(font);
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    DestroyD3DApplication();
    window.reset();
  }
};

// The end pointer comes from the byte size, so the text needs no terminator.
HRESULT draw(D3DFont* font, const std::string& text) {
  return font->Draw(8, 8, nullptr, 0, text.data(), text.data() + text.size(), nullptr, 0, 0xFFFFFFFF, nullptr,
                    nullptr, nullptr);
}

void BM_DrawWarmRecording(benchmark::State& state) {
  session_t session;
  if (!session.open(false)) {
    state.SkipWithError("no device");
    return;
  }
  const std::string text = frame_text();
  draw(session.font, text);  // warm the cache
  IDirect3DDevice9* device = g_D3DApp->device;
  for (auto _ : state) {
    // Emptying the record each pass keeps it from growing with the iteration count; this small
    // cost is inside the timed loop.
    platform::d3d9::clear_recorded_calls(device);
    benchmark::DoNotOptimize(draw(session.font, text));
  }
  state.counters["chars_per_frame"] = kLines * kPerLine;
  state.counters["cache_cells"] = static_cast<double>(session.font->shared()->cells.size());
}
BENCHMARK(BM_DrawWarmRecording)->Unit(benchmark::kMicrosecond);

void BM_DrawWarmGL(benchmark::State& state) {
  session_t session;
  if (!session.open(true)) {
    state.SkipWithError("no GL device");
    return;
  }
  const std::string text = frame_text();
  IDirect3DDevice9* device = g_D3DApp->device;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // This untimed draw and present fill the glyph cache, so the loop measures drawing from it.
  draw(session.font, text);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  uint64_t draws = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = platform::d3d9::gl_draw_count(device);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    draw(session.font, text);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // The device's count keeps running, so each frame adds only its own difference, taken after
    // Present.
    draws += platform::d3d9::gl_draw_count(device) - before;
    ++frames;
  }
  state.counters["gl_draws_per_frame"] =
      frames ? static_cast<double>(draws) / static_cast<double>(frames) : 0.0;
  const D3DFont::SSharedObject* g = session.font->shared();
  state.counters["pages"] = static_cast<double>((g->ascii_page ? 1 : 0) + g->cache_pages.size());
}
BENCHMARK(BM_DrawWarmGL)->Unit(benchmark::kMillisecond);

void BM_RasteriseCold(benchmark::State& state) {
  session_t session;
  if (!session.open(false)) {
    state.SkipWithError("no device");
    return;
  }
  D3DFont::SSharedObject* g = session.font->shared();
  // Level-1 kanji rows 0x88-0x97, cells 0x9F-0xFC: far more than the cache
  // holds, so every request renders.
  std::vector<int32_t> codes;
  // 15 lead bytes times 188 trail bytes (0x7F left out) give 2,820 codes. The lead byte sits in
  // the low half: 0x89 with 0x40 becomes 0x4089.
  for (int lead = 0x89; lead <= 0x97; ++lead)
    for (int trail = 0x40; trail <= 0xFC; ++trail)
      if (trail != 0x7F) codes.push_back(lead | trail << 8);
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(g->FindOrRender(codes[next]));
    // Going through the whole list before repeating puts 2,819 other codes between two requests
    // for the same one.
    next = (next + 1) % codes.size();
  }
  // One glyph is requested per iteration, so the reported items per second are glyphs per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RasteriseCold)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
