// The up-down control: its range (also backwards), the buddy edit it reads
// and writes, wrapping, and the notifications the dialog gets.
#include "platform/dialog/up_down.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"

namespace up_down_test {

namespace dlg = platform::dialog;

using dlg::control_kind_t;

// Steps up-down controls with UserSpin and reads the results back from their buddy edits. The form
// holds two edit and spinner pairs that differ in wrapping, so both behaviours can be compared in
// one test. Messages that reach the dialog procedure are collected in a global list, which the
// fixture clears before it creates the form and a test clears again just before the spin it
// examines.
constexpr int kForm = 930;
// Global because the dialog procedure is a plain function and cannot capture the fixture.
std::vector<std::pair<UINT, WPARAM>> g_seen;

// Records the message and its wparam but leaves both kinds unhandled by returning zero.
INT_PTR Proc(HWND, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND || message == WM_VSCROLL) g_seen.emplace_back(message, wparam);
  return message == WM_INITDIALOG;
}

class UpDownTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    g_seen.clear();
    dlg::dialog_template_t form;
    form.id = kForm;
    form.cx = 100;
    form.cy = 40;
    // UDS_AUTOBUDDY takes the control just before the spinner as its buddy, so each edit must
    // stand directly ahead of its spinner in the list below. UDS_SETBUDDYINT makes the spinner
    // write its position into that edit.
    const DWORD spin = WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT;
    form.controls = {
        {control_kind_t::edit, 20, "", 4, 4, 40, 12, WS_VISIBLE | WS_TABSTOP},
        {control_kind_t::up_down, 21, "", 44, 4, 10, 12, spin},
        {control_kind_t::edit, 30, "", 4, 20, 40, 12, WS_VISIBLE},
        {control_kind_t::up_down, 31, "", 44, 20, 10, 12, spin | UDS_WRAP},
    };
    dlg::RegisterDialogTemplate(form);
    dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kForm), nullptr, Proc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override { dlg::ResetDialogs(); }
  HWND dialog_ = nullptr;
};

TEST_F(UpDownTest, BackwardRangeMakesUpLowerTheValue) {
  // The low end is 999 and the high end -999. Up moves towards the high end, so from 5 it gives 4,
  // and two steps down then give 6.
  SendDlgItemMessageA(dialog_, 21, UDM_SETRANGE32, 999, -999);
  SendDlgItemMessageA(dialog_, 20, EM_LIMITTEXT, 3, 0);
  SetDlgItemTextA(dialog_, 20, "5");
  EXPECT_TRUE(dlg::UserSpin(dialog_, 21, true));
  EXPECT_EQ(dlg::ControlText(dialog_, 20), "4");
  EXPECT_TRUE(dlg::UserSpin(dialog_, 21, false));
  EXPECT_TRUE(dlg::UserSpin(dialog_, 21, false));
  EXPECT_EQ(dlg::ControlText(dialog_, 20), "6");
  // The buddy's typing limit does not stop the spinner.
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 21, UDM_SETPOS32, 0, -998), 6);
  EXPECT_TRUE(dlg::UserSpin(dialog_, 21, true));
  EXPECT_TRUE(dlg::UserSpin(dialog_, 21, true));
  EXPECT_EQ(dlg::ControlText(dialog_, 20), "-999");
  EXPECT_EQ(SendDlgItemMessageA(dialog_, 21, UDM_GETPOS32, 0, 0), -999);
  int low = 0, high = 0;
  // Both parameters are pointers for the two ends, which come back in the order they were set, not
  // sorted.
  SendDlgItemMessageA(dialog_, 21, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                      reinterpret_cast<LPARAM>(&high));
  EXPECT_EQ(low, 999);
  EXPECT_EQ(high, -999);
}

TEST_F(UpDownTest, SpinningNotifiesTheEditAndTheDialog) {
  // The 16-bit form packs the upper end in the low word and the lower end in the high word: here 0
  // to 10.
  SendDlgItemMessageA(dialog_, 21, UDM_SETRANGE, 0, MAKELPARAM(10, 0));
  g_seen.clear();
  dlg::UserSpin(dialog_, 21, true);
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0], std::make_pair(static_cast<UINT>(WM_COMMAND), MAKEWPARAM(20, EN_UPDATE)));
  EXPECT_EQ(g_seen[1], std::make_pair(static_cast<UINT>(WM_COMMAND), MAKEWPARAM(20, EN_CHANGE)));
  // The scroll message comes after the edit's own two notifications and carries the new position,
  // 1, in its high word.
  EXPECT_EQ(g_seen[2], std::make_pair(static_cast<UINT>(WM_VSCROLL), MAKEWPARAM(SB_THUMBPOSITION, 1)));
  EXPECT_EQ(dlg::ControlText(dialog_, 20), "1");
  // A buddy that does not read as a number keeps the last position.
  SetDlgItemTextA(dialog_, 20, "x");
  // The last position was 1, so one step up gives 2 in spite of the unreadable text.
  dlg::UserSpin(dialog_, 21, true);
  EXPECT_EQ(dlg::ControlText(dialog_, 20), "2");
}

TEST_F(UpDownTest, StopsAtTheEndsUnlessItWraps) {
  SendDlgItemMessageA(dialog_, 21, UDM_SETRANGE32, 0, 2);
  SendDlgItemMessageA(dialog_, 31, UDM_SETRANGE32, 0, 2);
  // Both start at 0 and go to 1 and 2. On the third step spinner 21 stays at 2, while 31 wraps
  // round to 0.
  for (int i = 0; i < 3; ++i) {
    dlg::UserSpin(dialog_, 21, true);
    dlg::UserSpin(dialog_, 31, true);
  }
  EXPECT_EQ(dlg::ControlText(dialog_, 20), "2");
  EXPECT_EQ(dlg::ControlText(dialog_, 30), "0");
  dlg::UserSpin(dialog_, 31, false);
  EXPECT_EQ(dlg::ControlText(dialog_, 30), "2");
}

TEST_F(UpDownTest, BuddyCanBeReplacedAndAHiddenSpinnerRefuses) {
  EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessageA(dialog_, 21, UDM_GETBUDDY, 0, 0)),
            GetDlgItem(dialog_, 20));
  // From here on the spinner writes to edit 30; edit 20 is no longer touched and stays empty.
  SendDlgItemMessageA(dialog_, 21, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog_, 30)), 0);
  SendDlgItemMessageA(dialog_, 21, UDM_SETRANGE32, 0, 50);
  // 70 lies past the upper end and is cut to 50 before it is written to the buddy.
  SendDlgItemMessageA(dialog_, 21, UDM_SETPOS32, 0, 70);
  EXPECT_EQ(dlg::ControlText(dialog_, 30), "50");
  EXPECT_EQ(dlg::ControlText(dialog_, 20), "");
  dlg::ShowWindow(GetDlgItem(dialog_, 21), SW_HIDE);
  EXPECT_FALSE(dlg::UserSpin(dialog_, 21, true));
  EXPECT_FALSE(dlg::UserSpin(dialog_, 20, true));  // not an up-down control
}

}  // namespace
