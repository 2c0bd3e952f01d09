// Copying, moving and deleting saves in the save and load menus, through the
// operation bar, the Delete key and mouse drags, ending in the slot files:
// the modes and the cells they offer, the questions and their answers, the
// sounds, and a failing file step that leaves both slots as they were.
#include "system/saveload/slot_edit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../framework/graphics/app_fixture.h"
#include "../toplevel/toplevel_fixture.h"
#include "app/app_globals.h"
#include "framework/graphics/d3d_texture.h"
#include "platform/dinput/dinput_keys.h"
#include "plib/resource_path.h"
#include "support/scoped_home.h"
#include "system/save/save_hooks.h"
#include "system/save/save_slots.h"
#include "system/save/slot_operations.h"
#include "system/saveload/save_menus.h"
#include "system/sysmenu/messagebox.h"

namespace slot_edit_test {

// Puts expected texts through SystemText, so that literals typed in UTF-8 can be compared with the
// prompts and questions the menus build.
std::string sjis(const char* utf8) { return SystemText(utf8); }

// Drives the menus' edit modes down to real slot files. A test makes slots with make_slot, opens a
// menu, and acts through operation and decide, through keys, or through drag. A question the menu
// asks is parked in pending until answer is called, and held then reads the result from both the
// file and the table. The copy hook counts file steps so that one chosen step can fail.
class SlotEdit : public toplevel_test::toplevel_fixture_t {
 protected:
  void SetUp() override {
    toplevel_fixture_t::SetUp();
    ScreenWidth = 1280;
    ScreenHeight = 720;
    SceneScale = 1.0;
    // The pointer stays where the test puts it: no glide onto a new cursor.
    kept_auto_move_ = AppSettings.CursorAutoMove;
    // This is an application-wide setting, which is why the old value is kept and put back in
    // TearDown.
    AppSettings.CursorAutoMove = 0;
    SetFolderTables(L"KestimarWorks\\ostrawen_9_trial");
    ResetSaveSlotState();
    ResetSaveSystemHooks();
    save_system_hooks_t& h = SaveSystemHooks();
    // Waits in the save code return at once, so a test does not spend real time on them.
    h.sleep = [](DWORD) {};
    // Takes the default copy function after the reset and before it is replaced. The new hook
    // calls this stored one; going through the hook table would call itself without end.
    const auto copy = h.copy_file;
    h.copy_file = [this, copy](const wchar_t* target, const wchar_t* source) -> DWORD {
      // The counter is raised before the comparison, so it starts at 1 and the default -1 matches
      // no step. One step fails and later ones succeed, which lets a rollback do its own copies.
      if (++file_steps == fail_at_step) return 5;  // access denied
      return copy(target, source);
    };
    reset_save_load_services();
    auto& s = save_load_services();
    s.play_sound = [this](const char* name) { sounds.push_back(name); };
    s.update_slot_menu = [] {};
    // Supplies a picture for the bin alone, and only if with_bin is set, so a test that needs the
    // bin sets the flag before opening the menu.
    s.load_image = [this](const char* name) -> std::shared_ptr<D3DTexture> {
      if (std::string(name) != "bin" || !with_bin) return nullptr;
      const std::string bmp = d3dapp_test::bmp32(32, 32, d3dapp_test::solid(32, 32, 0xFF808080u));
      D3DTexture* made = nullptr;
      if (FAILED(
              CreateD3DTextureFromMemory(bmp.data(), static_cast<UINT>(bmp.size()), &made, D3DFMT_A8R8G8B8)))
        return nullptr;
      // The texture is reference counted, so the shared pointer gives it back with Release instead
      // of delete.
      return std::shared_ptr<D3DTexture>(made, [](D3DTexture* t) { t->Release(); });
    };
    // The question does not get its answer here. The menu stays in its asking state across the
    // checks until the test calls answer.
    s.ask = [this](const std::string& text, bool, std::function<void(int)> answer) {
      questions.push_back(text);
      pending = std::move(answer);
    };
  }
  // Pending callbacks and menus go first, while the services and file hooks they may call are
  // still in place. The hooks must then be reset, because they capture this fixture.
  void TearDown() override {
    pending = nullptr;
    close_all_toplevel_menus();
    reset_save_load_services();
    ResetSaveSystemHooks();
    ResetSaveSlotState();
    AppSettings.CursorAutoMove = kept_auto_move_;
    toplevel_fixture_t::TearDown();
  }

  // Writes the file and the table entry with the same title, because held expects the two to
  // agree. A failing ASSERT leaves this helper only, not the test that called it.
  void make_slot(int32_t slot, const char* title) {
    SaveRecord record;
    record.header.marker = kSlotMarker;
    SetField(record.header.title, title);
    ASSERT_TRUE(WriteSlotFile(SlotFilePath(slot).c_str(), record, false));
    save_slot_table()[static_cast<size_t>(slot)].used = 1;
    SetField(save_slot_table()[static_cast<size_t>(slot)].header.title, title);
  }
  // The slot's file title and table entry, "" when it holds nothing.
  std::string held(int32_t slot) {
    SaveRecord record;
    const bool on_disk = ReadSlotFile(SlotFilePath(slot).c_str(), record);
    const SaveSlotHeader& entry = save_slot_table()[static_cast<size_t>(slot)];
    const std::string file = on_disk ? std::string(FieldText(record.header.title)) : "";
    const std::string table = entry.used ? std::string(FieldText(entry.header.title)) : "";
    // Each call of held is thus also a check that an operation changed the file and the table
    // together.
    EXPECT_EQ(file, table) << "slot " << slot << ": file and table disagree";
    return file;
  }

  // Throws if the front menu is not a save or load menu, for example while a real question box is
  // up.
  save_load_menu2_t& menu() { return dynamic_cast<save_load_menu2_t&>(*toplevel_menus().front()); }
  // Opens the save menu by default. Tests that work with automatic slots on page 10 pass true,
  // since the save menu has just ten pages.
  void open(bool load = false) {
    ASSERT_TRUE(load ? open_load_menu(false) : open_save_menu(false, false));
    frame();
    frame();
  }
  // Decides an operation bar item (1 copy, 2 move, 3 delete).
  void operation(int32_t id) {
    menu2::CMenu2* bar = menu().operation_bar();
    // Item ids start at 1 and the bar's rows at 0, so delete, id 3, is row 2.
    const menu2::cell_t cell{0, id - 1};
    bar->Decide(true, &cell, false);
  }
  // Decides a cell of the current page by slot.
  void decide(int32_t slot) {
    menu().select_page(slot == kInterruptSlot ? 11 : slot / 10);
    menu2::CMenu2* grid = menu().page_grid(menu().current_page());
    // Turns the slot into a cell of a grid with five rows: slot 7 gives column 7 / 5 = 1 and row 7
    // % 5 = 2.
    const int32_t at = slot % 10;
    const menu2::cell_t cell{at / 5, at % 5};
    grid->SetCursorCell(cell.column, cell.row);
    const menu2::CMenu2Item* item = grid->GetItem(cell);
    const bool enabled = item && !(item->flags & menu2::kItemDecideNoCell);
    // A greyed cell is handed over as null, which the menu takes as a refused decision and answers
    // with "se003".
    grid->Decide(true, enabled ? &cell : nullptr, false);
  }
  void answer(int result) {
    ASSERT_TRUE(pending) << "no question is waiting";
    // The callback is moved out before it runs, so a new question asked from inside it can be
    // stored in pending without being overwritten. The explicit null matters because a moved-from
    // std::function has no defined content.
    auto call = std::move(pending);
    pending = nullptr;
    call(result);
  }
  bool offered(int32_t slot) { return menu().cell(slot).enabled; }

  // The pointer on a cell's centre; the mouse's left button.
  POINT centre_of(int32_t slot) {
    menu2::CMenu2* grid = menu().page_grid(menu().current_page());
    // The slot's last digit is looked up on whatever page is open, so the right page has to be
    // selected first.
    const int32_t at = slot % 10;
    const menu2::SRectF r = grid->GetCellRect({at / 5, at % 5});
    return {static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
  }
  void point(POINT p) {
    mouse_x = static_cast<float>(p.x);
    mouse_y = static_cast<float>(p.y);
  }
  // DirectInput marks a pressed button with the high bit of its byte, 0x80.
  void button(bool down) { input->mouse.buttons[0] = down ? 0x80 : 0; }
  void tap_escape() {
    press(DIK_ESCAPE);
    frame();
    press(DIK_ESCAPE, false);
    frame();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // A hand moves the pointer a few pixels a frame.
  void glide(POINT from, POINT to) {
    // One step for about eight pixels of the longer axis, and at least one step. A move of 100 by
    // 30 takes 100 / 8 = 12 steps.
    const int steps = std::max(1L, std::max(std::abs(to.x - from.x), std::abs(to.y - from.y)) / 8L);
    for (int step = 1; step <= steps; ++step) {
      // Multiplying before dividing keeps the last step exact: over 100 pixels in 12 steps the
      // first point is 8 and the twelfth is 100.
      point({from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps});
      frame();
    }
    // One more frame with the pointer at rest, so the menu has seen the final position before the
    // button changes.
    frame();
  }
  // Presses on one point, moves to another and lets go there.
  void drag(POINT from, POINT to, uint8_t held_key = 0) {
    // The pointer rests on the cell for two frames before the button goes down, so the press
    // starts on that cell and not on the way to it.
    point(from);
    frames(2);
    button(true);
    frames(2);
    // The key goes down after the button but before the movement, and stays down until the drop
    // has been handled, so it is held for the whole drag.
    if (held_key) press(held_key);
    glide(from, to);
    button(false);
    frames(2);
    if (held_key) press(held_key, false);
  }

  scoped_home_t home_;
  decltype(AppSettings.CursorAutoMove) kept_auto_move_{};
  int file_steps = 0, fail_at_step = -1;
  bool with_bin = false;
  std::vector<std::string> sounds, questions;
  std::function<void(int)> pending;
};

TEST(SlotEditRules, EachModeOffersItsCells) {
  struct row_t {
    int32_t mode;
    int32_t slot;
    bool used;
    bool offered;
  };
  // Copying leaves its source alone, so automatic slots may be copied from, while moving and
  // deleting refuse them. Targets are ordinary slots up to 99, used or not. The interrupt slot 110
  // is refused in each mode tried here, and with no mode set nothing is offered.
  const row_t rows[] = {
      {kEditCopySource, 5, true, true},     {kEditCopySource, 5, false, false},
      {kEditCopySource, 104, true, true},   {kEditCopySource, 110, true, false},
      {kEditMoveSource, 5, true, true},     {kEditMoveSource, 104, true, false},
      {kEditDelete, 0, true, true},         {kEditDelete, 99, false, false},
      {kEditDelete, 104, true, false},      {kEditDelete, 110, true, false},
      {kEditCopyTarget, 7, false, true},    {kEditCopyTarget, 7, true, true},
      {kEditCopyTarget, 100, false, false}, {kEditMoveTarget, 99, false, true},
      {kEditMoveTarget, 110, true, false},  {kEditNone, 5, true, false},
  };
  for (const row_t& r : rows)
    EXPECT_EQ(SlotEditOffers(r.mode, r.slot, r.used), r.offered)
        << "mode " << r.mode << " slot " << r.slot << " used " << r.used;
  // Going back from choosing a target leads to choosing the source of the same operation; the
  // normal mode has nothing to go back to.
  EXPECT_EQ(SlotEditReturnMode(kEditCopyTarget), kEditCopySource);
  EXPECT_EQ(SlotEditReturnMode(kEditMoveTarget), kEditMoveSource);
  EXPECT_EQ(SlotEditReturnMode(kEditNone), kEditNone);
}

TEST(SlotEditRules, QuestionsNameTheSlotsOneHigher) {
  // Slot 9 reads "010" and slot 41 reads "042", padded to three digits like the cell numbers.
  EXPECT_EQ(DeleteQuestion(9, "abc"), sjis("010『abc』を\r\n削除します。よろしいですか？"));
  EXPECT_EQ(OverwriteCopyQuestion(0, "x", 41, "y"),
            sjis("001『x』を\r\n042『y』に\r\n上書きコピーします。よろしいですか？"));
}

TEST_F(SlotEdit, TheOperationBarEntersAndLeavesModes) {
  make_slot(3, "three");
  open();
  EXPECT_EQ(menu().prompt(), "");
  operation(kCopyOperation);
  EXPECT_EQ(menu().mode(), kEditCopySource);
  EXPECT_EQ(menu().prompt(), sjis("コピーするデータを選んでください"));
  EXPECT_EQ(menu().operation_bar()->GetItem({0, 0})->colors[0], 0xFF7FF4FFu) << "the copy item is lit";
  EXPECT_EQ(menu().operation_bar()->GetItem({0, 1})->colors[0], 0xFFFFFFFFu);
  EXPECT_TRUE(offered(3));
  EXPECT_FALSE(offered(4)) << "an empty slot is no copy source";

  // The same decision means something else in each mode: here it picks the source, after which
  // empty slots such as 4 become valid targets.
  decide(3);
  EXPECT_EQ(menu().mode(), kEditCopyTarget);
  EXPECT_EQ(menu().source_mark, 3);
  EXPECT_EQ(menu().prompt(), sjis("コピー先を選んでください"));
  EXPECT_TRUE(offered(4));
  // "コピー" again while choosing a target starts over at the source.
  operation(kCopyOperation);
  EXPECT_EQ(menu().mode(), kEditCopySource);
  EXPECT_EQ(menu().source_mark, -1);
  operation(kCopyOperation);
  EXPECT_EQ(menu().mode(), kEditNone) << "the same item again leaves the mode";
  EXPECT_EQ(menu().prompt(), "");
  EXPECT_EQ(menu().operation_bar()->GetItem({0, 0})->colors[0], 0xFFFFFFFFu);

  // From one operation to another there is no stop in the normal mode: choosing move while
  // deleting switches directly.
  operation(kDeleteOperation);
  EXPECT_EQ(menu().prompt(), sjis("削除するデータを選んでください"));
  operation(kMoveOperation);
  EXPECT_EQ(menu().mode(), kEditMoveSource);
  EXPECT_EQ(menu().prompt(), sjis("移動するデータを選んでください"));
  // One sound for each accepted decision: five on the operation bar and one on the cell of slot 3.
  EXPECT_EQ(sounds, (std::vector<std::string>(6, "se001")));
}

TEST_F(SlotEdit, CancelStepsBackOneMode) {
  make_slot(3, "three");
  open();
  operation(kMoveOperation);
  decide(3);
  ASSERT_EQ(menu().mode(), kEditMoveTarget);
  tap_escape();
  EXPECT_EQ(menu().mode(), kEditMoveSource);
  EXPECT_EQ(menu().source_mark, -1);
  tap_escape();
  EXPECT_EQ(menu().mode(), kEditNone);
  EXPECT_EQ(toplevel_menu_count(), 1u);
  tap_escape();
  EXPECT_EQ(toplevel_menu_count(), 0u) << "in the normal mode cancel leaves the menu";
  // Two sounds from choosing move and its source, then one for each of the three Escape presses.
  EXPECT_EQ(sounds, (std::vector<std::string>{"se001", "se001", "se002", "se002", "se002"}));
}

// The decides of a copy, a move or a delete and what the slots hold after.
TEST_F(SlotEdit, OperationsEndInTheSlotFiles) {
  struct case_t {
    const char* name;
    int32_t operation;
    int32_t source, target;  // target -1: a delete
    int answer;              // to the question, 0 when none is asked
    std::string source_after, target_after;
    int32_t mode_after;
    const char* sound;
  };
  // Only overwriting by copy and deleting ask first. Moving onto a used slot loses nothing because
  // the two saves trade places, so its answer is 0. A refused overwrite stays at the target
  // choice, ready for another slot.
  const case_t cases[] = {
      {"copy to an empty slot", kCopyOperation, 2, 15, 0, "two", "two", kEditCopySource, "se001"},
      {"copy over a save, yes", kCopyOperation, 2, 7, kAnswerYes, "two", "two", kEditCopySource, "se001"},
      {"copy over a save, no", kCopyOperation, 2, 7, kAnswerNo, "two", "seven", kEditCopyTarget, "se002"},
      {"copy an automatic save", kCopyOperation, 104, 15, 0, "auto", "auto", kEditCopySource, "se001"},
      {"move to an empty slot", kMoveOperation, 2, 15, 0, "", "two", kEditMoveSource, "se001"},
      {"move onto a save swaps", kMoveOperation, 2, 7, 0, "seven", "two", kEditMoveSource, "se001"},
      {"delete, yes", kDeleteOperation, 7, -1, kAnswerYes, "", "", kEditDelete, "se001"},
      {"delete, no", kDeleteOperation, 7, -1, kAnswerNo, "seven", "", kEditDelete, "se002"},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    ResetSaveSlotState();
    // The table reset does not remove files, so the slots the rows touch are deleted as well. Slot
    // 15 is not made again and serves as the empty target.
    for (int32_t slot : {2, 7, 15, 104}) DeleteFileRetry(SlotFilePath(slot).c_str());
    make_slot(2, "two");
    make_slot(7, "seven");
    make_slot(104, "auto");
    // The load menu is used for all rows because one of them copies from slot 104, on a page the
    // save menu lacks.
    open(true);
    operation(c.operation);
    decide(c.source);
    if (c.target >= 0) decide(c.target);
    if (c.answer) {
      ASSERT_EQ(questions.size(), 1u);
      // While the question waits, the red mark sits on the save that would be lost: the target of
      // a copy, or the slot being deleted.
      EXPECT_EQ(menu().red_mark, c.target >= 0 ? c.target : c.source);
      answer(c.answer);
    } else {
      EXPECT_TRUE(questions.empty());
    }
    EXPECT_EQ(held(c.source), c.source_after);
    if (c.target >= 0) {
      EXPECT_EQ(held(c.target), c.target_after);
    }
    EXPECT_EQ(menu().mode(), c.mode_after);
    EXPECT_EQ(menu().red_mark, -1);
    EXPECT_EQ(sounds.back(), c.sound);
    if (c.answer == kAnswerNo && c.target >= 0) {
      EXPECT_EQ(menu().source_mark, c.source) << "still choosing";
    }
    close_all_toplevel_menus();
    // Cleared for the next row, which expects exactly one question or none.
    questions.clear();
    sounds.clear();
  }
}

TEST_F(SlotEdit, RefusedTargetsAndSources) {
  make_slot(2, "two");
  make_slot(104, "auto");
  open(true);
  // A copy onto an automatic slot: back to the normal mode.
  operation(kCopyOperation);
  decide(2);
  // Calls the menu directly, because the cell of slot 105 is greyed as a target and decide would
  // be refused before the slot rule is reached.
  menu().act_on_slot(105, -1);
  EXPECT_EQ(menu().mode(), kEditNone);
  EXPECT_EQ(sounds.back(), "se003");
  EXPECT_EQ(held(105), "");
  // The source itself: back to the normal mode, accepted.
  operation(kCopyOperation);
  decide(2);
  // The first decision picks slot 2 as the source, the second names it as its own target. That
  // ends the copy without a question or an error sound.
  decide(2);
  EXPECT_EQ(menu().mode(), kEditNone);
  EXPECT_EQ(sounds.back(), "se001");
  // Automatic saves cannot be moved or deleted; empty cells are no sources.
  operation(kMoveOperation);
  EXPECT_FALSE(offered(104));
  EXPECT_FALSE(offered(3));
  // The grey cell is refused but the mode stays, unlike the copy onto an automatic slot above.
  decide(104);
  EXPECT_EQ(menu().mode(), kEditMoveSource);
  EXPECT_EQ(sounds.back(), "se003");
  operation(kDeleteOperation);
  EXPECT_FALSE(offered(104)) << "automatic slots are grey in the delete mode";
  EXPECT_FALSE(offered(110));
  EXPECT_TRUE(questions.empty());
}

TEST_F(SlotEdit, AFailingFileStepLeavesBothSlots) {
  make_slot(2, "two");
  make_slot(7, "seven");
  open();
  // The copy's backups pass, then writing the target fails.
  operation(kCopyOperation);
  decide(2);
  decide(7);
  // Counted from the steps already taken, since earlier copies raised the counter too. It is set
  // before the answer because the overwrite does its file work only after "yes".
  fail_at_step = file_steps + 4;
  answer(kAnswerYes);
  EXPECT_EQ(held(2), "two");
  EXPECT_EQ(held(7), "seven");
  EXPECT_EQ(sounds.back(), "se003");
  EXPECT_EQ(menu().mode(), kEditCopyTarget) << "still choosing a target for the same source";
  EXPECT_EQ(menu().source_mark, 2);
  EXPECT_EQ(menu().prompt(), sjis("コピー先を選んでください"));

  // A swap whose second write fails is rolled back.
  operation(kMoveOperation);
  decide(2);
  // A swap asks nothing and starts at once, so the failing step has to be set before the target is
  // decided.
  fail_at_step = file_steps + 8;
  decide(7);
  EXPECT_EQ(held(2), "two");
  EXPECT_EQ(held(7), "seven");
  EXPECT_EQ(sounds.back(), "se003");
  EXPECT_EQ(menu().mode(), kEditMoveTarget);
  EXPECT_EQ(menu().source_mark, 2);
}

TEST_F(SlotEdit, TheDeleteKeyAsksAndReturnsToItsMode) {
  make_slot(6, "six");
  open();
  operation(kCopyOperation);
  // Column 1, row 1 is slot 1 * 5 + 1 = 6.
  menu().page_grid(0)->SetCursorCell(1, 1);  // slot 6
  frame();
  press(DIK_DELETE);
  frame();
  press(DIK_DELETE, false);
  ASSERT_EQ(questions, std::vector<std::string>{DeleteQuestion(6, "six")});
  // The key borrows the delete mode while its question is open, without a prompt, and the answer
  // returns to the copy mode it interrupted.
  EXPECT_EQ(menu().mode(), kEditDelete);
  EXPECT_EQ(menu().prompt(), "");
  answer(kAnswerYes);
  EXPECT_EQ(held(6), "");
  EXPECT_EQ(menu().mode(), kEditCopySource) << "back where the key was pressed";
  EXPECT_EQ(sounds.back(), "se001");

  // An empty cell: refused.
  frame();
  // The frame above let the menu see the key released; without it this would not be a new press.
  // The cursor is still on slot 6, which the deletion emptied.
  press(DIK_DELETE);
  frame();
  press(DIK_DELETE, false);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(sounds.back(), "se003");
}

TEST_F(SlotEdit, TheRealQuestionBoxAsksAndAnswers) {
  // With no ask service the menu puts up its own message box, so this covers the path the other
  // tests replace.
  save_load_services().ask = nullptr;
  make_slot(4, "four");
  open();
  operation(kDeleteOperation);
  decide(4);
  ASSERT_EQ(toplevel_menus().front()->kind(), toplevel_kind_t::messagebox);
  // The static cast is valid because the line above has checked the kind.
  auto box = std::static_pointer_cast<messagebox_t>(toplevel_menus().front());
  EXPECT_TRUE(box->system_menu()) << "the menu's own flag";
  // Ends the box with an answer directly. The box then leaves the front, so menu can find the save
  // menu again.
  box->finish(kAnswerYes);
  EXPECT_EQ(held(4), "");
  EXPECT_EQ(menu().mode(), kEditDelete);
  EXPECT_EQ(sounds.back(), "se001");
}

TEST_F(SlotEdit, DraggingMovesOrCopiesWithCtrl) {
  make_slot(1, "one");
  make_slot(2, "two");
  open();
  // A plain drag onto a used cell swaps at once.
  drag(centre_of(1), centre_of(2));
  // The swap needs no question, and since the drag began in the normal mode it ends there instead
  // of in a move mode.
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(held(1), "two");
  EXPECT_EQ(held(2), "one");
  EXPECT_EQ(menu().mode(), kEditNone);
  EXPECT_EQ(menu().dragged_slot(), -1);

  // With Ctrl the drag copies; onto a used cell it asks, and "no" goes back
  // to the normal mode.
  drag(centre_of(1), centre_of(2), DIK_LCONTROL);
  ASSERT_EQ(questions.size(), 1u);
  // The titles are those after the swap: slot 1 now holds "two" and slot 2 holds "one".
  EXPECT_EQ(questions[0], OverwriteCopyQuestion(1, "two", 2, "one"));
  answer(kAnswerNo);
  EXPECT_EQ(menu().mode(), kEditNone);
  EXPECT_EQ(sounds.back(), "se002");
  EXPECT_EQ(held(2), "one");

  // Onto an empty cell with Ctrl: copied at once.
  drag(centre_of(1), centre_of(8), DIK_RCONTROL);
  EXPECT_EQ(held(8), "two");
  EXPECT_EQ(held(1), "two");
}

TEST_F(SlotEdit, AShortPressIsAClickAndAHeldButtonNeverDrags) {
  make_slot(1, "one");
  // Held while the menu opens: no drag until it has been let go.
  button(true);
  open();
  const POINT from = centre_of(1);
  point(from);
  frames(2);
  // Forty pixels is well past the drag threshold, so what holds the drag back is that the button
  // was already down when the menu opened.
  point({from.x + 40, from.y});
  frames(3);
  EXPECT_EQ(menu().dragged_slot(), -1);
  button(false);
  frames(2);
  // Moving less than 16 pixels keeps it a press.
  point(from);
  frames(2);
  button(true);
  frames(2);
  // Ten pixels on both axes is about 14 in a straight line, below 16, although the two add up to
  // 20.
  point({from.x + 10, from.y + 10});
  frames(2);
  EXPECT_EQ(menu().dragged_slot(), -1);
  // Measured from the point of the press, not from the last position, this is 20 pixels and starts
  // a move with slot 1 as its source.
  point({from.x + 20, from.y});
  frames(2);
  EXPECT_EQ(menu().dragged_slot(), 1) << "20 pixels away it is a drag";
  EXPECT_EQ(menu().mode(), kEditMoveTarget);
  EXPECT_EQ(menu().source_mark, 1);
  button(false);
  frames(2);
}

TEST_F(SlotEdit, DroppingOnTheBinAsksToDelete) {
  // Set before open, because the bin picture is asked for through load_image, which looks at this
  // flag.
  with_bin = true;
  make_slot(1, "one");
  make_slot(104, "auto");
  open(true);
  const save_load_rect_t bin = menu().layout().bin;
  // The layout gives left, top, width and height, so the centre is the corner plus half the size,
  // unlike the cell rectangles with their right and bottom edges.
  const POINT on_bin{static_cast<LONG>(bin.left + bin.width / 2),
                     static_cast<LONG>(bin.top + bin.height / 2)};
  drag(centre_of(1), on_bin);
  ASSERT_EQ(questions, std::vector<std::string>{DeleteQuestion(1, "one")});
  answer(kAnswerYes);
  EXPECT_EQ(held(1), "");
  EXPECT_EQ(menu().mode(), kEditNone) << "back to where the drag began";
  EXPECT_EQ(cursor_kinds.back(), 1) << "the pointer left the bin look";

  // An automatic save copies by default; on the bin it is refused.
  menu().select_page(10);
  frames(2);
  // No Ctrl is held, yet this drag is a copy, since an automatic save cannot be moved. Dropping it
  // on the bin raises no new question and leaves the save alone.
  drag(centre_of(104), on_bin);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(sounds.back(), "se003");
  EXPECT_EQ(held(104), "auto");
  EXPECT_EQ(menu().mode(), kEditNone);
}

TEST_F(SlotEdit, RestingOnATabCarriesTheDragToItsPage) {
  make_slot(1, "one");
  open();
  // Column 2 of the tab bar is the tab of page index 2, which shows slots 20 to 29.
  const menu2::SRectF tab = menu().tab_bar()->GetCellRect({2, 0});
  const POINT on_tab{static_cast<LONG>((tab.left + tab.right) / 2),
                     static_cast<LONG>((tab.top + tab.bottom) / 2)};
  // Both points are taken while page 0 is open. The grids share their cell positions, so the place
  // of slot 3 is that of slot 23 once the page has changed.
  const POINT from = centre_of(1), to = centre_of(3);  // page 3 shows slot 23 there
  point(from);
  frames(2);
  button(true);
  frames(2);
  // The glide ends with the pointer at rest on the tab and the button still down, which turns the
  // page without dropping the save.
  glide(from, on_tab);
  EXPECT_EQ(menu().current_page(), 2);
  glide(on_tab, to);
  button(false);
  frames(2);
  // Without Ctrl the drop is a move, so the save arrives in slot 23 and slot 1 is left empty,
  // although its page is no longer shown.
  EXPECT_EQ(held(23), "one");
  EXPECT_EQ(held(1), "");
  EXPECT_EQ(menu().mode(), kEditNone);
}

}  // namespace
