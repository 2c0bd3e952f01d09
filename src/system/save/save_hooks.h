// What the save slots ask of the rest of the program: the questions and
// notices, the clocks, and the file operations of the slot copies (a test
// makes any of them fail). Every member has a working default.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/files.h"

struct save_system_hooks_t {
  // A message box on the main window in dialog-box mode (MessageBoxA's answer).
  std::function<int(const char* text, const char* caption, UINT type)> message_box;
  // The monotonic time in seconds and the current UTC time.
  std::function<double()> monotonic_time;
  std::function<FILETIME()> system_time;
  // Whole-file copy with overwrite and deletion; 0 or an error code
  // (ERROR_FILE_NOT_FOUND when the source or the file is absent).
  std::function<DWORD(const wchar_t* target, const wchar_t* source)> copy_file;
  std::function<DWORD(const wchar_t* path)> delete_file;
  // Waits between retries of a file operation.
  std::function<void(DWORD milliseconds)> sleep;
  // The game reset of a load and the steps that run the loaded label.
  std::function<void()> reset_game;
  std::function<bool(const char* path, const char* label)> exec_label;
  std::function<void(const char* function)> call_script_function;
  // The scenario's share of a save: the replay record appended to a buffer,
  // and the thumbnail of a normal or interrupt slot written now.
  std::function<void(std::vector<uint8_t>& buffer)> save_replay_record;
  std::function<bool(int32_t slot)> save_snapshot_to_slot;
  // Automatic slots wait for the next snapshot picture (unless suppressed).
  std::function<void(int32_t slot)> queue_thumbnail;
  // Restores the local script variables from a block and gives the bytes
  // it used; 0 when the block is refused.
  std::function<size_t(const uint8_t* data, size_t size, bool quiet)> load_script_data;
  std::function<void(const uint8_t* data, size_t size)> load_replay_record;
  std::function<bool()> replay_to_saved_page;
  // The game-data document: written to a buffer, checked alone, installed.
  std::function<void(std::vector<uint8_t>& buffer)> write_game_data;
  std::function<bool(const uint8_t* data, size_t size)> check_game_data;
  std::function<bool(const uint8_t* data, size_t size)> read_game_data;
};

// The installed hooks; the defaults reach the real pieces where they are
// linked in (the wiring fills the rest).
save_system_hooks_t& SaveSystemHooks();
// Puts every default back.
void ResetSaveSystemHooks();
