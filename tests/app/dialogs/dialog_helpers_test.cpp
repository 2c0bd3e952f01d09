// Balloon tips, pages over tab controls, combo box widths and the DPI scale.
#include "app/dialogs/dialog_helpers.h"

#include <gtest/gtest.h>

#include "platform/dialog/headless_driver.h"

namespace dialog_helpers_test {

namespace dlg = platform::dialog;

using dlg::control_kind_t;

// Templates of this test alone, so the helpers are tried on plain controls and not on a dialog of
// the application.
constexpr int kHost = 920;
constexpr int kHostPage = 921;

// TRUE for WM_INITDIALOG lets the dialog manager set the default focus. FALSE leaves other
// messages to its default handling.
INT_PTR PlainProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// The host dialog has one control for each kind of helper: a tab control, a combo box and a label.
// The page is a separate template, because a test has to create it as a child of the tab control.
class DialogHelpersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    dlg::dialog_template_t host;
    host.id = kHost;
    host.cx = 300;
    host.cy = 200;
    host.controls = {
        {control_kind_t::tab, 10, "", 10, 10, 280, 170, WS_VISIBLE},
        {control_kind_t::combo_box, 11, "", 10, 182, 40, 12, WS_VISIBLE},
        {control_kind_t::static_text, 12, "tip here", 60, 182, 40, 10, WS_VISIBLE},
    };
    dlg::RegisterDialogTemplate(host);
    dlg::dialog_template_t page;
    page.id = kHostPage;
    page.x = 4;
    page.y = 20;
    page.cx = 270;
    page.cy = 140;
    dlg::RegisterDialogTemplate(page);
    dialog_ = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kHost), nullptr, &PlainProc, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override { dlg::ResetDialogs(); }

  HWND dialog_ = nullptr;
};

// The tip replaces the control's window procedure and keeps the old one in a record behind
// GWLP_USERDATA. The second attach must do nothing: saving the procedure again would make
// BalloonTipProc its own predecessor, and passing a message on would never end.
TEST_F(DialogHelpersTest, BalloonTipAttachesOnceAndLeavesWithTheControl) {
  HWND control = GetDlgItem(dialog_, 12);
  const LONG_PTR original = dlg::GetWindowLongPtrA(control, GWLP_WNDPROC);
  AttachBalloonTip(control, "first");
  AttachBalloonTip(control, "second");
  EXPECT_EQ(dlg::GetWindowLongPtrA(control, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&BalloonTipProc));
  auto* record = reinterpret_cast<balloon_tip_t*>(dlg::GetWindowLongPtrA(control, GWLP_USERDATA));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->text, "first");
  EXPECT_EQ(record->previous, reinterpret_cast<WNDPROC>(original));

  // Messages still reach the control's own procedure.
  SetDlgItemTextA(dialog_, 12, "still a label");
  EXPECT_EQ(dlg::ControlText(dialog_, 12), "still a label");

  // WM_DESTROY puts the procedure back and frees the record (the sanitizer
  // reports a leak otherwise).
  dlg::SendMessageA(control, WM_DESTROY, 0, 0);
  // Both slots are back to their earlier state, so the control can take a tip again. The attach
  // that follows proves it, and its record is released through DestroyWindow this time.
  EXPECT_EQ(dlg::GetWindowLongPtrA(control, GWLP_WNDPROC), original);
  EXPECT_EQ(dlg::GetWindowLongPtrA(control, GWLP_USERDATA), 0);
  AttachBalloonTip(control, "again");
  dlg::DestroyWindow(control);
}

// The page starts as a child of the tab control and ends as a child of the dialog. Its position
// counts from its parent, and the tab control lies at (10, 10) in the dialog, so the coordinates
// must be converted for the screen rectangle to stay the same.
TEST_F(DialogHelpersTest, PageMovesToTheDialogAtTheSameScreenPlace) {
  HWND tab = GetDlgItem(dialog_, 10);
  HWND page = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(kHostPage), tab, &PlainProc, 0);
  ASSERT_NE(page, nullptr);
  RECT before;
  dlg::GetWindowRect(page, &before);
  PlaceThemedPage(page);
  RECT after;
  dlg::GetWindowRect(page, &after);
  EXPECT_EQ(dlg::GetParent(page), dialog_);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  // Placed again it stays: its parent is no longer a tab control.
  PlaceThemedPage(page);
  EXPECT_EQ(dlg::GetParent(page), dialog_);
}

// The new width is that of the widest item plus 17. It is set only when it exceeds the present
// one, so the 2000 set by hand at the end survives. An empty list returns 0 before anything is
// changed.
TEST_F(DialogHelpersTest, ComboDropWidthGrowsToTheWidestItem) {
  HWND combo = GetDlgItem(dialog_, 11);
  EXPECT_EQ(FitComboDropWidth(combo), 0);  // no items: nothing changes
  const LRESULT own = dlg::SendMessageA(combo, CB_GETDROPPEDWIDTH, 0, 0);
  dlg::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("short"));
  const char* wide = "1920 x 1080 (full screen unavailable)";
  dlg::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
  FitComboDropWidth(combo);
  const LRESULT fitted = dlg::SendMessageA(combo, CB_GETDROPPEDWIDTH, 0, 0);
  EXPECT_EQ(fitted, dlg::MeasureControlText(combo, wide) + 17);
  EXPECT_GT(fitted, own);
  // Never narrowed.
  dlg::SendMessageA(combo, CB_SETDROPPEDWIDTH, 2000, 0);
  FitComboDropWidth(combo);
  EXPECT_EQ(dlg::SendMessageA(combo, CB_GETDROPPEDWIDTH, 0, 0), 2000);
}

// The scale is the DPI divided by 96: 120 / 96 = 1.25. With a pinned DPI a null window is accepted
// as well.
TEST_F(DialogHelpersTest, DpiScale) {
  const dpi_scale_t plain = GetDpiScale(dialog_);
  EXPECT_EQ(plain.x, 1.0f);
  EXPECT_EQ(plain.y, 1.0f);
  dlg::PinDialogDpi(120.0f);
  const dpi_scale_t scaled = GetDpiScale(nullptr);
  EXPECT_FLOAT_EQ(scaled.x, 1.25f);
  EXPECT_FLOAT_EQ(scaled.y, 1.25f);
}

}  // namespace
