// The list view in report view: columns, rows and sub-item texts in memory,
// made from a template or at run time, and the same table shown by GTK.
#include "platform/dialog/list_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "support/test_display.h"

namespace list_view_test {

namespace dlg = platform::dialog;

using dlg::control_kind_t;
using rows_t = std::vector<std::vector<std::string>>;

// Packs Win32 list view structures in small helpers, sends them as messages and compares the
// replies with what ListViewColumns and ListViewRows report. The fixture tests run with the
// display off on a dialog made afresh for each test, while the GTK test turns the display on
// itself and is skipped when there is none. Columns have to exist before sub-item texts are set,
// because a text for a missing column is refused. With GTK, the dialog events are pumped before
// the widget's text is read.
constexpr int kForm = 940;
constexpr int kList = 1002;

// Claims WM_INITDIALOG alone; the zero for any other message leaves it to the dialog's own
// handling.
INT_PTR Proc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

void register_form() {
  dlg::dialog_template_t form;
  form.id = kForm;
  form.cx = 200;
  form.cy = 100;
  form.controls = {{control_kind_t::list_view, kList, "", 0, 0, 200, 100, WS_VISIBLE | LVS_REPORT}};
  dlg::RegisterDialogTemplate(form);
}

// Returns the index the column really got, which can be lower than the one asked for: 9 with two
// columns present gives 2.
LRESULT add_column(HWND list, int index, const char* title, int width) {
  LVCOLUMNA c{};
  // The mask names the members that count, so the title and the width both need their flag here.
  c.mask = LVCF_TEXT | LVCF_WIDTH;
  c.pszText = const_cast<char*>(title);
  c.cx = width;
  return dlg::SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&c));
}

// As with columns, an index past the end appends: 5 with one row present returns 1.
LRESULT add_row(HWND list, int index, const char* text) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<char*>(text);
  return dlg::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

// The row travels in wparam and the column in iSubItem, so iItem stays zero. The result is FALSE
// when the row or the column does not exist.
BOOL set_text(HWND list, int row, int column, const char* text) {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text);
  return static_cast<BOOL>(
      dlg::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
}

// The buffer starts full of 'x', so a reply without its terminating zero would show up as stray
// letters. The result stops at the first zero: with capacity 4, "MusicNo" comes back as "Mus". A
// missing row must still yield an empty text, which means the first byte has to be overwritten.
std::string get_text(HWND list, int row, int column, int capacity = 64) {
  std::string buffer(static_cast<size_t>(capacity), 'x');
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = buffer.data();
  item.cchTextMax = capacity;
  dlg::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer.c_str();
}

class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    register_form();
    dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kForm), nullptr, Proc, 0);
    // A fatal failure in SetUp keeps the test body from running with a null handle.
    ASSERT_NE(dialog_, nullptr);
    list_ = GetDlgItem(dialog_, kList);
    ASSERT_NE(list_, nullptr);
  }
  void TearDown() override { dlg::ResetDialogs(); }
  HWND dialog_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(ListViewTest, ColumnsRowsAndSubItems) {
  EXPECT_EQ(add_column(list_, 0, "No.", 0), 0);
  EXPECT_EQ(add_column(list_, 1, "Name", 120), 1);
  EXPECT_EQ(add_column(list_, 9, "Dec", 40), 2);  // past the end: appended
  EXPECT_EQ(add_row(list_, 0, "0"), 0);
  EXPECT_EQ(add_row(list_, 5, "1"), 1);
  // The two earlier rows move down by one, so "0" is now row 1, and that is the row the next texts
  // go to.
  EXPECT_EQ(add_row(list_, 0, "first"), 0);  // inserted before the others
  EXPECT_TRUE(set_text(list_, 1, 1, "MusicNo"));
  EXPECT_TRUE(set_text(list_, 1, 2, "-1"));
  // Three rows and three columns exist, so index 3 is the first invalid one in both directions.
  EXPECT_FALSE(set_text(list_, 3, 1, "no such row"));
  EXPECT_FALSE(set_text(list_, 0, 3, "no such column"));
  EXPECT_EQ(dlg::SendMessageA(list_, LVM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(dlg::SendMessageA(list_, LVM_GETCOLUMNWIDTH, 1, 0), 120);

  const auto columns = dlg::ListViewColumns(list_);
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].text, "No.");
  EXPECT_EQ(columns[0].width, 0);
  EXPECT_EQ(columns[2].text, "Dec");
  // Cells that were never set read as empty, and each row is as long as the column list.
  EXPECT_EQ(dlg::ListViewRows(list_), (rows_t{{"first", "", ""}, {"0", "MusicNo", "-1"}, {"1", "", ""}}));

  EXPECT_EQ(get_text(list_, 1, 1), "MusicNo");
  EXPECT_EQ(get_text(list_, 1, 1, 4), "Mus");  // cut to the buffer with its zero
  EXPECT_EQ(get_text(list_, 7, 1), "");

  // Deleting row 0 moves the rest up, which puts "0" at the front.
  EXPECT_TRUE(dlg::SendMessageA(list_, LVM_DELETEITEM, 0, 0));
  EXPECT_EQ(dlg::ListViewRows(list_).front().front(), "0");
  EXPECT_TRUE(dlg::SendMessageA(list_, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_TRUE(dlg::ListViewRows(list_).empty());
}

TEST_F(ListViewTest, MadeAtRunTimeByItsClassName) {
  // For a child window the menu parameter carries the control id, here 77, which GetDlgItem then
  // finds.
  HWND made = dlg::CreateWindowExA(0, "SysListView32", "", WS_VISIBLE | LVS_REPORT, 0, 0, 50, 50, dialog_,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(77)), nullptr, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(GetDlgItem(dialog_, 77), made);
  add_column(made, 0, "A", 10);
  add_row(made, 0, "x");
  EXPECT_EQ(dlg::ListViewRows(made), (rows_t{{"x"}}));
  // Other controls are no list views.
  EXPECT_TRUE(dlg::ListViewRows(dialog_).empty());
}

// The reset comes before the switch to the display; false tells the caller to skip its test.
bool ShowDialogsForReal() {
  dlg::ResetDialogs();
  return test_support::UseTestDisplay();
}

TEST(GtkListViewTest, TheShownTableFollowsTheControl) {
  if (!ShowDialogsForReal()) GTEST_SKIP() << "no display to show dialogs on";
  register_form();
  HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kForm), nullptr, Proc, 0);
  ASSERT_NE(dialog, nullptr);
  dlg::ShowWindow(dialog, SW_SHOW);
  HWND list = GetDlgItem(dialog, kList);
  add_column(list, 0, "No.", 0);  // hidden
  add_column(list, 1, "Name", 120);
  add_column(list, 2, "Hex", 80);
  add_row(list, 0, "0");
  set_text(list, 0, 1, "\x83\x65\x83\x58\x83\x67");  // "テスト"
  set_text(list, 0, 2, "0000000a");
  add_row(list, 1, "1");
  set_text(list, 1, 1, "Gold");
  dlg::PumpDialogEvents();
  // Cells are joined by tabs and lines by newlines. The zero-width "No." column is left out, and
  // the unset Hex cell of the "Gold" row leaves a tab at the end of the text.
  EXPECT_EQ(dlg::WidgetText(dialog, kList), "Name\tHex\n\x83\x65\x83\x58\x83\x67\t0000000a\nGold\t");
  // A refresh rewrites a cell; removing a row shortens the table.
  set_text(list, 1, 2, "ffffffff");
  dlg::SendMessageA(list, LVM_DELETEITEM, 0, 0);
  dlg::PumpDialogEvents();
  EXPECT_EQ(dlg::WidgetText(dialog, kList), "Name\tHex\nGold\tffffffff");
  dlg::DestroyWindow(dialog);
  dlg::ResetDialogs();
  dlg::UseDisplay(false);
}

}  // namespace
