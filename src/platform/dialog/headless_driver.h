// Driving dialogs without a display, which Windows has no call for: what a
// user does, as calls (the GTK view turns widget signals into these, tests
// and the launcher's no-display path call them on the in-memory controls),
// reading dialogs back, and the hooks that answer modal dialogs and message
// boxes when nobody sees them. Each user action changes the control as the
// user's would and then sends the dialog procedure the notification a real
// control sends.
//
// Dialogs, controls and their timers belong to the thread that shows
// dialogs (the main thread); nothing here is locked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog/control_drawing.h"
#include "platform/dialog/dialog.h"

namespace platform::dialog {

// A push button, check box or radio button clicked (check boxes toggle,
// radio buttons become the checked one of their group) -> BN_CLICKED.
// FALSE when the control does not exist, is hidden or is disabled.
BOOL UserClick(HWND dialog, int id);
// An edit control's text typed -> EN_CHANGE.
BOOL UserType(HWND dialog, int id, const char* text);
// A combo box or list box item picked -> CBN_SELCHANGE / LBN_SELCHANGE.
BOOL UserSelect(HWND dialog, int id, int index);
// Track bars tell their dialog what moved them, with WM_HSCROLL codes:
// - the thumb held and moved to `position` (clamped to the range) ->
//   TB_THUMBTRACK with the position; once per move of a drag;
BOOL UserThumbTrack(HWND dialog, int id, int position);
// - the held thumb let go -> TB_THUMBPOSITION with the position, then
//   TB_ENDTRACK;
BOOL UserThumbRelease(HWND dialog, int id);
// - a whole drag to `position`: UserThumbTrack, then UserThumbRelease;
BOOL UserSlide(HWND dialog, int id, int position);
// - a key: `code` is what it sends, TB_LINEUP / TB_LINEDOWN (arrows, by the
//   line size), TB_PAGEUP / TB_PAGEDOWN (page keys, by the page size),
//   TB_TOP / TB_BOTTOM (Home / End); the thumb moves, then `code` and
//   TB_ENDTRACK follow. FALSE for any other code;
BOOL UserTrackKey(HWND dialog, int id, WORD code);
// - a click on the channel on either side of the thumb -> TB_PAGEDOWN (towards
//   the maximum) or TB_PAGEUP, then TB_ENDTRACK.
BOOL UserTrackPageClick(HWND dialog, int id, bool toward_max);
// One click on an up-down arrow (or an arrow key in the buddy): the position
// moves one step toward the maximum (`up`) or the minimum, stays inside the
// range (wraps with UDS_WRAP), reaches the buddy and the dialog gets
// WM_VSCROLL SB_THUMBPOSITION. FALSE when the control is missing, hidden or
// disabled.
BOOL UserSpin(HWND dialog, int id, bool up);
// A tab clicked -> WM_NOTIFY TCN_SELCHANGING, then, unless the procedure
// answered TRUE (stay), the selection moves and TCN_SELCHANGE follows.
BOOL UserSelectTab(HWND dialog, int id, int index);
// Esc -> WM_COMMAND IDCANCEL; Enter -> the default button's command (IDOK
// when the dialog has none); the close box -> WM_CLOSE, which an unhandled
// procedure turns into IDCANCEL.
void UserEscape(HWND dialog);
void UserEnter(HWND dialog);
void UserClose(HWND dialog);

// Fires the dialog timers due after `elapsed_ms` more milliseconds (WM_TIMER
// to the dialog procedure); returns how many fired. The GTK view drives this
// from the real clock; tests advance it themselves.
size_t AdvanceDialogTimers(uint32_t elapsed_ms);

// Reading a dialog back (tests, and the view when it builds widgets).
std::string ControlText(HWND dialog, int id);
bool ControlExists(HWND dialog, int id);
bool ControlVisible(HWND dialog, int id);
bool ControlEnabled(HWND dialog, int id);
RECT ControlRect(HWND dialog, int id);
std::string DialogTitle(HWND dialog);
// Open dialogs, oldest first.
std::vector<HWND> OpenDialogs();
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
// The pixels (0xAARRGGBB) of an owner-drawn control's last drawing (empty
// before one).
std::vector<uint32_t> ControlPixels(HWND dialog, int id, int* width, int* height);

// Runs a modal dialog's user when no display shows it: called once after
// WM_INITDIALOG with the new dialog; it acts (UserClick ...) until the
// dialog ends. When it returns with the dialog still open (or when no driver
// is set) the dialog gets Enter, then the close box, and, if it still stays
// open, ends with -1 and a logged error, so a headless program never hangs.
using modal_driver_t = std::function<void(HWND dialog)>;
void SetModalDriver(modal_driver_t driver);

// The answer of every message box when set (with or without a display).
// Without a hook and without a display the answer is the default button.
using message_box_hook_t =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT type)>;
void SetMessageBoxHook(message_box_hook_t hook);
// The answer a message box of this type gives when its default button is
// pressed (MB_DEFBUTTON1..3 over the buttons of the type).
int DefaultMessageBoxAnswer(UINT type);

// The display's dots per inch for a window (96 without a display); tests may
// pin another value (0 removes the pin).
float DialogDpi(HWND window);
void PinDialogDpi(float dpi);

// The GTK view under test: the text a widget shows and a click posted to the
// main loop. Empty / FALSE when the dialog has no widgets.
std::string WidgetText(HWND dialog, int id);
BOOL PostWidgetClick(HWND dialog, int id);
// A key press (a GDK key value) posted to the control's widget.
BOOL PostWidgetKey(HWND dialog, int id, unsigned key);

// Where the GTK view drew the controls of a shown dialog and of the pages
// inside it, beside where their records put them; both in the client
// coordinates of the top-level window. A tab control adds an entry per tab
// label (`tab` its index, `placed` empty). Empty when nothing is shown.
struct shown_control_t {
  HWND dialog;  // the dialog or page the control belongs to
  int id;
  control_kind_t kind;
  int tab = -1;
  bool visible;
  RECT placed;
  RECT drawn;
  // The width the control's content asks for (a check box's box and label),
  // to tell a label cut by its rectangle; 0 for a tab label.
  int natural_width = 0;
};
std::vector<shown_control_t> ShownControls(HWND dialog);
// Input as a user gives it, handed to GTK as events from the display would
// be (the widget under the pointer, the window's key handling): a click on
// the label of a tab, and a key press (a GDK key value with GDK modifier
// bits, see kKeyControl) to a control that takes the keyboard focus first.
// FALSE when the control has no widget on the screen.
constexpr unsigned kKeyControl = 1u << 2;
BOOL ClickWidgetTab(HWND dialog, int id, int index);
BOOL PressWidgetKey(HWND dialog, int id, unsigned key, unsigned modifiers);

// Closes every dialog and forgets hooks, drivers and pins (tests start clean).
void ResetDialogs();

}  // namespace platform::dialog
