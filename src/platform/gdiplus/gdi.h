// The GDI font calls the font code and the preset choice use: device
// contexts, fonts made from a LOGFONT with their text and outline metrics,
// and the enumeration of installed font families. Face names are CP932 bytes.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/base/gdi_font_types.h"
#include "platform/base/win_types.h"

struct HDC__;
using HDC = HDC__*;
struct HGDIOBJ__;
using HGDIOBJ = HGDIOBJ__*;
using HFONT = HGDIOBJ;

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
// Returns the previous object of that kind (null at first).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HFONT CreateFontIndirectA(const LOGFONTA* log_font);
BOOL DeleteObject(HGDIOBJ object);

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
