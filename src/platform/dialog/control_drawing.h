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

}  // namespace platform::dialog

// Device-independent bitmaps, as far as the dialogs draw them: 32 bits a
// pixel, uncompressed, top-down when the height is negative.
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
// During WM_DRAWITEM: copies `width` x `height` pixels from (source_x,
// source_y) of the bitmap to (x, y) on the control of `dc`, cut to the
// control's size. Only whole 32-bit BI_RGB bitmaps (start_scan 0, `lines`
// their height) with DIB_RGB_COLORS; returns the lines copied, 0 on failure.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int source_x, int source_y,
                      UINT start_scan, UINT lines, const void* bits, const BITMAPINFO* info, UINT use);
