// One dialog shown for real with GTK (under the test run's X server): the
// widgets show the control texts, and clicks posted to GTK's main loop reach
// the controls and end the modal run through the dialog procedure.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"
#include "platform/win32/quit_signals.h"
#include "support/test_display.h"

namespace gtk_dialog_test {

namespace dlg = platform::dialog;

using dlg::control_kind_t;

constexpr int kShownDialog = 910;

INT_PTR ShownProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SetDlgItemTextA(dialog, 11, "set at start");
      CheckDlgButton(dialog, 12, BST_CHECKED);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK) EndDialog(dialog, IsDlgButtonChecked(dialog, 12) == BST_CHECKED ? 5 : 6);
      if (LOWORD(wparam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return TRUE;
    default:
      return FALSE;
  }
}

// Dialogs on the test run's X server; false when there is none.
bool ShowDialogsForReal() {
  dlg::ResetDialogs();
  return test_support::UseTestDisplay();
}

TEST(GtkDialogTest, ShownDialogReadsBackAndClosesOnAPostedClick) {
  if (!ShowDialogsForReal()) GTEST_SKIP() << "no display to show dialogs on";
  dlg::dialog_template_t form;
  form.id = kShownDialog;
  form.caption = "\x83\x65\x83\x58\x83\x67";  // "テスト"
  form.point_size = 9;
  form.cx = 160;
  form.cy = 80;
  form.controls = {
      {control_kind_t::static_text, 10, "\x82\xa0\x82\xa2\x82\xa4", 4, 4, 100, 10, WS_VISIBLE},  // "あいう"
      {control_kind_t::static_text, 11, "", 4, 16, 100, 10, WS_VISIBLE},
      {control_kind_t::check_box, 12, "&Check", 4, 28, 100, 10, WS_VISIBLE | WS_TABSTOP},
      {control_kind_t::default_button, IDOK, "&Start", 4, 60, 50, 14, WS_VISIBLE | WS_TABSTOP},
      {control_kind_t::push_button, IDCANCEL, "Cancel", 60, 60, 50, 14, WS_VISIBLE | WS_TABSTOP},
  };
  dlg::RegisterDialogTemplate(form);

  std::string label;
  std::string set_label;
  std::string button;
  BOOL posted = FALSE;
  dlg::SetModalDriver([&](HWND dialog) {
    label = dlg::WidgetText(dialog, 10);
    set_label = dlg::WidgetText(dialog, 11);
    button = dlg::WidgetText(dialog, IDOK);
    // The user unticks the box, then starts: both clicks go through GTK.
    posted = dlg::PostWidgetClick(dialog, 12) && dlg::PostWidgetClick(dialog, IDOK);
  });
  const INT_PTR result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kShownDialog), nullptr, &ShownProc, 0);
  EXPECT_EQ(label, "\x82\xa0\x82\xa2\x82\xa4");
  EXPECT_EQ(set_label, "set at start");
  EXPECT_EQ(button, "&Start");
  EXPECT_TRUE(posted);
  // 6: the posted click unticked the box. A widget update at start taken
  // for a click would have unticked it first, and the click ticked it again.
  EXPECT_EQ(result, 6);
  EXPECT_TRUE(dlg::OpenDialogs().empty());
  dlg::ResetDialogs();
  dlg::UseDisplay(false);
}

// Ctrl+C or SIGTERM while a box is up: the box ends as its close box would
// and the request stays for the program's loop, which ends the program.
TEST(GtkDialogTest, AQuitSignalEndsAShownDialogAndMessageBox) {
  if (!ShowDialogsForReal()) GTEST_SKIP() << "no display to show dialogs on";
  dlg::dialog_template_t form;
  form.id = kShownDialog;
  form.caption = "quit";
  form.point_size = 9;
  form.cx = 120;
  form.cy = 50;
  form.controls = {{control_kind_t::default_button, IDOK, "OK", 4, 30, 50, 14, WS_VISIBLE | WS_TABSTOP}};
  dlg::RegisterDialogTemplate(form);
  platform::win32::InstallQuitSignals();
  platform::win32::detail::set_quit_receivers(1);

  std::raise(SIGTERM);
  ASSERT_TRUE(platform::win32::QuitSignalPending());
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kShownDialog), nullptr, &ShownProc, 0), IDCANCEL);
  EXPECT_TRUE(dlg::OpenDialogs().empty());
  EXPECT_EQ(MessageBoxA(nullptr, "end?", "quit", MB_YESNO), IDNO) << "the close box's answer";
  EXPECT_TRUE(platform::win32::TakeQuitSignal()) << "the request waits for the program's loop";

  platform::win32::detail::set_quit_receivers(0);
  platform::win32::detail::reset_quit_signals();
  dlg::ResetDialogs();
  dlg::UseDisplay(false);
}

constexpr int kSliderDialog = 911;
std::vector<std::pair<WORD, int>>* g_scrolls = nullptr;

INT_PTR SliderProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessageA(dialog, 20, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
      SendDlgItemMessageA(dialog, 20, TBM_SETPOS, TRUE, 50);
      return TRUE;
    case WM_HSCROLL:
      g_scrolls->emplace_back(LOWORD(wparam), static_cast<int>(HIWORD(wparam)));
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(dialog, LOWORD(wparam));
      return TRUE;
    default:
      return FALSE;
  }
}

// Keys on a shown slider reach the dialog as the system's key codes, each
// followed by TB_ENDTRACK; GTK's own handling of the keys never shows up as
// a drag of the thumb.
TEST(GtkDialogTest, KeysOnAShownSliderSendTheKeyCodes) {
  if (!ShowDialogsForReal()) GTEST_SKIP() << "no display to show dialogs on";
  dlg::dialog_template_t form;
  form.id = kSliderDialog;
  form.caption = "slider";
  form.cx = 160;
  form.cy = 60;
  form.controls = {
      {control_kind_t::track_bar, 20, "", 4, 4, 150, 16, WS_VISIBLE | WS_TABSTOP},
      {control_kind_t::default_button, IDOK, "OK", 4, 40, 50, 14, WS_VISIBLE | WS_TABSTOP},
  };
  dlg::RegisterDialogTemplate(form);
  std::vector<std::pair<WORD, int>> scrolls;
  g_scrolls = &scrolls;
  int final_position = -1;
  bool posted = false;
  dlg::SetModalDriver([&](HWND dialog) {
    posted = dlg::PostWidgetKey(dialog, 20, 0xff53) &&  // Right
             dlg::PostWidgetKey(dialog, 20, 0xff55) &&  // Page Up
             dlg::PostWidgetKey(dialog, 20, 0xff57) &&  // End
             dlg::PostWidgetClick(dialog, IDOK);
  });
  // The position is read while the dialog still stands.
  static int* position_out = nullptr;
  position_out = &final_position;
  const INT_PTR result = DialogBoxParamA(
      nullptr, MAKEINTRESOURCEA(kSliderDialog), nullptr,
      +[](HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) -> INT_PTR {
        if (message == WM_COMMAND && LOWORD(wparam) == IDOK)
          *position_out = static_cast<int>(SendDlgItemMessageA(dialog, 20, TBM_GETPOS, 0, 0));
        return SliderProc(dialog, message, wparam, lparam);
      },
      0);
  EXPECT_TRUE(posted);
  EXPECT_EQ(result, IDOK);
  const std::vector<std::pair<WORD, int>> expected{{TB_LINEDOWN, 0}, {TB_ENDTRACK, 0}, {TB_PAGEUP, 0},
                                                   {TB_ENDTRACK, 0}, {TB_BOTTOM, 0},   {TB_ENDTRACK, 0}};
  EXPECT_EQ(scrolls, expected);
  EXPECT_EQ(final_position, 100);
  g_scrolls = nullptr;
  dlg::SetModalDriver(nullptr);
  dlg::ResetDialogs();
  dlg::UseDisplay(false);
}

}  // namespace
