// Controls the dialog procedure paints or colours itself: owner-drawn
// statics (SS_OWNERDRAW; WM_DRAWITEM to the dialog) and statics and
// read-only edits whose colours the dialog answers (WM_CTLCOLORSTATIC).
// The device context handed out lives only while the message is handled.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dialog/dialog.h"

using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}

constexpr DWORD SS_OWNERDRAW = 0x0000000D;
constexpr DWORD SS_TYPEMASK = 0x0000001F;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};

// On a device context handed out with WM_CTLCOLORSTATIC; each returns the
// previous value.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
// A solid brush of one colour; freed with DeleteBrush.
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteBrush(HBRUSH brush);

namespace platform::dialog {

// Repaints a control: an owner-drawn static gets WM_DRAWITEM at once, any
// other control asks its colours again. A dialog repaints every control.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

// During WM_DRAWITEM: puts the drawing (0xAARRGGBB, `stride` pixels a row)
// on the control of `dc`, cut to the control's size.
BOOL SetDrawnPixels(HDC dc, const uint32_t* pixels, int width, int height, int stride);

// What a control shows after its dialog answered WM_CTLCOLORSTATIC (a
// static text, or an edit that is read-only or disabled).
struct control_colors_t {
  bool answered = false;  // the procedure returned a brush
  COLORREF text = 0;
  COLORREF background = 0;
  int mode = OPAQUE;
  COLORREF brush = 0;  // the returned brush's colour
};
control_colors_t QueryControlColors(HWND control);

// The pixels of an owner-drawn control's last drawing (empty before one).
std::vector<uint32_t> ControlPixels(HWND dialog, int id, int* width, int* height);

}  // namespace platform::dialog
