// The list view in report view: columns and rows kept in the control's
// record; every change reaches the view.
#include "platform/dialog/list_view.h"

#include <algorithm>
#include <cstring>

#include "platform/dialog/backend/dialog_records.h"
#include "platform/dialog/backend/dialog_view.h"

namespace platform::dialog {

namespace {

// Turns LVM messages into edits of a control's columns and rows. ListViewMessage unpacks the
// parameters and calls the helpers, whose result (an index, a length or a BOOL) is the message's
// answer and, for inserts and text changes, also decides whether the view is told. A row may hold
// fewer cells than there are columns: a text change grows it, and ListViewRows evens out its copy.
// The two readers at the end work from a window handle and return copies, so callers can't change
// the record through them.
std::string text_of(const char* text) { return text ? std::string(text) : std::string(); }

// Members the mask doesn't flag are not read and keep the defaults of list_view_column_t.
LRESULT insert_column(control_t& control, WPARAM index, const LVCOLUMNA* column) {
  if (!column) return -1;
  list_view_column_t c;
  if (column->mask & LVCF_TEXT) c.text = text_of(column->pszText);
  if (column->mask & LVCF_WIDTH) c.width = std::max(0, column->cx);
  if (column->mask & LVCF_FMT) c.format = column->fmt;
  // An index past the end appends: with 2 columns, index 9 inserts at 2 and returns 2.
  const size_t at = std::min(static_cast<size_t>(index), control.columns.size());
  control.columns.insert(control.columns.begin() + static_cast<std::ptrdiff_t>(at), c);
  // Cells at or after the new column move right by one: {"x", "y"} with an insert at 1 becomes
  // {"x", "", "y"}. A row that ends before that place has nothing to move and stays short.
  for (auto& row : control.rows)
    if (row.size() > at) row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), std::string());
  return static_cast<LRESULT>(at);
}

LRESULT insert_item(control_t& control, const LVITEMA* item) {
  // A negative index must be refused before the cast below, which would turn it into a huge value
  // and append the row.
  if (!item || item->iItem < 0 || item->iSubItem != 0) return -1;
  const size_t at = std::min(static_cast<size_t>(item->iItem), control.rows.size());
  // At least one cell, even with no columns yet, so that row[0] exists for the text below.
  std::vector<std::string> row(std::max<size_t>(1, control.columns.size()));
  if (item->mask & LVIF_TEXT) row[0] = text_of(item->pszText);
  control.rows.insert(control.rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  return static_cast<LRESULT>(at);
}

LRESULT set_item_text(control_t& control, WPARAM index, const LVITEMA* item) {
  if (!item || index >= control.rows.size() || item->iSubItem < 0) return FALSE;
  auto& row = control.rows[index];
  const size_t sub = static_cast<size_t>(item->iSubItem);
  // With no columns, subitem 0 is still accepted, matching the single cell that insert_item makes.
  if (sub >= std::max<size_t>(1, control.columns.size())) return FALSE;
  // Rows can be shorter than the column count: a one-cell row under 3 columns grows to 3 cells
  // when subitem 2 is set.
  if (row.size() <= sub) row.resize(sub + 1);
  row[sub] = text_of(item->pszText);
  return TRUE;
}

LRESULT get_item_text(const control_t& control, WPARAM index, LVITEMA* item) {
  if (!item || !item->pszText || item->cchTextMax <= 0) return 0;
  // The buffer is emptied before the index checks, so a bad row or subitem leaves the caller an
  // empty string, not old contents.
  item->pszText[0] = '\0';
  if (index >= control.rows.size() || item->iSubItem < 0) return 0;
  const auto& row = control.rows[index];
  const size_t sub = static_cast<size_t>(item->iSubItem);
  if (sub >= row.size()) return 0;
  // One byte is kept for the terminator: "hello" with cchTextMax 4 is cut to "hel" and 3 is
  // returned.
  const size_t n = std::min(row[sub].size(), static_cast<size_t>(item->cchTextMax - 1));
  std::memcpy(item->pszText, row[sub].data(), n);
  item->pszText[n] = '\0';
  return static_cast<LRESULT>(n);
}

}  // namespace

// A case that returns directly skips the view; one that breaks out reaches the notification at the
// end.
LRESULT ListViewMessage(control_t& control, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT result = 0;
  bool changed = false;
  switch (message) {
    case LVM_GETITEMCOUNT:
      return static_cast<LRESULT>(control.rows.size());
    case LVM_INSERTCOLUMNA:
      result = insert_column(control, wparam, reinterpret_cast<const LVCOLUMNA*>(lparam));
      // Index 0 is a successful insert, so the test is for not negative instead of nonzero.
      changed = result >= 0;
      break;
    case LVM_GETCOLUMNWIDTH:
      return wparam < control.columns.size() ? control.columns[wparam].width : 0;
    case LVM_SETCOLUMNWIDTH:
      if (wparam >= control.columns.size()) return FALSE;
      // Only the low word counts, read as signed: 0x0050 gives 80, while 0xFFFF gives -1 and is
      // stored as 0.
      control.columns[wparam].width = std::max(0, static_cast<int>(static_cast<int16_t>(lparam & 0xFFFF)));
      changed = true;
      result = TRUE;
      break;
    case LVM_INSERTITEMA:
      result = insert_item(control, reinterpret_cast<const LVITEMA*>(lparam));
      changed = result >= 0;
      break;
    case LVM_DELETEITEM:
      if (wparam >= control.rows.size()) return FALSE;
      control.rows.erase(control.rows.begin() + static_cast<std::ptrdiff_t>(wparam));
      changed = true;
      result = TRUE;
      break;
    case LVM_DELETEALLITEMS:
      control.rows.clear();
      changed = true;
      result = TRUE;
      break;
    case LVM_SETITEMTEXTA: {
      const auto* item = reinterpret_cast<const LVITEMA*>(lparam);
      // The bounds are tested before the cell is read. A subitem beyond a short row doesn't count
      // as the same, even for empty text, so set_item_text still gets to grow the row.
      const bool same = item && wparam < control.rows.size() && item->iSubItem >= 0 &&
                        static_cast<size_t>(item->iSubItem) < control.rows[wparam].size() &&
                        control.rows[wparam][static_cast<size_t>(item->iSubItem)] == text_of(item->pszText);
      if (same) return TRUE;  // a refresh that changes nothing leaves the view alone
      result = set_item_text(control, wparam, item);
      changed = result != FALSE;
      break;
    }
    case LVM_GETITEMTEXTA:
      return get_item_text(control, wparam, reinterpret_cast<LVITEMA*>(lparam));
    default:
      return 0;
  }
  if (changed) view::ControlChanged(&control);
  return result;
}

std::vector<list_view_column_t> ListViewColumns(HWND window) {
  control_t* control = FindControl(window);
  if (!control || control->control_kind != control_kind_t::list_view) return {};
  return control->columns;
}

std::vector<std::vector<std::string>> ListViewRows(HWND window) {
  control_t* control = FindControl(window);
  if (!control || control->control_kind != control_kind_t::list_view) return {};
  auto rows = control->rows;
  // Pads short rows and cuts cells beyond the last column, in the copy only.
  for (auto& row : rows) row.resize(std::max<size_t>(1, control->columns.size()));
  return rows;
}

}  // namespace platform::dialog
