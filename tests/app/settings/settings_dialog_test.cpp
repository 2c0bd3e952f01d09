// The settings dialog: which page a command opens, page switching, closing
// and the notice it leaves for the main window.
#include "app/settings/settings_dialog.h"

#include <gtest/gtest.h>

#include "settings_test_fixture.h"

namespace settings_dialog_test {

using namespace settings_test;

// The tab starts at -1, so a dialog that never opened cannot be mistaken for one showing the first
// page, which is 0.
struct shown_t {
  int tab = -1;
  int tab_count = 0;
  std::string tab_text;
  bool has_control = false;
};

// Opens the dialog with a command; `inside` runs while it is open.
shown_t OpenWith(UINT command, int marker, const std::function<void(HWND)>& inside = nullptr) {
  // The values are read inside the driver because the page handle is null again once the dialog
  // has closed. The click on OK comes last and ends the modal run, which lets OpenSettingsDialog
  // return.
  shown_t shown;
  dlg::SetModalDriver([&](HWND dialog) {
    HWND tab = GetDlgItem(dialog, IDC_SETTINGS_TAB);
    shown.tab = static_cast<int>(dlg::SendMessageA(tab, TCM_GETCURSEL, 0, 0));
    shown.tab_count = static_cast<int>(dlg::SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
    shown.has_control = SettingsCurrentPage != nullptr && dlg::ControlExists(SettingsCurrentPage, marker);
    if (inside) inside(dialog);
    dlg::UserClick(dialog, IDOK);
  });
  OpenSettingsDialog(command);
  dlg::SetModalDriver(nullptr);
  return shown;
}

class SettingsDialogTest : public SettingsTest {};

TEST_F(SettingsDialogTest, EachCommandOpensItsOwnPage) {
  // Tabs do not follow the order of the command numbers: 41015 opens tab 2, 41014 tab 3, and the
  // lowest, 41011, the last one.
  const struct {
    UINT command;
    int tab;
    int marker;  // a control only that page has
  } cases[] = {
      {41012, 0, 1033}, {41013, 1, 1052}, {41015, 2, 1107}, {41014, 3, 1006}, {41011, 4, 1029},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const shown_t shown = OpenWith(c.command, c.marker);
    EXPECT_EQ(shown.tab_count, 5);
    EXPECT_EQ(shown.tab, c.tab);
    EXPECT_TRUE(shown.has_control);
    EXPECT_EQ(SettingsPageIndex, c.tab);
  }
}

TEST_F(SettingsDialogTest, AnotherCommandShowsThePageShownLast) {
  EXPECT_EQ(OpenWith(40000, 1033).tab, 0);  // the sound page the first time
  // This leaves page 1 as the remembered one. Command 40000 belongs to no page, so the next call
  // has to fall back on that index.
  OpenWith(41013, 1052);
  const shown_t again = OpenWith(40000, 1052);
  EXPECT_EQ(again.tab, 1);
  EXPECT_TRUE(again.has_control);
}

TEST_F(SettingsDialogTest, SwitchingTabsReplacesThePageAndRunsItsClosingCode) {
  OpenWith(41012, 1033, [](HWND dialog) {
    // Kept because SettingsCurrentPage names the new page after the switch, and the old handle is
    // needed to check that its window is gone.
    HWND first = SettingsCurrentPage;
    // The sound page writes its values when it goes.
    dlg::UserType(first, 1034, "40");
    ASSERT_TRUE(dlg::UserSelectTab(dialog, IDC_SETTINGS_TAB, 3));
    EXPECT_FALSE(dlg::IsWindow(first));
    EXPECT_TRUE(dlg::ControlExists(SettingsCurrentPage, 1006));
    // Read while the dialog is still open, so the value can only have been written by the tab
    // switch and not by the closing click.
    EXPECT_EQ(ReadRegistryDword("main", "MasterVolume"), 40u);
  });
  EXPECT_EQ(SettingsPageIndex, 3);
  EXPECT_EQ(SettingsCurrentPage, nullptr);
}

TEST_F(SettingsDialogTest, ClosingWaysEndTheDialogAndPostTheNoticeOnce) {
  const std::function<void(HWND)> ways[] = {
      [](HWND d) { dlg::UserEnter(d); },
      [](HWND d) { dlg::UserEscape(d); },
      [](HWND d) { dlg::UserClose(d); },
      [](HWND d) { dlg::UserClick(d, IDOK); },
  };
  for (size_t i = 0; i < std::size(ways); ++i) {
    SCOPED_TRACE(i);
    // The record is shared by all rounds. Without this reset, the second round would find two
    // posted notices.
    Calls() = calls_t{};
    HWND shown = nullptr;
    dlg::SetModalDriver([&](HWND dialog) {
      shown = dialog;
      ways[i](dialog);
    });
    OpenSettingsDialog(41011);
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(SettingsCurrentPage, nullptr);
    dlg::SetModalDriver(nullptr);
    EXPECT_TRUE(dlg::OpenDialogs().empty());
    EXPECT_EQ(Calls().posted, std::vector<UINT>{1046u});
    // The mode is switched on once and off once, in that order, whichever way the dialog is
    // closed.
    EXPECT_EQ(Calls().dialog_box_mode, (std::vector<bool>{true, false}));
  }
}

TEST_F(SettingsDialogTest, ClosingThePageWritesBeforeTheDialogReturns) {
  OpenWith(41012, 1033, [](HWND) { dlg::UserType(SettingsCurrentPage, 1038, "70"); });
  EXPECT_EQ(ReadRegistryDword("main", "MusicVolume"), 70u);
  EXPECT_EQ(AppSettings.MusicVolume, 70);
}

TEST_F(SettingsDialogTest, CreateSettingsPageKnowsOnlyTheFiveCommands) {
  // One above the highest page command, so it must give no page.
  EXPECT_EQ(CreateSettingsPage(nullptr, 41016), nullptr);
  HWND page = CreateSettingsPage(nullptr, 41011);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(dlg::ControlExists(page, 1031));
  // This page was made without a dialog around it, so nothing else destroys it.
  dlg::DestroyWindow(page);
}

}  // namespace
