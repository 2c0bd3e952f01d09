// Glyph pages beside a glyph-atlas text renderer built on SDL_ttf and
// SDL_Renderer: 2,000 mixed characters at 16 pixels in IPA Gothic, with 420
// distinct ones (more than a cache page holds) or 276, a warm frame (every
// glyph already on a page) and a cold one (every glyph rendered and uploaded
// first). Each frame ends by waiting for its GL context to finish, so the
// GPU's work counts. Paired rounds: see paired_rounds.h. With
// GLYPH_PAGES_SIDE=ours (or peer) the warm frames run on that side alone,
// for a profiler.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/graphics/d3d_application.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/font/font_presets.h"
#include "load_average.h"
#include "paired_rounds.h"
#include "platform/base/text_codec.h"
#include "platform/d3d9/device_extras.h"
#include "platform/win32/window.h"

namespace {

// Draws the same text through two independent renderers and times them against each other.
// frame_text() builds one string, and each side's constructor converts it to its own encoding and
// sets up its window, device and font, reporting success through ready(). After that frame() draws
// the whole text and waits for the GPU, while make_font() on one side and reset() on the other
// throw away the rendered glyphs. The warm benchmark draws once before measuring so the glyphs are
// in place; the cold one discards them for each round.
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kLines = 40, kPerLine = 50;
constexpr int kFontHeight = 16;
constexpr const char* kPeerFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// `distinct` characters (ASCII, hiragana, katakana, kanji), each at least
// once, in 40 lines of 50.
std::wstring frame_text(size_t distinct) {
  // The caps decide the mix. Letters and digits give 62 characters, all 83 hiragana bring that to
  // 145, and katakana stop after 75, at 220. Kanji fill the rest: 200 of them for 420 distinct
  // characters, 56 for 276. A request below 220 still yields 220.
  std::wstring pool;
  for (wchar_t c = L'A'; c <= L'Z'; ++c) pool += c;
  for (wchar_t c = L'a'; c <= L'z'; ++c) pool += c;
  for (wchar_t c = L'0'; c <= L'9'; ++c) pool += c;
  for (wchar_t c = 0x3041; c <= 0x3093 && pool.size() < 150; ++c) pool += c;  // hiragana
  for (wchar_t c = 0x30A1; c <= 0x30F3 && pool.size() < 220; ++c) pool += c;  // katakana
  // Kanji that code page 932 holds, from the start of the unified block.
  for (wchar_t c = 0x4E00; pool.size() < distinct; ++c)
    if (platform::cp932_to_wide(platform::wide_to_cp932(std::wstring(1, c))) == std::wstring(1, c)) pool += c;
  // A fixed seed gives the same text in every run, so results stay comparable.
  uint32_t seed = 2024;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The low bits of a generator with a power-of-two modulus repeat after short periods, so they
    // are dropped before the remainders below are taken.
    return seed >> 8;
  };
  std::wstring order = pool;
  // Shuffles from the back, swapping each place with one at or before it, so every character stays
  // in exactly once.
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[next() % i]);
  std::wstring text;
  for (int i = 0; i < kLines * kPerLine; ++i) {
    // The shuffled pool comes first, which guarantees each character at least once as long as the
    // pool is no larger than 2,000. The remaining places, 1,580 of them for 420 characters, are
    // random picks.
    text += i < static_cast<int>(order.size()) ? order[static_cast<size_t>(i)] : pool[next() % pool.size()];
    if (i % kPerLine == kPerLine - 1) text += L'\n';
  }
  return text;
}

// Our side: the glyph font on the GL device.
class ours_t {
 public:
  // The font draws code page 932 bytes. The kanji were chosen by a round trip through that page,
  // so none of them is lost in this conversion.
  explicit ours_t(const std::wstring& text) : text_(platform::wide_to_cp932(text)) {
    // The final 0 keeps a driver that is already set in the environment. This and the backend
    // choice must come before the window and device are created.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::d3d9::set_hal_backend(platform::d3d9::backend_t::gl);
    window_.reset(platform::win32::CreateGLWindow("glyph pages", kWidth, kHeight));
    // An early return leaves ready_ false, and the benchmark then skips instead of drawing. The
    // destructor still runs, because the constructor has finished normally.
    if (!window_ || !CreateD3DApplication()) return;
    g_D3DApp->main_window = window_.get();
    PresentParameters = DefaultPresentParameters();
    PresentParameters.BackBufferWidth = kWidth;
    PresentParameters.BackBufferHeight = kHeight;
    if (FAILED(g_D3DApp->SetDevice(0, D3DDEVTYPE_HAL)) || !GDIPLUS::Initialize()) return;
    device_ = g_D3DApp->device;
    ready_ = make_font();
  }
  // Fonts are released while the device still exists, and the application goes after them. The
  // window is a member, so it is destroyed only after this body has ended.
  ~ours_t() {
    ReleaseD3DFont(font_);
    D3DFont::ReleaseAll();
    GDIPLUS::Shutdown();
    DestroyD3DApplication();
  }
  bool ready() const { return ready_; }

  // A font whose glyph object has rendered nothing yet.
  bool make_font() {
    ReleaseD3DFont(font_);
    // Cleared before the new font is made, so that a failed creation cannot leave a released
    // pointer for the next call or the destructor.
    font_ = nullptr;
    D3DFont::ReleaseAll();
    // A copy of the preset, so the changed height does not reach other users of it.
    D3DFontDesc desc = FontPresetGroup(kFontPresetMsGothic)[0];
    desc.log_font.lfHeight = kFontHeight;
    return SUCCEEDED(CreateD3DFont(&font_, desc, 0));
  }

  void frame() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    // The 2-D states text is drawn with: no depth test, alpha blending.
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    font_->Draw(8, 8, nullptr, 0, text_.data(), text_.data() + text_.size(), nullptr, 0, 0xFFFFFFFF, nullptr,
                nullptr, nullptr);
    device_->EndScene();  // issues what waits, on the device's context
    // glFinish acts on whichever context is current, so it has to follow EndScene; otherwise it
    // could wait for the peer's context.
    glFinish();
  }

  // Running totals for the device, not per frame: callers take a difference between two readings.
  uint64_t draws() const { return platform::d3d9::gl_draw_count(device_); }
  uint64_t calls() const { return platform::d3d9::gl_call_count(device_); }
  size_t pages() const { return font_->shared()->cache_pages.size() + (font_->shared()->ascii_page ? 1 : 0); }

 private:
  std::string text_;
  platform::win32::unique_window_t window_;
  IDirect3DDevice9* device_ = nullptr;
  D3DFont* font_ = nullptr;
  bool ready_ = false;
};

// The peer: glyphs rendered by SDL_ttf into one atlas texture on first use,
// a frame drawn as one geometry call of SDL_Renderer.
class peer_t {
 public:
  explicit peer_t(const std::wstring& text) : text_(text.begin(), text.end()) {
    if (TTF_Init() != 0) return;
    window_ = SDL_CreateWindow("atlas peer", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    renderer_ = window_ ? SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    font_ = TTF_OpenFont(kPeerFont, kFontHeight);
    // reset() needs a renderer to create the texture, so it runs only when both the renderer and
    // the font exist.
    ready_ = renderer_ && font_ && reset();
  }
  // Released in order of dependence: the texture before its renderer, the renderer before its
  // window, and the font before the library shuts down.
  ~peer_t() {
    if (atlas_) SDL_DestroyTexture(atlas_);
    if (font_) TTF_CloseFont(font_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    TTF_Quit();
  }
  bool ready() const { return ready_; }

  // An empty atlas.
  bool reset() {
    if (atlas_) SDL_DestroyTexture(atlas_);
    // This is the pixel format SDL_ttf produces for blended glyphs, so their pixels can be
    // uploaded without conversion.
    atlas_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1024, 1024);
    if (!atlas_) return false;
    SDL_SetTextureBlendMode(atlas_, SDL_BLENDMODE_BLEND);
    // Cached rectangles point into the old texture. If they were kept, glyph() would return them
    // as found and the frame would sample an atlas without those glyphs.
    glyphs_.clear();
    x_ = y_ = row_ = 0;
    return true;
  }

  void frame() {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Clearing keeps the capacity, so warm frames build their geometry without allocating again.
    vertices_.clear();
    indices_.clear();
    float pen_x = 8, pen_y = 8;
    const float line = static_cast<float>(TTF_FontLineSkip(font_));
    for (char32_t c : text_) {
      if (c == U'\n') {
        pen_x = 8;
        pen_y += line;
        continue;
      }
      const glyph_t& g = glyph(c);
      // The width stays zero when rendering gave no surface. Such a character adds no quad but
      // still moves the pen.
      if (g.rect.w > 0) {
        const int base = static_cast<int>(vertices_.size());
        // Texture coordinates are fractions of the 1024-pixel atlas, so a glyph at x = 512 starts
        // at u = 0.5. The divisor must match the size used in reset().
        const float u0 = g.rect.x / 1024.0f, v0 = g.rect.y / 1024.0f;
        const float u1 = (g.rect.x + g.rect.w) / 1024.0f, v1 = (g.rect.y + g.rect.h) / 1024.0f;
        const SDL_Color white{255, 255, 255, 255};
        vertices_.push_back({{pen_x, pen_y}, white, {u0, v0}});
        vertices_.push_back({{pen_x + g.rect.w, pen_y}, white, {u1, v0}});
        vertices_.push_back({{pen_x, pen_y + g.rect.h}, white, {u0, v1}});
        vertices_.push_back({{pen_x + g.rect.w, pen_y + g.rect.h}, white, {u1, v1}});
        // Corners are stored top left, top right, bottom left, bottom right, and the two triangles
        // share the diagonal. With base 8 the indices are 8, 9, 11 and 11, 10, 8.
        for (int k : {0, 1, 3, 3, 2, 0}) indices_.push_back(base + k);
      }
      pen_x += static_cast<float>(g.advance);
    }
    // One call is enough because all glyphs share one texture. New glyphs were uploaded while the
    // quads were gathered, so they are in the atlas by now.
    SDL_RenderGeometry(renderer_, atlas_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    SDL_RenderFlush(renderer_);  // issues what waits, on the renderer's context
    glFinish();
  }

 private:
  struct glyph_t {
    SDL_Rect rect{};
    int advance = 0;
  };

  const glyph_t& glyph(char32_t c) {
    auto found = glyphs_.find(c);
    if (found != glyphs_.end()) return found->second;
    glyph_t g;
    int minx, maxx, miny, maxy;
    TTF_GlyphMetrics32(font_, c, &minx, &maxx, &miny, &maxy, &g.advance);
    if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font_, c, SDL_Color{255, 255, 255, 255})) {
      // Glyphs are packed in rows. At x_ = 1016 a glyph 16 wide would end at 1032, so it starts a
      // new row below the tallest glyph of the current one.
      if (x_ + s->w > 1024) {
        x_ = 0;
        y_ += row_;
        row_ = 0;
      }
      g.rect = {x_, y_, s->w, s->h};
      SDL_UpdateTexture(atlas_, &g.rect, s->pixels, s->pitch);
      x_ += s->w;
      row_ = std::max(row_, s->h);
      SDL_FreeSurface(s);
    }
    // Stored even when rendering failed, so the same character is not tried again until reset().
    // References into the map survive later insertions.
    return glyphs_.emplace(c, g).first->second;
  }

  std::u32string text_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  TTF_Font* font_ = nullptr;
  SDL_Texture* atlas_ = nullptr;
  std::unordered_map<char32_t, glyph_t> glyphs_;
  int x_ = 0, y_ = 0, row_ = 0;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  bool ready_ = false;
};

void BM_WarmFrameVsSdlTtfAtlas(benchmark::State& state) {
  const std::wstring text = frame_text(static_cast<size_t>(state.range(0)));
  ours_t ours(text);
  peer_t peer(text);
  if (!ours.ready() || !peer.ready()) return state.SkipWithError("no GL device, font or peer");
  // This untimed frame renders and uploads every glyph, so the measured frames are warm. The draw
  // and call totals are read after it and leave it out.
  ours.frame();
  peer.frame();
  constexpr int kFrames = 20;
  if (const char* side = std::getenv("GLYPH_PAGES_SIDE")) {
    // Any value other than "peer" selects our side.
    const bool our_side = std::string(side) != "peer";
    for (auto _ : state)
      for (int i = 0; i < kFrames; ++i) our_side ? ours.frame() : peer.frame();
    return;
  }
  const uint64_t draws_before = ours.draws(), calls_before = ours.calls();
  bench::paired_rounds(
      state, "sdl_ttf",
      [&] {
        for (int i = 0; i < kFrames; ++i) ours.frame();
      },
      [&] {
        for (int i = 0; i < kFrames; ++i) peer.frame();
      });
  // The divisor counts our frames only: 31 iterations of 20 frames make 620.
  state.counters["gl_draws_per_frame"] =
      static_cast<double>(ours.draws() - draws_before) / static_cast<double>(state.iterations() * kFrames);
  state.counters["gl_calls_per_frame"] =
      static_cast<double>(ours.calls() - calls_before) / static_cast<double>(state.iterations() * kFrames);
  state.counters["pages"] = static_cast<double>(ours.pages());
  state.counters["load"] = bench_support::load_average();
}
BENCHMARK(BM_WarmFrameVsSdlTtfAtlas)
    ->ArgName("distinct")
    ->Arg(420)
    ->Arg(276)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(31);

void BM_ColdFrameVsSdlTtfAtlas(benchmark::State& state) {
  const std::wstring text = frame_text(420);
  ours_t ours(text);
  peer_t peer(text);
  if (!ours.ready() || !peer.ready()) return state.SkipWithError("no GL device, font or peer");
  // One frame per round, since a second would already find its glyphs in place. The last two
  // callbacks empty each side's glyph store again.
  bench::paired_rounds(
      state, "sdl_ttf", [&] { ours.frame(); }, [&] { peer.frame(); }, [&] { ours.make_font(); },
      [&] { peer.reset(); });
  state.counters["load"] = bench_support::load_average();
}
BENCHMARK(BM_ColdFrameVsSdlTtfAtlas)->Unit(benchmark::kMillisecond)->Iterations(11);

}  // namespace

BENCH_MAIN_WITH_UPTIME()
