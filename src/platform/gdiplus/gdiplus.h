// GDI+ as the font code uses it: start-up, fonts made from a LOGFONT, string
// formats with measurable character ranges, measuring and drawing text,
// solid brushes and 16-bit bitmaps that can be locked for reading. Glyphs come
// from FreeType through the faces fontconfig maps the game's face names to.
// Everything runs on the main thread.
#pragma once

#include <cstdint>

#include "platform/base/gdi_font_types.h"
#include "platform/base/win_types.h"
#include "platform/gdiplus/gdi.h"

using REAL = float;
using ARGB = DWORD;
using LANGID = WORD;
using PixelFormat = INT;
using GraphicsState = UINT;

enum GpStatus : int32_t {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20,
  ProfileNotFound = 21,
};

enum Unit : int32_t {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6,
};

enum TextRenderingHint : int32_t {
  TextRenderingHintSystemDefault = 0,
  TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2,
  TextRenderingHintAntiAliasGridFit = 3,
  TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5,
};

constexpr PixelFormat PixelFormat16bppRGB565 = 0x00021005;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;

enum ImageLockMode : UINT {
  ImageLockModeRead = 1,
  ImageLockModeWrite = 2,
  ImageLockModeUserInputBuf = 4,
};

struct RectF {
  REAL X, Y, Width, Height;
};
struct Rect {
  INT X, Y, Width, Height;
};
struct CharacterRange {
  INT First, Length;
};
struct BitmapData {
  UINT Width;
  UINT Height;
  INT Stride;
  ::PixelFormat PixelFormat;
  void* Scan0;
  UINT_PTR Reserved;
};

struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
  void* NotificationHook;
  void* NotificationUnhook;
};

// Opaque objects.
struct GpFont;
struct GpGraphics;
struct GpStringFormat;
struct GpRegion;
struct GpBrush;
struct GpImage;
using GpSolidFill = GpBrush;
using GpBitmap = GpImage;

GpStatus GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

// Fonts. A font made from a LOGFONT is in world units; its size is the
// character (em) height in pixels.
GpStatus GdipCreateFontFromLogfontA(HDC dc, const LOGFONTA* log_font, GpFont** font);
GpStatus GdipDeleteFont(GpFont* font);
GpStatus GdipGetFontUnit(GpFont* font, Unit* unit);
GpStatus GdipGetFontSize(GpFont* font, REAL* size);
// The line spacing in pixels.
GpStatus GdipGetFontHeight(const GpFont* font, const GpGraphics* graphics, REAL* height);

GpStatus GdipCreateStringFormat(INT flags, LANGID language, GpStringFormat** format);
GpStatus GdipDeleteStringFormat(GpStringFormat* format);
GpStatus GdipSetStringFormatMeasurableCharacterRanges(GpStringFormat* format, INT count,
                                                      const CharacterRange* ranges);

// Graphics: of a window (measuring only) or of a bitmap.
GpStatus GdipCreateFromHWND(HWND window, GpGraphics** graphics);
GpStatus GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus GdipDeleteGraphics(GpGraphics* graphics);
GpStatus GdipSetTextRenderingHint(GpGraphics* graphics, TextRenderingHint hint);
GpStatus GdipSetPageUnit(GpGraphics* graphics, Unit unit);
GpStatus GdipSetPageScale(GpGraphics* graphics, REAL scale);
GpStatus GdipGraphicsClear(GpGraphics* graphics, ARGB color);
GpStatus GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus GdipFlush(GpGraphics* graphics, INT intention);

// Text. Layout rectangles start the first character 1/6 em right of their
// left edge; measured widths include that padding on both sides.
GpStatus GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                           const RectF* layout, const GpStringFormat* format, RectF* bounds,
                           INT* code_points_fitted, INT* lines_filled);
GpStatus GdipMeasureCharacterRanges(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                    const RectF* layout, const GpStringFormat* format, INT region_count,
                                    GpRegion** regions);
GpStatus GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                        const RectF* layout, const GpStringFormat* format, const GpBrush* brush);

GpStatus GdipCreateRegion(GpRegion** region);
GpStatus GdipDeleteRegion(GpRegion* region);
GpStatus GdipIsEmptyRegion(GpRegion* region, GpGraphics* graphics, BOOL* empty);
GpStatus GdipGetRegionBoundsI(GpRegion* region, GpGraphics* graphics, Rect* bounds);

GpStatus GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus GdipDeleteBrush(GpBrush* brush);

// Bitmaps own their pixels (scan0 must be null).
GpStatus GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                   GpBitmap** bitmap);
GpStatus GdipDisposeImage(GpImage* image);
GpStatus GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus GdipGetImageHeight(GpImage* image, UINT* height);
GpStatus GdipBitmapLockBits(GpBitmap* bitmap, const Rect* rect, UINT flags, PixelFormat format,
                            BitmapData* data);
GpStatus GdipBitmapUnlockBits(GpBitmap* bitmap, BitmapData* data);
