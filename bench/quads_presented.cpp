// 2,000 tinted 64x64 quads over one texture, alpha-blended, and the frame
// presented, drawn by the framework's three 2-D paths (D3DTexture::Draw, the
// plane list, the sprite list) on the GL device, each beside the same quads
// drawn by SDL_RenderCopy through SDL's own renderer on its opengl driver.
// Both sides run alternately in one process (bench/paired.h); the figure
// that matters is the CPU time of the calling thread: on a software GL the
// pixels are filled on the driver's own threads, the same work for both.
// Each side's frame is finished within its time (the peer reads one pixel
// back), so the wall clock holds the filling of both.
//
// Run under a display (Xvfb) or headless with SDL_VIDEODRIVER=offscreen, on
// two cores or more (taskset -c 6,7): on one, the software GL fills the
// pixels on the calling thread, and its CPU time is mostly that filling.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_plane.h"
#include "framework/graphics/d3d_texture.h"
#include "framework/graphics/sprite/sprite.h"
#include "framework/graphics/sprite/sprite_definition.h"
#include "load_average.h"
#include "paired.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"
#include "render_copy_peer.h"

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;
constexpr int kQuads = 2000;
constexpr int kSize = 64;

struct quad_t {
  float x, y;
  uint32_t tint;  // 0xAARRGGBB
};

// Spread over the screen, each with a tint of its own.
std::vector<quad_t> quads() {
  std::vector<quad_t> out;
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int i = 0; i < kQuads; ++i) {
    const float x = static_cast<float>(next() % (kScreenWidth - kSize));
    const float y = static_cast<float>(next() % (kScreenHeight - kSize));
    out.push_back({x, y, 0xC0000000u | (next() & 0xFFFFFF)});
  }
  return out;
}

std::vector<uint32_t> texels() {
  std::vector<uint32_t> t(kSize * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      t[y * kSize + x] = (static_cast<uint32_t>((x ^ y) & 0xFF) << 24) | 0x00FFFFFFu;
  return t;
}

enum class path_t { texture_draw, plane_list, sprite_list };

// The framework's side: one device, one texture, the quads drawn through one
// of the paths, the frame presented.
class framework_frame_t {
 public:
  explicit framework_frame_t(path_t path) : path_(path), quads_(quads()) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!CreateD3DApplication()) return;
    window_.reset(platform::win32::CreateGLWindow("quads", kScreenWidth, kScreenHeight));
    g_D3DApp->main_window = window_.get();
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = kScreenWidth;
    PresentParameters.BackBufferHeight = kScreenHeight;
    // As SDL's renderer without vsync: no wait for the display's refresh.
    PresentParameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (!window_ || FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL))) return;
    device_ = g_D3DApp->device;
    if (FAILED(CreateD3DTexture(&texture_, kSize, kSize, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))) return;
    D3DLOCKED_RECT locked;
    if (FAILED(texture_->texture2d()->LockRect(0, &locked, nullptr, 0))) return;
    const std::vector<uint32_t> t = texels();
    for (int y = 0; y < kSize; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &t[y * kSize], kSize * 4);
    texture_->texture2d()->UnlockRect(0);
    if (path_ == path_t::plane_list && !make_planes()) return;
    if (path_ == path_t::sprite_list && !make_sprites()) return;
    ready_ = true;
  }
  ~framework_frame_t() {
    sprites_.clear();
    if (definition_) definition_->Release();
    for (D3DPlane* plane : planes_) plane->Release();
    if (texture_) texture_->Release();
    DestroyD3DApplication();
  }
  bool ready() const { return ready_; }

  void frame() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    switch (path_) {
      case path_t::texture_draw:
        for (const quad_t& q : quads_) {
          const float to[4] = {q.x, q.y, q.x + kSize, q.y + kSize};
          texture_->Draw(to, nullptr, q.tint, 0.0f);
        }
        break;
      case path_t::plane_list:
        D3DPlane::DrawAll();
        break;
      case path_t::sprite_list:
        ISprite::AdvanceAll(0.0);  // clears the drawn-this-frame marks
        ISprite::DrawAll();
        break;
    }
    device_->EndScene();
    device_->Present(nullptr, nullptr, nullptr, nullptr);
  }

  uint64_t gl_calls() const { return platform::d3d9::gl_call_count(device_); }
  uint64_t gl_draws() const { return platform::d3d9::gl_draw_count(device_); }

 private:
  bool make_planes() {
    for (const quad_t& q : quads_) {
      D3DPlane* plane = nullptr;
      const RECT whole{0, 0, kSize, kSize};
      if (FAILED(CreateD3DPlaneFromTexture(texture_, &plane, &whole))) {
        if (plane) plane->Release();
        return false;
      }
      plane->x = q.x;
      plane->y = q.y;
      plane->scale_x = plane->scale_y = 1.0f;
      plane->color = q.tint;
      plane->flags |= kPlaneDrawnByDrawAll | kPlaneMoved | kPlaneColorChanged;
      planes_.push_back(plane);
    }
    return true;
  }
  bool make_sprites() {
    definition_ = new SpriteDefinition;
    ++texture_->ref_count;  // the definition releases its textures
    definition_->textures[0] = texture_;
    definition_->texture_count = 1;
    sprite_cell_t cell;
    cell.right = cell.bottom = kSize;
    definition_->cells.push_back(cell);
    definition_->cell_count = 1;
    definition_->frame_count = 1;
    for (const quad_t& q : quads_) {
      auto sprite = std::make_unique<ISprite>();
      definition_->AddRef();
      sprite->definition = definition_;
      sprite->current_frame = 0;
      sprite->flags = kSpriteDrawnByList;
      sprite->x = q.x;
      sprite->y = q.y;
      sprite->scale_x = sprite->scale_y = 1.0f;
      sprite->color = q.tint;
      sprites_.push_back(std::move(sprite));
    }
    return true;
  }

  path_t path_;
  std::vector<quad_t> quads_;
  bool ready_ = false;
  platform::win32::unique_window_t window_;
  IDirect3DDevice9* device_ = nullptr;
  D3DTexture* texture_ = nullptr;
  std::vector<D3DPlane*> planes_;
  SpriteDefinition* definition_ = nullptr;
  std::vector<std::unique_ptr<ISprite>> sprites_;
};

// The same quads through SDL's renderer on its opengl driver, with batching.
class render_copy_frame_t {
 public:
  render_copy_frame_t() : quads_(quads()), peer_(kScreenWidth, kScreenHeight, texels(), kSize, true) {}
  bool ready() const { return peer_.ready(); }

  void frame() {
    SDL_Renderer* renderer = peer_.renderer();
    SDL_Texture* texture = peer_.texture();
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (const quad_t& q : quads_) {
      SDL_SetTextureColorMod(texture, static_cast<Uint8>(q.tint >> 16), static_cast<Uint8>(q.tint >> 8),
                             static_cast<Uint8>(q.tint));
      SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(q.tint >> 24));
      const SDL_FRect to{q.x, q.y, kSize, kSize};
      SDL_RenderCopyF(renderer, texture, nullptr, &to);
    }
    SDL_RenderPresent(renderer);
    // On the offscreen driver a swap does not draw the frame (the window is a
    // pixel buffer nobody shows), while ours must draw it to copy it to the
    // window: the read makes the peer finish its frame too, as a swap on a
    // display does.
    peer_.read_one_pixel();
  }

 private:
  std::vector<quad_t> quads_;
  bench::render_copy_peer_t peer_;
};

void BM_Quads2000Presented_VersusRenderCopy(benchmark::State& state) {
  framework_frame_t ours(static_cast<path_t>(state.range(0)));
  render_copy_frame_t peer;
  if (!ours.ready() || !peer.ready()) return state.SkipWithError("no GL");
  for (int i = 0; i < 3; ++i) {
    ours.frame();
    peer.frame();
  }
  const uint64_t calls = ours.gl_calls(), draws = ours.gl_draws();
  ours.frame();
  state.counters["gl_calls_per_frame"] = static_cast<double>(ours.gl_calls() - calls);
  state.counters["gl_draws_per_frame"] = static_cast<double>(ours.gl_draws() - draws);
  bench::compare_alternately(
      state,
      [&] {
        ours.frame();
        return -1.0;
      },
      [&] {
        peer.frame();
        return -1.0;
      },
      5);
  state.counters["load"] = bench_support::load_average();
}
// 0: D3DTexture::Draw, 1: D3DPlane::DrawAll, 2: ISprite::DrawAll.
BENCHMARK(BM_Quads2000Presented_VersusRenderCopy)
    ->ArgName("path")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
