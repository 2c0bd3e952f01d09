// Saving and loading in the sample game: on the first page the reader saves
// into the fourth slot from the save menu, copies that save to the eighth
// slot, deletes the first one, reads on to the next page and loads the copy
// from the load menu, which brings the first page back. A second road saves,
// returns to the title, declines the title's 終了 and loads the save through
// its つづきから. Every question and notice is a box on the screen that the
// reader answers.
#include <gtest/gtest.h>

#include <string>

#include "platform/base/files.h"
#include "platform/base/text_codec.h"
#include "road_support.h"
#include "script/message/message_window_view.h"
#include "script/scenario_state.h"
#include "script/text/text_layout.h"
#include "slot_menus.h"
#include "system/save/save_slots.h"
#include "system/saveload/save_menus.h"
#include "system/saveload/slot_edit.h"
#include "system/sysmenu/messagebox.h"

namespace save_load_road_test {

constexpr int kFrameLimit = 2400;
constexpr int32_t kFirst = 3, kCopy = 7;

struct save_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  std::string first_page, second_page, loaded_page;
  std::vector<std::string> boxes;  // the first line of each box answered (UTF-8)
  bool saved = false;
  bool copied = false;
  bool first_deleted = false;
  bool loaded = false;
};
save_road_t road;

std::string page_text() { return platform::cp932_to_utf8(Snapshot().page_text); }

bool slot_used(int32_t slot) { return save_slot_table()[static_cast<size_t>(slot)].used != 0; }
bool slot_file(int32_t slot) {
  return GetFileAttributesW(SlotFilePath(slot).c_str()) != INVALID_FILE_ATTRIBUTES;
}

save_load_menu2_t* front_menu() { return sample_road::open_slot_menu(); }
using sample_road::decide_slot;

// Answers the front box when there is one; false otherwise.
bool answer_box(int result) {
  std::string line;
  if (!sample_road::answer_front_box(result, &line)) return false;
  road.boxes.push_back(line);
  return true;
}

void decide_operation(save_load_menu2_t& menu, int32_t operation) {
  const menu2::cell_t cell{0, operation - 1};
  menu.operation_bar()->Decide(true, &cell, false);
}

// True once the page stands whole; asks for the rest of it until then.
bool page_stands() {
  if (!Scenario().message_wait) return false;
  if (AreAllGlyphsRevealed()) return true;
  sample_road::advance = true;
  return false;
}

void after_drawing() {
  save_road_t& r = road;
  ++r.frames;
  if (r.wait > 0) {
    --r.wait;
    return;
  }
  switch (r.phase) {
    case 0:  // the first page: open the save menu
      if (!page_stands()) break;
      r.first_page = page_text();
      if (open_save_menu(false, false)) r.phase = 1;
      r.wait = 10;
      break;
    case 1:  // save into an empty slot: no question
      if (save_load_menu2_t* menu = front_menu()) {
        decide_slot(*menu, kFirst);
        r.phase = 2;
      }
      break;
    case 2:  // the menu closed behind the notice
      if (answer_box(kAnswerOk)) {
        r.saved = slot_used(kFirst) && slot_file(kFirst) && !front_menu();
        open_save_menu(false, false);
        r.phase = 3;
        r.wait = 10;
      }
      break;
    case 3:  // copy the save to an empty slot, then delete the first
      if (save_load_menu2_t* menu = front_menu()) {
        decide_operation(*menu, kCopyOperation);
        decide_slot(*menu, kFirst);
        decide_slot(*menu, kCopy);
        r.copied = slot_used(kCopy) && slot_file(kCopy) && menu->mode() == kEditCopySource;
        decide_operation(*menu, kDeleteOperation);
        decide_slot(*menu, kFirst);
        r.phase = 4;
        r.wait = 5;
      }
      break;
    case 4:  // the delete question
      if (answer_box(kAnswerYes)) {
        r.first_deleted = !slot_used(kFirst) && !slot_file(kFirst) && slot_used(kCopy);
        close_toplevel_menus(false);
        sample_road::advance = true;  // on to the next page
        r.phase = 5;
        r.wait = 5;
      }
      break;
    case 5:  // the second page: load the copy
      if (!page_stands() || page_text() == r.first_page) break;
      r.second_page = page_text();
      if (open_load_menu(false)) r.phase = 6;
      r.wait = 10;
      break;
    case 6:
      if (save_load_menu2_t* menu = front_menu()) {
        decide_slot(*menu, kCopy);
        r.phase = 7;
        r.wait = 5;
      }
      break;
    case 7:  // the load question
      if (answer_box(kAnswerYes)) {
        r.loaded = true;
        r.phase = 8;
        r.wait = 5;
      }
      break;
    case 8:  // the saved page again
      if (toplevel_menu_count() != 0 || !page_stands()) break;
      r.loaded_page = page_text();
      sample_road::close_game();
      r.phase = 9;
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(SaveMenuRoad, SaveCopyDeleteAndLoadTheCopy) {
  road = save_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing), startup_result_t::quit);
  ASSERT_LT(road.frames, kFrameLimit) << "the road stopped in phase " << road.phase;
  EXPECT_TRUE(road.saved) << "the save's slot file and table entry";
  EXPECT_TRUE(road.copied);
  EXPECT_TRUE(road.first_deleted);
  EXPECT_TRUE(road.loaded);
  ASSERT_EQ(road.boxes.size(), 3u);
  EXPECT_EQ(road.boxes[0], "ゲームデータを保存しました。");
  EXPECT_EQ(road.boxes[1], "004『試しの場』を");
  EXPECT_EQ(road.boxes[2], "『試しの場』を");
  EXPECT_NE(road.second_page, road.first_page);
  EXPECT_FALSE(road.first_page.empty());
  EXPECT_EQ(road.loaded_page, road.first_page) << "the loaded save shows the page it was made on";
}

// The second road.
struct title_road_t {
  int frames = 0;
  int phase = 0;
  int wait = 0;
  std::string first_page, loaded_page;
  std::vector<std::string> boxes;
  bool saved = false;
  bool title_shown = false;
  bool quit_declined = false;
  bool load_menu_over_title = false;
};
title_road_t title_road;

void after_drawing_title() {
  title_road_t& r = title_road;
  ++r.frames;
  if (r.wait > 0) {
    --r.wait;
    return;
  }
  const auto answer = [&r](int result) {
    const size_t before = road.boxes.size();
    if (!answer_box(result)) return false;
    r.boxes.push_back(road.boxes[before]);
    return true;
  };
  switch (r.phase) {
    case 0:
      if (!page_stands()) break;
      r.first_page = page_text();
      if (open_save_menu(false, false)) r.phase = 1;
      r.wait = 10;
      break;
    case 1:
      if (save_load_menu2_t* menu = front_menu()) {
        decide_slot(*menu, kFirst);
        r.phase = 2;
      }
      break;
    case 2:  // the notice; then the window menu's "return to the title"
      if (answer(kAnswerOk)) {
        r.saved = slot_used(kFirst);
        PostMessageA(g_MainWindow, WM_COMMAND, kCmdReturnToTitle, 0);
        r.phase = 3;
        r.wait = 5;
      }
      break;
    case 3:  // the restart question
      if (answer(kAnswerYes)) {
        sample_road::title_choice = 4;  // 終了
        r.phase = 4;
      }
      break;
    case 4:  // the quit question the title's 終了 asks: no
      if (CProcess::IsTop("Title")) r.title_shown = true;
      if (is_end_messagebox_open() && answer(kAnswerNo)) {
        r.quit_declined = !is_end_messagebox_open();
        sample_road::title_choice = 3;  // つづきから
        r.phase = 5;
      }
      break;
    case 5:  // the load menu over the title
      if (save_load_menu2_t* menu = front_menu()) {
        r.load_menu_over_title = !menu->is_save() && CurrentTitleProcess() != nullptr;
        r.wait = 10;
        r.phase = 6;
      }
      break;
    case 6:
      if (save_load_menu2_t* menu = front_menu()) {
        decide_slot(*menu, kFirst);
        r.phase = 7;
        r.wait = 5;
      }
      break;
    case 7:  // the load question
      if (answer(kAnswerYes)) r.phase = 8;
      break;
    case 8:
      if (toplevel_menu_count() != 0 || CProcess::IsTop("Title") || !page_stands()) break;
      r.loaded_page = page_text();
      sample_road::close_game();
      r.phase = 9;
      break;
    default:
      break;
  }
  if (r.frames == kFrameLimit) sample_road::close_game();
}

TEST(SaveMenuRoad, ReturnToTheTitleAndContinueFromTheSave) {
  road = save_road_t{};
  title_road = title_road_t{};
  EXPECT_EQ(sample_road::run_sample_game(after_drawing_title), startup_result_t::quit);
  ASSERT_LT(title_road.frames, kFrameLimit) << "the road stopped in phase " << title_road.phase;
  EXPECT_TRUE(title_road.saved);
  EXPECT_TRUE(title_road.title_shown);
  EXPECT_TRUE(title_road.quit_declined);
  EXPECT_TRUE(title_road.load_menu_over_title);
  ASSERT_EQ(title_road.boxes.size(), 4u);
  EXPECT_EQ(title_road.boxes[1], "タイトルに戻ってもよろしいですか？");
  EXPECT_EQ(title_road.boxes[2], "本当に終了してもよろしいですか？");
  EXPECT_EQ(title_road.boxes[3], "『試しの場』を");
  EXPECT_EQ(title_road.loaded_page, title_road.first_page);
}

}  // namespace save_load_road_test
