// The GDI calls the font code, the preset choice and the drawn menu bar use:
// device contexts, fonts made from a LOGFONT with their text and outline
// metrics, the enumeration of installed font families, and text measured and
// drawn into 32-bit DIB sections. Face names are CP932 bytes. Main thread only.
#pragma once

#include <cstdint>

#include "platform/base/gdi_font_types.h"
#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"

struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HFONT = HGDIOBJ;
using HBITMAP = HGDIOBJ;

// 0x00BBGGRR.
using COLORREF = DWORD;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | static_cast<COLORREF>(g) << 8 | static_cast<COLORREF>(b) << 16;
}

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Device-independent bitmaps as this layer takes them: 32 bits a pixel,
// uncompressed, top-down when the height is negative.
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

// Character sets.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;

// Weights.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

// tmPitchAndFamily bits. TMPF_FIXED_PITCH set means a variable-pitch font.
constexpr BYTE TMPF_FIXED_PITCH = 0x01;
constexpr BYTE TMPF_VECTOR = 0x02;
constexpr BYTE TMPF_TRUETYPE = 0x04;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;

struct PANOSE {
  BYTE bFamilyType, bSerifStyle, bWeight, bProportion, bContrast, bStrokeVariation, bArmStyle, bLetterform,
      bMidline, bXHeight;
};

// The outline metrics as the 32-bit system lays them out; the four name
// fields are byte offsets from the start of the record.
struct OUTLINETEXTMETRICA {
  UINT otmSize;
  TEXTMETRICA otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  INT otmsCharSlopeRise;
  INT otmsCharSlopeRun;
  INT otmItalicAngle;
  UINT otmEMSquare;
  INT otmAscent;
  INT otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  LONG otmrcFontBox[4];
  INT otmMacAscent;
  INT otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  LONG otmptSubscriptSize[2];
  LONG otmptSubscriptOffset[2];
  LONG otmptSuperscriptSize[2];
  LONG otmptSuperscriptOffset[2];
  UINT otmsStrikeoutSize;
  INT otmsStrikeoutPosition;
  INT otmsUnderscoreSize;
  INT otmsUnderscorePosition;
  DWORD otmpFamilyName;
  DWORD otmpFaceName;
  DWORD otmpStyleName;
  DWORD otmpFullName;
};
static_assert(sizeof(OUTLINETEXTMETRICA) == 212);

// A screen or window device context; released with ReleaseDC.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
// A memory device context (whatever `dc`); freed with DeleteDC.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Returns the previous object of that kind (null at first).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HFONT CreateFontIndirectA(const LOGFONTA* log_font);
// A bitmap whose pixels the caller reads and writes at *bits (BGRA bytes,
// rows as the header orders them, no padding at 32 bits). Only 32-bit BI_RGB
// with DIB_RGB_COLORS and no section; null otherwise.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// A font selected into a context leaves it; a selected bitmap does not go.
BOOL DeleteObject(HGDIOBJ object);

// Each returns the previous value. They also take the device contexts other
// layers hand out (a dialog's painting).
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);

// Width (whole-pixel advances) and height (ascent plus descent) of text in
// the selected font.
BOOL GetTextExtentPoint32W(HDC dc, const wchar_t* text, int count, SIZE* size);
// Draws text with its cell's top left at (x, y) into the DIB section selected
// into `dc`, antialiased in the text colour over what is there; the pixels it
// touches become opaque (alpha byte 0xFF). ETO_OPAQUE fills `rect` with the background colour first;
// ETO_CLIPPED keeps the drawing inside `rect`. `dx` is not supported (null).
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT count,
                 const INT* dx);

// Metrics of the font selected into `dc` (the system's default when none).
BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
// With a null buffer or a size below the record, returns the size needed;
// otherwise fills the record followed by its names and returns the size. 0 on
// failure.
UINT GetOutlineTextMetricsA(HDC dc, UINT size, OUTLINETEXTMETRICA* metrics);

// Calls `proc` once per installed family that matches the LOGFONT's face name
// (every family when it is empty). Returns the last value `proc` returned (1
// when it was never called).
int EnumFontFamiliesExA(HDC dc, const LOGFONTA* log_font, FONTENUMPROCA proc, LPARAM user, DWORD flags);
