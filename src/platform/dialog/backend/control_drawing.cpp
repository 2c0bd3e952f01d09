// Owner-drawn statics and control colours: the device contexts the dialog
// procedure gets, and the brushes it answers with.
#include "platform/dialog/control_drawing.h"

#include <algorithm>
#include <utility>

#include "platform/dialog/backend/dialog_records.h"
#include "platform/dialog/backend/dialog_view.h"
#include "platform/dialog/headless_driver.h"
#include "platform/gdiplus/backend/foreign_dc.h"

namespace platform::dialog {
namespace {

// The record behind a device context handed out for one message.
struct paint_context_t {
  control_t* control = nullptr;
  // Black on opaque white is what a dialog procedure that sets nothing ends up with.
  COLORREF text = 0;
  COLORREF background = 0xFFFFFF;
  int mode = OPAQUE;
};

struct brush_t {
  COLORREF color;
};

// An unchecked cast. The contexts are locals of DrawItem and QueryControlColors, so an HDC is
// valid only while the message it came with is being handled.
paint_context_t* ContextOf(HDC dc) { return reinterpret_cast<paint_context_t*>(dc); }

bool OwnerDrawn(const control_t& control) {
  return (control.control_kind == control_kind_t::picture ||
          control.control_kind == control_kind_t::static_text) &&
         (control.style & SS_TYPEMASK) == SS_OWNERDRAW;
}

void DrawItem(control_t* control) {
  paint_context_t context{control};
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_STATIC;
  item.CtlID = static_cast<UINT>(control->id);
  item.itemAction = ODA_DRAWENTIRE;
  item.hwndItem = control->handle();
  item.hDC = reinterpret_cast<HDC>(&context);
  // In the control's own coordinates: a control at (10, 20) to (110, 60) is given (0, 0, 100, 40).
  item.rcItem =
      RECT{0, 0, control->rect.right - control->rect.left, control->rect.bottom - control->rect.top};
  CallDialogProc(control->dialog, WM_DRAWITEM, static_cast<WPARAM>(control->id),
                 reinterpret_cast<LPARAM>(&item));
}

}  // namespace

// Draws at once instead of queueing a paint, and the whole control, as the rectangle is ignored. A
// dialog's handle refreshes its controls one by one.
BOOL InvalidateRect(HWND window, const RECT* /*rect*/, BOOL /*erase*/) {
  if (control_t* control = FindControl(window)) {
    // Drawing comes first so that the view is told once the new pixels are in place.
    if (OwnerDrawn(*control)) DrawItem(control);
    view::ControlChanged(control);
    return TRUE;
  }
  dialog_t* dialog = FindDialog(window);
  if (dialog == nullptr) return FALSE;
  // WM_DRAWITEM runs the dialog procedure, which may add or remove controls. Walking copied
  // handles and looking each up again avoids iterating a list that changes.
  std::vector<HWND> handles;
  for (auto& control : dialog->controls) handles.push_back(control->handle());
  for (HWND handle : handles)
    if (FindControl(handle) != nullptr) platform::dialog::InvalidateRect(handle, nullptr, FALSE);
  return TRUE;
}

}  // namespace platform::dialog

// Copies from a whole 32-bit uncompressed bitmap, unscaled, into the control's `drawn` pixels;
// other formats and partial scan ranges return 0 and draw nothing.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int source_x, int source_y,
                      UINT start_scan, UINT lines, const void* bits, const BITMAPINFO* info, UINT use) {
  using namespace platform::dialog;
  paint_context_t* context = ContextOf(dc);
  if (context == nullptr || context->control == nullptr || bits == nullptr || info == nullptr ||
      use != DIB_RGB_COLORS)
    return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  const int64_t bitmap_width = header.biWidth;
  // Widened before the sign change, since the lowest 32-bit height has no positive counterpart.
  const int64_t bitmap_height = header.biHeight < 0 ? -int64_t{header.biHeight} : int64_t{header.biHeight};
  if (header.biBitCount != 32 || header.biCompression != BI_RGB || bitmap_width <= 0 || bitmap_height <= 0 ||
      start_scan != 0 || lines != bitmap_height)
    return 0;
  control_t& control = *context->control;
  const int w = control.rect.right - control.rect.left;
  const int h = control.rect.bottom - control.rect.top;
  if (w <= 0 || h <= 0) return 0;
  // Cleared only when the size changes, so several calls can build up one picture.
  if (control.drawn.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
    control.drawn.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  const auto* pixels = static_cast<const uint32_t*>(bits);
  const bool top_down = header.biHeight < 0;
  for (int64_t row = 0; row < static_cast<int64_t>(height); ++row) {
    const int64_t to_y = y + row, from_y = source_y + row;
    // Rows and columns outside the control or the bitmap are skipped one at a time; 64-bit sums
    // keep large offsets from wrapping.
    if (to_y < 0 || to_y >= h || from_y < 0 || from_y >= bitmap_height) continue;
    // Bottom-up bitmaps store the last row first: of 4 rows, the top one (0) is stored row 3.
    const int64_t stored_row = top_down ? from_y : bitmap_height - 1 - from_y;
    for (int64_t column = 0; column < static_cast<int64_t>(width); ++column) {
      const int64_t to_x = x + column, from_x = source_x + column;
      if (to_x < 0 || to_x >= w || from_x < 0 || from_x >= bitmap_width) continue;
      control.drawn[static_cast<size_t>(to_y * w + to_x)] = pixels[stored_row * bitmap_width + from_x];
    }
  }
  return static_cast<int>(lines);
}

namespace platform::dialog {

control_colors_t QueryControlColors(HWND window) {
  control_colors_t colors;
  control_t* control = FindControl(window);
  if (control == nullptr) return colors;
  const bool asks =
      control->control_kind == control_kind_t::static_text ||
      (control->control_kind == control_kind_t::edit && (control->read_only || !control->enabled));
  if (!asks) return colors;
  paint_context_t context{control};
  const INT_PTR answer = CallDialogProc(control->dialog, WM_CTLCOLORSTATIC,
                                        reinterpret_cast<WPARAM>(&context), reinterpret_cast<LPARAM>(window));
  // A zero answer also drops any colours the procedure set on the context.
  if (answer == 0) return colors;
  colors.answered = true;
  colors.text = context.text;
  colors.background = context.background;
  colors.mode = context.mode;
  // The answer must be a brush from CreateSolidBrush. Its colour is copied and the brush stays the
  // dialog's to delete.
  colors.brush = reinterpret_cast<const brush_t*>(answer)->color;
  return colors;
}

std::vector<uint32_t> ControlPixels(HWND dialog, int id, int* width, int* height) {
  control_t* control = FindControl(FindDialog(dialog), id);
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  // An empty `drawn` means no picture yet; the sizes then stay at the zeros set above.
  if (control == nullptr || control->drawn.empty()) return {};
  if (width != nullptr) *width = control->rect.right - control->rect.left;
  if (height != nullptr) *height = control->rect.bottom - control->rect.top;
  return control->drawn;
}

}  // namespace platform::dialog

using platform::dialog::brush_t;

namespace {

// The colour calls of the GDI face on the contexts handed out here.
COLORREF SetContextTextColor(HDC dc, COLORREF color) {
  // Returning the old value, as GDI does, lets the caller restore it.
  return std::exchange(reinterpret_cast<platform::dialog::paint_context_t*>(dc)->text, color);
}

COLORREF SetContextBkColor(HDC dc, COLORREF color) {
  return std::exchange(reinterpret_cast<platform::dialog::paint_context_t*>(dc)->background, color);
}

int SetContextBkMode(HDC dc, int mode) {
  return std::exchange(reinterpret_cast<platform::dialog::paint_context_t*>(dc)->mode, mode);
}

// The constant matters only for its initialiser, which registers the three calls during static
// initialisation, in the order text, background, mode.
const bool kContextCallsRegistered = [] {
  platform::gdiplus::SetForeignDcCalls({SetContextTextColor, SetContextBkColor, SetContextBkMode});
  return true;
}();

}  // namespace

// Each brush is a heap object that DeleteBrush must free.
HBRUSH CreateSolidBrush(COLORREF color) { return reinterpret_cast<HBRUSH>(new brush_t{color}); }

BOOL DeleteBrush(HBRUSH brush) {
  if (brush == nullptr) return FALSE;
  delete reinterpret_cast<brush_t*>(brush);
  return TRUE;
}
