// Dialog boxes and message boxes with the system's calling contract. A dialog
// is made from a template of our own (registered by resource id), its
// procedure receives the usual dialog messages (WM_INITDIALOG, WM_COMMAND with
// the BN_/CBN_/EN_ notifications, WM_NOTIFY, WM_HSCROLL, WM_TIMER, WM_CLOSE,
// WM_DESTROY), and its controls answer the control messages (BM_*, CB_*, LB_*,
// TBM_*, PBM_*, EM_*, TCM_*) from state kept here.
//
// With a display GTK 3 shows the dialog; without one (and in tests) the same
// procedures run on the in-memory controls only, and a test drives them
// through platform/dialog/headless_driver.h. Texts are code page 932 here
// and UTF-8 towards GTK.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/win_rect.h"
#include "platform/base/win_types.h"
#include "platform/win32/messages.h"
#include "platform/win32/window_class.h"

using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

// Resource ids travel in the low word of a name pointer.
inline LPCSTR MAKEINTRESOURCEA(int id) {
  return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(static_cast<WORD>(id)));
}
inline bool IS_INTRESOURCE(LPCSTR name) { return (reinterpret_cast<uintptr_t>(name) >> 16) == 0; }

// Dialog messages (WM_* constants live in the window layer's messages.h).
constexpr UINT DM_GETDEFID = 0x0400;
constexpr UINT DM_SETDEFID = 0x0401;

// Standard command ids and message box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDCLOSE = 8;
constexpr int IDHELP = 9;

// MessageBoxA types.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_RETRYCANCEL = 0x00000005;
constexpr UINT MB_TYPEMASK = 0x0000000F;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONSTOP = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONWARNING = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr UINT MB_ICONINFORMATION = 0x00000040;
constexpr UINT MB_ICONMASK = 0x000000F0;
constexpr UINT MB_DEFBUTTON1 = 0x00000000;
constexpr UINT MB_DEFBUTTON2 = 0x00000100;
constexpr UINT MB_DEFBUTTON3 = 0x00000200;
constexpr UINT MB_DEFMASK = 0x00000F00;
constexpr UINT MB_APPLMODAL = 0x00000000;
constexpr UINT MB_SYSTEMMODAL = 0x00001000;
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;
constexpr UINT MB_TOPMOST = 0x00040000;

// Button states (CheckDlgButton, BM_GETCHECK/BM_SETCHECK).
constexpr UINT BST_UNCHECKED = 0;
constexpr UINT BST_CHECKED = 1;
constexpr UINT BST_INDETERMINATE = 2;

// Notification codes in the high word of WM_COMMAND's first parameter.
constexpr WORD BN_CLICKED = 0;
// Sent only by buttons with BS_NOTIFY.
constexpr WORD BN_SETFOCUS = 6;
constexpr WORD BN_KILLFOCUS = 7;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_SETFOCUS = 3;
constexpr WORD CBN_KILLFOCUS = 4;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_DROPDOWN = 7;
constexpr WORD CBN_CLOSEUP = 8;
constexpr WORD CBN_SELENDOK = 9;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD STN_CLICKED = 0;

// Button messages.
constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_GETSTATE = 0x00F2;
constexpr UINT BM_SETSTATE = 0x00F3;
constexpr UINT BM_CLICK = 0x00F5;
constexpr UINT BM_SETIMAGE = 0x00F7;

// Edit messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETLIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;
constexpr UINT EM_GETLIMITTEXT = 0x00D5;

// Static control messages (STM_SETICON's handle travels in wParam).
constexpr UINT STM_SETICON = 0x0170;
constexpr UINT STM_SETIMAGE = 0x0172;
constexpr UINT STM_GETIMAGE = 0x0173;

// List box messages and results.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETSEL = 0x0185;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETSEL = 0x0187;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr LRESULT LB_OKAY = 0;
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT LB_ERRSPACE = -2;

// Combo box messages and results.
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETITEMDATA = 0x0150;
constexpr UINT CB_SETITEMDATA = 0x0151;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
constexpr LRESULT CB_OKAY = 0;
constexpr LRESULT CB_ERR = -1;
constexpr LRESULT CB_ERRSPACE = -2;

// Track bar messages (WM_USER based) and WM_HSCROLL codes.
constexpr UINT TBM_GETPOS = 0x0400;
constexpr UINT TBM_GETRANGEMIN = 0x0401;
constexpr UINT TBM_GETRANGEMAX = 0x0402;
constexpr UINT TBM_SETPOS = 0x0405;
constexpr UINT TBM_SETRANGE = 0x0406;
constexpr UINT TBM_SETRANGEMIN = 0x0407;
constexpr UINT TBM_SETRANGEMAX = 0x0408;
constexpr UINT TBM_SETTICFREQ = 0x0414;
constexpr UINT TBM_SETPAGESIZE = 0x0415;
constexpr UINT TBM_GETPAGESIZE = 0x0416;
constexpr UINT TBM_SETLINESIZE = 0x0417;
constexpr UINT TBM_GETLINESIZE = 0x0418;
constexpr WORD TB_LINEUP = 0;
constexpr WORD TB_LINEDOWN = 1;
constexpr WORD TB_PAGEUP = 2;
constexpr WORD TB_PAGEDOWN = 3;
constexpr WORD TB_THUMBPOSITION = 4;
constexpr WORD TB_THUMBTRACK = 5;
constexpr WORD TB_TOP = 6;
constexpr WORD TB_BOTTOM = 7;
constexpr WORD TB_ENDTRACK = 8;

// Progress bar messages.
constexpr UINT PBM_SETRANGE = 0x0401;
constexpr UINT PBM_SETPOS = 0x0402;
constexpr UINT PBM_DELTAPOS = 0x0403;
constexpr UINT PBM_SETSTEP = 0x0404;
constexpr UINT PBM_STEPIT = 0x0405;
constexpr UINT PBM_SETRANGE32 = 0x0406;
constexpr UINT PBM_GETRANGE = 0x0407;
constexpr UINT PBM_GETPOS = 0x0408;

// Tab control messages and notifications (WM_NOTIFY).
constexpr UINT TCM_FIRST = 0x1300;
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCM_INSERTITEMA = TCM_FIRST + 7;
constexpr UINT TCIF_TEXT = 0x0001;
constexpr UINT TCIF_PARAM = 0x0008;
constexpr UINT TCN_FIRST = static_cast<UINT>(-550);
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

struct TCITEMA {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

// Control styles the layer honours (the window styles are in window_class.h).
constexpr DWORD SS_LEFT = 0x00000000;
constexpr DWORD SS_CENTER = 0x00000001;
constexpr DWORD SS_RIGHT = 0x00000002;
// Statics: "&" is shown as is, not as the mark of a mnemonic.
constexpr DWORD SS_NOPREFIX = 0x00000080;
// Check boxes drawn as a button that stays pressed; buttons whose text wraps.
// Button types (the low four bits of a button's style).
constexpr DWORD BS_PUSHBUTTON = 0x00000000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x00000001;
constexpr DWORD BS_AUTOCHECKBOX = 0x00000003;
constexpr DWORD BS_GROUPBOX = 0x00000007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x00000009;
constexpr DWORD BS_TYPEMASK = 0x0000000F;
constexpr DWORD BS_PUSHLIKE = 0x00001000;
constexpr DWORD BS_MULTILINE = 0x00002000;
constexpr DWORD ES_MULTILINE = 0x00000004;
constexpr DWORD ES_AUTOVSCROLL = 0x00000040;
constexpr DWORD ES_READONLY = 0x00000800;
constexpr DWORD ES_NUMBER = 0x00002000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
// Buttons: also report focus changes (BN_SETFOCUS / BN_KILLFOCUS).
constexpr DWORD BS_NOTIFY = 0x00004000;
// Dialog window data (GetWindowLongPtrA on a dialog).
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_USER = 16;

// Modal and modeless dialogs. The template is looked up by resource id
// (MAKEINTRESOURCEA); the instance is ignored (every template is the
// executable's). DialogBoxParamA returns what EndDialog was given, or -1 when
// the template is unknown. CreateDialogParamA returns null in that case.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM init);
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM init);
// Ends a modal dialog (the modal call returns `result`) or destroys a modeless one.
BOOL EndDialog(HWND dialog, INT_PTR result);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
// Copies at most size - 1 bytes and a terminating zero; returns the bytes copied.
UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id);
// Dialog units to pixels with the dialog's font.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// Message boxes. Headless (and whenever a test installs a hook) the answer
// comes from the hook; without a hook it is the default button.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform::dialog {

// What a control is; the classes of the dialog templates.
enum class control_kind_t : uint8_t {
  static_text,     // "STATIC" with SS_LEFT / SS_CENTER / SS_RIGHT
  icon,            // "STATIC" with SS_ICON (text: the icon resource id)
  picture,         // "STATIC" with SS_BITMAP or an owner-drawn picture
  push_button,     // "BUTTON" BS_PUSHBUTTON
  default_button,  // "BUTTON" BS_DEFPUSHBUTTON
  check_box,       // "BUTTON" BS_AUTOCHECKBOX
  radio_button,    // "BUTTON" BS_AUTORADIOBUTTON
  group_box,       // "BUTTON" BS_GROUPBOX
  edit,            // "EDIT"
  combo_box,       // "COMBOBOX" (drop-down list)
  list_box,        // "LISTBOX"
  track_bar,       // "msctls_trackbar32"
  progress_bar,    // "msctls_progress32"
  tab,             // "SysTabControl32"
  up_down,         // "msctls_updown32" (platform/dialog/up_down.h)
  list_view,       // "SysListView32" (platform/dialog/list_view.h)
};

struct control_template_t {
  control_kind_t kind;
  int id;            // -1 for an anonymous static (IDC_STATIC)
  std::string text;  // code page 932 bytes
  int16_t x, y, cx, cy;
  DWORD style = WS_VISIBLE;
};

struct dialog_template_t {
  int id;
  std::string caption;  // code page 932 bytes
  std::string font_face;
  int point_size = 9;
  int16_t x = 0, y = 0;  // where a page sits in its parent
  int16_t cx = 0, cy = 0;
  std::vector<control_template_t> controls;
};

// Registers (or replaces) the template of a resource id. Programs register
// their templates once at start-up, before the first dialog.
void RegisterDialogTemplate(dialog_template_t dialog_template);
const dialog_template_t* FindDialogTemplate(int id);

// True when dialogs are shown with GTK (a display exists and GTK started);
// decided on first use.
bool HasDisplay();
// Handles what the display sent to open dialogs without waiting. Modal
// dialogs run their own loop; a loop that keeps modeless dialogs open calls
// this once a pass.
void PumpDialogEvents();
// Tests choose the mode before the first dialog; `false` keeps everything in
// memory even when a display exists.
void UseDisplay(bool use);

// Window calls on dialogs and their controls. The window layer's calls of
// the same names serve the windows it makes; these serve the handles made
// here (and return failure for any other handle).
// A control's procedure is the layer's control procedure until replaced
// through SetWindowLongPtrA(GWLP_WNDPROC); SendMessageA goes through the
// current one. GWLP_USERDATA and DWLP_USER hold the caller's value.
BOOL IsWindow(HWND window);
BOOL IsDialogHandle(HWND window);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
LONG_PTR GetWindowLongPtrA(HWND window, int index);
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
BOOL SetWindowTextA(HWND window, LPCSTR text);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
int GetWindowTextA(HWND window, LPSTR text, int size);
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
// A dialog ends as EndDialog(-1) would; a control disappears with its widget.
BOOL DestroyWindow(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
HWND GetParent(HWND window);
// Re-parents a dialog (a page); the window keeps its screen position.
HWND SetParent(HWND window, HWND parent);
// Rectangles in pixels: a dialog's client area starts at its screen
// position; a control's rectangle is in its dialog's client coordinates.
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
// Without SWP_NOZORDER, a sibling control as `insert_after` moves a control
// to just after it in its dialog's tab order.
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
// A control made at run time in a dialog or page (`parent`), last in its tab
// order; `menu` carries its id. Classes: "BUTTON" (BS_PUSHBUTTON,
// BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTORADIOBUTTON, BS_GROUPBOX),
// "STATIC", "EDIT", "COMBOBOX", "LISTBOX", "msctls_trackbar32",
// "msctls_progress32", "SysTabControl32", "msctls_updown32", "SysListView32". Null for any
// other class or a parent that is no open dialog.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
// GA_PARENT: a control's dialog or a page's parent dialog; GA_ROOT: the
// top-level dialog a control or page belongs to. Null for other handles.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
HWND GetAncestor(HWND window, UINT flags);
// Makes a top-level dialog the active window (the view raises and focuses
// it). Returns the dialog active before; null, and no change, for a page,
// a control or a handle that is not a live dialog.
HWND SetActiveWindow(HWND dialog);
HWND GetActiveWindow();
// Keyboard focus among the controls of open dialogs (null: none). Moving it
// sends WM_KILLFOCUS to the control losing it and WM_SETFOCUS to the one
// gaining it; a button with BS_NOTIFY then tells its dialog with
// BN_KILLFOCUS / BN_SETFOCUS. Returns the previous focus; null and no change
// for a handle that is not a live, enabled control.
HWND SetFocus(HWND control);
HWND GetFocus();
// Dialog timers: WM_TIMER to the dialog procedure every `elapse` ms while the
// dialog lives. Setting an id again replaces it. Returns the id, 0 on failure.
UINT_PTR SetTimer(HWND dialog, UINT_PTR id, UINT elapse);
BOOL KillTimer(HWND dialog, UINT_PTR id);

// Width in pixels of a text (code page 932) in a control's font: measured by
// the view when shown, else one base unit per byte.
int MeasureControlText(HWND control, const char* text);
// A tip shown while the pointer rests on the control, when `show` (asked
// each time; null: always) agrees. A null text removes it.
BOOL SetControlTip(HWND control, const char* text, bool (*show)());

}  // namespace platform::dialog
