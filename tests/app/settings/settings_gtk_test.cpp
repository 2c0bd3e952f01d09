// The settings dialog shown for real with GTK (under the test run's X
// server): every page appears with its widgets and a posted click on the
// close button ends the dialog; the tabs switch by click and by key and every
// page is laid out as its template says.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../dialogs/dialog_on_screen.h"
#include "app/settings/message_font.h"
#include "app/settings/message_position.h"
#include "platform/dialog/control_drawing.h"
#include "platform/dialog/font_chooser.h"
#include "settings_test_fixture.h"
#include "support/backend/dialog_snapshot.h"

namespace settings_gtk_test {

using namespace settings_test;

class SettingsGtkTest : public SettingsTest {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) {
      if (const char* test_display = std::getenv("OSTRAWEN_TEST_DISPLAY")) setenv("DISPLAY", test_display, 1);
    }
    SettingsTest::SetUp();
    dlg::UseDisplay(true);
    if (!dlg::HasDisplay()) {
      dlg::UseDisplay(false);
      GTEST_SKIP() << "no display to show dialogs on";
    }
  }
  void TearDown() override {
    SettingsTest::TearDown();
    dlg::UseDisplay(false);
  }
};

TEST_F(SettingsGtkTest, EveryPageShowsAndTheDialogCloses) {
  const struct {
    int marker;
    const char* text;
  } pages[] = {{1048, "音声を大きくする"},
               {1059, "ルビを表示する"},
               {1109, "メッセージを進めるとき、音声を止める"},
               {1006, "説明ウィンドウ"},
               {1029, "詳細表示"}};
  std::vector<std::string> shown;
  bool clicked = false;
  dlg::SetModalDriver([&](HWND dialog) {
    for (int index = 0; index < 5; ++index) {
      if (index > 0) {
        EXPECT_TRUE(dlg::UserSelectTab(dialog, IDC_SETTINGS_TAB, index));
      }
      ASSERT_NE(SettingsCurrentPage, nullptr);
      shown.push_back(Utf8(dlg::WidgetText(SettingsCurrentPage, pages[index].marker)));
    }
    EXPECT_EQ(Utf8(dlg::WidgetText(dialog, IDOK)), "閉じる");
    // The click goes through GTK's main loop, which the modal run turns.
    clicked = dlg::PostWidgetClick(dialog, IDOK) != FALSE;
  });
  OpenSettingsDialog(41012);
  dlg::SetModalDriver(nullptr);
  EXPECT_TRUE(clicked);
  ASSERT_EQ(shown.size(), 5u);
  for (int index = 0; index < 5; ++index) {
    EXPECT_EQ(shown[index], pages[index].text) << index;
  }
  EXPECT_TRUE(dlg::OpenDialogs().empty());
  EXPECT_EQ(Calls().posted, std::vector<UINT>{1046u});
  EXPECT_EQ(SettingsPageIndex, 4);
}

// The position dialog's preview is drawn while GTK shows it; its spinner
// and buttons work through the widgets.
TEST_F(SettingsGtkTest, PositionDialogShowsItsPreview) {
  LoadMessageFont();
  INT_PTR result = 0;
  dlg::SetModalDriver([&](HWND dialog) {
    int width = 0, height = 0;
    EXPECT_FALSE(dlg::ControlPixels(dialog, 1171, &width, &height).empty());
    EXPECT_GT(width, 0);
    EXPECT_EQ(Utf8(dlg::WidgetText(dialog, 1170)), "標準に戻す");
    EXPECT_EQ(dialog_on_screen::Join(dialog_on_screen::LayoutFaults(dialog)), "");
    dlg::PostWidgetClick(dialog, IDCANCEL);
  });
  result = DialogBoxParamA(nullptr, MAKEINTRESOURCEA(IDD_MESSAGE_POSITION), nullptr, PositionDialogProc, 0);
  dlg::SetModalDriver(nullptr);
  EXPECT_EQ(result, 2);
}

// The font dialog shows as an ordinary dialog with its lists.
TEST_F(SettingsGtkTest, FontDialogOpensAndCancels) {
  dlg::SetFontFaceSource([] { return std::vector<std::string>{"Alpha"}; });
  LOGFONTA font{};
  CHOOSEFONTA choose{};
  choose.lpLogFont = &font;
  choose.Flags = CF_ENABLEHOOK;
  choose.lpfnHook = ChooseFontHook;
  dlg::SetModalDriver([](HWND dialog) {
    EXPECT_EQ(dlg::WidgetText(dialog, kFontFaceList), "Alpha");
    EXPECT_EQ(dialog_on_screen::Join(dialog_on_screen::LayoutFaults(dialog)), "");
    dlg::PostWidgetClick(dialog, IDCANCEL);
  });
  EXPECT_FALSE(ChooseFontA(&choose));
  dlg::SetModalDriver(nullptr);
  dlg::SetFontFaceSource(nullptr);
}

// The display server's own clicks and keys switch every tab (each switch
// destroys one page and makes another while GTK is inside the notebook's
// signal), and no page has a control over another or over the tab labels.
TEST_F(SettingsGtkTest, TabsSwitchByClickAndKeyAndPagesDoNotOverlap) {
  using namespace dialog_on_screen;
  std::vector<int> pages;
  std::vector<std::string> faults;
  bool clicked = true, pressed = true;
  dlg::SetModalDriver([&](HWND dialog) {
    auto settle = [&](int wanted) {
      for (int i = 0; i < 40 && SettingsPageIndex != wanted; ++i) test_support::pump_display_for(50);
      test_support::pump_display_for(100);
      pages.push_back(SettingsPageIndex);
      for (const std::string& fault : LayoutFaults(dialog))
        faults.push_back("page " + std::to_string(SettingsPageIndex) + ": " + fault);
      test_support::window_snapshot_t shot;
      if (test_support::snapshot_dialog(dialog, &shot))
        KeepScreenshot(shot, "settings_page" + std::to_string(SettingsPageIndex) + ".png");
    };
    settle(0);
    for (int index = 1; index < 5; ++index) {
      clicked = clicked && dlg::ClickWidgetTab(dialog, IDC_SETTINGS_TAB, index);
      settle(index);
    }
    for (int index = 3; index >= 0; --index) {
      pressed = pressed && dlg::PressWidgetKey(dialog, IDC_SETTINGS_TAB, kKeyPageUp, dlg::kKeyControl);
      settle(index);
    }
    pressed = pressed && dlg::PressWidgetKey(dialog, IDC_SETTINGS_TAB, kKeyPageDown, dlg::kKeyControl);
    settle(1);
    dlg::PostWidgetClick(dialog, IDOK);
  });
  OpenSettingsDialog(41012);
  dlg::SetModalDriver(nullptr);
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3, 4, 3, 2, 1, 0, 1}));
  EXPECT_TRUE(faults.empty()) << Join(faults);
  EXPECT_TRUE(dlg::OpenDialogs().empty());
}

}  // namespace
