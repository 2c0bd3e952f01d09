// What the list menu takes from the shell by default: fonts of the font
// layer, the cursor glide and warp, the pointer kind and text balloons.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/app_globals.h"
#include "app/cursor/cursor.h"
#include "app/window/main_window.h"
#include "core/balloon/balloon.h"
#include "core/core_host.h"
#include "framework/graphics/font/d3d_font.h"
#include "menu/menu.h"
#include "platform/win32/system_cursor.h"
#include "platform/win32/window_class.h"

namespace {

// Teardown releases every listed font at once (D3DFont::ReleaseAll); a menu
// that outlives it must neither draw with its font nor release it again.
bool Listed(const D3DFont* font) {
  critical_section_t::scoped_t lock(D3DFontLock());
  const std::vector<D3DFont*>& fonts = D3DFontList();
  return std::find(fonts.begin(), fonts.end(), font) != fonts.end();
}

class d3d_menu_font_t final : public menu_font_t {
 public:
  explicit d3d_menu_font_t(D3DFont* font) : font_(font) {}
  ~d3d_menu_font_t() override {
    if (Listed(font_)) ReleaseD3DFont(font_);
  }
  d3d_menu_font_t(const d3d_menu_font_t&) = delete;
  d3d_menu_font_t& operator=(const d3d_menu_font_t&) = delete;

  SIZE Extent(const char* text) override {
    SIZE size{0, 0};
    if (text && Listed(font_))
      font_->GetTextExtent(&size, text, text + std::strlen(text), font_->draw_flags, font_->icon_sheet);
    return size;
  }

  int32_t LineHeight() const override {
    if (!Listed(font_)) return 0;
    const D3DFont::SSharedObject* shared = font_->shared();
    if (!shared) return 0;
    const int32_t measured = shared->ascii[0].bottom - shared->ascii[0].top;
    return measured > 0 ? measured : shared->desc.log_font.lfHeight;
  }

  void Draw(int32_t x, int32_t y, const char* text, D3DCOLOR color) override {
    if (!text || !Listed(font_)) return;
    static constexpr float kOrigin[2] = {0.0f, 0.0f};
    const float scale[2] = {font_->scale_x, font_->scale_y};
    font_->Draw(x, y, kOrigin, 1, text, text + std::strlen(text), scale, font_->draw_flags, color, nullptr,
                nullptr, font_->icon_sheet);
  }

 private:
  D3DFont* font_;  // one reference owned
};

menu_font_ptr make_font(const LOGFONTA& description) {
  D3DFont* font = nullptr;
  if (FAILED(CreateD3DFont(&font, description, 0, 0))) {
    if (font) ReleaseD3DFont(font);
    return nullptr;
  }
  if (!font) return nullptr;
  return std::make_shared<d3d_menu_font_t>(font);
}

void set_glide_target(int32_t x, int32_t y) {
  if (x < 0)
    SetCursorTarget(-1, -1);
  else
    SetCursorTarget(x, y);
}

void warp_pointer(int32_t x, int32_t y) {
  POINT point{x, y};
  auto& host = plovik::core::host();
  const HWND window = host.main_window ? host.main_window() : nullptr;
  if (window && WindowedStyle) ClientToScreen(window, &point);
  SetCursorPos(point.x, point.y);
}

// A stored 4 asks the shell to apply the cursor anew; the menu leaves it.
void set_pointer_kind(int32_t kind) {
  if (CursorKind != kCursorKindRebuild) SetMouseCursorKind(kind);
}

CBalloon* create_balloon(int32_t x, int32_t y, const char* text) { return CBalloon::CreateText(x, y, text); }

}  // namespace

menu_shell_t DefaultMenuShell() {
  menu_shell_t shell{};
  shell.make_font = make_font;
  shell.set_glide_target = set_glide_target;
  shell.warp_pointer = warp_pointer;
  shell.set_pointer_kind = set_pointer_kind;
  shell.create_balloon = create_balloon;
  return shell;
}

menu_shell_t MenuShell = DefaultMenuShell();
