// Message boxes without a display: the hook's answer, else the default button.
#include <gtest/gtest.h>

#include <string>

#include "platform/dialog/dialog.h"
#include "platform/dialog/headless_driver.h"

namespace message_box_test {

namespace dlg = platform::dialog;

// Checks which button answers a message box when nobody can click one. Without a hook, the answer
// follows from the button set and the default-button flag in the type; with a hook set, the hook's
// return value is the answer. The fixture turns the display off first, so no box waits for a user,
// and resets the dialog state around each test.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dlg::UseDisplay(false);
    dlg::ResetDialogs();
  }
  void TearDown() override { dlg::ResetDialogs(); }
};

TEST_F(MessageBoxTest, DefaultButtonAnswersWithoutAHook) {
  struct case_t {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL, IDRETRY},
      // A default beyond the last button falls back to the first.
      {MB_OK | MB_DEFBUTTON3, IDOK},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},
  };
  for (const case_t& c : cases) {
    // The rule is checked on its own and again through MessageBoxA, so the two cannot drift apart.
    EXPECT_EQ(dlg::DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answer) << std::hex << c.type;
  }
}

TEST_F(MessageBoxTest, HookSeesTheBoxAndAnswers) {
  std::string text;
  std::string caption;
  UINT type = 0;
  // The hook writes to locals by reference, so it is removed further down, before they go out of
  // scope.
  dlg::SetMessageBoxHook([&](HWND, const std::string& t, const std::string& c, UINT ty) {
    text = t;
    caption = c;
    type = ty;
    return IDNO;
  });
  const char question[] = "\x8c\x78\x8d\x90\x81\x49";  // "警告！"
  EXPECT_EQ(MessageBoxA(nullptr, "sure?", question, MB_YESNO | MB_ICONWARNING), IDNO);
  EXPECT_EQ(text, "sure?");
  EXPECT_EQ(caption, question);
  EXPECT_EQ(type, MB_YESNO | MB_ICONWARNING);

  // A null caption reads "エラー"; a null text is empty.
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDNO);
  EXPECT_EQ(caption, "\x83\x47\x83\x89\x81\x5B");
  EXPECT_EQ(text, "");

  dlg::SetMessageBoxHook(nullptr);
  // With the hook gone the flags decide again: the second button of MB_YESNO is No, the first is
  // Yes.
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "x", "y", MB_YESNO), IDYES);
}

}  // namespace
