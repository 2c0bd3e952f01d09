// The scenario engine's 26 numbered system flags: what setting, resetting
// and reading each one does. Flags that mirror engine state (auto and skip
// modes, the current window, the frame repeat, settings) read and write that
// state; the rest live in the table here.
#pragma once

#include <array>
#include <cstdint>

constexpr int32_t kSystemFlagCount = 26;

// Flags with a meaning other code asks about by number.
enum system_flag_t : int32_t {
  kFlagLoadAllowed = 0,
  kFlagSaveAllowed = 1,
  kFlagTitleAllowed = 2,
  kFlagBacklogAllowed = 5,
  kFlagSystemMenuLock = 7,
  kFlagNoAutoThumbnails = 11,
  kFlagNoSkipToChoice = 12,
  kFlagScreenshotUpload = 13,
};

// The values the table itself keeps (flags backed by engine state ignore
// their entry); the second frame-repeat switch beside the frame loop's own.
struct system_flag_table_t {
  std::array<int32_t, kSystemFlagCount> values{};
  int32_t repeat_second = 0;
};
system_flag_table_t& SystemFlagTable();

// Stores the flag by its rule; whether the old value was 1 (false for the
// flags whose rule says so). A number outside 0-25 changes nothing.
bool Script_SetSystemFlag(int32_t n, bool on);
void Script_ResetSystemFlag(int32_t n);
// Whether the flag is 1; false outside 0-25.
bool Script_GetSystemFlag(int32_t n);

// Screenshot posting: "ConnectNetwork", a stored account and flag 13.
bool UploadsAllowed();
