// What the program's dialogs share: balloon tips on controls, pages placed
// over a tab control, combo box drop-down widths, the display scale, fonts
// held for one control, and the support mail. Dialog and control handles are the dialog layer's.
#pragma once

#include <string>

#include "platform/dialog/dialog.h"
#include "platform/gdiplus/gdi.h"

// The record a control with a balloon tip keeps as its user data.
struct balloon_tip_t {
  int32_t enabled = 1;
  WNDPROC previous = nullptr;
  bool shown = false;  // the tip window exists
  std::string text;    // code page 932
};

// Attaches a balloon tip with `text` (code page 932). A control that has one
// already keeps its record (and its first text).
void AttachBalloonTip(HWND control, const char* text);
// The procedure of controls with a balloon tip: WM_DESTROY puts the previous
// procedure back and frees the record; every message then reaches the
// previous procedure. The view shows the tip on hover while "BalloonEnable"
// is on.
LRESULT BalloonTipProc(HWND control, UINT message, WPARAM wparam, LPARAM lparam);

// Moves a page made inside a tab control to the tab control's dialog, at
// the same screen position (no resize). The themed tab background is the
// view's own, so nothing more is needed.
void PlaceThemedPage(HWND page);

// Widens a combo box's drop-down list to its widest item plus a scroll bar,
// never narrowing it. Returns the result of the last message sent.
LRESULT FitComboDropWidth(HWND combo);

struct dpi_scale_t {
  float x = 1.0f;
  float y = 1.0f;
};
// The display's dots per inch over 96 in each axis; (1, 1) without a display.
dpi_scale_t GetDpiScale(HWND window);

// A font made for one dialog control and handed to it with WM_SETFONT. The
// holder owns the font: giving it another control, or releasing it, takes
// the font back from the control (when that still exists) and deletes it.
class PageFontHolder {
 public:
  // Releases what was held; when `control` exists, makes `log_font` with
  // its height replaced by `height` times the control's vertical DPI scale
  // (integer part) and sends it to the control without redrawing.
  void Attach(HWND control, const LOGFONTA& log_font, float height);
  void Release();

  HWND control() const { return control_; }
  HFONT font() const { return font_; }
  // The description the font was made from.
  const LOGFONTA& log_font() const { return log_font_; }

 private:
  HWND control_ = nullptr;
  HFONT font_ = nullptr;
  LOGFONTA log_font_{};
};

// The address support mail goes to.
extern const char kSupportMailAddress[];

// The mail link: "mailto:" with the address, the subject (the product
// description and ":サポート依頼") and the body that asks for a paste.
std::string SupportMailLink();
// The text put on the clipboard: the log, followed by "support.txt" when
// both load; the log alone without "support.txt"; empty without a log.
std::string SupportMailClipboardText();
// Empties the clipboard, puts the report there (when there is one) and
// opens the mail with the desktop's handler.
void SendSupportMail(HWND owner);
