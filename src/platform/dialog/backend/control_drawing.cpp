// Owner-drawn statics and control colours: the device contexts the dialog
// procedure gets, and the brushes it answers with.
#include "platform/dialog/control_drawing.h"

#include <algorithm>
#include <utility>

#include "platform/dialog/backend/dialog_records.h"
#include "platform/dialog/backend/dialog_view.h"

namespace platform::dialog {
namespace {

// The record behind a device context handed out for one message.
struct paint_context_t {
  control_t* control = nullptr;
  COLORREF text = 0;
  COLORREF background = 0xFFFFFF;
  int mode = OPAQUE;
};

struct brush_t {
  COLORREF color;
};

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
  item.rcItem =
      RECT{0, 0, control->rect.right - control->rect.left, control->rect.bottom - control->rect.top};
  CallDialogProc(control->dialog, WM_DRAWITEM, static_cast<WPARAM>(control->id),
                 reinterpret_cast<LPARAM>(&item));
}

}  // namespace

BOOL InvalidateRect(HWND window, const RECT* /*rect*/, BOOL /*erase*/) {
  if (control_t* control = FindControl(window)) {
    if (OwnerDrawn(*control)) DrawItem(control);
    view::ControlChanged(control);
    return TRUE;
  }
  dialog_t* dialog = FindDialog(window);
  if (dialog == nullptr) return FALSE;
  std::vector<HWND> handles;
  for (auto& control : dialog->controls) handles.push_back(control->handle());
  for (HWND handle : handles)
    if (FindControl(handle) != nullptr) platform::dialog::InvalidateRect(handle, nullptr, FALSE);
  return TRUE;
}

BOOL SetDrawnPixels(HDC dc, const uint32_t* pixels, int width, int height, int stride) {
  paint_context_t* context = ContextOf(dc);
  if (context == nullptr || context->control == nullptr || pixels == nullptr || width < 0 || height < 0 ||
      stride < width)
    return FALSE;
  control_t& control = *context->control;
  const int w = control.rect.right - control.rect.left;
  const int h = control.rect.bottom - control.rect.top;
  if (w <= 0 || h <= 0) return FALSE;
  control.drawn.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  const int rows = std::min(h, height);
  const int columns = std::min(w, width);
  for (int y = 0; y < rows; ++y)
    std::copy_n(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride), columns,
                control.drawn.begin() + static_cast<ptrdiff_t>(y) * w);
  return TRUE;
}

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
  if (answer == 0) return colors;
  colors.answered = true;
  colors.text = context.text;
  colors.background = context.background;
  colors.mode = context.mode;
  colors.brush = reinterpret_cast<const brush_t*>(answer)->color;
  return colors;
}

std::vector<uint32_t> ControlPixels(HWND dialog, int id, int* width, int* height) {
  control_t* control = FindControl(FindDialog(dialog), id);
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
  if (control == nullptr || control->drawn.empty()) return {};
  if (width != nullptr) *width = control->rect.right - control->rect.left;
  if (height != nullptr) *height = control->rect.bottom - control->rect.top;
  return control->drawn;
}

}  // namespace platform::dialog

using platform::dialog::brush_t;

COLORREF SetTextColor(HDC dc, COLORREF color) {
  auto* context = reinterpret_cast<platform::dialog::paint_context_t*>(dc);
  if (context == nullptr) return 0;
  return std::exchange(context->text, color);
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
  auto* context = reinterpret_cast<platform::dialog::paint_context_t*>(dc);
  if (context == nullptr) return 0;
  return std::exchange(context->background, color);
}

int SetBkMode(HDC dc, int mode) {
  auto* context = reinterpret_cast<platform::dialog::paint_context_t*>(dc);
  if (context == nullptr) return 0;
  return std::exchange(context->mode, mode);
}

HBRUSH CreateSolidBrush(COLORREF color) { return reinterpret_cast<HBRUSH>(new brush_t{color}); }

BOOL DeleteBrush(HBRUSH brush) {
  if (brush == nullptr) return FALSE;
  delete reinterpret_cast<brush_t*>(brush);
  return TRUE;
}
