// Controls the dialog procedure paints or colours itself: owner-drawn
// statics (SS_OWNERDRAW; WM_DRAWITEM to the dialog) and statics and
// read-only edits whose colours the dialog answers (WM_CTLCOLORSTATIC).
// The device context handed out lives only while the message is handled.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/gdiplus/gdi.h"

constexpr DWORD SS_OWNERDRAW = 0x0000000D;
constexpr DWORD SS_TYPEMASK = 0x0000001F;
constexpr UINT ODT_STATIC = 5;
constexpr UINT ODA_DRAWENTIRE = 0x0001;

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

// SetTextColor, SetBkColor and SetBkMode (platform/gdiplus/gdi.h) also work
// on a device context handed out with WM_CTLCOLORSTATIC.
// A solid brush of one colour; freed with DeleteBrush.
HBRUSH CreateSolidBrush(COLORREF color);
BOOL DeleteBrush(HBRUSH brush);

namespace platform::dialog {

// Repaints a control: an owner-drawn static gets WM_DRAWITEM at once, any
// other control asks its colours again. A dialog repaints every control.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);

}  // namespace platform::dialog

// During WM_DRAWITEM: copies `width` x `height` pixels from (source_x,
// source_y) of the bitmap to (x, y) on the control of `dc`, cut to the
// control's size. Only whole 32-bit BI_RGB bitmaps (start_scan 0, `lines`
// their height) with DIB_RGB_COLORS; returns the lines copied, 0 on failure.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int source_x, int source_y,
                      UINT start_scan, UINT lines, const void* bits, const BITMAPINFO* info, UINT use);
