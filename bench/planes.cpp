// 2,000 alpha-blended planes over one 64x64 texture drawn by the plane list
// on the offscreen GL device, beside the same quads drawn by SDL_RenderCopy
// through SDL's own renderer. A one-pixel read ends each frame on both sides,
// so the GPU's work is inside the time. The argument is the quads' size on
// screen: 64 pixels is mostly filling, 8 mostly the CPU's share. Counters:
// GL calls and draws a frame.
//
// Run headless: SDL_VIDEODRIVER=offscreen.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/d3d_texture.h"
#include "load_average.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"
#include "render_copy_peer.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kPlanes = 2000;
// Edge of the square texture, and the margin places() keeps at the right and bottom. The size on
// screen comes from the benchmark's argument instead.
constexpr int kSize = 64;

struct place_t {
  float x, y;
};

// The planes' places: spread over the screen.
std::vector<place_t> places() {
  std::vector<place_t> out;
  uint32_t seed = 12345;
  // A linear congruential step modulo 2^32; the shift drops the low bits, which repeat after short
  // periods. The fixed seed gives both sides the same places although each calls places() itself.
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Braces evaluate left to right, so x always takes the first draw. The largest x is 1215, and
  // 1215 + 64 = 1279 still fits the 1280-pixel width.
  for (int i = 0; i < kPlanes; ++i)
    out.push_back({static_cast<float>(next() % (kScreenWidth - kSize)),
                   static_cast<float>(next() % (kScreenHeight - kSize))});
  return out;
}

// White texels whose alpha is x ^ y. With both below 64 it stays within 0 to 63, so every quad is
// faint and needs blending: x = 5, y = 3 gives 0x06FFFFFF.
std::vector<uint32_t> texels() {
  std::vector<uint32_t> t(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      t[y * kSize + x] = (static_cast<uint32_t>((x ^ y) & 0xFF) << 24) | 0x00FFFFFFu;
  return t;
}

// The plane list drawn by the game's own pass.
class plane_frame_t {
 public:
  // A failed step returns early and leaves the later members empty. The back buffer is fetched
  // last, so ready() can tell a full set-up from a partial one; frame() must not be called unless
  // it returns true.
  explicit plane_frame_t(int size) {
    // The final 0 keeps a driver already chosen in the environment. This has to come before the
    // window is made.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!CreateD3DApplication()) return;
    window_.reset(platform::win32::CreateGLWindow("planes", kScreenWidth, kScreenHeight));
    g_D3DApp->main_window = window_.get();
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = kScreenWidth;
    PresentParameters.BackBufferHeight = kScreenHeight;
    // Direct3D 9 needs this flag for the LockRect that frame() makes on the back buffer.
    PresentParameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    if (!window_ || FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL))) return;
    device_ = g_D3DApp->device;
    if (FAILED(CreateD3DTexture(&texture_, kSize, kSize, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))) return;
    D3DLOCKED_RECT locked;
    if (FAILED(texture_->texture2d()->LockRect(0, &locked, nullptr, 0))) return;
    const std::vector<uint32_t> t = texels();
    // Copied row by row because Pitch may be larger than the 256 bytes of a row.
    for (int y = 0; y < kSize; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &t[y * kSize], kSize * 4);
    texture_->texture2d()->UnlockRect(0);
    for (const place_t& p : places()) {
      D3DPlane* plane = nullptr;
      const RECT whole{0, 0, kSize, kSize};
      if (FAILED(CreateD3DPlaneFromTexture(texture_, &plane, &whole))) {
        if (plane) plane->Release();
        return;
      }
      plane->x = p.x;
      plane->y = p.y;
      // The scale is relative to the 64-pixel texture: an argument of 8 gives 0.125, and 64 gives
      // 1.
      plane->scale_x = plane->scale_y = static_cast<float>(size) / kSize;
      plane->flags |= kPlaneDrawnByDrawAll | kPlaneMoved;
      planes_.push_back(plane);
    }
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back_buffer_);
  }
  // Planes, back buffer and texture are released while the application still exists. window_ is a
  // member, so it is destroyed after this body and outlives the device.
  ~plane_frame_t() {
    for (D3DPlane* plane : planes_) plane->Release();
    if (back_buffer_) back_buffer_->Release();
    if (texture_) texture_->Release();
    DestroyD3DApplication();
  }
  bool ready() const { return back_buffer_ && static_cast<int>(planes_.size()) == kPlanes; }

  void frame() {
    // Opaque black, as the peer clears to. Only the colour target is cleared, which suffices
    // because depth testing is switched off below.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DPlane::DrawAll();
    device_->EndScene();
    D3DLOCKED_RECT locked;
    RECT one{0, 0, 1, 1};
    // Locked after EndScene so that it reads the finished frame; the volatile access keeps the
    // compiler from dropping the read.
    back_buffer_->LockRect(&locked, &one, D3DLOCK_READONLY);
    benchmark::DoNotOptimize(*static_cast<volatile uint32_t*>(locked.pBits));
    back_buffer_->UnlockRect();
  }

  uint64_t gl_calls() const { return platform::d3d9::gl_call_count(device_); }
  uint64_t gl_draws() const { return platform::d3d9::gl_draw_count(device_); }

 private:
  platform::win32::unique_window_t window_;
  // Borrowed from g_D3DApp, so the destructor doesn't release it.
  IDirect3DDevice9* device_ = nullptr;
  D3DTexture* texture_ = nullptr;
  std::vector<D3DPlane*> planes_;
  IDirect3DSurface9* back_buffer_ = nullptr;
};

// The same quads through SDL's renderer.
class render_copy_frame_t {
 public:
  explicit render_copy_frame_t(int size)
      : places_(places()),
        size_(static_cast<float>(size)),
        peer_(kScreenWidth, kScreenHeight, texels(), kSize, false) {}
  bool ready() const { return peer_.ready(); }

  void frame() {
    SDL_SetRenderDrawColor(peer_.renderer(), 0, 0, 0, 255);
    SDL_RenderClear(peer_.renderer());
    for (const place_t& p : places_) {
      const SDL_FRect to{p.x, p.y, size_, size_};
      // The null source rectangle takes the whole texture, which is stretched to size_ on screen.
      SDL_RenderCopyF(peer_.renderer(), peer_.texture(), nullptr, &to);
    }
    peer_.read_one_pixel();
  }

 private:
  std::vector<place_t> places_;
  float size_;
  bench::render_copy_peer_t peer_;
};

void BM_Frame2000Planes_VersusRenderCopy(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  plane_frame_t planes(size);
  render_copy_frame_t peer(size);
  if (!planes.ready() || !peer.ready()) return state.SkipWithError("no GL");
  // One untimed frame of each side first, so work done only on first use stays out of the counts
  // and the timed rounds. The GL counters are running totals, hence the difference across a second
  // plane frame.
  planes.frame();
  peer.frame();
  const uint64_t calls = planes.gl_calls(), draws = planes.gl_draws();
  planes.frame();
  state.counters["gl_calls_per_frame"] = static_cast<double>(planes.gl_calls() - calls);
  state.counters["gl_draws_per_frame"] = static_cast<double>(planes.gl_draws() - draws);
  // Returning -1.0 leaves the timing to compare_alternately. Each round draws five frames a side,
  // and the order swaps between rounds.
  bench::compare_alternately(
      state,
      [&] {
        planes.frame();
        return -1.0;
      },
      [&] {
        peer.frame();
        return -1.0;
      },
      5);
  state.counters["load"] = bench_support::load_average();
}
// Manual time is required because compare_alternately reports only our side's seconds. That time
// covers five frames while ours_ms is per frame: at 2 ms a frame the iteration shows 10 ms.
BENCHMARK(BM_Frame2000Planes_VersusRenderCopy)
    ->Arg(64)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
