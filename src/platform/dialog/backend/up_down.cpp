// The up-down control's state: the range, the position and the buddy edit.
#include "platform/dialog/up_down.h"

#include <algorithm>
#include <cstdio>

#include "platform/dialog/backend/dialog_records.h"
#include "platform/dialog/backend/dialog_view.h"
#include "platform/dialog/headless_driver.h"

namespace platform::dialog {
namespace {

// The auto-buddy is the control made just before the up-down one.
HWND BuddyOf(control_t& control) {
  // A stored handle counts only while it still finds a control; otherwise it is dropped and the
  // auto-buddy search below may replace it.
  if (control.buddy != nullptr && FindControl(control.buddy) != nullptr) return control.buddy;
  control.buddy = nullptr;
  if ((control.style & UDS_AUTOBUDDY) == 0) return nullptr;
  auto& controls = control.dialog->controls;
  // Starts at 1 because a buddy needs a place before the control; an up-down control at index 0
  // gets none.
  for (size_t i = 1; i < controls.size(); ++i)
    if (controls[i].get() == &control) control.buddy = controls[i - 1]->handle();
  return control.buddy;
}

// The range may be given reversed, and std::clamp needs its low bound first: range_min 10 with
// range_max 0 is clamped as 0 to 10.
int Lowest(const control_t& control) { return std::min(control.range_min, control.range_max); }
int Highest(const control_t& control) { return std::max(control.range_min, control.range_max); }

// With UDS_SETBUDDYINT the buddy's number is the position (when it reads as one).
void ReadBuddy(control_t& control) {
  HWND buddy = BuddyOf(control);
  if (buddy == nullptr || (control.style & UDS_SETBUDDYINT) == 0) return;
  control_t* edit = FindControl(buddy);
  int value = 0;
  // Catches anything after the number: "12" converts one item and is taken, "12a" converts two and
  // is ignored, and empty text converts none. When ignored, the old position stays.
  char tail = 0;
  if (edit != nullptr && std::sscanf(edit->text.c_str(), "%d%c", &value, &tail) == 1)
    control.position = std::clamp(value, Lowest(control), Highest(control));
}

// The buddy's own length limit holds for typing only, as with the system's
// control: the spinner reaches every value of its range.
void WriteBuddy(control_t& control) {
  HWND buddy = BuddyOf(control);
  control_t* edit = FindControl(buddy);
  if (edit == nullptr || (control.style & UDS_SETBUDDYINT) == 0) return;
  // Room for the longest 32-bit value, "-2147483648", and its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", control.position);
  edit->text = text;
  // Puts the caret after the new number with nothing selected, so no offset from the old text is
  // left over.
  edit->selection_start = edit->selection_end = static_cast<DWORD>(edit->text.size());
  view::ControlChanged(edit);
  NotifyEditChanged(edit);
}

}  // namespace

LRESULT UpDownMessage(control_t& control, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case UDM_SETRANGE:
      // The maximum is in the low word and the minimum in the high one, both signed: 0xFFF60064
      // means -10 to 100.
      control.range_max = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lparam)));
      control.range_min = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lparam)));
      break;
    case UDM_SETRANGE32:
      control.range_min = static_cast<int>(static_cast<intptr_t>(wparam));
      control.range_max = static_cast<int>(lparam);
      break;
    case UDM_GETRANGE:
      return MAKELPARAM(static_cast<WORD>(control.range_max), static_cast<WORD>(control.range_min));
    case UDM_GETRANGE32:
      // Either pointer may be null when the caller wants only one end.
      if (wparam != 0) *reinterpret_cast<int*>(wparam) = control.range_min;
      if (lparam != 0) *reinterpret_cast<int*>(lparam) = control.range_max;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int previous = control.position;
      // UDM_SETPOS carries a signed 16-bit value, so a low word of 0xFFFB means -5; UDM_SETPOS32
      // takes the full int.
      const int wanted = message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lparam)))
                                               : static_cast<int>(lparam);
      control.position = std::clamp(wanted, Lowest(control), Highest(control));
      WriteBuddy(control);
      return previous;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32:
      // Text typed into the buddy doesn't change the position by itself; it is picked up here,
      // when the position is asked for.
      ReadBuddy(control);
      return control.position;
    case UDM_SETBUDDY: {
      // Fetched before the new handle is stored, since the answer is the old buddy, which may come
      // from the auto-buddy search.
      HWND previous = BuddyOf(control);
      control.buddy = reinterpret_cast<HWND>(wparam);
      return reinterpret_cast<LRESULT>(previous);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(BuddyOf(control));
    default:
      return 0;
  }
  // Reached only by the two range messages. A position outside the new range is pulled in, 80
  // becoming 50 when the range shrinks to 0 to 50; the buddy's text is not rewritten here.
  control.position = std::clamp(control.position, Lowest(control), Highest(control));
  view::ControlChanged(&control);
  return 0;
}

BOOL UserSpin(HWND dialog, int id, bool up) {
  control_t* control = FindControl(FindDialog(dialog), id);
  if (control == nullptr || control->control_kind != control_kind_t::up_down || !control->visible ||
      !control->enabled || control->dialog->destroyed)
    return FALSE;
  // The step starts from what the user typed, if it reads as a number, not from the last stored
  // position.
  ReadBuddy(*control);
  // Up means toward range_max even when that is the smaller end: with range_min 10 and range_max
  // 0, up from 5 gives 4.
  const int toward = up ? control->range_max : control->range_min;
  const int step = toward > control->position ? 1 : (toward < control->position ? -1 : 0);
  int next = control->position + step;
  // A zero step means the end is already reached. With UDS_WRAP the position jumps to the other
  // end: in 0 to 9, up from 9 gives 0. Without it the position stays.
  if (step == 0 && (control->style & UDS_WRAP) != 0) next = up ? control->range_min : control->range_max;
  control->position = std::clamp(next, Lowest(*control), Highest(*control));
  HWND handle = control->handle();
  WriteBuddy(*control);
  view::ControlChanged(control);
  // Looked up again through the handle saved above, in case the control or its dialog went away
  // during the notifications; the earlier pointer must not be used from here on. The position goes
  // out as its low 16 bits.
  if (control_t* still = FindControl(handle); still != nullptr && !still->dialog->destroyed)
    CallDialogProc(still->dialog, WM_VSCROLL,
                   MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(still->position)),
                   reinterpret_cast<LPARAM>(handle));
  // TRUE means the control could take the spin, even if the position was at its end and didn't
  // move.
  return TRUE;
}

}  // namespace platform::dialog
