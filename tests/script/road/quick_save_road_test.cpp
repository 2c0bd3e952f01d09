// Quick saves, the automatic slot, damaged slots and where there is nothing
// to save, in the sample game. The first road quick-saves from the message
// window's QSAVE, reads on, quick-loads from QLOAD and quick-saves again from
// the window menu. The second reads to the choice, whose save point fills the
// automatic slot, finds "タイトルに戻る" offered, and in the load menu sees a
// damaged slot say so, leaves page 1 behind for page 2 and loads the
// automatic slot after its question. The third opens the system menu on the
// title and tries to save during the staff roll.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "menu/menu.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "script/choices/select_menu.h"
#include "script/message/message_buttons.h"
#include "script/message/message_window_view.h"
#include "script/scenario_state.h"
#include "script/text/text_layout.h"
#include "system/save/save_slots.h"
#include "system/saveload/save_menus.h"
#include "system/sysmenu/messagebox.h"
#include "system/sysmenu/system_menu.h"

namespace quick_save_road_test {

constexpr int kFrameLimit = 3000;
constexpr int32_t kDamagedSlot = 4;

std::string page_text() { return platform::cp932_to_utf8(Snapshot().page_text); }

bool slot_file(int32_t slot) {
  return GetFileAttributesW(SlotFilePath(slot).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// True once the page stands whole; asks for the rest of it until then.
bool page_stands() {
  if (!Scenario().message_wait) return false;
  if (AreAllGlyphsRevealed()) return true;
  sample_road::advance = true;
  return false;
}

std::shared_ptr<messagebox_t> front_box() {
  if (toplevel_menus().empty()) return nullptr;
  return std::dynamic_pointer_cast<messagebox_t>(toplevel_menus().front());
}

// The front box's first line (UTF-8) as it is answered; empty when none.
std::string answer_box(int result) {
  const auto box = front_box();
  if (!box) return std::string();
  const menu2::CMenu2Item* line = box->menu()->GetItem({0, 0});
  const std::string text = line ? platform::cp932_to_utf8(line->text) : "?";
  box->finish(result);
  return text;
}

save_load_menu2_t* front_menu() {
  if (toplevel_menus().empty()) return nullptr;
  return dynamic_cast<save_load_menu2_t*>(toplevel_menus().front().get());
}

// The window menu's File popup as it is about to open: whether the item at
// `position` is offered.
bool file_item_offered(int position) {
  HMENU file = GetSubMenu(g_MainMenu, 0);
  SendMessageA(g_MainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
  return (GetMenuState(file, static_cast<UINT>(position), MF_BYPOSITION) & MF_GRAYED) == 0;
}
constexpr int kLoadItem = 0, kSaveItem = 1, kQuickLoadItem = 3, kQuickSaveItem = 4, kTitleItem = 6;

// The first road.
struct quick_road_t {
  int frames = 0, phase = 0, wait = 0;
  std::string first_page, second_page, loaded_page;
  bool quick_load_before = true;
  bool bar_saved = false, bar_asked = false;
  bool quick_load_after = false, menu_quick_load_after = false;
  std::string load_question;
  bool menu_saved = false, menu_asked = true;
};
quick_road_t quick;

void quick_road() {
  quick_road_t& r = quick;
  ++r.frames;
  if (r.wait > 0) {
    --r.wait;
    return;
  }
  switch (r.phase) {
    case 0:  // the first page: QSAVE
      if (!page_stands()) break;
      r.first_page = page_text();
      r.quick_load_before = ButtonBar().enabled[kQuickLoad] != 0;
      ActButton(kQuickSave, true);
      r.phase = 1;
      r.wait = 5;
      break;
    case 1:  // saved without a question or a notice; QLOAD offered now
      r.bar_saved = slot_file(0) && save_slot_table()[0].used;
      r.bar_asked = toplevel_menu_count() != 0;
      r.quick_load_after = ButtonBar().enabled[kQuickLoad] != 0;
      r.menu_quick_load_after = file_item_offered(kQuickLoadItem);
      sample_road::advance = true;
      r.phase = 2;
      break;
    case 2:  // the next page: QLOAD, which asks
      if (!page_stands() || page_text() == r.first_page) break;
      r.second_page = page_text();
      ActButton(kQuickLoad, true);
      r.phase = 3;
      r.wait = 5;
      break;
    case 3:
      r.load_question = answer_box(kAnswerYes);
      r.phase = 4;
      r.wait = 5;
      break;
    case 4:  // the quick save's page again; the window menu's quick save
      if (toplevel_menu_count() != 0 || !page_stands()) break;
      r.loaded_page = page_text();
      DeleteFileW(SlotFilePath(0).c_str());
      PostMessageA(g_MainWindow, WM_COMMAND, kCmdQuickSave, 0);
      r.phase = 5;
      r.wait = 5;
      break;
    case 5:
      r.menu_saved = slot_file(0);
      r.menu_asked = toplevel_menu_count() != 0;
      sample_road::close_game();
      r.phase = 6;
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(QuickSaveRoad, QsaveQloadAndTheWindowMenusQuickSave) {
  quick = quick_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(quick_road), startup_result_t::quit);
  const quick_road_t& r = quick;
  ASSERT_LT(r.frames, kFrameLimit) << "the road stopped in phase " << r.phase;
  EXPECT_FALSE(r.quick_load_before) << "no quick save yet";
  EXPECT_TRUE(r.bar_saved) << "QSAVE wrote the quick-save slot";
  EXPECT_FALSE(r.bar_asked) << "a quick save asks nothing and shows no notice";
  EXPECT_TRUE(r.quick_load_after) << "QLOAD is offered after a quick save";
  EXPECT_TRUE(r.menu_quick_load_after) << "and so is the window menu's quick load";
  EXPECT_EQ(r.load_question, "『試しの場』を");
  EXPECT_NE(r.second_page, r.first_page);
  EXPECT_EQ(r.loaded_page, r.first_page);
  EXPECT_TRUE(r.menu_saved) << "the window menu's quick save wrote the slot";
  EXPECT_FALSE(r.menu_asked);
}

// The second road.
struct auto_road_t {
  int frames = 0, phase = 0, wait = 0;
  bool title_offered_by_menu = false, title_offered_by_system_menu = false;
  std::string damaged_text;
  bool damaged_enabled = true;
  bool page_one_left = false, page_two_shown = false;
  std::string auto_question;
  bool choice_again = false;
};
auto_road_t auto_road;

CSelectMenu* open_choice() {
  return ChoiceState().choice_shown ? dynamic_cast<CSelectMenu*>(CMenu::Active()) : nullptr;
}

void auto_road_frame() {
  auto_road_t& r = auto_road;
  ++r.frames;
  if (r.frames == 1) {
    // A save file cut short, as a crash during a copy could leave it.
    SaveRecord record;
    record.header.marker = kSlotMarker;
    record.data.assign(4000, 7);
    ASSERT_TRUE(WriteSlotFile(SlotFilePath(kDamagedSlot).c_str(), record, false));
    std::wstring path = SlotFilePath(kDamagedSlot);
    std::replace(path.begin(), path.end(), L'\\', L'/');
    std::filesystem::resize_file(path, 20);
    ScanSaveSlots(true);
  }
  if (r.wait > 0) {
    --r.wait;
    return;
  }
  switch (r.phase) {
    case 0:  // read on to the choice: the end of what the first game shows
      if (open_choice()) {
        r.title_offered_by_menu = file_item_offered(kTitleItem);
        if (open_system_menu()) {
          const auto& menu = *toplevel_menus().front();
          const menu2::CMenu2Item* item = menu.menu()->GetItem({0, 4});
          r.title_offered_by_system_menu = item && system_item_value(*item) == kSystemMenuTitle;
          close_toplevel_menus(false);
        }
        open_load_menu(false);
        r.phase = 1;
        r.wait = 10;
      } else if (Scenario().message_wait) {
        sample_road::advance = true;
      }
      break;
    case 1:
      if (save_load_menu2_t* menu = front_menu()) {
        const save_load_cell_t& cell = menu->cell(kDamagedSlot);
        r.damaged_text = platform::cp932_to_utf8(cell.lines[kLineTitle].text);
        r.damaged_enabled = cell.enabled;
        menu->select_page(1);
        r.page_one_left = !menu->page_grid(0)->visible;
        r.page_two_shown = menu->page_grid(1)->visible;
        // The automatic page: the newest automatic save.
        menu->select_page(10);
        const int32_t slot = menu->newest_auto_slot();
        const menu2::cell_t at{(slot % 10) / 5, slot % 5};
        menu->page_grid(10)->SetCursorCell(at.column, at.row);
        menu->page_grid(10)->Decide(true, &at, false);
        r.phase = 2;
        r.wait = 5;
      }
      break;
    case 2:
      r.auto_question = answer_box(kAnswerYes);
      r.phase = 3;
      r.wait = 30;
      break;
    case 3:
      r.choice_again = open_choice() != nullptr;
      sample_road::close_game();
      r.phase = 4;
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(QuickSaveRoad, TheAutomaticSlotAsksAndADamagedSlotSaysSo) {
  auto_road = auto_road_t{};
  AutoSlotState() = auto_slot_state_t{};
  EXPECT_EQ(sample_road::run_sample_game(auto_road_frame), startup_result_t::quit);
  AutoSlotState() = auto_slot_state_t{};
  const auto_road_t& r = auto_road;
  ASSERT_LT(r.frames, kFrameLimit) << "the road stopped in phase " << r.phase;
  EXPECT_TRUE(r.title_offered_by_menu) << "the window menu's タイトルに戻る in the first game";
  EXPECT_TRUE(r.title_offered_by_system_menu) << "the system menu's タイトルに戻る in the first game";
  EXPECT_EQ(r.damaged_text, "データ破損");
  EXPECT_FALSE(r.damaged_enabled) << "nothing to load from it";
  EXPECT_TRUE(r.page_one_left) << "page 1 is not drawn under page 2";
  EXPECT_TRUE(r.page_two_shown);
  EXPECT_EQ(r.auto_question, "『どこへ行くか』を") << "the automatic slot asks like any other";
  EXPECT_TRUE(r.choice_again) << "the automatic save stands at the choice";
}

// The third road.
struct title_road_t {
  int frames = 0, phase = 0, wait = 0;
  int cursor_row = -1;
  bool save_offered = true, title_offered = true, load_offered = false;
  bool staff_roll = false;
  bool staff_save_offered = true, staff_quick_save_offered = true;
  bool staff_saved = true, staff_box = true;
};
title_road_t title_road;

void title_road_frame() {
  title_road_t& r = title_road;
  ++r.frames;
  if (r.frames == 1) sample_road::title_choice = 2;  // スタッフロール
  if (r.wait > 0) {
    --r.wait;
    return;
  }
  switch (r.phase) {
    case 0:  // the title: the system menu's cursor, the window menu
      if (!CProcess::IsTop("Title") || !CurrentTitleState()) break;
      if (open_system_menu()) {
        r.cursor_row = toplevel_menus().front()->menu()->GetCursor().row;
        close_toplevel_menus(false);
      }
      r.save_offered = file_item_offered(kSaveItem);
      r.title_offered = file_item_offered(kTitleItem);
      r.load_offered = file_item_offered(kLoadItem);
      r.phase = 1;
      break;
    case 1:  // the staff roll: nothing to save
      if (!CProcess::IsTop("Staffroll")) break;
      r.staff_roll = true;
      r.staff_save_offered = file_item_offered(kSaveItem);
      r.staff_quick_save_offered = file_item_offered(kQuickSaveItem);
      PostMessageA(g_MainWindow, WM_COMMAND, kCmdQuickSave, 0);
      r.phase = 2;
      r.wait = 10;
      break;
    case 2:
      r.staff_saved = slot_file(0);
      r.staff_box = toplevel_menu_count() != 0;
      sample_road::close_game();
      r.phase = 3;
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(QuickSaveRoad, NothingIsSavedOnTheTitleOrDuringTheStaffRoll) {
  title_road = title_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(title_road_frame), startup_result_t::quit);
  const title_road_t& r = title_road;
  ASSERT_LT(r.frames, kFrameLimit) << "the road stopped in phase " << r.phase;
  EXPECT_EQ(r.cursor_row, 1) << "the system menu's cursor starts on ロード, not on the greyed セーブ";
  EXPECT_FALSE(r.save_offered);
  EXPECT_FALSE(r.title_offered) << "the title is where it would return";
  EXPECT_TRUE(r.load_offered);
  EXPECT_TRUE(r.staff_roll);
  EXPECT_FALSE(r.staff_save_offered);
  EXPECT_FALSE(r.staff_quick_save_offered);
  EXPECT_FALSE(r.staff_saved) << "a quick save during the staff roll writes nothing";
  EXPECT_FALSE(r.staff_box) << "it is refused with a sound alone";
}

}  // namespace quick_save_road_test
