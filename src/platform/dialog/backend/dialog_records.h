// The records behind dialog and control handles (inside the layer only).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/list_view.h"

namespace platform::dialog {

struct dialog_t;

struct list_item_t {
  std::string text;
  LPARAM data = 0;
};

// Every handle made here starts with this record; the HWND is its address.
struct window_record_t {
  enum class kind_t : uint8_t { dialog, control };
  explicit window_record_t(kind_t k) : kind(k) {}
  virtual ~window_record_t() = default;

  HWND handle() { return reinterpret_cast<HWND>(this); }

  kind_t kind;
  std::string text;  // code page 932
  RECT rect{};       // control: dialog client coordinates; dialog: client area on the screen
  bool visible = true;
  bool enabled = true;
  LONG_PTR user_data = 0;
};

struct control_t : window_record_t {
  control_t() : window_record_t(kind_t::control) {}

  dialog_t* dialog = nullptr;
  control_kind_t control_kind = control_kind_t::static_text;
  int id = -1;
  DWORD style = 0;
  WNDPROC procedure = nullptr;  // null: the layer's control procedure
  UINT check = BST_UNCHECKED;
  std::vector<list_item_t> items;  // combo and list boxes; tab labels
  int selection = -1;              // combo, list and tab
  int range_min = 0;               // track and progress bars
  int range_max = 100;
  int position = 0;
  int step = 10;
  int line_size = 1;  // track bars: arrow keys
  int page_size = 0;  // track bars: page keys and channel clicks; 0 means a fifth of the range
  int dropped_width = 0;  // combo boxes: 0 means the control's own width
  size_t text_limit = 0;  // edits: 0 means no limit
  bool read_only = false;
  DWORD selection_start = 0;  // edits: the selected byte range
  DWORD selection_end = 0;
  LPARAM image = 0;  // pictures and icons: the image handle set last
  std::string tip;   // empty: none
  bool (*tip_shown)() = nullptr;
  void* widget = nullptr;  // the GTK view's widget, when shown
  HWND buddy = nullptr;    // up-down controls: the edit they drive
  WPARAM font = 0;         // WM_SETFONT's HFONT (0: the dialog's font); the caller owns it
  // Owner-drawn statics: what the last WM_DRAWITEM drew (0xAARRGGBB rows of
  // the control's width).
  std::vector<uint32_t> drawn;
  // List views: columns and rows of texts, one per column.
  std::vector<list_view_column_t> columns;
  std::vector<std::vector<std::string>> rows;
};

struct dialog_timer_t {
  UINT_PTR id;
  uint32_t interval_ms;
  uint64_t due_ms;
};

struct dialog_t : window_record_t {
  dialog_t() : window_record_t(kind_t::dialog) {}

  const dialog_template_t* source = nullptr;
  DLGPROC procedure = nullptr;
  HWND owner = nullptr;
  HWND parent = nullptr;  // a page's parent dialog
  LPARAM init = 0;
  bool modal = false;
  bool ended = false;
  bool destroyed = false;
  INT_PTR result = 0;
  LONG_PTR dialog_user = 0;  // DWLP_USER
  LONG_PTR message_result = 0;
  int default_id = IDOK;
  float base_x = 6.0f;  // dialog base units in pixels (MapDialogRect)
  float base_y = 13.0f;
  std::vector<std::unique_ptr<control_t>> controls;
  std::vector<dialog_timer_t> timers;
  void* view = nullptr;  // the GTK view's window, when shown
};

// Lookups; null for a handle that is not (or no longer) a live record.
window_record_t* FindRecord(HWND window);
dialog_t* FindDialog(HWND window);
control_t* FindControl(HWND window);
control_t* FindControl(dialog_t* dialog, int id);

// A control or dialog goes away: the focus leaves it without notices.
void ForgetFocus(const control_t* control);

// Adds a control made at run time at `position` in the dialog's control
// (tab) order; the view shows it when the dialog is shown.
control_t* AddControlRecord(dialog_t* dialog, std::unique_ptr<control_t> control, size_t position);

// Sends a message to the dialog procedure (0 when it has none).
INT_PTR CallDialogProc(dialog_t* dialog, UINT message, WPARAM wparam, LPARAM lparam);
// WM_COMMAND from a control with a notification code.
void NotifyCommand(control_t* control, WORD code);
// An edit's text changed: EN_UPDATE, then EN_CHANGE (while the dialog lives).
void NotifyEditChanged(control_t* control);

// The layer's own control procedure: every control message (BM_, CB_, LB_,
// TBM_, PBM_, EM_, TCM_, WM_SETTEXT/WM_GETTEXT ...).
LRESULT ControlProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// The up-down control's messages (up_down.cpp).
LRESULT UpDownMessage(control_t& control, UINT message, WPARAM wparam, LPARAM lparam);
// The list view's messages (list_view.cpp).
LRESULT ListViewMessage(control_t& control, UINT message, WPARAM wparam, LPARAM lparam);

// Track bars: the step of the page keys and of a click on the channel.
int TrackPageSize(const control_t& control);

// Milliseconds until the next dialog timer is due (UINT32_MAX: none).
uint32_t TimeToNextDialogTimer();

// The answers of a message box type's buttons, left to right.
std::span<const int> MessageBoxButtons(UINT type);

// Dialog units of a template to pixels with a dialog's base units.
RECT DialogUnitsToPixels(const dialog_t& dialog, int x, int y, int cx, int cy);

}  // namespace platform::dialog
