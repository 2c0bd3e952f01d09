/*
 * Carries out a script's save, load and memory-scene requests, through the save system's hooks or
 * as WM_COMMAND messages to the main window. Slot requests pack a command and a notification code
 * into one word; the save point instead cuts its strings, resets the replay bookkeeping and then
 * calls the save hook. A hook left null makes its step do nothing, except that slot commands then
 * go to the window itself. Snapshot requests set flags in the shared snapshot, and the forced form
 * takes the picture before it returns.
 */
#include "script/replay/save_point.h"

#include "app/window/main_window.h"
#include "platform/base/mbcs.h"
#include "plib/log.h"
#include "script/choices/choice_replay.h"
#include "script/host/script_host.h"
#include "script/host/system_flags.h"
#include "script/message/message_window_view.h"
#include "script/replay/game_reset.h"
#include "script/replay/replay_record.h"
#include "script/replay/save_snapshot.h"
#include "script/scenario_state.h"

namespace {

void post_command(uint32_t command, uint32_t code) {
  // Saving slot 5 with mode 1 gives command 40405 (0x9DD5) and code 0x7F00, so the word is
  // 0x7F009DD5.
  const uint32_t wparam = (code << 16) | (command & 0xFFFFu);
  if (SavePointHooks().post_command) {
    SavePointHooks().post_command(wparam);
  } else if (g_MainWindow) {
    PostMessageA(g_MainWindow, WM_COMMAND, wparam, 0);
  }
}

uint32_t notification_of(int32_t mode) {
  if (mode < 0) return kSlotCommandQuiet;
  return mode == 0 ? 0 : kSlotCommandAsk;
}

int32_t newest_slot() { return SavePointHooks().newest_slot ? SavePointHooks().newest_slot() : -1; }

// The slot's command, or the bare base for a slot outside the game's slots.
uint32_t slot_command(uint32_t base, int32_t slot) {
  return slot >= 0 && slot <= kLastGameSlot ? base + static_cast<uint32_t>(slot) : 0;
}

}  // namespace

save_point_hooks_t& SavePointHooks() {
  static save_point_hooks_t hooks;
  return hooks;
}

// Scans from the start, because a trail byte alone cannot be told from a lead byte. With a limit
// of 63 and only double-byte text it stops at 62, since the next pair would end at 64. A lead byte
// that ends the text counts as a single byte.
std::string CutAtCharacter(std::string_view text, size_t max_bytes) {
  size_t end = 0;
  while (end < text.size()) {
    const bool pair = IsCp932LeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size();
    const size_t next = end + (pair ? 2 : 1);
    if (next > max_bytes) break;
    end = next;
  }
  return std::string(text.substr(0, end));
}

// The same rule as a script label's snapshot point.
void RequestThumbnail() { MarkSnapshotPoint(); }

void Script_request_snapshot_for_save(bool now) {
  if (!now) {
    RequestThumbnail();
    return;
  }
  Snapshot().take_now = true;
  Snapshot().first = true;
}

void Script_snapshot_for_save(bool force) {
  SaveSnapshot& snapshot = Snapshot();
  if (!force) {
    if (snapshot.take_now) TakeSaveSnapshot();
    return;
  }
  // A reference into the live table, so the decision below sees the cleared flag; flag and hold
  // are put back before returning.
  int32_t& flag11 = SystemFlagTable().values[kFlagNoAutoThumbnails];
  const int32_t kept_flag = flag11;
  const int32_t kept_hold = snapshot.hold;
  flag11 = 0;
  snapshot.hold = 0;
  snapshot.take_now = true;
  snapshot.first = true;
  DecideSaveSnapshot();
  if (snapshot.take_now) TakeSaveSnapshot();
  flag11 = kept_flag;
  snapshot.hold = kept_hold;
}

void Script_save(const char* title, const char* label, bool save_now) {
  if (ChoiceReplay().replaying) return;
  const size_t depth = g_ScriptHost ? g_ScriptHost->frames.size() : 0;
  if (depth >= 2) {
    const char* name = GetScriptFileName(0);
    LogPrintf("Save: warning. save nest(%d) \"%s\"", static_cast<int>(depth), name ? name : "");
    return;
  }
  std::string_view title_text = title ? title : "";
  if (!title_text.empty() && title_text.front() == '*') title_text.remove_prefix(1);
  const std::string cut_title = CutAtCharacter(title_text, kSavePointTitleMax);
  const std::string cut_label = CutAtCharacter(label ? label : "", kSavePointLabelMax);

  // Runs before the permission test, so a new save point restarts the choice and page records even
  // when nothing is saved.
  ChoiceReplay().choices.clear();
  ReplayProgress().no_label_save_point = cut_label.empty();
  Scenario().replay_pages = 0;

  if (!Script_GetSystemFlag(kFlagSaveAllowed) || !SavePointHooks().save_script_data) return;
  SavePointHooks().save_script_data(cut_title.c_str(), cut_label.empty() ? nullptr : cut_label.c_str(),
                                    save_now);
}

void Script_SetMemory(const char* name) {
  std::string scene = name ? name : "";
  if (scene.empty()) {
    // The innermost script's file, already a base name without folder or extension.
    const char* file = GetScriptFileName(0);
    scene = file ? file : "";
  }
  if (SavePointHooks().mark_memory_seen) SavePointHooks().mark_memory_seen(scene.c_str());
}

void Script_SaveGameFile(int32_t slot, int32_t mode) {
  post_command(slot_command(kSaveSlotCommand, slot), notification_of(mode));
}

void Script_LoadGameFile(int32_t slot, int32_t mode) {
  // Only -1 means the newest slot here, while Script_LoadGameData takes any negative number that
  // way.
  if (slot == -1) slot = newest_slot();
  post_command(slot_command(kLoadSlotCommand, slot), notification_of(mode));
}

void Script_LoadGameData(int32_t slot, bool flag) {
  if (slot < 0) slot = newest_slot();
  // Catches the -1 that comes back when there is no newest slot.
  if (slot < 0 || slot > kLastGameSlot) return;
  if (SavePointHooks().load_game_data)
    SavePointHooks().load_game_data(kLoadSlotCommand + static_cast<uint32_t>(slot), flag);
}
