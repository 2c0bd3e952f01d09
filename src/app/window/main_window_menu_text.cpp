// Text of the drawn menu bar through GDI: measured in the menu font and drawn
// into a DIB section that holds a copy of the bar's pixels.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "app/window/main_window.h"
#include "platform/base/text_codec.h"
#include "platform/gdiplus/gdi.h"
#include "platform/win32/menu_bar.h"

namespace {

constexpr int kMenuTextPixels = 12;

struct dc_deleter_t {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
struct object_deleter_t {
  void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using dc_t = std::unique_ptr<std::remove_pointer_t<HDC>, dc_deleter_t>;
using object_t = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, object_deleter_t>;

// A memory context with the menu font, and a bitmap of the bar's size kept
// between paints (made again when the bar's size changes).
struct menu_canvas_t {
  dc_t dc;
  object_t font;
  object_t bitmap;
  uint32_t* bits = nullptr;
  int width = 0, height = 0;
};

menu_canvas_t* canvas() {
  static menu_canvas_t c;
  static const bool made = [] {
    c.dc.reset(CreateCompatibleDC(nullptr));
    LOGFONTA log_font{};
    log_font.lfHeight = -kMenuTextPixels;
    log_font.lfWeight = FW_NORMAL;
    std::strcpy(log_font.lfFaceName, "MS UI Gothic");
    c.font.reset(CreateFontIndirectA(&log_font));
    if (!c.dc || !c.font) return false;
    SelectObject(c.dc.get(), c.font.get());
    SetBkMode(c.dc.get(), TRANSPARENT);
    return true;
  }();
  return made ? &c : nullptr;
}

bool fit_bitmap(menu_canvas_t* c, int width, int height) {
  if (c->bitmap && c->width == width && c->height == height) return true;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down, as the bar's rows are
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  object_t bitmap(CreateDIBSection(c->dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap) return false;
  SelectObject(c->dc.get(), bitmap.get());
  c->bitmap = std::move(bitmap);  // the old bitmap is no longer selected
  c->bits = static_cast<uint32_t*>(bits);
  c->width = width;
  c->height = height;
  return true;
}

int measure(const std::string& text) {
  menu_canvas_t* c = canvas();
  const std::wstring wide = platform::cp932_to_wide(text);
  SIZE size{};
  if (!c || !GetTextExtentPoint32W(c->dc.get(), wide.c_str(), static_cast<int>(wide.size()), &size))
    return static_cast<int>(text.size()) * 7;
  return size.cx;
}

void paint(const std::string& text, int x, int y, uint32_t colour, uint32_t* pixels, int width, int height) {
  menu_canvas_t* c = canvas();
  if (!c || width <= 0 || height <= 0 || !fit_bitmap(c, width, height)) return;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(uint32_t);
  std::memcpy(c->bits, pixels, bytes);
  SetTextColor(c->dc.get(), RGB(static_cast<BYTE>(colour >> 16), static_cast<BYTE>(colour >> 8),
                                static_cast<BYTE>(colour)));
  const std::wstring wide = platform::cp932_to_wide(text);
  if (ExtTextOutW(c->dc.get(), x, y, 0, nullptr, wide.c_str(), static_cast<UINT>(wide.size()), nullptr))
    std::memcpy(pixels, c->bits, bytes);
}

}  // namespace

void InstallMenuBarText() { platform::win32::SetMenuTextRenderer(measure, paint); }
