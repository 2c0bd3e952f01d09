// The SDL_Renderer side of the drawing comparisons: a hidden window on the
// offscreen video driver, a renderer and one blended ARGB picture. With
// `opengl_batched` the renderer must be SDL's opengl driver, batching.
#pragma once

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

class render_copy_peer_t {
 public:
  render_copy_peer_t(int width, int height, const std::vector<uint32_t>& texels, int picture_size,
                     bool opengl_batched) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    if (opengl_batched) {
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
      SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    }
    window_ = SDL_CreateWindow("render copy", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window_) return;
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) return;
    SDL_RendererInfo info{};
    if (opengl_batched && (SDL_GetRendererInfo(renderer_, &info) != 0 || std::strcmp(info.name, "opengl") != 0))
      return;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, picture_size,
                                 picture_size);
    if (!texture_) return;
    SDL_UpdateTexture(texture_, nullptr, texels.data(), picture_size * 4);
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
  }
  ~render_copy_peer_t() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }
  render_copy_peer_t(const render_copy_peer_t&) = delete;
  render_copy_peer_t& operator=(const render_copy_peer_t&) = delete;

  bool ready() const { return texture_ != nullptr; }
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Texture* texture() const { return texture_; }

  // Reads one pixel back, so that the frame is really drawn.
  void read_one_pixel() const {
    uint32_t pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace bench
