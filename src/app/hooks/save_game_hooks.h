// What the save system serves the window menu: its slot commands, the quick
// slot, the slot items' texts and the flows that end a game (back to the
// title, quitting). Null slots: the command logs that it is not available,
// predicates read false.
#pragma once

#include "platform/base/win_types.h"
#include "platform/win32/window_class.h"

struct save_game_hooks_t {
  // A save or load item of the window menu (40200-40310, 40400-40510) with
  // the question mode and the notice; false when the command names no item.
  bool (*save_load_by_command)(UINT command, int ask, int notice);
  bool (*quick_save_exists)();
  // No game is running that a save could hold (the title, the staff roll).
  bool (*nothing_to_save)();
  // The slot items' texts of the window menu.
  void (*refresh_save_item_texts)(HMENU menu);
  // タイトルに戻る and quitting, each with its question.
  void (*restart_and_notify)();
  void (*quit_and_notify)();
};

// The one table, filled by the save and load menus' wiring.
inline save_game_hooks_t& SaveGameHooks() {
  static constinit save_game_hooks_t table{};
  return table;
}
