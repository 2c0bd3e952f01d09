// The about box and the display-switch error dialog, driven without a display.
#include "app/dialogs/about_box.h"

#include <gtest/gtest.h>

#include <string>

#include "app/dialogs/display_switch_error.h"
#include "platform/base/text_codec.h"
#include "platform/dialog/headless_driver.h"
#include "plib/module_info.h"

namespace about_box_test {

namespace dlg = platform::dialog;

// The nickname source is a setting shared by the whole process, so it is cleared on both sides of
// each test. Otherwise a name set by one test would turn up in the version text of another.
class AppDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    SetAboutNicknameSource(nullptr);
  }
  void TearDown() override {
    dlg::ResetDialogs();
    SetAboutNicknameSource(nullptr);
  }
};

// The dialog is gone once ShowAboutBox returns, so what the tests want to compare is copied here
// while it is still open.
struct about_view_t {
  std::string title;
  std::string text;
  RECT icon{};
  RECT client{};
  RECT icon_on_screen{};
  RECT dialog_on_screen{};
};

// The driver must be set before ShowAboutBox, which does not return until the dialog ends; the
// driver runs meanwhile, fills the view and then closes the dialog. IDCANCEL is sent as the Esc
// key, other buttons as a click. The lambda refers to locals of this call and is of no use after
// it.
about_view_t ShowAbout(int button, INT_PTR* result) {
  about_view_t view;
  dlg::SetModalDriver([&](HWND dialog) {
    view.title = dlg::DialogTitle(dialog);
    view.text = dlg::ControlText(dialog, IDC_ABOUT_TEXT);
    view.icon = dlg::ControlRect(dialog, IDC_ABOUT_ICON);
    dlg::GetClientRect(dialog, &view.client);
    dlg::GetWindowRect(GetDlgItem(dialog, IDC_ABOUT_ICON), &view.icon_on_screen);
    dlg::GetWindowRect(dialog, &view.dialog_on_screen);
    if (button == IDCANCEL)
      dlg::UserEscape(dialog);
    else
      dlg::UserClick(dialog, button);
  });
  *result = ShowAboutBox(nullptr);
  return view;
}

TEST_F(AppDialogTest, AboutBoxShowsTitleAndVersionText) {
  // -5 is not a result the box should give, so the 0 must have been written by ShowAboutBox.
  INT_PTR result = -5;
  const about_view_t view = ShowAbout(IDOK, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(view.title, std::string(GetProductDescription()) + platform::utf8_to_cp932("について"));
  EXPECT_EQ(view.text, platform::wide_to_cp932(GetVersionText()));
  const version_strings_t& strings = ReadVersionStrings();
  const std::wstring text = GetVersionText();
  EXPECT_NE(text.find(strings.description), std::wstring::npos);
  EXPECT_NE(text.find(L"1.0.0"), std::wstring::npos);
  EXPECT_NE(text.find(strings.copyright), std::wstring::npos);

  // Esc ends it too, with 0.
  result = -5;
  ShowAbout(IDCANCEL, &result);
  EXPECT_EQ(result, 0);
}

// A null name and an empty one both count as not signed in. A name is added behind the unchanged
// text, which the search at position 0 shows. The source hands over CP932 bytes, and the text must
// hold them converted to UTF-16.
TEST_F(AppDialogTest, AboutTextNamesThePlayerOnlyWhenSignedIn) {
  const std::wstring plain = GetVersionText();
  SetAboutNicknameSource([]() -> const char* { return nullptr; });
  EXPECT_EQ(GetVersionText(), plain);
  SetAboutNicknameSource([]() -> const char* { return ""; });
  EXPECT_EQ(GetVersionText(), plain);
  SetAboutNicknameSource([]() -> const char* { return "\x83\x65\x83\x58\x83\x67"; });  // "テスト"
  const std::wstring named = GetVersionText();
  EXPECT_EQ(named.rfind(plain, 0), 0u);
  EXPECT_NE(named.find(L"\u30c6\u30b9\u30c8"), std::wstring::npos);
}

// At 96 DPI the icon keeps its template rectangle. At 144 DPI it becomes a square whose side is
// the client height less the top margin twice, while its left and top edges stay where that scale
// puts them in the 96 DPI view.
TEST_F(AppDialogTest, AboutIconFillsTheHeightOnlyAwayFrom96Dpi) {
  INT_PTR result = 0;
  dlg::PinDialogDpi(96.0f);
  const about_view_t normal = ShowAbout(IDOK, &result);
  const LONG width = normal.icon.right - normal.icon.left;
  const LONG height = normal.icon.bottom - normal.icon.top;
  EXPECT_NE(width, height);  // 14 x 11 units are not square
  EXPECT_GT(width, 0);

  dlg::PinDialogDpi(144.0f);
  const about_view_t scaled = ShowAbout(IDOK, &result);
  // Taken from screen rectangles, while icon.top is relative to the client area. The last check
  // reduces to icon.top == top, so it also shows that the two measures agree.
  const LONG top = scaled.icon_on_screen.top - scaled.dialog_on_screen.top;
  const LONG side = scaled.client.bottom - 2 * top;
  EXPECT_EQ(scaled.icon.right - scaled.icon.left, side);
  EXPECT_EQ(scaled.icon.bottom - scaled.icon.top, side);
  EXPECT_EQ(scaled.icon.left, normal.icon.left);  // not moved
  EXPECT_EQ(scaled.icon.top, normal.icon.top);
  EXPECT_EQ(scaled.icon.top + side + top, scaled.client.bottom);  // equal margins
}

// The dialog template has lines for both directions, and those that do not apply must be missing
// from the finished dialog: ControlExists asks for the control itself, not for its visibility. The
// hint belongs to a failed switch to full screen. The line with id -1 stays in both cases.
TEST_F(AppDialogTest, DisplayErrorShowsTheLinesOfTheFailedSwitch) {
  struct case_t {
    bool to_window_failed;
    bool window_line, full_line, hint;
  } cases[] = {
      {true, true, false, false},
      {false, false, true, true},
  };
  for (const case_t& c : cases) {
    // Filled inside the driver, since the controls can no longer be asked once the dialog has
    // returned.
    bool window_line = false, full_line = false, hint = false, unsupported_line = false;
    std::string title;
    std::string full_text;
    dlg::SetModalDriver([&](HWND dialog) {
      window_line = dlg::ControlExists(dialog, IDC_DISPLAY_ERROR_TO_WINDOW);
      full_line = dlg::ControlExists(dialog, IDC_DISPLAY_ERROR_TO_FULL);
      hint = dlg::ControlExists(dialog, IDC_DISPLAY_ERROR_HINT);
      unsupported_line = dlg::ControlExists(dialog, -1);
      full_text = dlg::ControlText(dialog, IDC_DISPLAY_ERROR_TO_FULL);
      title = dlg::DialogTitle(dialog);
      dlg::UserClick(dialog, IDOK);
    });
    EXPECT_EQ(ShowDisplaySwitchError(nullptr, c.to_window_failed), IDOK);
    EXPECT_EQ(window_line, c.window_line);
    EXPECT_EQ(full_line, c.full_line);
    EXPECT_EQ(hint, c.hint);
    EXPECT_TRUE(unsupported_line);
    EXPECT_EQ(title, GetProductDescription());
    if (c.full_line) {
      EXPECT_EQ(full_text, platform::utf8_to_cp932("フルスクリーンモードへの切り替えに失敗しました。"));
    }
  }
}

// The click on the static text comes first in each case. If it ended the dialog, the result would
// not match the action that follows. Enter gives the same answer as a click on OK, and Esc gives
// IDCANCEL.
TEST_F(AppDialogTest, DisplayErrorAnswers) {
  struct case_t {
    const char* action;
    INT_PTR result;
  } cases[] = {{"default", IDOK}, {"escape", IDCANCEL}, {"quit", IDC_DISPLAY_ERROR_QUIT}, {"enter", IDOK}};
  for (const case_t& c : cases) {
    const std::string action = c.action;
    dlg::SetModalDriver([&](HWND dialog) {
      dlg::UserClick(dialog, 1111);  // a static text: nothing happens
      if (action == "default") dlg::UserClick(dialog, IDOK);
      if (action == "escape") dlg::UserEscape(dialog);
      if (action == "quit") dlg::UserClick(dialog, IDC_DISPLAY_ERROR_QUIT);
      if (action == "enter") dlg::UserEnter(dialog);
    });
    EXPECT_EQ(ShowDisplaySwitchError(nullptr, false), c.result) << c.action;
  }
  // Commands other than 1, 2 and 7 are not handled.
  EXPECT_EQ(DisplayErrorDialogProc(nullptr, WM_COMMAND, 3, 0), 0);
  // The procedure is called directly with a null window. 0 tells the dialog manager that the
  // message was not handled.
  EXPECT_EQ(DisplayErrorDialogProc(nullptr, WM_PAINT, 0, 0), 0);
}

}  // namespace
