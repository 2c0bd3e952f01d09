// A modal dialog over a window of the program: the window is disabled for
// the run, and what the user pressed at it meanwhile never reaches it.
#include <gtest/gtest.h>

#include "../win32/window_fixture.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"

namespace modal_owner_test {

namespace dlg = platform::dialog;
using namespace win32_test;

// Runs a modal box over an owner window and posts input at that owner from inside the run. The
// modal driver does the user's part: it is called while DialogBoxParamA is still running, and its
// click on OK makes the box procedure end the run. Afterwards the tests look at which messages the
// owner received and whether it is enabled again.
constexpr int kBox = 940;

// OK is the one command that ends the box; the id given to EndDialog becomes the result of
// DialogBoxParamA.
INT_PTR box_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  return FALSE;
}

class ModalOwner : public WindowTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the dialog state is reset while the
    // window fixture still stands.
    WindowTest::SetUp();
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
    dlg::dialog_template_t box;
    box.id = kBox;
    box.caption = "box";
    box.point_size = 9;
    box.cx = 120;
    box.cy = 60;
    box.controls = {{dlg::control_kind_t::default_button, IDOK, "OK", 4, 40, 40, 12, WS_VISIBLE | WS_TABSTOP}};
    dlg::RegisterDialogTemplate(box);
  }
  void TearDown() override {
    dlg::ResetDialogs();
    WindowTest::TearDown();
  }
};

TEST_F(ModalOwner, PressesAtTheOwnerDuringTheRunAreDropped) {
  HWND owner = make_window();
  ASSERT_NE(owner, nullptr);
  // Messages from making the window are drained and forgotten, so the later checks see input
  // alone.
  drain();
  received().clear();
  bool disabled_during_run = false;
  dlg::SetModalDriver([&](HWND box) {
    disabled_during_run = !IsWindowEnabled(owner);
    // The user types and clicks at the game behind the box.
    key_event(owner, SDL_SCANCODE_RETURN, true);
    text_event(owner, "a");
    mouse_motion(owner, 40, 40);
    mouse_button(owner, SDL_BUTTON_LEFT, true, 40, 40);
    mouse_button(owner, SDL_BUTTON_LEFT, false, 40, 40);
    key_event(owner, SDL_SCANCODE_RETURN, false);
    // The click comes last because it ends the run; the input before it is posted while the owner
    // is still disabled.
    dlg::UserClick(box, IDOK);
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kBox), owner, &box_procedure, 0), IDOK);
  EXPECT_TRUE(disabled_during_run);
  EXPECT_TRUE(IsWindowEnabled(owner)) << "the owner takes input again once the box is gone";
  drain();
  EXPECT_TRUE(messages_of(owner, {WM_KEYDOWN, WM_CHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN}).empty());
  // The order is that of the posted input: the button was let go before the key.
  EXPECT_EQ(messages_of(owner, {WM_KEYUP, WM_LBUTTONUP}), (std::vector<UINT>{WM_LBUTTONUP, WM_KEYUP}))
      << "releases still go, so nothing stays down";

  // After the box the same presses arrive.
  received().clear();
  key_event(owner, SDL_SCANCODE_RETURN, true);
  mouse_button(owner, SDL_BUTTON_LEFT, true, 40, 40);
  drain();
  EXPECT_EQ(messages_of(owner, {WM_KEYDOWN, WM_LBUTTONDOWN}), (std::vector<UINT>{WM_KEYDOWN, WM_LBUTTONDOWN}));
  // The key and the button are let go again, so neither is still held when the test ends.
  key_event(owner, SDL_SCANCODE_RETURN, false);
  mouse_button(owner, SDL_BUTTON_LEFT, false, 40, 40);
  drain();
}

TEST_F(ModalOwner, AnOwnerDisabledBeforeStaysDisabled) {
  HWND owner = make_window();
  ASSERT_NE(owner, nullptr);
  // Disabled before the box opens, so the run has to restore this earlier state and not simply
  // enable the owner at its end.
  EnableWindow(owner, FALSE);
  dlg::SetModalDriver([](HWND box) { dlg::UserClick(box, IDOK); });
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kBox), owner, &box_procedure, 0), IDOK);
  EXPECT_FALSE(IsWindowEnabled(owner)) << "the box does not enable what someone else disabled";
  EnableWindow(owner, TRUE);
}

}  // namespace modal_owner_test
