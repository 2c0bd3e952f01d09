// The common font dialog: a face list (1136), a style list (1137), a size
// list (1138) and a script list (1140) with OK and cancel, shown by the
// dialog layer like any other dialog (GTK with a display, in memory without
// one, where a modal driver answers it). A hook procedure sees its messages
// first, as the system's dialog lets it, and may post messages to it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/gdi_font_types.h"
#include "platform/dialog/dialog.h"

using LPCFHOOKPROC = UINT_PTR (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

struct CHOOSEFONTA {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LOGFONTA* lpLogFont;
  INT iPointSize;
  DWORD Flags;
  DWORD rgbColors;
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  HINSTANCE hInstance;
  LPSTR lpszStyle;
  WORD nFontType;
  WORD reserved;
  INT nSizeMin;
  INT nSizeMax;
};

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_ENABLEHOOK = 0x00000008;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_SCRIPTSONLY = 0x00000400;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
constexpr DWORD CF_SCALABLEONLY = 0x00020000;
constexpr DWORD CF_TTONLY = 0x00040000;
constexpr DWORD CF_SELECTSCRIPT = 0x00400000;
constexpr DWORD CF_NOVERTFONTS = 0x01000000;

// Control ids of the dialog.
constexpr int kFontFaceList = 1136;
constexpr int kFontStyleList = 1137;
constexpr int kFontSizeList = 1138;
constexpr int kFontScriptList = 1140;

// Runs the dialog modally. TRUE with *lpLogFont set to the choice (face,
// weight, italic; the height of the chosen size when the size list is
// enabled); FALSE when cancelled or when the structure is unusable.
BOOL ChooseFontA(CHOOSEFONTA* choose);

namespace platform::dialog {

// Queues a message for a dialog; it reaches the dialog's procedure once the
// message being handled now is done (the font dialog delivers its own).
BOOL PostDialogMessage(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Delivers what is queued for `dialog` (every dialog when null).
void DeliverPostedDialogMessages(HWND dialog);

// The faces the dialog lists (code page 932), in order: by default the
// installed families that cover Japanese, without vertical ("@") names.
// Tests set their own list; an empty function restores the default.
using font_face_source_t = std::function<std::vector<std::string>()>;
void SetFontFaceSource(font_face_source_t source);

}  // namespace platform::dialog
