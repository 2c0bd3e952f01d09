// Bringing the game back to a clean state (new game, load, restart, title),
// clearing the scenario scene when another mode takes over, restoring the
// saved script variables, and the readable dump of the running scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// What the reset asks of pieces above or beside the scenario engine; each
// member defaults to doing nothing and is filled at wiring time.
struct game_reset_hooks_t {
  std::function<void()> close_toplevel_menus;
  std::function<void()> delete_backlog;
  std::function<void()> clear_effects;
  std::function<void()> reset_game_data;
  std::function<void()> close_list_menus;
  std::function<void(int32_t flag, bool on)> set_system_flag;
  std::function<void()> clear_quitting;
  // The message-window buttons' fade back to its start value.
  std::function<void()> reset_button_fade;
  // The portrait models' view (zoom 1.0) and the portrait interaction records.
  std::function<void()> reset_portraits;
  // The header of the current save record, for the dump.
  std::function<void(void (*line)(const char* format, ...))> dump_save_header;
  // The older list menu that has the focus: its item texts (empty: none).
  std::function<void(void (*line)(const char* format, ...))> dump_list_menu;
};
game_reset_hooks_t& GameResetHooks();

void ResetGame();
void ClearScene(bool clear_objects);
// ResetGame, then the label "restart" of the script "trial".
void RestartGame();
// Restores the local variables from a "SCR " block of `size` bytes at
// `data`; the end of the block, or null (logged) when it is refused.
const uint8_t* LoadScriptData(const uint8_t* data, size_t size, bool quiet);
void DumpScriptState();
void MarkSnapshotPoint();
