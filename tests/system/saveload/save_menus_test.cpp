// The save and load menus driven by keys on a fake clock: the start page,
// the cells each menu offers, page and cell moves, page keys, deciding,
// cancelling and switching between saving and loading.
#include "system/saveload/save_menus.h"

#include <gtest/gtest.h>

#include "../toplevel/toplevel_fixture.h"
#include "app/app_globals.h"
#include "camp/camp_services.h"
#include "platform/dinput/dinput_keys.h"
#include "system/save/save_slots.h"
#include "system/saveload/save_load_wiring.h"

namespace save_menus_test {

// The title a cell shows when its slot holds nothing, kept as raw bytes because the cell's text is
// compared byte for byte.
const std::string kNoData = "\x83\x66\x81\x5B\x83\x5E\x96\xB3\x82\xB5";
const std::string kLoadForbidden = "\x83\x8D\x81\x5B\x83\x68\x8B\xD6\x8E\x7E\x82\xC5\x82\xB7\x81\x42";

// Runs the real menus against recording services. A key tapped through the base fixture reaches
// the front menu, and what the menu does comes back as entries in sounds, notices and acted.
// Saving and loading stop halfway: the fake keeps the menu's callback in completion, and the test
// calls it with the result it wants to play.
class SaveMenus : public toplevel_test::toplevel_fixture_t {
 protected:
  void SetUp() override {
    toplevel_fixture_t::SetUp();
    ScreenWidth = 1280;
    ScreenHeight = 720;
    SceneScale = 1.0;
    // The slot table is global and outlives a test, so it is emptied here before the test fills in
    // its own slots.
    ResetSaveSlotState();
    for (auto& entry : save_slot_table()) ZeroSlotEntry(entry);
    // The reset has to come before the assignments below, since it would drop them.
    reset_save_load_services();
    auto& s = save_load_services();
    s.play_sound = [this](const char* name) { sounds.push_back(name); };
    s.update_slot_menu = [] {};
    s.load_image = [](const char*) { return nullptr; };
    // The array is read at the time of the call, so a test can change a flag while a menu is open.
    // It has two entries, so 0 and 1 are the valid flags.
    s.system_flag = [this](int32_t flag) { return flags[flag]; };
    s.notice = [this](const std::string& text, bool) { notices.push_back(text); };
    // Nothing is written here. The slot is noted and the flow stays pending until the test calls
    // completion, which lets it look at the menu's marks in between.
    s.save_and_notify = [this](int32_t slot, bool, std::function<void(int32_t)> done) {
      acted.push_back(slot);
      completion = std::move(done);
    };
    // This copies the function object, so loads land in the same acted and completion as saves. A
    // test tells them apart by the menu it opened.
    s.load_and_notify = s.save_and_notify;
  }
  // The menus close while the fakes are still installed, so whatever closing calls finds them. The
  // services are reset afterwards because their lambdas capture this fixture.
  void TearDown() override {
    completion = nullptr;
    close_all_toplevel_menus();
    reset_save_load_services();
    ResetSaveSlotState();
    toplevel_fixture_t::TearDown();
  }

  // Fills the table entry and writes no file. A larger time means a newer save, and the title
  // carries the slot number, so slot 23 reads "t23".
  void use(int32_t slot, uint64_t time) {
    SaveSlotHeader& h = save_slot_table()[static_cast<size_t>(slot)];
    ResetSlotEntry(h);
    SetField(h.header.title, "t" + std::to_string(slot));
    h.time = platform::make_filetime(time);
    h.used = 1;
  }
  // The cast is to a reference, so another kind of menu in front throws std::bad_cast and fails
  // the test. Call it again after a menu closes or switches instead of keeping the old reference.
  save_load_menu2_t& front() {
    EXPECT_FALSE(toplevel_menus().empty());
    return dynamic_cast<save_load_menu2_t&>(*toplevel_menus().front());
  }
  // Press and release each get a frame of their own, so the menu sees the key go down and come up
  // before the test looks, and a second tap counts as a new press.
  void tap(uint8_t code) {
    press(code);
    frame();
    press(code, false);
    frame();
  }
  // Asks for the current page each time, so after a page change it reports the cursor of the new
  // page's grid.
  menu2::cell_t grid_cursor() { return front().page_grid(front().current_page())->GetCursor(); }
  bool grid_in_front() { return menu2::GetRootWidgets().IsFront(front().page_grid(front().current_page())); }

  std::vector<std::string> sounds, notices;
  std::vector<int32_t> acted;
  std::function<void(int32_t)> completion;
  // Flag 0 guards the switch from saving to loading; the switching test turns it off to get the
  // refusal.
  bool flags[2] = {true, true};
};

// With no newest save to lead to, the menu starts on page 0. The ten pages hold ten slots each,
// and a cell shows its slot number one higher, so slot 0 reads "001".
TEST_F(SaveMenus, WithoutSavesTheFirstPageOpensWithEmptyCells) {
  ASSERT_TRUE(open_save_menu(true, true));
  save_load_menu2_t& m = front();
  EXPECT_EQ(m.kind(), kSaveMenuKind);
  EXPECT_EQ(m.page_count(), 10);
  EXPECT_EQ(m.current_page(), 0);
  const save_load_cell_t& quick = m.cell(0);
  EXPECT_EQ(quick.lines[kLineNumber].text, "001");
  EXPECT_EQ(quick.lines[kLineStyle].text, "Quick");
  for (int32_t slot = 0; slot < 10; ++slot) {
    EXPECT_EQ(m.cell(slot).lines[kLineTitle].text, kNoData) << slot;
    EXPECT_TRUE(m.cell(slot).enabled) << "an empty slot can be saved into";
  }
  EXPECT_TRUE(is_toplevel_menu_open());
  EXPECT_TRUE(close_script_save_menu());
  EXPECT_FALSE(is_toplevel_menu_open());
}

TEST_F(SaveMenus, LoadMenuGreysEmptySlotsAndShowsTheInterruptPage) {
  // Slot 110 lies on page 110 / 10 = 11, the last of the load menu's twelve: ten ordinary pages,
  // the automatic one and the interrupt page.
  use(110, 50);
  ASSERT_TRUE(open_load_menu(true));
  save_load_menu2_t& m = front();
  EXPECT_EQ(m.page_count(), 12);
  EXPECT_EQ(m.current_page(), 11) << "the newest save is the interrupt slot";
  EXPECT_EQ(m.cell(110).lines[kLineNumber].text, "111");
  EXPECT_TRUE(m.cell(110).enabled);
  EXPECT_EQ(m.cell(110).style, kCellNew);
  // The interrupt page has one real slot. The other nine cells pad the grid, so they carry no
  // number and cannot be chosen.
  for (int32_t slot = 111; slot < 120; ++slot) {
    EXPECT_FALSE(m.cell(slot).enabled);
    EXPECT_EQ(m.cell(slot).lines[kLineNumber].text, "");
  }
  // An ordinary empty slot is greyed as well, where the save menu would offer it.
  EXPECT_FALSE(m.cell(5).enabled);
  EXPECT_EQ(m.tab_bar()->GetItem({10, 0})->text, "Auto");
}

TEST_F(SaveMenus, NewestSavesGiveTheStartPageAndTheNewMarks) {
  use(0, 900);   // the quick save is never "new"
  use(23, 300);  // tie with 37: the lower slot wins
  use(37, 300);
  use(104, 10);
  use(107, 20);
  ASSERT_TRUE(open_load_menu(false));
  save_load_menu2_t& m = front();
  // Slot 0 has the highest time, 900, yet is passed over. Slots 23 and 37 tie at 300 and the lower
  // one wins, so the start page is 23 / 10 = 2. Automatic saves are ranked among themselves, which
  // gives 107 its own mark.
  EXPECT_EQ(m.newest_slot(), 23);
  EXPECT_EQ(m.newest_auto_slot(), 107);
  EXPECT_EQ(m.current_page(), 2);
  EXPECT_EQ(m.cell(0).style, kCellQuick);
  EXPECT_EQ(m.cell(23).style, kCellNew);
  EXPECT_EQ(m.cell(37).style, kCellPlain);
  EXPECT_EQ(m.cell(107).style, kCellNew);
  EXPECT_EQ(m.cell(23).lines[kLineTitle].text, "t23");
}

TEST_F(SaveMenus, LeftOnTheFirstColumnWrapsToTheLastPageUnlessRepeating) {
  ASSERT_TRUE(open_save_menu(true, false));
  frame();
  ASSERT_TRUE(grid_in_front());
  // Column 0, row 3. Left leaves the grid on that side, so the cursor arrives in column 1 of page
  // 9 in the same row, and Right undoes exactly that.
  front().page_grid(0)->SetCursorCell(0, 3);
  tap(DIK_LEFT);
  EXPECT_EQ(front().current_page(), 9);
  EXPECT_EQ(grid_cursor(), (menu2::cell_t{1, 3}));
  EXPECT_TRUE(grid_in_front());
  tap(DIK_RIGHT);
  EXPECT_EQ(front().current_page(), 0);
  EXPECT_EQ(grid_cursor(), (menu2::cell_t{0, 3}));

  // Held on the tabs from page "2": one page back, then the wrap is refused
  // to every repeat.
  front().select_page(1);
  front().tab_bar()->SetCursorCell(1, 0);
  frame();
  ASSERT_TRUE(menu2::GetRootWidgets().IsFront(front().tab_bar()));
  press(DIK_LEFT);
  // Ninety frames are long enough for the held key to repeat. The first press goes from page 1 to
  // 0, and the repeats must leave it there instead of wrapping to page 9.
  for (int i = 0; i < 90; ++i) frame();
  press(DIK_LEFT, false);
  frame();
  EXPECT_EQ(front().current_page(), 0);
}

TEST_F(SaveMenus, UpFromTheFirstRowFocusesTheTabsAndTabsMovePages) {
  ASSERT_TRUE(open_save_menu(true, false));
  frame();
  // Column 1 is chosen so that the last check can tell a carried cursor from one that was reset to
  // column 0.
  front().page_grid(0)->SetCursorCell(1, 0);
  tap(DIK_UP);
  EXPECT_TRUE(menu2::GetRootWidgets().IsFront(front().tab_bar()));
  tap(DIK_RIGHT);
  EXPECT_EQ(front().current_page(), 1);
  EXPECT_TRUE(menu2::GetRootWidgets().IsFront(front().tab_bar()));
  EXPECT_EQ(front().tab_bar()->GetCursor(), (menu2::cell_t{1, 0}));
  tap(DIK_DOWN);
  EXPECT_TRUE(grid_in_front());
  EXPECT_EQ(grid_cursor(), (menu2::cell_t{1, 0})) << "the cell cursor came along";
}

TEST_F(SaveMenus, PageKeysJumpToExistingPages) {
  ASSERT_TRUE(open_save_menu(true, false));
  frame();
  // The digit keys count from one, so 3 opens page 2 and 0 stands for the tenth page, index 9.
  // Minus follows as page 10, which the load menu has.
  tap(DIK_3);
  EXPECT_EQ(front().current_page(), 2);
  EXPECT_EQ(sounds.back(), "se001");
  // The count is compared because the last sound would still read "se001" if the refused key had
  // played it again.
  const size_t heard = sounds.size();
  tap(DIK_MINUS);
  EXPECT_EQ(front().current_page(), 2) << "the save menu has no eleventh page";
  EXPECT_EQ(sounds.size(), heard);
  close_all_toplevel_menus();

  ASSERT_TRUE(open_load_menu(true));
  frame();
  tap(DIK_MINUS);
  EXPECT_EQ(front().current_page(), 10);
  tap(DIK_0);
  EXPECT_EQ(front().current_page(), 9);
}

TEST_F(SaveMenus, DecidingCellsRunsTheFlowOrRefuses) {
  ASSERT_TRUE(open_load_menu(true));
  frame();
  tap(DIK_RETURN);
  EXPECT_TRUE(acted.empty()) << "an empty slot cannot be loaded";
  EXPECT_EQ(sounds.back(), "se003");
  close_all_toplevel_menus();

  ASSERT_TRUE(open_save_menu(true, false));
  frame();
  // A page fills column by column with five rows each, so column 1, row 2 is slot 1 * 5 + 2 = 7.
  front().page_grid(0)->SetCursorCell(1, 2);
  tap(DIK_RETURN);
  ASSERT_EQ(acted, std::vector<int32_t>{7});
  EXPECT_EQ(front().red_mark, 7);
  completion(2);  // failed: the mark goes, the menu stays
  EXPECT_EQ(front().red_mark, -1);
  EXPECT_EQ(toplevel_menu_count(), 1u);
  // The cursor is still on slot 7. This starts a second flow with a new completion, and the result
  // 0 counts as success.
  tap(DIK_RETURN);
  completion(0);
  EXPECT_EQ(toplevel_menu_count(), 0u) << "a script's menu closes itself after a save";
}

// A load that finds its slot damaged marks it so in the slot table; the
// menu reads its cells again, so the slot no longer offers itself.
TEST_F(SaveMenus, AFailedLoadShowsWhatTheLoadFoundOfTheSlot) {
  use(3, 1000);
  ASSERT_TRUE(open_load_menu(true));
  frame();
  front().page_grid(0)->SetCursorCell(0, 3);
  ASSERT_TRUE(front().cell(3).enabled);
  tap(DIK_RETURN);
  ASSERT_EQ(acted, std::vector<int32_t>{3});
  EXPECT_EQ(front().load_mark, 3);
  // Plays the part of the load itself: the table entry has to change before completion runs,
  // because that is when the menu reads its cells again.
  SaveSlotHeader& entry = save_slot_table()[3];
  ZeroSlotEntry(entry);
  entry.damaged = 1;
  completion(1);
  EXPECT_EQ(front().load_mark, -1);
  EXPECT_EQ(toplevel_menu_count(), 1u) << "the menu stays";
  EXPECT_EQ(front().cell(3).lines[kLineTitle].text, "\x83\x66\x81\x5B\x83\x5E\x94\x6A\x91\xB9");  // "データ破損"
  EXPECT_FALSE(front().cell(3).enabled);
  EXPECT_EQ(grid_cursor().column, 0);
  EXPECT_EQ(grid_cursor().row, 3) << "the cursor stays on the slot";
  tap(DIK_RETURN);
  EXPECT_EQ(acted.size(), 1u) << "nothing to load from it";
}

TEST_F(SaveMenus, CancelClosesWithASound) {
  ASSERT_TRUE(open_save_menu(false, false));
  frame();
  tap(DIK_ESCAPE);
  EXPECT_EQ(toplevel_menu_count(), 0u);
  EXPECT_EQ(sounds.back(), "se002");
}

TEST_F(SaveMenus, SwitchingKeepsPageAndCursorOrShowsTheRefusal) {
  ASSERT_TRUE(open_save_menu(true, true));
  frame();
  front().select_page(4);
  front().page_grid(4)->SetCursorCell(1, 1);
  // This pointer belongs to the save menu. After the accepted switch below, the bar is fetched
  // again from the new front menu.
  menu2::CMenu2* bar = front().switch_bar();
  EXPECT_EQ(bar->GetCursor(), (menu2::cell_t{0, 1})) << "the bar starts on the other kind";
  // With the flag off, deciding the bar gives a notice and leaves the save menu in place.
  flags[0] = false;
  bar->Decide(true, &bar->GetCursor(), false);
  EXPECT_EQ(notices, std::vector<std::string>{kLoadForbidden});
  EXPECT_EQ(front().kind(), kSaveMenuKind);

  flags[0] = true;
  front().switch_bar()->Decide(true, &front().switch_bar()->GetCursor(), false);
  // The load menu replaces the save menu instead of stacking on it, so the count stays at one.
  ASSERT_EQ(toplevel_menu_count(), 1u);
  save_load_menu2_t& load = front();
  EXPECT_EQ(load.kind(), kLoadMenuKind);
  EXPECT_FALSE(load.system_menu());
  EXPECT_TRUE(load.switchable());
  EXPECT_EQ(load.current_page(), 4);
  EXPECT_EQ(load.page_grid(4)->GetCursor(), (menu2::cell_t{1, 1}));
  EXPECT_TRUE(menu2::GetRootWidgets().IsFront(load.switch_bar()));
}

TEST_F(SaveMenus, TheCampsServicesOpenTheSystemMenusChain) {
  // Registration fills in the camp's two open functions. Menus opened through them report
  // themselves as system menus, unlike those the script tests open.
  register_save_load_menus();
  plovik::camp::services_t& camp = plovik::camp::services();
  ASSERT_TRUE(camp.open_save_menu && camp.open_load_menu);
  EXPECT_TRUE(camp.open_save_menu());
  ASSERT_EQ(toplevel_menu_count(), 1u);
  EXPECT_EQ(front().kind(), kSaveMenuKind);
  EXPECT_TRUE(front().system_menu());
  close_all_toplevel_menus();
  EXPECT_TRUE(camp.open_load_menu());
  ASSERT_EQ(toplevel_menu_count(), 1u);
  EXPECT_EQ(front().kind(), kLoadMenuKind);
  // The camp services are global and TearDown does not reset them, so the test puts back the
  // defaults itself.
  camp = plovik::camp::services_t();
}

// While a script's menu is open, both kinds of open call return false and add nothing to the list.
TEST_F(SaveMenus, AScriptMenuRefusesAnother) {
  ASSERT_TRUE(open_load_menu(true));
  EXPECT_FALSE(open_save_menu(true, false));
  EXPECT_FALSE(open_load_menu(false));
  EXPECT_EQ(toplevel_menu_count(), 1u);
}

}  // namespace
