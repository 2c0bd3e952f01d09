/*
 * Supplies the working defaults for what saving and loading ask of the window, clocks, files,
 * scripts and game data. SaveSystemHooks builds one shared set on first use, and callers go
 * through it, so a replaced member takes effect at its next call. Most defaults only forward; the
 * file and script ones also turn differing results into the form the save code tests.
 */
#include "system/save/save_hooks.h"

#include <chrono>

#include "app/frame/main_loop.h"
#include "app/window/main_window.h"
#include "data/game_document.h"
#include "platform/base/files.h"
#include "platform/base/last_error.h"
#include "platform/base/threads.h"
#include "platform/dialog/dialog.h"
#include "plib/clock.h"
#include "plib/file_load.h"
#include "plib/safe_save.h"
#include "script/host/script_host.h"
#include "script/host/script_system.h"
#include "script/replay/game_reset.h"
#include "script/replay/replay_record.h"
#include "script/replay/save_snapshot.h"
#include "system/save/slot_file.h"

namespace {

// FILETIME counts 100 ns from 1601-01-01.
constexpr uint64_t kUnixEpochInFileTime = 116444736000000000ull;

// Microseconds times 10 give FILETIME's 100 ns ticks: one second after the Unix epoch is
// 10,000,000 ticks, to which the offset between the two epochs is added.
FILETIME now_as_filetime() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const uint64_t ticks =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count()) * 10;
  return platform::make_filetime(ticks + kUnixEpochInFileTime);
}

// Reads the whole source into memory before writing, target first in the arguments.
DWORD copy_whole_file(const wchar_t* target, const wchar_t* source) {
  if (GetFileAttributesW(source) == INVALID_FILE_ATTRIBUTES) return ERROR_FILE_NOT_FOUND;
  loaded_file_t file = LoadFileOwned(source);
  // Zero means success to the callers, so a failure that left no error code is reported as -1.
  if (!file) return GetLastError() ? GetLastError() : static_cast<DWORD>(-1);
  if (!SaveFileSafely(target, file.data(), file.size(), true))
    return GetLastError() ? GetLastError() : static_cast<DWORD>(-1);
  return 0;
}

DWORD delete_one_file(const wchar_t* path) {
  if (DeleteFileW(path)) return 0;
  const DWORD error = GetLastError();
  return error ? error : static_cast<DWORD>(-1);
}

// Dialog-box mode must surround the call, and the answer is kept until the mode is off again.
int main_window_box(const char* text, const char* caption, UINT type) {
  EnableDialogBox(true);
  const int answer = MessageBoxA(g_MainWindow, text, caption, type);
  EnableDialogBox(false);
  return answer;
}

save_system_hooks_t defaults() {
  save_system_hooks_t h;
  h.message_box = main_window_box;
  h.monotonic_time = [] { return GetMonotonicTime(); };
  h.system_time = now_as_filetime;
  h.copy_file = copy_whole_file;
  h.delete_file = delete_one_file;
  h.sleep = [](DWORD ms) { Sleep(ms); };
  h.reset_game = [] { ResetGame(); };
  h.exec_label = [](const char* path, const char* label) { return ExecScriptLabel(path, label); };
  // Does nothing while no script host exists.
  h.call_script_function = [](const char* name) {
    if (g_ScriptHost) g_ScriptHost->lua.CallFunction(name);
  };
  h.save_replay_record = [](std::vector<uint8_t>& buffer) { SaveReplayRecord(buffer); };
  h.save_snapshot_to_slot = [](int32_t slot) { return SaveSnapshotToSlot(slot); };
  h.queue_thumbnail = [](int32_t slot) { QueueSlotThumbnail(slot); };
  // Turns the end pointer into a count of bytes used: a block ending 300 bytes in gives 300, and a
  // null end gives 0, which a load takes as a refusal.
  h.load_script_data = [](const uint8_t* data, size_t size, bool quiet) -> size_t {
    const uint8_t* end = LoadScriptData(data, size, quiet);
    return end ? static_cast<size_t>(end - data) : 0;
  };
  h.load_replay_record = [](const uint8_t* data, size_t size) { LoadReplayRecord(data, size); };
  h.replay_to_saved_page = [] { return ReplayToSavedPage(); };
  // Appends rather than replaces, since the buffer already holds the script variables.
  h.write_game_data = [](std::vector<uint8_t>& buffer) {
    const std::vector<uint8_t> bytes = plovik::data::game_data_bytes();
    buffer.insert(buffer.end(), bytes.begin(), bytes.end());
  };
  h.check_game_data = [](const uint8_t* data, size_t size) {
    return plovik::data::check_game_data({data, size});
  };
  h.read_game_data = [](const uint8_t* data, size_t size) {
    return plovik::data::read_game_data({data, size});
  };
  return h;
}

}  // namespace

// The reference stays good across a reset, which assigns new members to the same object.
save_system_hooks_t& SaveSystemHooks() {
  static save_system_hooks_t hooks = defaults();
  return hooks;
}

void ResetSaveSystemHooks() { SaveSystemHooks() = defaults(); }
