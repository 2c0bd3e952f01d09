/*
 * Measures the frame rate and draws it, with the display mode, as three lines of text over the
 * scene. The counter closes a window after more than a second, and the overlay shows the last
 * closed one. The font is made on the first draw and kept in one static record, which also
 * remembers a failed attempt. Since others may free the font, the record's pointer is looked up in
 * the font list before each use.
 */
#include "app/frame/fps_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app_globals.h"
#include "framework/graphics/d3d_application.h"
#include "framework/graphics/d3d_format_name.h"
#include "framework/graphics/font/d3d_font.h"
#include "framework/graphics/font/font_presets.h"
#include "platform/dinput/key_state.h"

frame_rate_counter_t FrameRateCounter;
DWORD FpsOverlayEnabled = 0;

void frame_rate_counter_t::Begin(double now) {
  if (window_start == 0.0) window_start = now;
}

void frame_rate_counter_t::Count(double now) {
  // With a frame every 0.25 s in a window opened at 10.0, the frame at 11.0 still counts (5
  // frames) and the one at 11.25 closes the window: 5 / 1.25 = 4 FPS. The closing frame is the
  // first of the next window.
  if (now - window_start > 1.0) {
    window_length = now - window_start;
    window_start = now;
    last_frames = frames;
    frames = 1;
  } else {
    ++frames;
  }
}

// Until a window has closed, this gives 1 / 0.1 = 10.
double frame_rate_counter_t::Rate() const { return last_frames / std::max(window_length, 0.1); }

int FormatFpsOverlay(char* out, size_t size, const fps_overlay_info_t& info) {
  const int length =
      std::snprintf(out, size, "FPS=%.02f%s\r\n%dx%d(%s:%dHz)\r\n%s(%s)", info.rate,
                    info.recording ? " REC" : "", info.width, info.height, info.windowed ? "Win" : "Full",
                    info.refresh_rate, info.display_format, info.depth_format);
  // snprintf returns the length the whole text would need, so a cut text is reported as size - 1.
  if (length < 0 || size == 0) return 0;
  return std::min(length, static_cast<int>(size) - 1);
}

namespace {

struct overlay_font_t {
  D3DFont* font = nullptr;
  bool failed = false;
};
overlay_font_t& overlay_font() {
  static overlay_font_t state;
  return state;
}

// The font, made on first use; the teardown's release of every font is
// noticed so a freed font is never drawn with.
D3DFont* overlay_font_or_null() {
  overlay_font_t& state = overlay_font();
  if (state.font) {
    critical_section_t::scoped_t lock(D3DFontLock());
    // Only the address is compared; a pointer no longer listed is dropped and a new font made
    // below.
    const std::vector<D3DFont*>& fonts = D3DFontList();
    if (std::find(fonts.begin(), fonts.end(), state.font) == fonts.end()) state.font = nullptr;
  }
  if (state.font || state.failed) return state.font;
  const D3DFontDesc* group = FontPresetGroup(kFontPresetArial);
  if (!group) {
    state.failed = true;
    return nullptr;
  }
  D3DFontDesc desc = group[2];  // regular weight, not antialiased
  // 13 at a width of 1280, 19 at 1920 (19.5 cut). A later change of width shows only once the font
  // is made again.
  desc.log_font.lfHeight = ScreenWidth * 13 / 1280;
  D3DFont* made = nullptr;
  if (FAILED(CreateD3DFont(&made, desc, 0))) {
    if (made) ReleaseD3DFont(made);
    state.failed = true;  // tried once; no log line every frame
    return nullptr;
  }
  state.font = made;
  return made;
}

}  // namespace

void DrawFpsOverlay() {
  if (!FpsOverlayEnabled || !g_D3DApp || !g_D3DApp->device) return;
  D3DFont* font = overlay_font_or_null();
  if (!font) return;
  IDirect3DDevice9* device = g_D3DApp->device;
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);

  D3DDISPLAYMODE mode{};
  if (g_D3DApp->direct3d) g_D3DApp->direct3d->GetAdapterDisplayMode(g_D3DApp->adapter, &mode);
  const fps_overlay_info_t info{FrameRateCounter.Rate(),
                                (GetKeyState(VK_SCROLL) & 1) != 0,
                                ScreenWidth,
                                ScreenHeight,
                                PresentParameters.Windowed != 0,
                                static_cast<int32_t>(mode.RefreshRate),
                                D3DFormatName(mode.Format),
                                D3DFormatName(PresentParameters.AutoDepthStencilFormat)};
  char text[256];
  FormatFpsOverlay(text, sizeof text, info);

  const int32_t x = SceneRect.left, y = SceneRect.top;
  // The black copy, two pixels right and down, goes first so that the green text lies over its
  // shadow.
  font->pending_color = 0;
  font->default_color = 0xFF000000u;
  D3DFont::DrawText(font, x + 2, y + 2, text);
  font->pending_color = 0;
  font->default_color = 0xFF00FF00u;
  D3DFont::DrawText(font, x, y, text);
}

void ReleaseFpsOverlayFont() {
  overlay_font_t& state = overlay_font();
  if (state.font) {
    bool listed;
    {
      critical_section_t::scoped_t lock(D3DFontLock());
      const std::vector<D3DFont*>& fonts = D3DFontList();
      listed = std::find(fonts.begin(), fonts.end(), state.font) != fonts.end();
    }
    if (listed) ReleaseD3DFont(state.font);
  }
  // This clears `failed` too, so the next overlay tries again.
  state = overlay_font_t{};
}
