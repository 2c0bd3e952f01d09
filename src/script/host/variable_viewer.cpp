/*
 * Shows the scenario variables in a list view that fills its dialog. Opening registers the dialog
 * template on first use and creates the window, whose WM_INITDIALOG loads the names, builds
 * columns and rows, and then sends WM_USER to fill in the values. Later refreshes send the same
 * message and rewrite just the two value columns. The window handle and the variable list are
 * shared globals: row i of the view is entry i of the list, so the two must be built together.
 */
#include "script/host/variable_viewer.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/window/main_window.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/list_view.h"
#include "platform/win32/system_metrics.h"
#include "platform/win32/window.h"
#include "plib/file_load.h"
#include "plib/resource_path.h"
#include "script/host/script_vars.h"
#include "script/host/variable_list.h"

namespace dlg = platform::dialog;

namespace {

struct column_t {
  const char* title;
  int width;
};
constexpr column_t kColumns[] = {{"No.", 0}, {"Name", 120}, {"Dec", 40}, {"Hex", 80}, {"Comment", 200}};
// Positions in kColumns; moving a column there means changing these and the literal 1 and 4 in
// init.
constexpr int kDecColumn = 2, kHexColumn = 3;

HWND g_viewer = nullptr;
std::vector<variable_entry_t> g_variables;

void register_template() {
  if (dlg::FindDialogTemplate(kVariableViewerDialog)) return;
  dlg::dialog_template_t t;
  t.id = kVariableViewerDialog;
  t.font_face =
      "\x82l\x82r \x82o\x83S\x83V\x83"
      "b\x83N";  // the proportional Gothic face
  t.point_size = 9;
  t.cx = 283;
  t.cy = 168;
  t.controls.push_back(dlg::control_template_t{dlg::control_kind_t::list_view, kVariableViewerList, "", 0, 0,
                                               283, 168, 0x8205});
  dlg::RegisterDialogTemplate(std::move(t));
}

// The old entries go first, so a missing path or unreadable file leaves an empty viewer rather
// than stale names.
void load_variables() {
  g_variables.clear();
  const char* path = GetResourcePath(RESOURCE_FOLDER::SCRIPT_BINARY, "_variable.esc");
  loaded_file_t file = path ? LoadFileOwned(path) : loaded_file_t();
  if (file) g_variables = ParseVariableList(file.data(), file.size());
}

// The row travels in WPARAM and the column in iSubItem, as LVM_SETITEMTEXTA expects. The row must
// have been inserted before.
void set_cell(HWND list, int row, int column, const char* text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text);
  dlg::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

void write_values(HWND list) {
  char text[32];
  for (size_t i = 0; i < g_variables.size(); ++i) {
    const int32_t value = GetScriptVar(g_variables[i].name.c_str());
    std::snprintf(text, sizeof text, "%d", value);
    set_cell(list, static_cast<int>(i), kDecColumn, text);
    // The cast prints the raw 32 bits, so -1 appears as ffffffff beside its decimal form.
    std::snprintf(text, sizeof text, "%08x", static_cast<uint32_t>(value));
    set_cell(list, static_cast<int>(i), kHexColumn, text);
  }
}

void init(HWND window) {
  load_variables();
  RECT box{};
  dlg::GetWindowRect(window, &box);
  const int width = box.right - box.left, height = box.bottom - box.top;
  // Puts the window into the bottom right corner: 300 by 200 on a 1920 by 1080 screen lands at
  // 1620, 880. SWP_NOSIZE makes the two zero sizes ignored.
  dlg::SetWindowPos(window, nullptr, GetSystemMetrics(SM_CXSCREEN) - width,
                    GetSystemMetrics(SM_CYSCREEN) - height, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  dlg::SetWindowTextA(window, "Value List");
  HWND list = GetDlgItem(window, kVariableViewerList);
  // The bound must match the number of entries in kColumns.
  for (int i = 0; i < 5; ++i) {
    LVCOLUMNA c{};
    c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    c.pszText = const_cast<char*>(kColumns[i].title);
    c.cx = kColumns[i].width;
    c.iSubItem = i;
    dlg::SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&c));
  }
  char text[32];
  for (size_t i = 0; i < g_variables.size(); ++i) {
    std::snprintf(text, sizeof text, "%d", static_cast<int>(i));
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = static_cast<int>(i);
    item.pszText = text;
    // The insert creates the row together with its "No." text; the other cells can be set only
    // afterwards.
    dlg::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    set_cell(list, static_cast<int>(i), 1, g_variables[i].name.c_str());
    set_cell(list, static_cast<int>(i), 4, g_variables[i].comment.c_str());
  }
  // Sent to the window itself because g_viewer is still unset here: CreateDialogParamA delivers
  // WM_INITDIALOG before it returns.
  dlg::SendMessageA(window, WM_USER, 0, 0);
  // Shown without activation, so the window that has the focus keeps it.
  dlg::ShowWindow(window, SW_SHOWNOACTIVATE);
}

}  // namespace

INT_PTR VariableViewerProc(HWND window, UINT message, WPARAM, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      init(window);
      return TRUE;
    case WM_USER:
      write_values(GetDlgItem(window, kVariableViewerList));
      return TRUE;
    case WM_SIZE: {
      const int width = LOWORD(lparam), height = HIWORD(lparam);
      // The list is stretched over the new client area, whose size WM_SIZE packs into LPARAM.
      dlg::SetWindowPos(GetDlgItem(window, kVariableViewerList), nullptr, 0, 0, width, height, SWP_NOZORDER);
      return TRUE;
    }
    case WM_CLOSE:
      EndDialog(window, 0);
      if (g_viewer == window) g_viewer = nullptr;
      return TRUE;
    case WM_DESTROY:
      g_variables.clear();
      // The comparison keeps a message for another window from clearing the handle of the current
      // viewer.
      if (g_viewer == window) g_viewer = nullptr;
      return TRUE;
    default:
      return FALSE;
  }
}

HWND OpenVariableViewer() {
  // IsWindow catches a handle whose window is gone, in which case a new viewer is made.
  if (g_viewer && dlg::IsWindow(g_viewer)) return g_viewer;
  register_template();
  g_viewer =
      CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kVariableViewerDialog), nullptr, VariableViewerProc, 0);
  return g_viewer;
}

HWND VariableViewerWindow() { return g_viewer; }

void RefreshVariableViewer() {
  if (g_viewer) dlg::SendMessageA(g_viewer, WM_USER, 0, 0);
}
