// Frame cost of the widget toolkit: a root of 200 widgets in 4 order groups,
// each drawing one image look, advanced and drawn once per iteration (input
// walk, stencil-clipped two-pass draw, or with bounds:1 one pass, the widgets
// declaring bounds that meet no other; the GL frame is presented). Counters: device state calls per frame
// on the recording backend, GL calls per frame on the offscreen GL backend,
// and the CPU time of the whole process per frame, which counts the software
// GL driver's rasterising threads as well.
//
// BM_ToolkitFrame_VersusRenderCopy: the same 200 widgets beside 200
// SDL_RenderCopy of the same picture through SDL's renderer on its opengl
// driver, both reading back one pixel so that each frame is really drawn;
// paired rounds (bench/paired_rounds.h), CPU of the calling thread and of
// the whole process. bounds:1 has the widgets declare where they draw (none
// meets a widget of another group, so no stencil shape is drawn); bounds:0
// leaves them undeclared, so every widget draws its stencil shape too.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/input/di_application.h"
#include "load_average.h"
#include "menu2/image_appearance.h"
#include "menu2/widgets.h"
#include "paired_rounds.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"
#include "render_copy_peer.h"

namespace {

constexpr int kPicture = 32;

struct image_widget_t : menu2::CWidget {
  image_widget_t(float x, float y, const menu2::texture_ptr_t& picture, bool declares_bounds)
      : CWidget(x, y), declares_bounds(declares_bounds) {
    look.SetImage(picture, nullptr);
  }
  void OnDraw(bool) override { menu2::DrawAppearance(look, menu2::SDrawContext(x, y)); }
  uint32_t OnInput(const menu2::SInputEvent&, uint32_t flags) override { return flags; }
  bool OnDrawBounds(float bounds[4]) const override {
    if (!declares_bounds) return false;
    bounds[0] = x;
    bounds[1] = y;
    bounds[2] = x + kPicture;
    bounds[3] = y + kPicture;
    return true;
  }
  menu2::CImageAppearance look;
  bool declares_bounds;
};

void BM_ToolkitFrame(benchmark::State& state) {
  const bool recording = state.range(0) == 0;
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  platform::win32::unique_window_t window;
  if (!CreateD3DApplication()) return state.SkipWithError("no Direct3D");
  PresentParameters = DefaultPresentParameters();
  PresentParameters.EnableAutoDepthStencil = TRUE;
  PresentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  if (!recording) {
    window.reset(platform::win32::CreateGLWindow("bench", 1280, 720));
    g_D3DApp->main_window = window.get();
  }
  if (FAILED(g_D3DApp->SetDevice(0, recording ? D3DDEVTYPE_RECORDING : D3DDEVTYPE_HAL)))
    return state.SkipWithError("no device");
  IDirect3DDevice9* device = g_D3DApp->device;
  DIApplication input;
  g_DIApplication = &input;
  {
    D3DTexture* made = nullptr;
    CreateD3DTexture(&made, 32, 32, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    menu2::texture_ptr_t picture(made, [](D3DTexture* t) { t->Release(); });
    std::vector<std::shared_ptr<image_widget_t>> widgets;
    menu2::CWidgets& root = menu2::GetRootWidgets();
    for (int i = 0; i < 200; ++i) {
      widgets.push_back(std::make_shared<image_widget_t>(
          static_cast<float>(i % 20 * 60), static_cast<float>(i / 20 * 60), picture, state.range(1) != 0));
      if (i % 50 == 0) root.BringToFront(widgets.back().get());
    }
    uint64_t calls = 0;
    uint64_t frames = 0;
    auto process_seconds = [] {
      timespec t{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
      return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double process_start = process_seconds();
    for (auto _ : state) {
      platform::d3d9::clear_recorded_calls(device);
      const uint64_t gl_before = platform::d3d9::gl_call_count(device);
      device->BeginScene();
      menu2::AdvanceAll(root, 1.0 / 60);
      menu2::CWidgets::DrawAll(root);
      root.AdvanceFrameNumbers();
      device->EndScene();
      // Presented as the game's frames are, so the driver never falls frames
      // behind (its queued work would otherwise surface as buffer
      // replacements on this thread).
      if (!recording) device->Present(nullptr, nullptr, nullptr, nullptr);
      calls += recording ? platform::d3d9::recorded_calls(device).size()
                         : platform::d3d9::gl_call_count(device) - gl_before;
      ++frames;
    }
    const double per_frame = 1.0 / static_cast<double>(frames ? frames : 1);
    state.counters["process_cpu_us_per_frame"] = (process_seconds() - process_start) * 1e6 * per_frame;
    state.counters[recording ? "device_calls_per_frame" : "gl_calls_per_frame"] =
        static_cast<double>(calls) * per_frame;
  }
  g_DIApplication = nullptr;
  DestroyD3DApplication();
}
BENCHMARK(BM_ToolkitFrame)
    ->ArgNames({"gl", "bounds"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

constexpr int kWidgets = 200;

std::vector<uint32_t> picture_texels() {
  std::vector<uint32_t> t(kPicture * kPicture);
  for (int y = 0; y < kPicture; ++y)
    for (int x = 0; x < kPicture; ++x) t[y * kPicture + x] = ((x ^ y) & 1) ? 0xFFFFFFFFu : 0x80FF8040u;
  return t;
}

// The 200 widgets on the GL device, the frame finished by a one-pixel read.
class toolkit_frame_t {
 public:
  explicit toolkit_frame_t(bool declare_bounds) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!CreateD3DApplication()) return;
    PresentParameters = DefaultPresentParameters();
    PresentParameters.EnableAutoDepthStencil = TRUE;
    PresentParameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    PresentParameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    window_.reset(platform::win32::CreateGLWindow("bench", 1280, 720));
    g_D3DApp->main_window = window_.get();
    if (!window_ || FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL))) return;
    device_ = g_D3DApp->device;
    g_DIApplication = &input_;
    D3DTexture* made = nullptr;
    if (FAILED(CreateD3DTexture(&made, kPicture, kPicture, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))) return;
    picture_ = menu2::texture_ptr_t(made, [](D3DTexture* t) { t->Release(); });
    D3DLOCKED_RECT locked;
    if (FAILED(made->texture2d()->LockRect(0, &locked, nullptr, 0))) return;
    const std::vector<uint32_t> t = picture_texels();
    for (int y = 0; y < kPicture; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &t[y * kPicture], kPicture * 4);
    made->texture2d()->UnlockRect(0);
    menu2::CWidgets& root = menu2::GetRootWidgets();
    for (int i = 0; i < kWidgets; ++i) {
      widgets_.push_back(std::make_shared<image_widget_t>(
          static_cast<float>(i % 20 * 60), static_cast<float>(i / 20 * 60), picture_, declare_bounds));
      if (i % 50 == 0) root.BringToFront(widgets_.back().get());
    }
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer_);
  }
  ~toolkit_frame_t() {
    if (back_buffer_) back_buffer_->Release();
    widgets_.clear();
    picture_.reset();
    g_DIApplication = nullptr;
    DestroyD3DApplication();
  }
  bool ready() const { return back_buffer_ != nullptr; }

  void frame() {
    menu2::CWidgets& root = menu2::GetRootWidgets();
    device_->BeginScene();
    menu2::AdvanceAll(root, 1.0 / 60);
    menu2::CWidgets::DrawAll(root);
    root.AdvanceFrameNumbers();
    device_->EndScene();
    D3DLOCKED_RECT locked;
    RECT one{0, 0, 1, 1};
    back_buffer_->LockRect(&locked, &one, D3DLOCK_READONLY);
    benchmark::DoNotOptimize(*static_cast<volatile uint32_t*>(locked.pBits));
    back_buffer_->UnlockRect();
  }

 private:
  platform::win32::unique_window_t window_;
  IDirect3DDevice9* device_ = nullptr;
  DIApplication input_;
  menu2::texture_ptr_t picture_;
  std::vector<std::shared_ptr<image_widget_t>> widgets_;
  IDirect3DSurface9* back_buffer_ = nullptr;
};

// The same pictures at the same places through SDL's renderer.
class render_copy_frame_t {
 public:
  render_copy_frame_t() : peer_(1280, 720, picture_texels(), kPicture, true) {}
  bool ready() const { return peer_.ready(); }

  void frame() {
    for (int i = 0; i < kWidgets; ++i) {
      const SDL_FRect to{static_cast<float>(i % 20 * 60), static_cast<float>(i / 20 * 60), kPicture,
                         kPicture};
      SDL_RenderCopyF(peer_.renderer(), peer_.texture(), nullptr, &to);
    }
    peer_.read_one_pixel();
  }

 private:
  bench::render_copy_peer_t peer_;
};

void BM_ToolkitFrame_VersusRenderCopy(benchmark::State& state) {
  toolkit_frame_t ours(state.range(0) != 0);
  render_copy_frame_t peer;
  if (!ours.ready() || !peer.ready()) return state.SkipWithError("no GL");
  for (int i = 0; i < 3; ++i) {
    ours.frame();
    peer.frame();
  }
  bench::paired_rounds(
      state, "render_copy", [&] { ours.frame(); }, [&] { peer.frame(); });
  state.counters["load"] = bench_support::load_average();
}
BENCHMARK(BM_ToolkitFrame_VersusRenderCopy)
    ->ArgName("bounds")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
