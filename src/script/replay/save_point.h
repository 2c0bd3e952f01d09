// Save points and the scenario's game-file commands: the thumbnail request
// rule, the save point itself, the memory scenes, and saving or loading a
// slot by window command or at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Slots the game-file commands reach and their window commands.
constexpr int32_t kLastGameSlot = 110;
constexpr uint32_t kSaveSlotCommand = 40400;
constexpr uint32_t kLoadSlotCommand = 40200;
// Notification codes of a posted slot command by the mode's sign.
constexpr uint32_t kSlotCommandQuiet = 0x7F01;  // mode < 0
constexpr uint32_t kSlotCommandAsk = 0x7F00;    // mode > 0
// Longest save-point title and label, in bytes (their header fields less the end).
constexpr size_t kSavePointTitleMax = 63;
constexpr size_t kSavePointLabelMax = 31;

// What the save points reach in the save system; each is optional and is
// filled when the save system is linked in.
struct save_point_hooks_t {
  // The pending record with the automatic slot (kind 0, ask, no force).
  int32_t (*save_script_data)(const char* title, const char* label, bool save_now) = nullptr;
  int32_t (*load_game_data)(uint32_t command, bool flag) = nullptr;
  // The newest slot, looked up when not yet known; -1 none.
  int32_t (*newest_slot)() = nullptr;
  // A memory scene marked as seen.
  void (*mark_memory_seen)(const char* name) = nullptr;
  // WM_COMMAND to the main window; by default posted to it.
  void (*post_command)(uint32_t wparam) = nullptr;
  // The memory-kept variables written into the global save file again
  // (null: every memory variable).
  bool (*redefine_memory_vars)(const char* name) = nullptr;
  // The label field of the save header the last save or load filled.
  const char* (*saved_label_field)() = nullptr;
};
save_point_hooks_t& SavePointHooks();

// `text` cut to at most `max_bytes`, never inside a double-byte character.
std::string CutAtCharacter(std::string_view text, size_t max_bytes);

void RequestThumbnail();
void Script_request_snapshot_for_save(bool now);
void Script_snapshot_for_save(bool force);
void Script_save(const char* title, const char* label, bool save_now);
void Script_SetMemory(const char* name);
void Script_SaveGameFile(int32_t slot, int32_t mode);
void Script_LoadGameFile(int32_t slot, int32_t mode);
void Script_LoadGameData(int32_t slot, bool flag);
