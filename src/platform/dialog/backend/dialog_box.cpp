// Dialog creation, the modal run, the dialog calls and the user's actions.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/base/debug_output.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/backend/dialog_records.h"
#include "platform/dialog/backend/dialog_view.h"
#include "platform/dialog/backend/owner_input.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "platform/win32/timers.h"

namespace platform::dialog {
namespace {

// One instance serves every dialog. The dialogs list owns the open dialogs, each dialog owns its
// controls, and `live` only points at them, so a record has to leave `live` whenever it leaves its
// owner. Destroyed records wait in the graveyard until dispatch_depth is back at 0.
struct state_t {
  std::unordered_map<int, std::unique_ptr<dialog_template_t>> templates;
  std::unordered_map<HWND, window_record_t*> live;
  std::vector<std::unique_ptr<dialog_t>> dialogs;  // open dialogs, oldest first
  std::vector<std::unique_ptr<window_record_t>> graveyard;
  int dispatch_depth = 0;
  // This clock moves only when AdvanceDialogTimers is called; timer due times are points on it,
  // not on the system's clock.
  uint64_t timer_clock_ms = 0;
  modal_driver_t modal_driver;
  // Zero means not pinned; DialogDpi then asks the view.
  float pinned_dpi = 0.0f;
  HWND focus = nullptr;   // the control with the keyboard focus
  HWND active = nullptr;  // the top-level dialog last activated
};

state_t& State() {
  // Built on first use, so templates may be registered while static objects are still being set
  // up, in whatever order.
  static state_t state;
  return state;
}

void LogError(const char* format, int value) {
  char line[160];
  // The format must take exactly one int. A longer line is cut to the buffer.
  std::snprintf(line, sizeof line, format, value);
  OutputDebugStringA(line);
}

// Records are freed only when no procedure is running, so a procedure that
// ends its own dialog never returns into a freed record.
void CollectGraveyard() {
  state_t& state = State();
  if (state.dispatch_depth == 0) state.graveyard.clear();
}

// Held by code that runs a procedure and may still touch a record afterwards. Scopes nest, and
// only the end of the outermost one frees anything. Copying is ruled out because a copy would
// count down twice for one count up.
struct dispatch_scope_t {
  dispatch_scope_t() { ++State().dispatch_depth; }
  ~dispatch_scope_t() {
    --State().dispatch_depth;
    CollectGraveyard();
  }
  dispatch_scope_t(const dispatch_scope_t&) = delete;
  dispatch_scope_t& operator=(const dispatch_scope_t&) = delete;
};

// Base units of the dialog font: average character width and line height
// in pixels. A shown dialog measures the template's font as the display
// draws it, so that its controls fit where the template puts them; in
// memory they are estimated from the size at 96 dots per inch.
void SetBaseUnits(dialog_t& dialog, const dialog_template_t& source) {
  if (view::FontBaseUnits(source.font_face, source.point_size, &dialog.base_x, &dialog.base_y)) return;
  // A 9-point font is 12 pixels high at 96 dots per inch, which gives base units of 7 (from 6.6)
  // and 15. A point size of zero or less is taken as 1, so the units never become zero.
  const float pixels = static_cast<float>(std::max(source.point_size, 1)) * 96.0f / 72.0f;
  dialog.base_x = std::round(pixels * 0.55f);
  dialog.base_y = std::round(pixels * 1.25f);
}

// Takes one control out of its dialog without sending it a message; DestroyWindow has sent
// WM_DESTROY by then. The record is only set aside here, and the caller runs CollectGraveyard.
void DestroyControl(control_t* control) {
  dialog_t* dialog = control->dialog;
  // Focus, view and handle table let go of the control first, while its record is still complete
  // and owned by the dialog.
  ForgetFocus(control);
  view::DestroyControl(control);
  State().live.erase(control->handle());
  auto& controls = dialog->controls;
  auto it = std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return c.get() == control; });
  if (it == controls.end()) return;
  // The procedure may still hold the handle; keep the record until no
  // procedure runs.
  State().graveyard.push_back(std::move(*it));
  controls.erase(it);
}

void DestroyDialog(dialog_t* dialog) {
  if (dialog->destroyed) return;
  // Set before any procedure runs, so that a dialog which destroys itself again from WM_DESTROY
  // returns at the test above instead of recursing.
  dialog->destroyed = true;
  state_t& state = State();
  {
    dispatch_scope_t scope;
    // The dialog hears of its end first, while its pages and controls still exist and can be read.
    CallDialogProc(dialog, WM_DESTROY, 0, 0);
    // Pages made inside this dialog go with it (collected first: each
    // destruction changes the list).
    std::vector<HWND> pages;
    for (auto& other : state.dialogs) {
      if (other.get() == dialog || other->destroyed) continue;
      // A page may hang on the dialog itself or on one of its controls, such as a tab strip, so
      // both kinds of parent are checked.
      control_t* control = FindControl(other->parent);
      if (other->parent == dialog->handle() || (control != nullptr && control->dialog == dialog))
        pages.push_back(other->handle());
    }
    // Each handle is looked up again because destroying one page may already have taken another
    // with it.
    for (HWND page : pages)
      if (dialog_t* record = FindDialog(page)) DestroyDialog(record);
    // Child windows get WM_DESTROY too: a subclassed control frees what it holds.
    std::vector<HWND> controls;
    // Handles are copied for the same reason as with the pages: a procedure may destroy controls
    // and change the list while the messages go out.
    for (auto& control : dialog->controls) controls.push_back(control->handle());
    for (HWND control : controls)
      if (FindControl(control) != nullptr) platform::dialog::SendMessageA(control, WM_DESTROY, 0, 0);
  }
  for (auto& control : dialog->controls) ForgetFocus(control.get());
  view::DestroyDialog(dialog);
  // After the last procedure has returned, the handles stop resolving. From here on FindRecord
  // answers null for the dialog and its controls.
  for (auto& control : dialog->controls) state.live.erase(control->handle());
  state.live.erase(dialog->handle());
  auto it = std::find_if(state.dialogs.begin(), state.dialogs.end(),
                         [&](const auto& d) { return d.get() == dialog; });
  if (it != state.dialogs.end()) {
    state.graveyard.push_back(std::move(*it));
    state.dialogs.erase(it);
  }
  // Frees the record at once when no procedure is running; otherwise the end of the outermost
  // dispatch_scope_t does.
  CollectGraveyard();
}

// Builds and registers the record but shows nothing and calls no procedure. The callers show the
// dialog and then run InitDialog. The state keeps ownership; the returned pointer is borrowed.
dialog_t* MakeDialog(LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM init, bool modal) {
  if (!IS_INTRESOURCE(template_name)) {
    OutputDebugStringA("dialog: templates are looked up by resource id only\n");
    return nullptr;
  }
  // A resource id travels in the pointer's value itself, so the pointer is converted and not read
  // through.
  const int id = static_cast<int>(reinterpret_cast<uintptr_t>(template_name));
  const dialog_template_t* source = FindDialogTemplate(id);
  if (source == nullptr) {
    LogError("dialog: no template for resource %d\n", id);
    return nullptr;
  }
  state_t& state = State();
  auto dialog = std::make_unique<dialog_t>();
  dialog->source = source;
  dialog->procedure = proc;
  dialog->owner = owner;
  dialog->init = init;
  dialog->modal = modal;
  dialog->text = source->caption;
  // This has to come before the first DialogUnitsToPixels call below, which multiplies by these
  // units.
  SetBaseUnits(*dialog, *source);

  // A dialog made inside another dialog or a control (a page) sits at its
  // template position in that window's client area; others at the origin.
  POINT origin{0, 0};
  // Only a modeless dialog whose owner is one of the windows kept here becomes a page. A modal
  // dialog, or one with some other owner, remembers the owner but gets no parent.
  if (owner != nullptr && !modal && FindRecord(owner) != nullptr) {
    dialog->parent = owner;
    // The template position is converted with the page's own font units, then shifted by the
    // parent's place on the screen.
    const RECT at = DialogUnitsToPixels(*dialog, source->x, source->y, 0, 0);
    origin = {at.left, at.top};
    platform::dialog::ClientToScreen(owner, &origin);
  }
  // Measured from 0, 0, so right and bottom are the width and the height.
  const RECT size = DialogUnitsToPixels(*dialog, 0, 0, source->cx, source->cy);
  dialog->rect = {origin.x, origin.y, origin.x + size.right, origin.y + size.bottom};

  for (const control_template_t& item : source->controls) {
    auto control = std::make_unique<control_t>();
    control->dialog = dialog.get();
    control->control_kind = item.kind;
    control->id = item.id;
    control->style = item.style;
    control->text = item.text;
    // A control's rectangle is relative to its dialog, while a dialog's is in screen coordinates;
    // GetWindowRect adds the two together.
    control->rect = DialogUnitsToPixels(*dialog, item.x, item.y, item.cx, item.cy);
    // The style bits give the starting state only. ShowWindow and EnableWindow later change the
    // flags and leave the style as it was created.
    control->visible = (item.style & WS_VISIBLE) != 0;
    control->enabled = (item.style & WS_DISABLED) == 0;
    control->read_only = (item.style & ES_READONLY) != 0;
    // With several default buttons in a template the last one wins.
    if (item.kind == control_kind_t::default_button) dialog->default_id = item.id;
    // The table holds the record's own address, which stays the same when the unique_ptr moves
    // into the list on the next line.
    state.live[control->handle()] = control.get();
    dialog->controls.push_back(std::move(control));
  }
  dialog_t* made = dialog.get();
  state.live[made->handle()] = made;
  state.dialogs.push_back(std::move(dialog));
  return made;
}

// WM_INITDIALOG; the first parameter is the first control that takes focus.
void InitDialog(dialog_t* dialog) {
  HWND focus = nullptr;
  // Template order is tab order, so the first visible and enabled control with WS_TABSTOP is the
  // one passed on. Without such a control the parameter is null.
  for (auto& control : dialog->controls) {
    if ((control->style & WS_TABSTOP) != 0 && control->visible && control->enabled) {
      focus = control->handle();
      break;
    }
  }
  dispatch_scope_t scope;
  CallDialogProc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), dialog->init);
}

// A modal dialog is ended first and destroyed later by DialogBoxParamA. Between the two its handle
// still resolves, but it must take no more user actions.
bool StillOpen(dialog_t* dialog) { return !dialog->ended && !dialog->destroyed; }

}  // namespace

// ---- Records -------------------------------------------------------------

window_record_t* FindRecord(HWND window) {
  if (window == nullptr) return nullptr;
  auto& live = State().live;
  // The handle is only used as a key and never read through, so one whose window has been removed
  // gives null.
  auto it = live.find(window);
  return it == live.end() ? nullptr : it->second;
}

dialog_t* FindDialog(HWND window) {
  window_record_t* record = FindRecord(window);
  // The kind test is what makes the cast valid, since dialogs and controls share one table.
  return record != nullptr && record->kind == window_record_t::kind_t::dialog ? static_cast<dialog_t*>(record)
                                                                              : nullptr;
}

control_t* FindControl(HWND window) {
  window_record_t* record = FindRecord(window);
  return record != nullptr && record->kind == window_record_t::kind_t::control
             ? static_cast<control_t*>(record)
             : nullptr;
}

control_t* FindControl(dialog_t* dialog, int id) {
  // Accepting null lets callers write FindControl(FindDialog(window), id) and test the result
  // once.
  if (dialog == nullptr) return nullptr;
  // When two controls share an id, the first in tab order is found.
  for (auto& control : dialog->controls)
    if (control->id == id) return control.get();
  return nullptr;
}

// Adds a control to a dialog that already exists and takes over its record. The returned pointer
// is borrowed. A position past the end appends.
control_t* AddControlRecord(dialog_t* dialog, std::unique_ptr<control_t> control, size_t position) {
  if (dialog == nullptr || control == nullptr) return nullptr;
  control->dialog = dialog;
  control_t* made = control.get();
  // Registered before the view hears of it, so the handle already resolves during
  // view::ControlAdded.
  State().live[made->handle()] = made;
  auto& controls = dialog->controls;
  controls.insert(controls.begin() + static_cast<ptrdiff_t>(std::min(position, controls.size())),
                  std::move(control));
  view::ControlAdded(made);
  return made;
}

void ForgetFocus(const control_t* control) {
  state_t& state = State();
  // Clears the focus without WM_KILLFOCUS or a notification, because the control is on its way
  // out.
  if (control != nullptr && state.focus == const_cast<control_t*>(control)->handle()) state.focus = nullptr;
}

INT_PTR CallDialogProc(dialog_t* dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (dialog == nullptr || dialog->procedure == nullptr) return 0;
  // The scope keeps the dialog's record in memory until the procedure has returned, even when the
  // procedure destroys its own dialog.
  dispatch_scope_t scope;
  return dialog->procedure(dialog->handle(), message, wparam, lparam);
}

void NotifyCommand(control_t* control, WORD code) {
  dialog_t* dialog = control->dialog;
  // Controls still receive WM_DESTROY after their dialog has been told of its end; whatever they
  // do then must not reach the dialog's procedure again.
  if (dialog->destroyed) return;
  CallDialogProc(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(control->id), code),
                 reinterpret_cast<LPARAM>(control->handle()));
}

void NotifyEditChanged(control_t* control) {
  // The dialog may go away in answer to the first notification.
  HWND handle = control->handle();
  NotifyCommand(control, EN_UPDATE);
  if (control_t* still = FindControl(handle)) NotifyCommand(still, EN_CHANGE);
}

RECT DialogUnitsToPixels(const dialog_t& dialog, int x, int y, int cx, int cy) {
  auto px = [&](int units) { return static_cast<LONG>(std::lround(units * dialog.base_x / 4.0f)); };
  auto py = [&](int units) { return static_cast<LONG>(std::lround(units * dialog.base_y / 8.0f)); };
  // The far edges are rounded from x + cx and y + cy, not from a rounded size, so neighbours that
  // touch in the template touch on the screen. With base_x = 7, x = 10 and cx = 10 give edges at
  // 18 (from 17.5) and 35, a width of 17.
  return RECT{px(x), py(y), px(x + cx), py(y + cy)};
}

void RegisterDialogTemplate(dialog_template_t dialog_template) {
  // Read before the move on the next line empties the template. Registering an id again replaces
  // its template.
  const int id = dialog_template.id;
  State().templates[id] = std::make_unique<dialog_template_t>(std::move(dialog_template));
}

const dialog_template_t* FindDialogTemplate(int id) {
  auto& templates = State().templates;
  auto it = templates.find(id);
  return it == templates.end() ? nullptr : it->second.get();
}

bool HasDisplay() { return view::Available(); }
void UseDisplay(bool use) { view::SetWanted(use); }
void PumpDialogEvents() {
  if (!State().dialogs.empty()) view::Pump();
}

// ---- Window calls on dialog handles ---------------------------------------

BOOL IsWindow(HWND window) { return FindRecord(window) != nullptr; }
BOOL IsDialogHandle(HWND window) { return FindDialog(window) != nullptr; }

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (control_t* control = FindControl(window)) {
    dispatch_scope_t scope;
    // A subclass procedure stands in for ControlProc and decides by itself what to pass on. The
    // scope above lets it destroy its own control and return.
    if (control->procedure != nullptr) return control->procedure(window, message, wparam, lparam);
    return ControlProc(window, message, wparam, lparam);
  }
  if (dialog_t* dialog = FindDialog(window)) {
    switch (message) {
      case WM_SETTEXT:
        // Text messages to a dialog are answered from its record, without asking its procedure.
        return platform::dialog::SetWindowTextA(window, reinterpret_cast<LPCSTR>(lparam));
      case WM_GETTEXT:
        return platform::dialog::GetWindowTextA(window, reinterpret_cast<LPSTR>(lparam),
                                                static_cast<int>(wparam));
      case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(dialog->text.size());
      // These share their numbers with WM_USER and WM_USER + 1: the
      // procedure sees them first, and what it handles gets no default.
      case DM_GETDEFID:
        if (CallDialogProc(dialog, message, wparam, lparam)) return dialog->message_result;
        return MAKELPARAM(static_cast<WORD>(dialog->default_id), 0x534B);  // DC_HASDEFID
      case DM_SETDEFID:
        if (CallDialogProc(dialog, message, wparam, lparam)) return dialog->message_result;
        dialog->default_id = static_cast<int>(wparam);
        return TRUE;
      case WM_CLOSE:
        if (!CallDialogProc(dialog, WM_CLOSE, wparam, lparam) && !dialog->destroyed)
          CallDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
      default:
        // Any other message goes straight to the dialog's procedure, whose return value is the
        // answer.
        return CallDialogProc(dialog, message, wparam, lparam);
    }
  }
  return 0;
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (procedure == nullptr) return 0;
  return procedure(window, message, wparam, lparam);
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  window_record_t* record = FindRecord(window);
  if (record == nullptr) return 0;
  // Both kinds of record carry this value, so it is answered before they are told apart.
  if (index == GWLP_USERDATA) return record->user_data;
  if (control_t* control = FindControl(window)) {
    switch (index) {
      case GWLP_WNDPROC:
        // A control that is not subclassed still answers a real procedure, so a caller can store
        // the result and hand it to CallWindowProcA in either case.
        return reinterpret_cast<LONG_PTR>(control->procedure != nullptr ? control->procedure : &ControlProc);
      case GWLP_ID:
        return control->id;
      case GWL_STYLE:
        return static_cast<LONG_PTR>(control->style);
      default:
        return 0;
    }
  }
  // The record exists and is not a control, so it can only be a dialog.
  dialog_t* dialog = static_cast<dialog_t*>(record);
  if (index == DWLP_USER) return dialog->dialog_user;
  if (index == DWLP_MSGRESULT) return dialog->message_result;
  return 0;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  window_record_t* record = FindRecord(window);
  if (record == nullptr) return 0;
  // Read before the write, as the call answers the value it replaces.
  const LONG_PTR previous = platform::dialog::GetWindowLongPtrA(window, index);
  if (index == GWLP_USERDATA) {
    record->user_data = value;
  } else if (control_t* control = FindControl(window)) {
    if (index == GWLP_WNDPROC) {
      WNDPROC procedure = reinterpret_cast<WNDPROC>(value);
      // Putting ControlProc back ends the subclassing. It is stored as null, which SendMessageA
      // and GetWindowLongPtrA take to mean the default procedure.
      control->procedure = procedure == &ControlProc ? nullptr : procedure;
    }
  } else {
    dialog_t* dialog = static_cast<dialog_t*>(record);
    if (index == DWLP_USER) dialog->dialog_user = value;
    if (index == DWLP_MSGRESULT) dialog->message_result = value;
  }
  return previous;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  // A control's text goes through WM_SETTEXT, so a subclass sees it and an edit applies its limit
  // and notifies. A dialog's text is set directly below, because SendMessageA answers WM_SETTEXT
  // for dialogs by calling this function.
  if (FindControl(window) != nullptr)
    return platform::dialog::SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  dialog_t* dialog = FindDialog(window);
  if (dialog == nullptr) return FALSE;
  dialog->text = text != nullptr ? text : "";
  view::DialogChanged(dialog);
  return TRUE;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  // Texts are kept as code page 932 bytes, so wide text is converted once at the border. Null
  // counts as empty text.
  const std::string bytes = platform::wide_to_cp932(text != nullptr ? text : L"");
  return platform::dialog::SetWindowTextA(window, bytes.c_str());
}

int GetWindowTextA(HWND window, LPSTR text, int size) {
  if (FindControl(window) != nullptr)
    return static_cast<int>(platform::dialog::SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size),
                                                           reinterpret_cast<LPARAM>(text)));
  dialog_t* dialog = FindDialog(window);
  // The size counts the terminating zero, so at least 1 is needed; the test also keeps size - 1
  // from going negative.
  if (dialog == nullptr || text == nullptr || size <= 0) return 0;
  const size_t count = std::min(dialog->text.size(), static_cast<size_t>(size - 1));
  std::memcpy(text, dialog->text.data(), count);
  text[count] = '\0';
  return static_cast<int>(count);
}

BOOL ShowWindow(HWND window, int command) {
  window_record_t* record = FindRecord(window);
  if (record == nullptr) return FALSE;
  const BOOL was_visible = record->visible;
  // Every command other than SW_HIDE counts as showing.
  record->visible = command != SW_HIDE;
  if (control_t* control = FindControl(window))
    view::ControlChanged(control);
  else
    view::DialogChanged(static_cast<dialog_t*>(record));
  return was_visible;
}

BOOL IsWindowVisible(HWND window) {
  window_record_t* record = FindRecord(window);
  // Answers the window's own flag only; a control in a hidden dialog can still count as visible.
  return record != nullptr && record->visible;
}

BOOL DestroyWindow(HWND window) {
  if (control_t* control = FindControl(window)) {
    platform::dialog::SendMessageA(window, WM_DESTROY, 0, 0);
    DestroyControl(control);
    // DestroyControl only set the record aside. This frees it, unless a procedure is still running
    // further up.
    CollectGraveyard();
    return TRUE;
  }
  if (dialog_t* dialog = FindDialog(window)) {
    if (dialog->modal) {
      // A modal dialog ends through its run, which then destroys it.
      if (!dialog->ended) EndDialog(window, -1);
      return TRUE;
    }
    DestroyDialog(dialog);
    return TRUE;
  }
  return FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  window_record_t* record = FindRecord(window);
  if (record == nullptr) return FALSE;
  // The answer tells whether the window was disabled before the call, not whether the call worked.
  const bool was_disabled = !record->enabled;
  record->enabled = enable != FALSE;
  if (control_t* control = FindControl(window))
    view::ControlChanged(control);
  else
    view::DialogChanged(static_cast<dialog_t*>(record));
  return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
  window_record_t* record = FindRecord(window);
  return record != nullptr && record->enabled;
}

HWND GetParent(HWND window) {
  if (control_t* control = FindControl(window)) return control->dialog->handle();
  if (dialog_t* dialog = FindDialog(window))
    return dialog->parent != nullptr ? dialog->parent : dialog->owner;
  return nullptr;
}

HWND SetParent(HWND window, HWND parent) {
  dialog_t* dialog = FindDialog(window);
  // A modal dialog never becomes a page.
  if (dialog == nullptr || dialog->modal) return nullptr;
  HWND previous = dialog->parent;
  // Only the link changes: the stored rectangle keeps its screen position. A null parent makes the
  // dialog top-level again.
  dialog->parent = parent;
  view::DialogChanged(dialog);
  return previous;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  window_record_t* record = FindRecord(window);
  // Windows are kept without a frame, so the client area is the whole rectangle moved to 0, 0.
  if (record == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{0, 0, record->rect.right - record->rect.left, record->rect.bottom - record->rect.top};
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  window_record_t* record = FindRecord(window);
  if (record == nullptr || rect == nullptr) return FALSE;
  *rect = record->rect;
  if (control_t* control = FindControl(window)) {
    // A control 10 pixels into a dialog that stands at 100 on the screen answers a left edge of
    // 110. A dialog's rectangle needs no shift.
    const RECT& client = control->dialog->rect;
    rect->left += client.left;
    rect->right += client.left;
    rect->top += client.top;
    rect->bottom += client.top;
  }
  return TRUE;
}

// Moves a control to just after a sibling in its dialog's tab order; the
// special HWND_ values and controls of other dialogs change nothing.
static void place_after(HWND window, HWND insert_after) {
  control_t* control = FindControl(window);
  control_t* anchor = FindControl(insert_after);
  if (control == nullptr || anchor == nullptr || anchor == control || anchor->dialog != control->dialog)
    return;
  auto& controls = control->dialog->controls;
  const auto holds = [](const control_t* c) {
    return [c](const std::unique_ptr<control_t>& p) { return p.get() == c; };
  };
  auto from = std::find_if(controls.begin(), controls.end(), holds(control));
  // Ownership is taken out before the erase, which would otherwise free a record that the handle
  // table still points at.
  std::unique_ptr<control_t> moved = std::move(*from);
  controls.erase(from);
  // The sibling is searched for only now, because the erase shifted the list. Moving A after C
  // turns A, B, C into B, C, A.
  controls.insert(std::find_if(controls.begin(), controls.end(), holds(anchor)) + 1, std::move(moved));
}

BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
  window_record_t* record = FindRecord(window);
  if (record == nullptr) return FALSE;
  if ((flags & SWP_NOZORDER) == 0) place_after(window, insert_after);
  RECT& rect = record->rect;
  if ((flags & SWP_NOMOVE) == 0) {
    // Controls move in their dialog's client area; a page moves in its
    // parent's client area, which here is kept as screen coordinates.
    POINT at{x, y};
    if (dialog_t* dialog = FindDialog(window); dialog != nullptr && dialog->parent != nullptr)
      platform::dialog::ClientToScreen(dialog->parent, &at);
    // The size is noted before the rectangle is overwritten, so a move alone keeps it.
    const LONG w = rect.right - rect.left;
    const LONG h = rect.bottom - rect.top;
    rect = RECT{at.x, at.y, at.x + w, at.y + h};
  }
  if ((flags & SWP_NOSIZE) == 0) {
    // Worked out from the left edge as it stands after the move above. A negative size counts as
    // zero.
    rect.right = rect.left + std::max(width, 0);
    rect.bottom = rect.top + std::max(height, 0);
  }
  if ((flags & SWP_SHOWWINDOW) != 0) record->visible = true;
  // Tested last, so hiding wins when both flags are given.
  if ((flags & SWP_HIDEWINDOW) != 0) record->visible = false;
  if (control_t* control = FindControl(window))
    view::ControlChanged(control);
  else
    view::DialogChanged(static_cast<dialog_t*>(record));
  return TRUE;
}

namespace {

// Buttons with BS_NOTIFY tell their dialog about the focus.
void NotifyFocus(HWND window, bool gained) {
  control_t* control = FindControl(window);
  // The same style bit can mean something else on other kinds of control, hence the test of the
  // kind below.
  if (control == nullptr || (control->style & BS_NOTIFY) == 0) return;
  switch (control->control_kind) {
    case control_kind_t::push_button:
    case control_kind_t::default_button:
    case control_kind_t::check_box:
    case control_kind_t::radio_button:
      NotifyCommand(control, gained ? BN_SETFOCUS : BN_KILLFOCUS);
      break;
    default:
      break;
  }
}

}  // namespace

HWND SetFocus(HWND window) {
  state_t& state = State();
  control_t* target = FindControl(window);
  // Null is allowed and takes the focus away from every control. An unknown or disabled control,
  // or one in a destroyed dialog, is refused and the focus stays where it is.
  if (window != nullptr && (target == nullptr || !target->enabled || target->dialog->destroyed))
    return nullptr;
  const HWND previous = state.focus;
  if (previous == window) return previous;
  dispatch_scope_t scope;
  // Changed before any message goes out, so GetFocus already answers the new control while the old
  // one handles WM_KILLFOCUS.
  state.focus = window;
  if (FindControl(previous) != nullptr) {
    platform::dialog::SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    NotifyFocus(previous, false);
  }
  // The loser's dialog may have moved the focus again meanwhile.
  if (state.focus == window && FindControl(window) != nullptr) {
    platform::dialog::SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    NotifyFocus(window, true);
  }
  // The view is told once, at the end. If a procedure moved the focus elsewhere meanwhile, that
  // inner call has already reported its own result.
  if (state.focus == window) view::FocusChanged(FindControl(window));
  return previous;
}

HWND GetAncestor(HWND window, UINT flags) {
  if (flags == GA_PARENT) {
    if (control_t* control = FindControl(window)) return control->dialog->handle();
    dialog_t* dialog = FindDialog(window);
    // Only the parent of a page is answered here, never an owner; GetParent falls back to the
    // owner.
    return dialog != nullptr ? dialog->parent : nullptr;
  }
  if (flags != GA_ROOT) return nullptr;
  if (control_t* control = FindControl(window)) window = control->dialog->handle();
  dialog_t* dialog = FindDialog(window);
  // Pages nest only a few deep; the bound keeps a parent loop from hanging.
  // A page's parent is a dialog or one of its controls (a tab strip).
  for (int depth = 0; dialog != nullptr && dialog->parent != nullptr && depth < 64; ++depth) {
    dialog_t* parent = FindDialog(dialog->parent);
    if (parent == nullptr) {
      control_t* control = FindControl(dialog->parent);
      // A parent that no longer resolves ends the climb, and the last dialog reached counts as the
      // root.
      if (control == nullptr) break;
      parent = control->dialog;
    }
    dialog = parent;
  }
  return dialog != nullptr ? dialog->handle() : nullptr;
}

HWND SetActiveWindow(HWND window) {
  dialog_t* dialog = FindDialog(window);
  // Only a top-level dialog can be the active window; a page cannot.
  if (dialog == nullptr || dialog->destroyed || dialog->parent != nullptr) return nullptr;
  const HWND previous = platform::dialog::GetActiveWindow();
  State().active = window;
  view::ActivateDialog(dialog);
  return previous;
}

HWND GetActiveWindow() {
  dialog_t* dialog = FindDialog(State().active);
  // The stored handle is not cleared when its dialog goes away, so it is looked up again each time
  // and a stale one answers null.
  return dialog != nullptr && !dialog->destroyed ? State().active : nullptr;
}

HWND GetFocus() { return FindControl(State().focus) != nullptr ? State().focus : nullptr; }

BOOL ClientToScreen(HWND window, POINT* point) {
  if (point == nullptr) return FALSE;
  RECT rect;
  if (!platform::dialog::GetWindowRect(window, &rect)) return FALSE;
  // Window and client area share their top left corner here, so the window's rectangle is all the
  // conversion needs.
  point->x += rect.left;
  point->y += rect.top;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  if (point == nullptr) return FALSE;
  RECT rect;
  if (!platform::dialog::GetWindowRect(window, &rect)) return FALSE;
  point->x -= rect.left;
  point->y -= rect.top;
  return TRUE;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse) {
  dialog_t* dialog = FindDialog(window);
  if (dialog == nullptr) return 0;
  // An id of 0 is stored as 1, and the caller learns the real id from the return value.
  if (id == 0) id = 1;
  const uint32_t interval = std::clamp<uint32_t>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  // With the clock at 1000 and an interval of 50 the timer is due at 1050.
  const uint64_t due = State().timer_clock_ms + interval;
  // Setting an id that exists already restarts that timer with the new interval instead of adding
  // a second one.
  for (dialog_timer_t& timer : dialog->timers) {
    if (timer.id == id) {
      timer.interval_ms = interval;
      timer.due_ms = due;
      return id;
    }
  }
  dialog->timers.push_back({id, interval, due});
  view::TimersChanged();
  return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  dialog_t* dialog = FindDialog(window);
  if (dialog == nullptr) return FALSE;
  auto& timers = dialog->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const dialog_timer_t& t) { return t.id == id; });
  if (it == timers.end()) return FALSE;
  // A timer that was already picked as due in the current AdvanceDialogTimers round is dropped
  // too, since that loop checks again that the id exists.
  timers.erase(it);
  return TRUE;
}

int MeasureControlText(HWND window, const char* text) {
  control_t* control = FindControl(window);
  if (control == nullptr || text == nullptr) return 0;
  const int measured = view::MeasureText(control, text);
  // A negative width means the view could not measure. The estimate is then one average character
  // width per byte: 10 bytes at a base_x of 7 give 70.
  if (measured >= 0) return measured;
  return static_cast<int>(std::lround(static_cast<float>(std::strlen(text)) * control->dialog->base_x));
}

BOOL SetControlTip(HWND window, const char* text, bool (*show)()) {
  control_t* control = FindControl(window);
  if (control == nullptr) return FALSE;
  control->tip = text != nullptr ? text : "";
  control->tip_shown = show;
  view::SetTip(control);
  return TRUE;
}

// ---- User actions ---------------------------------------------------------

namespace {

control_t* UsableControl(HWND dialog, int id) {
  control_t* control = FindControl(FindDialog(dialog), id);
  // The user can act only on a control that is visible and enabled, in a dialog that is not being
  // destroyed. The User functions for controls start with this test.
  if (control == nullptr || !control->visible || !control->enabled || control->dialog->destroyed)
    return nullptr;
  return control;
}

}  // namespace

BOOL UserClick(HWND dialog, int id) {
  control_t* control = UsableControl(dialog, id);
  if (control == nullptr) return FALSE;
  dispatch_scope_t scope;
  switch (control->control_kind) {
    case control_kind_t::push_button:
    case control_kind_t::default_button:
      break;
    case control_kind_t::check_box:
      // The box changes before BN_CLICKED goes out, so the dialog's procedure reads the new state.
      // An indeterminate box becomes checked.
      control->check = control->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      view::ControlChanged(control);
      break;
    case control_kind_t::radio_button: {
      // The group runs from the nearest WS_GROUP radio button at or before
      // this one to the next WS_GROUP control.
      auto& controls = control->dialog->controls;
      size_t index = 0;
      while (controls[index].get() != control) ++index;
      // The walk back stops at the nearest control with WS_GROUP, or at the first control of the
      // dialog. For radio buttons at 0 (with WS_GROUP), 1 and 2 and a WS_GROUP button at 3, a
      // click on 2 starts at 0, clears 0 and 1, checks 2 and stops at 3.
      size_t first = index;
      while (first > 0 && (controls[first]->style & WS_GROUP) == 0) --first;
      for (size_t i = first; i < controls.size(); ++i) {
        control_t* other = controls[i].get();
        if (i > first && (other->style & WS_GROUP) != 0) break;
        // Other kinds of control may stand between the radio buttons of a group; they are passed
        // over without ending it.
        if (other->control_kind != control_kind_t::radio_button) continue;
        other->check = other == control ? BST_CHECKED : BST_UNCHECKED;
        view::ControlChanged(other);
      }
      break;
    }
    default:
      // Static texts notify only with SS_NOTIFY, which no template uses.
      return FALSE;
  }
  NotifyCommand(control, BN_CLICKED);
  return TRUE;
}

BOOL UserType(HWND dialog, int id, const char* text) {
  control_t* control = UsableControl(dialog, id);
  // A read-only edit refuses typing, though a program can still change it with WM_SETTEXT.
  if (control == nullptr || control->control_kind != control_kind_t::edit || control->read_only) return FALSE;
  dispatch_scope_t scope;
  std::string typed = text != nullptr ? text : "";
  if (control->text_limit != 0 && typed.size() > control->text_limit) typed.resize(control->text_limit);
  control->text = std::move(typed);
  // The typed text replaces the whole content and leaves the caret at its end, while WM_SETTEXT
  // puts it at the start.
  control->selection_start = control->selection_end = static_cast<DWORD>(control->text.size());
  view::ControlChanged(control);
  NotifyEditChanged(control);
  return TRUE;
}

BOOL UserSelect(HWND dialog, int id, int index) {
  control_t* control = UsableControl(dialog, id);
  if (control == nullptr) return FALSE;
  const bool combo = control->control_kind == control_kind_t::combo_box;
  if (!combo && control->control_kind != control_kind_t::list_box) return FALSE;
  // A user can pick an existing item but cannot clear the selection. Picking the item already
  // selected still notifies the dialog.
  if (index < 0 || index >= static_cast<int>(control->items.size())) return FALSE;
  dispatch_scope_t scope;
  control->selection = index;
  if (combo) control->text = control->items[static_cast<size_t>(index)].text;
  view::ControlChanged(control);
  NotifyCommand(control, combo ? CBN_SELCHANGE : LBN_SELCHANGE);
  return TRUE;
}

namespace {

control_t* UsableTrackBar(HWND dialog, int id) {
  control_t* control = UsableControl(dialog, id);
  // Adds the kind test to UsableControl, so the functions below may use the range and position
  // fields freely.
  return control != nullptr && control->control_kind == control_kind_t::track_bar ? control : nullptr;
}

// Moves the thumb (clamped to the range) and shows it.
void MoveThumb(control_t* control, int position) {
  control->position =
      std::clamp(position, control->range_min, std::max(control->range_min, control->range_max));
  view::ControlChanged(control);
}

// WM_HSCROLL from the track bar; false when the control went away in answer.
bool SendScroll(HWND control, WORD code) {
  // Taken as a handle and looked up afresh, since callers send several codes in a row and the
  // control may vanish between them.
  control_t* record = FindControl(control);
  if (record == nullptr || record->dialog->destroyed) return false;
  // Only the thumb's own codes carry the position.
  const bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  const WORD position = thumb ? static_cast<WORD>(record->position) : 0;
  CallDialogProc(record->dialog, WM_HSCROLL, MAKEWPARAM(code, position), reinterpret_cast<LPARAM>(control));
  // The record may have been destroyed by the procedure just called. Reading it is still possible
  // because every caller holds a dispatch_scope_t, which keeps it in the graveyard.
  return FindControl(control) != nullptr && !record->dialog->destroyed;
}

}  // namespace

BOOL UserThumbTrack(HWND dialog, int id, int position) {
  control_t* control = UsableTrackBar(dialog, id);
  if (control == nullptr) return FALSE;
  dispatch_scope_t scope;
  // The thumb moves first, so a procedure that asks for TBM_GETPOS while handling WM_HSCROLL gets
  // the new position.
  MoveThumb(control, position);
  SendScroll(control->handle(), TB_THUMBTRACK);
  return TRUE;
}

BOOL UserThumbRelease(HWND dialog, int id) {
  control_t* control = UsableTrackBar(dialog, id);
  if (control == nullptr) return FALSE;
  dispatch_scope_t scope;
  const HWND handle = control->handle();
  // TB_ENDTRACK closes the drag, but is left out when the control or its dialog went away in
  // answer to the first message.
  if (SendScroll(handle, TB_THUMBPOSITION)) SendScroll(handle, TB_ENDTRACK);
  return TRUE;
}

BOOL UserSlide(HWND dialog, int id, int position) {
  control_t* control = UsableTrackBar(dialog, id);
  if (control == nullptr) return FALSE;
  dispatch_scope_t scope;
  const HWND handle = control->handle();
  MoveThumb(control, position);
  // A whole drag in one call: track, release, end. Each step is sent only if the control outlived
  // the one before.
  if (SendScroll(handle, TB_THUMBTRACK) && SendScroll(handle, TB_THUMBPOSITION))
    SendScroll(handle, TB_ENDTRACK);
  return TRUE;
}

BOOL UserTrackKey(HWND dialog, int id, WORD code) {
  control_t* control = UsableTrackBar(dialog, id);
  if (control == nullptr) return FALSE;
  int position = control->position;
  switch (code) {
    case TB_LINEUP:
      position -= control->line_size;
      break;
    case TB_LINEDOWN:
      position += control->line_size;
      break;
    case TB_PAGEUP:
      position -= TrackPageSize(*control);
      break;
    case TB_PAGEDOWN:
      // With a range of 0 to 100 and no page size set, a page is 20: position 50 goes to 70, and
      // 95 goes to 115, which MoveThumb brings back to 100.
      position += TrackPageSize(*control);
      break;
    case TB_TOP:
      position = control->range_min;
      break;
    case TB_BOTTOM:
      position = control->range_max;
      break;
    default:
      // Codes that no key produces, such as the thumb's own, are refused before anything moves.
      return FALSE;
  }
  dispatch_scope_t scope;
  const HWND handle = control->handle();
  MoveThumb(control, position);
  if (SendScroll(handle, code)) SendScroll(handle, TB_ENDTRACK);
  return TRUE;
}

BOOL UserTrackPageClick(HWND dialog, int id, bool toward_max) {
  // A click beside the thumb sends the same codes and moves the same distance as the page keys.
  return UserTrackKey(dialog, id, toward_max ? TB_PAGEDOWN : TB_PAGEUP);
}

BOOL UserSelectTab(HWND dialog, int id, int index) {
  control_t* control = UsableControl(dialog, id);
  if (control == nullptr || control->control_kind != control_kind_t::tab) return FALSE;
  // Choosing the tab that is already selected changes nothing and notifies nobody.
  if (index < 0 || index >= static_cast<int>(control->items.size()) || index == control->selection)
    return FALSE;
  dispatch_scope_t scope;
  dialog_t* owner = control->dialog;
  NMHDR header{control->handle(), static_cast<UINT_PTR>(control->id), TCN_SELCHANGING};
  // Cleared first, so that a result left over from an earlier message cannot be read as a refusal.
  owner->message_result = 0;
  const INT_PTR handled =
      CallDialogProc(owner, WM_NOTIFY, static_cast<WPARAM>(control->id), reinterpret_cast<LPARAM>(&header));
  // The procedure refuses the change by handling the message and also setting a nonzero
  // DWLP_MSGRESULT; either one alone lets it go on. The scope above keeps the owner's record
  // readable even after it was destroyed.
  if (owner->destroyed || (handled && owner->message_result != 0)) return FALSE;
  control->selection = index;
  view::ControlChanged(control);
  // TCN_SELCHANGE follows only after the selection has changed, so the procedure can ask for the
  // new tab and show its page.
  header.code = TCN_SELCHANGE;
  CallDialogProc(owner, WM_NOTIFY, static_cast<WPARAM>(control->id), reinterpret_cast<LPARAM>(&header));
  return TRUE;
}

void UserEscape(HWND window) {
  dialog_t* dialog = FindDialog(window);
  if (dialog == nullptr || !StillOpen(dialog)) return;
  // Sent with a null control handle, whether or not the dialog has a control with the id IDCANCEL.
  CallDialogProc(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

void UserEnter(HWND window) {
  dialog_t* dialog = FindDialog(window);
  if (dialog == nullptr || !StillOpen(dialog)) return;
  control_t* button = FindControl(dialog, dialog->default_id);
  // A default button that is hidden or disabled swallows the key. Without any control of that id
  // the command is still sent, with a null handle.
  if (button != nullptr && (!button->visible || !button->enabled)) return;
  CallDialogProc(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(dialog->default_id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button != nullptr ? button->handle() : nullptr));
}

void UserClose(HWND window) {
  dialog_t* dialog = FindDialog(window);
  if (dialog == nullptr || !StillOpen(dialog)) return;
  platform::dialog::SendMessageA(window, WM_CLOSE, 0, 0);
}

size_t AdvanceDialogTimers(uint32_t elapsed_ms) {
  state_t& state = State();
  // The clock moves once, before any procedure runs, so every timer in this round is compared with
  // the same time unless a procedure advances it again.
  state.timer_clock_ms += elapsed_ms;
  dispatch_scope_t scope;
  size_t fired = 0;
  // Handles, not pointers: a timer's procedure may close any dialog.
  std::vector<HWND> open;
  for (auto& dialog : state.dialogs) open.push_back(dialog->handle());
  for (HWND handle : open) {
    dialog_t* dialog = FindDialog(handle);
    if (dialog == nullptr) continue;
    // The due ids are gathered before the first call, because a procedure may set or kill timers
    // and so change the list being walked.
    std::vector<UINT_PTR> due;
    for (dialog_timer_t& timer : dialog->timers) {
      if (timer.due_ms <= state.timer_clock_ms) {
        due.push_back(timer.id);
        // Counted from now and not from the missed due time, so a long gap fires once. With an
        // interval of 100, a timer due at 100 and a clock at 350 fires one time and is next due at
        // 450.
        timer.due_ms = state.timer_clock_ms + timer.interval_ms;
      }
    }
    for (UINT_PTR id : due) {
      dialog = FindDialog(handle);
      if (dialog == nullptr || !StillOpen(dialog)) break;
      // An earlier timer of this round may have killed this one; it must not fire after that.
      const bool alive = std::any_of(dialog->timers.begin(), dialog->timers.end(),
                                     [&](const dialog_timer_t& t) { return t.id == id; });
      if (!alive) continue;
      CallDialogProc(dialog, WM_TIMER, id, 0);
      ++fired;
    }
  }
  return fired;
}

uint32_t TimeToNextDialogTimer() {
  state_t& state = State();
  uint64_t next = UINT64_MAX;
  for (auto& dialog : state.dialogs)
    for (const dialog_timer_t& timer : dialog->timers) next = std::min(next, timer.due_ms);
  // UINT32_MAX means that no timer is set. An overdue timer answers 0.
  if (next == UINT64_MAX) return UINT32_MAX;
  return next <= state.timer_clock_ms ? 0 : static_cast<uint32_t>(next - state.timer_clock_ms);
}

std::string ControlText(HWND dialog, int id) {
  control_t* control = FindControl(FindDialog(dialog), id);
  // Read from the record, so hidden and disabled controls answer too. A missing control gives
  // empty text, the same as an empty one; ControlExists tells them apart.
  return control != nullptr ? control->text : std::string();
}

bool ControlExists(HWND dialog, int id) { return FindControl(FindDialog(dialog), id) != nullptr; }

bool ControlVisible(HWND dialog, int id) {
  control_t* control = FindControl(FindDialog(dialog), id);
  return control != nullptr && control->visible;
}

bool ControlEnabled(HWND dialog, int id) {
  control_t* control = FindControl(FindDialog(dialog), id);
  return control != nullptr && control->enabled;
}

RECT ControlRect(HWND dialog, int id) {
  control_t* control = FindControl(FindDialog(dialog), id);
  // The rectangle is relative to the dialog, in pixels.
  return control != nullptr ? control->rect : RECT{};
}

std::string DialogTitle(HWND window) {
  dialog_t* dialog = FindDialog(window);
  return dialog != nullptr ? dialog->text : std::string();
}

std::vector<HWND> OpenDialogs() {
  std::vector<HWND> open;
  for (auto& dialog : State().dialogs)
    if (!dialog->destroyed) open.push_back(dialog->handle());
  return open;
}

void SetModalDriver(modal_driver_t driver) { State().modal_driver = std::move(driver); }

float DialogDpi(HWND window) {
  const float pinned = State().pinned_dpi;
  // A pinned value wins for every window; zero or less hands the question back to the view.
  if (pinned > 0.0f) return pinned;
  return view::Dpi(window);
}

void PinDialogDpi(float dpi) { State().pinned_dpi = dpi; }

std::string WidgetText(HWND dialog, int id) {
  control_t* control = FindControl(FindDialog(dialog), id);
  // Answered by the view, where ControlText answers from the record.
  return control != nullptr ? view::WidgetText(control) : std::string();
}

BOOL PostWidgetClick(HWND dialog, int id) {
  control_t* control = FindControl(FindDialog(dialog), id);
  return control != nullptr && view::PostClick(control);
}

BOOL PostWidgetKey(HWND dialog, int id, unsigned key) {
  control_t* control = FindControl(FindDialog(dialog), id);
  return control != nullptr && view::PostKey(control, key);
}

std::vector<shown_control_t> ShownControls(HWND dialog) {
  std::vector<shown_control_t> shown;
  if (FindDialog(dialog) == nullptr) return shown;
  for (auto& open : State().dialogs) {
    if (open->destroyed) continue;
    // Besides the dialog itself this takes in each page whose outermost dialog it is. Given the
    // handle of a page, only that page's own controls are listed.
    if (open->handle() != dialog && GetAncestor(open->handle(), GA_ROOT) != dialog) continue;
    std::vector<shown_control_t> more = view::ShownControls(open.get());
    shown.insert(shown.end(), more.begin(), more.end());
  }
  return shown;
}

BOOL ClickWidgetTab(HWND dialog, int id, int index) {
  control_t* control = FindControl(FindDialog(dialog), id);
  return control != nullptr && control->control_kind == control_kind_t::tab && view::ClickTab(control, index);
}

BOOL PressWidgetKey(HWND dialog, int id, unsigned key, unsigned modifiers) {
  control_t* control = FindControl(FindDialog(dialog), id);
  return control != nullptr && view::PressKey(control, key, modifiers);
}

void ResetDialogs() {
  state_t& state = State();
  std::vector<HWND> open;
  for (auto& dialog : state.dialogs) open.push_back(dialog->handle());
  // Newest first, so dialogs opened from within others go before them. Every handle is looked up
  // again, because a page may already have gone with its parent.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (dialog_t* dialog = FindDialog(*it)) {
      // Marked as ended so that nothing more is delivered to it as a user action while it is taken
      // down.
      dialog->ended = true;
      DestroyDialog(dialog);
    }
  }
  // Clears the records without looking at dispatch_depth, so this function must not be called from
  // inside a dialog or control procedure. Templates and the timer clock stay as they are.
  state.graveyard.clear();
  state.focus = nullptr;
  state.modal_driver = nullptr;
  state.pinned_dpi = 0.0f;
  SetMessageBoxHook(nullptr);
}

}  // namespace platform::dialog

// ---- The dialog calls -------------------------------------------------------

using namespace platform::dialog;

INT_PTR DialogBoxParamA(HINSTANCE /*instance*/, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM init) {
  dialog_t* dialog = MakeDialog(template_name, owner, proc, init, true);
  // The same -1 also stands for a dialog that nobody answered.
  if (dialog == nullptr) return -1;
  HWND handle = dialog->handle();
  // Asked once, so showing the dialog and running it below follow the same decision.
  const bool shown = view::Available();
  if (shown) view::ShowDialog(dialog);
  InitDialog(dialog);
  {
    // Lives to the end of this block, around both the driver and the view's modal run.
    const owner_input_pause_t paused(owner);
    if (StillOpen(dialog) && State().modal_driver) {
      // The driver may run a nested modal dialog, so copy it first.
      modal_driver_t driver = State().modal_driver;
      driver(handle);
    }
    if (StillOpen(dialog) && shown) view::RunModal(dialog);
  }
  // When driver and view leave the dialog open, it gets the answers a user could give: first the
  // default button, then closing, which can end in IDCANCEL. Only if the procedure ignores both is
  // it ended by force.
  if (StillOpen(dialog)) UserEnter(handle);
  if (StillOpen(dialog)) UserClose(handle);
  if (StillOpen(dialog)) {
    OutputDebugStringA("dialog: a modal dialog nobody answers ends with -1\n");
    dialog->ended = true;
    dialog->result = -1;
  }
  // Copied out first, because DestroyDialog may free the record.
  const INT_PTR result = dialog->result;
  DestroyDialog(dialog);
  return result;
}

HWND CreateDialogParamA(HINSTANCE /*instance*/, LPCSTR template_name, HWND owner, DLGPROC proc, LPARAM init) {
  dialog_t* dialog = MakeDialog(template_name, owner, proc, init, false);
  if (dialog == nullptr) return nullptr;
  HWND handle = dialog->handle();
  if (view::Available()) view::ShowDialog(dialog);
  InitDialog(dialog);
  // The procedure may close the dialog while handling WM_INITDIALOG. The pointer may be dead by
  // then, so the handle is looked up again and null is answered if it is gone.
  return FindDialog(handle) != nullptr ? handle : nullptr;
}

BOOL EndDialog(HWND window, INT_PTR result) {
  dialog_t* dialog = FindDialog(window);
  if (dialog == nullptr) return FALSE;
  // The first result stands; a second call changes nothing.
  if (dialog->ended) return TRUE;
  dialog->ended = true;
  dialog->result = result;
  if (dialog->modal) {
    // A modal dialog is only marked here. DialogBoxParamA still has to read the result and
    // destroys the dialog itself, while a modeless one goes at once.
    view::EndModal(dialog);
  } else {
    DestroyDialog(dialog);
  }
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  control_t* control = FindControl(FindDialog(dialog), id);
  return control != nullptr ? control->handle() : nullptr;
}

int GetDlgCtrlID(HWND window) {
  control_t* control = FindControl(window);
  return control != nullptr ? control->id : 0;
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr && platform::dialog::SetWindowTextA(control, text);
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  const std::string bytes = platform::wide_to_cp932(text != nullptr ? text : L"");
  return SetDlgItemTextA(dialog, id, bytes.c_str());
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int size) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) {
    // A missing control leaves the caller with an empty string instead of an untouched buffer.
    if (text != nullptr && size > 0) text[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(platform::dialog::GetWindowTextA(control, text, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  // Enough for the longest case, "-2147483648", which needs 12 bytes with its zero.
  char text[16];
  // The same bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
  // not.
  if (is_signed)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, "%u", value);
  return SetDlgItemTextA(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  // Set first, so that every early return below reports failure. The return value alone cannot, as
  // 0 is also a valid number.
  if (translated != nullptr) *translated = FALSE;
  if (GetDlgItem(dialog, id) == nullptr) return 0;
  const std::string text = ControlText(dialog, id);
  // Spaces are allowed before and after the number and nothing else is: "  -12 " gives -12 when
  // signed, "12a" fails.
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos) return 0;
  bool negative = false;
  if (is_signed && text[at] == '-') {
    negative = true;
    ++at;
  }
  if (at >= text.size() || text[at] < '0' || text[at] > '9') return 0;
  uint64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // The range is checked after each digit, so the 64-bit value never grows far beyond 32 bits
    // and cannot overflow, however long the text is.
    value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    // Beyond the 32-bit range the text does not translate.
    if (value > (is_signed ? (negative ? 0x80000000ull : 0x7FFFFFFFull) : 0xFFFFFFFFull)) return 0;
  }
  if (text.find_first_not_of(' ', at) != std::string::npos) return 0;
  if (translated != nullptr) *translated = TRUE;
  const uint32_t bits = static_cast<uint32_t>(value);
  // Negated as an unsigned number, because 0x80000000 has no positive int counterpart. The result
  // has the bits of -2147483648.
  return negative ? static_cast<UINT>(0u - bits) : bits;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND control = GetDlgItem(dialog, id);
  // A missing control answers 0, which can also be a real answer to the message.
  return control != nullptr ? platform::dialog::SendMessageA(control, message, wparam, lparam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  // Sent as a message, so a subclass procedure sees it. The dialog gets no BN_CLICKED.
  platform::dialog::SendMessageA(control, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? static_cast<UINT>(platform::dialog::SendMessageA(control, BM_GETCHECK, 0, 0))
                            : 0;
}

BOOL CheckRadioButton(HWND dialog, int first_id, int last_id, int check_id) {
  dialog_t* record = FindDialog(dialog);
  if (record == nullptr) return FALSE;
  for (auto& control : record->controls) {
    // The group is given by ids, both ends included, and WS_GROUP plays no part. A check_id
    // outside the range clears every button in it.
    if (control->id < first_id || control->id > last_id) continue;
    platform::dialog::SendMessageA(control->handle(), BM_SETCHECK,
                                   control->id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  dialog_t* record = FindDialog(dialog);
  // The rectangle is converted in place, from dialog units to pixels, with this dialog's own font
  // units.
  if (record == nullptr || rect == nullptr) return FALSE;
  *rect =
      DialogUnitsToPixels(*record, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
  return TRUE;
}
