/*
 * Runs the dialog that moves the message text up or down for the current face, with a live preview
 * beside the default font. PositionDialogProc passes each message to a helper; the number box
 * holds the offset in hundredths, EditedOffset turns it into a fraction, and DrawPositionPreview
 * draws from that fraction before anything is saved. Two file-wide variables guard the box:
 * g_ready keeps the program's own changes from being checked as typing, and g_last_valid is the
 * text put back after a bad entry. OnOk alone writes the offset and reloads the font.
 */
#include "app/settings/message_position.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/app_globals.h"
#include "app/settings/message_font.h"
#include "app/settings/settings_dialog.h"
#include "platform/dialog/beep.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/up_down.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/base/text_codec.h"
#include "plib/registry.h"

namespace dlg = platform::dialog;

// Held as UTF-8 and converted before drawing, not passed to GDI+ as it is.
const char kFontSampleText[] = "Aaあぁアァ亜宇＿";

namespace {

// These numbers must match the rows of template 258.
constexpr int kFaceBox = 1065;
constexpr int kDefaultFace = 1172;
constexpr int kPreview = 1171;
constexpr int kOffsetBox = 1166;
constexpr int kSpinner = 1167;
constexpr int kBuiltIn = 1170;

// Process-wide, meaningful only while the dialog is open.
bool g_ready = false;
// The last box text that passed IsOffsetText; OnOffsetUpdate restores it.
std::string g_last_valid;

constexpr page_tip_t kTips[] = {
    {1170, "メッセージウィンドウに表示する文字の縦方向の位置を標準設定に戻します。"},
    {1166,
     "メッセージウィンドウに表示する文字の縦方向の位置を調整します。\r\n次のメッセージから有効になります。"},
    {1167,
     "メッセージウィンドウに表示する文字の縦方向の位置を調整します。\r\n次のメッセージから有効になります。"},
};

// The buffer has room for the closing zero and starts zeroed, so a box with no text gives an empty
// string.
std::string Text(HWND dialog, int id, int limit) {
  std::vector<char> buffer(static_cast<size_t>(limit) + 1, '\0');
  GetDlgItemTextA(dialog, id, buffer.data(), limit + 1);
  return buffer.data();
}

// The box takes three typed characters, but the dialog itself may put any
// offset of the range there (as the spinner does).
void SetOffsetText(HWND dialog, int32_t value) {
  // With g_ready off, the EN_UPDATE caused by SetDlgItemInt is ignored. A limit of 0 lifts the
  // three-character limit, since a value such as -250 needs four. g_last_valid is read back before
  // the checks resume, so a bad key typed next restores this value.
  g_ready = false;
  SendDlgItemMessageA(dialog, kOffsetBox, EM_LIMITTEXT, 0, 0);
  SetDlgItemInt(dialog, kOffsetBox, static_cast<UINT>(value), TRUE);
  SendDlgItemMessageA(dialog, kOffsetBox, EM_LIMITTEXT, 3, 0);
  g_last_valid = Text(dialog, kOffsetBox, 64);
  g_ready = true;
}

void Repaint(HWND dialog) { dlg::InvalidateRect(GetDlgItem(dialog, kPreview), nullptr, FALSE); }

// The GDI+ drawing of one font sample at (x, y): the layout origin moves
// left by half the measured width and down by the face's alignment against
// the glyph fonts' reference face (as the message window draws it) and by
// the offset.
void DrawFontSample(GpGraphics* graphics, GpBrush* brush, int x, int y, const D3DFontDesc& record) {
  // The sample is drawn a tenth larger than the message font, rounded down: a height of 24 gives
  // 26. PreviewGuideLines uses the same factor, so the two must change together.
  const int b = static_cast<int>(1.1 * MessageFontHeight);
  LOGFONTA font = record.log_font;
  font.lfHeight = b;
  font.lfQuality = 4;  // ANTIALIASED_QUALITY
  // The metrics are taken as the glyph fonts take them: with a width.
  D3DFontDesc measured = record;
  measured.log_font = font;
  // A width of 0 is replaced by half the height, 13 for a height of 26, and never less than 1.
  if (measured.log_font.lfWidth == 0) measured.log_font.lfWidth = std::max(b / 2, 1);
  const int alignment = D3DFont::BaselineOffset(measured);
  // For a LOGFONT a positive height means the whole cell and a negative one the characters alone.
  // The measurement above needs the first, the drawing the second.
  font.lfHeight = -b;  // the character height
  GpFont* made = nullptr;
  if (GdipCreateFontFromLogfontA(nullptr, &font, &made) != Ok || made == nullptr) return;
  GpStringFormat* format = nullptr;
  GdipCreateStringFormat(0, 0, &format);
  // Converted once and kept for later calls. The trip through CP932 limits the sample to
  // characters of that code page.
  static const std::wstring text = platform::cp932_to_wide(platform::utf8_to_cp932(kFontSampleText));
  const WCHAR* chars = text.c_str();
  const INT length = static_cast<INT>(text.size());
  RectF layout{0, 0, 10000, 10000};
  RectF bounds{};
  GdipMeasureString(graphics, chars, length, made, &layout, format, &bounds, nullptr, nullptr);
  // The offset is a fraction of the sample height: 26 * 0.25 = 6.5 becomes 6 pixels. Positive
  // values move the text down, negative ones up.
  const int shift = record.shift == 0.0f ? 0 : static_cast<int>(static_cast<float>(b) * record.shift);
  RectF at{static_cast<REAL>(x - static_cast<int>(bounds.Width * 0.5f)), static_cast<REAL>(y + alignment + shift),
           10000, 10000};
  GdipDrawString(graphics, chars, length, made, &at, format, brush);
  GdipDeleteStringFormat(format);
  GdipDeleteFont(made);
}

void DrawPreview(const DRAWITEMSTRUCT& item, HWND dialog) {
  const RECT& r = item.rcItem;
  // Uses the offset now in the box, so the preview follows typing before OK is pressed.
  const std::vector<uint32_t> pixels =
      DrawPositionPreview(r.right - r.left, r.bottom - r.top, EditedOffset(dialog));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = r.right - r.left;
  // A negative height marks the rows as running from top to bottom, the order in which
  // DrawPositionPreview fills them.
  info.bmiHeader.biHeight = -(r.bottom - r.top);  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  const auto width = static_cast<DWORD>(r.right - r.left), height = static_cast<DWORD>(r.bottom - r.top);
  SetDIBitsToDevice(item.hDC, 0, 0, width, height, 0, 0, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
}

void Initialise(HWND dialog) {
  const float scale = SettingsHooks.screen_scale ? SettingsHooks.screen_scale() : 1.0f;
  const int wanted = static_cast<int>(427.0f * scale);
  HWND preview = GetDlgItem(dialog, kPreview);
  RECT client{};
  dlg::GetClientRect(preview, &client);
  // The preview is only ever widened. At scale 1 the target is 427 pixels; with a client width of
  // 400, d is 27, and the dialog and preview grow by 27 while the default face name and both
  // buttons move right by 27. When d is 0 or less the layout stays as it is.
  const int d = wanted - (client.right - client.left);
  if (d > 0) {
    RECT outer{};
    dlg::GetWindowRect(dialog, &outer);
    dlg::SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + d, outer.bottom - outer.top,
                      SWP_NOMOVE | SWP_NOZORDER);
    RECT rect = ControlClientRect(dialog, kPreview);
    dlg::SetWindowPos(preview, nullptr, 0, 0, rect.right - rect.left + d, rect.bottom - rect.top,
                      SWP_NOMOVE | SWP_NOZORDER);
    for (int id : {kDefaultFace, IDOK, IDCANCEL}) {
      const RECT at = ControlClientRect(dialog, id);
      dlg::SetWindowPos(GetDlgItem(dialog, id), nullptr, at.left + d, at.top, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER);
    }
  }
  g_ready = false;
  const char* face = MessageFontRecord.log_font.lfFaceName;
  SetDlgItemTextA(dialog, kFaceBox, face);
  SetDlgItemTextA(dialog, kDefaultFace, DefaultMessageFont().log_font.lfFaceName);
  // The range is given with 999 as the lower bound and -999 as the upper. By the up-down control's
  // rule a reversed range makes the up arrow lower the number, and a lower number draws the text
  // higher.
  SendDlgItemMessageA(dialog, kSpinner, UDM_SETRANGE32, static_cast<WPARAM>(999), -999);
  SendDlgItemMessageA(dialog, kOffsetBox, EM_LIMITTEXT, 3, 0);
  SetOffsetText(dialog, FaceOffsetHundredths(face, true));
  Repaint(dialog);
  AttachPageTips(dialog, kTips);
}

// An optional minus and decimal digits (or nothing).
bool IsOffsetText(const std::string& text) {
  // An empty text and a lone minus both pass, so that "-12" can be typed one character at a time.
  // Until a digit follows, EditedOffset reads such a text as 0 and OnOk refuses it.
  const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(first), text.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

void OnOffsetUpdate(HWND dialog) {
  const std::string text = Text(dialog, kOffsetBox, 64);
  if (IsOffsetText(text)) {
    g_last_valid = text;
  } else {
    // Putting the old text back raises EN_UPDATE again, so the check is switched off meanwhile.
    // The caret steps back over the refused character: typing "a" into "12" after the 1 gives
    // "1a2" with the caret at 2, and the restored "12" gets it at 1.
    g_ready = false;
    DWORD start = 0, end = 0;
    SendDlgItemMessageA(dialog, kOffsetBox, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end));
    const DWORD from = start > 0 ? start - 1 : 0;
    SetDlgItemTextA(dialog, kOffsetBox, g_last_valid.c_str());
    SendDlgItemMessageA(dialog, kOffsetBox, EM_SETSEL, from, start == end ? from : end);
    g_ready = true;
    Repaint(dialog);
    MessageBeep(MB_ICONHAND);
  }
  Repaint(dialog);
}

void OnBuiltIn(HWND dialog) {
  const std::string text = SettingsText("標準設定に戻しますか？");
  const std::string caption = SettingsText("確認");
  // MB_DEFBUTTON2 puts the focus on No, so a stray Enter changes nothing.
  if (MessageBoxA(dialog, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
      IDYES) {
    // FALSE asks for the face's offset without the stored one. It goes into the box alone; the
    // registry changes when OK is pressed.
    SetOffsetText(dialog, FaceOffsetHundredths(MessageFontRecord.log_font.lfFaceName, false));
    Repaint(dialog);
  }
}

void OnOk(HWND dialog) {
  BOOL translated = FALSE;
  int32_t value = static_cast<int32_t>(GetDlgItemInt(dialog, kOffsetBox, &translated, TRUE));
  // Text that is no number, such as an empty box, leaves the dialog open with nothing saved.
  if (!translated) {
    MessageBeep(MB_ICONHAND);
    return;
  }
  value = std::clamp(value, -999, 999);
  const char* face = MessageFontRecord.log_font.lfFaceName;
  // An offset equal to the face's own is stored by deleting the value, so nothing is kept for that
  // face. Otherwise hundredths become a fraction: 25 is written as 0.25.
  if (value == FaceOffsetHundredths(face, false))
    DeleteRegistryValue(kSharedRegistryRoot, "v1_font", face);
  else
    WriteSharedFontValue(face, static_cast<float>(value) / 100.0f);
  // Must come after the registry change, since it reads the offset back from there into
  // MessageFontRecord.
  LoadMessageFont();
  EndDialog(dialog, 1);
}

}  // namespace

// Centres a band of the sample height in the client area. With a client height of 60 and a text
// height of 24, t is 26, the lower line is 30 + 13 = 43 and the upper one 43 - 26 = 17.
preview_lines_t PreviewGuideLines(const RECT& client, int text_height) {
  const int h = client.bottom - client.top;
  const int t = static_cast<int>(1.1 * text_height);
  const int lower = client.top + h / 2 + t / 2;
  return {lower, lower - t};
}

// Text that does not parse counts as no offset, and numbers are held to -999 to 999, so the result
// lies between -9.99 and 9.99.
float EditedOffset(HWND dialog) {
  BOOL translated = FALSE;
  const auto value = static_cast<int32_t>(GetDlgItemInt(dialog, kOffsetBox, &translated, TRUE));
  if (!translated) return 0.0f;
  return static_cast<float>(std::clamp(value, -999, 999)) / 100.0f;
}

// Returns width * height pixels by rows from the top, or an empty vector when the size is not
// positive or the bitmap cannot be made or locked.
std::vector<uint32_t> DrawPositionPreview(int width, int height, float edited_offset) {
  std::vector<uint32_t> pixels;
  if (width <= 0 || height <= 0) return pixels;
  GpBitmap* bitmap = nullptr;
  // The GDI+ layer draws into 16-bit bitmaps; the control takes 32-bit pixels.
  if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat16bppRGB565, nullptr, &bitmap) != Ok)
    return pixels;
  GpGraphics* graphics = nullptr;
  GdipGetImageGraphicsContext(bitmap, &graphics);
  GpSolidFill* black = nullptr;
  GpSolidFill* red = nullptr;
  GdipCreateSolidFill(0xFF000000, &black);
  GdipCreateSolidFill(0xFFFF0000, &red);
  if (graphics != nullptr) {
    GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAlias);
    GdipSetPageUnit(graphics, UnitPixel);
    GdipSetPageScale(graphics, 1.0f);
    GdipGraphicsClear(graphics, 0xFFFFFFFF);
    const RECT client{0, 0, width, height};
    const preview_lines_t lines = PreviewGuideLines(client, MessageFontHeight);
    // The default font goes in the right half and the edited one in the left, both from the same
    // upper line, so their heights can be compared.
    DrawFontSample(graphics, black, 3 * width / 4, lines.upper, DefaultMessageFont());
    // Works on a copy, so the message window's record keeps its saved offset until OK.
    D3DFontDesc edited = MessageFontRecord;
    edited.shift = edited_offset;
    DrawFontSample(graphics, black, width / 4, lines.upper, edited);
    // Drawn after the text so the lines stay visible across it; a line outside the bitmap is
    // skipped.
    for (int y : {lines.lower, lines.upper})
      if (y >= 0 && y < height) GdipFillRectangleI(graphics, red, 0, y, width, 1);
    GdipFlush(graphics, 0);
  }
  BitmapData data{};
  const Rect all{0, 0, width, height};
  if (GdipBitmapLockBits(bitmap, &all, ImageLockModeRead, PixelFormat16bppRGB565, &data) == Ok) {
    pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
      // Rows are found by Stride, because a bitmap row may be padded beyond two bytes a pixel.
      const auto* row = static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
      for (int x = 0; x < width; ++x) {
        const uint32_t p = static_cast<uint32_t>(row[2 * x]) | static_cast<uint32_t>(row[2 * x + 1]) << 8;
        // Splits the 5, 6 and 5 bit channels and widens each to 8 bits by repeating its top bits
        // below, so that full stays full: 31 becomes 248 | 7 = 255, and 63 becomes 252 | 3 = 255.
        const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
            0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
      }
    }
    GdipBitmapUnlockBits(bitmap, &data);
  }
  if (black) GdipDeleteBrush(black);
  if (red) GdipDeleteBrush(red);
  if (graphics) GdipDeleteGraphics(graphics);
  GdipDisposeImage(bitmap);
  return pixels;
}

// The dialog ends with 1 when the offset was saved and with 2 when it was cancelled or closed.
INT_PTR PositionDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      Initialise(dialog);
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == kOffsetBox && HIWORD(wparam) == EN_UPDATE) {
        // The box also reports changes made by the program itself, and those are passed over while
        // g_ready is off.
        if (g_ready) OnOffsetUpdate(dialog);
      } else if (id == kBuiltIn) {
        OnBuiltIn(dialog);
        dlg::SetFocus(GetDlgItem(dialog, kOffsetBox));
      } else if (id == IDOK) {
        OnOk(dialog);
      } else if (id == IDCANCEL) {
        EndDialog(dialog, 2);
      }
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(dialog, 2);
      return TRUE;
    case WM_DESTROY:
      // Box notifications that arrive while the window is being taken down are ignored from here
      // on.
      g_ready = false;
      return FALSE;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (item == nullptr || item->CtlID != static_cast<UINT>(kPreview)) return FALSE;
      DrawPreview(*item, dialog);
      return TRUE;
    }
    default:
      return FALSE;
  }
}
