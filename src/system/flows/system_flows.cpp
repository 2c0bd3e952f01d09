/*
 * Runs the save, load, restart and quit flows, from the question through the action to the voice,
 * sound or notice that reports it. A save or load request travels as a process_t inside the
 * message box's callback; when no question is needed, the same answer function is called at once
 * with yes. Voices, sounds, game actions and window messages go through one shared hook table. A
 * quit requested while another box is open is only remembered, and is asked when AskWaitingQuit is
 * called later.
 */
#include "system/flows/system_flows.h"

#include <cstdio>
#include <string>

#include "app/app_globals.h"
#include "app/window/main_window.h"
#include "platform/win32/window_class.h"
#include "plib/log.h"
#include "plib/module_info.h"
#include "script/replay/game_reset.h"
#include "script/sound/voice_playback.h"
#include "system/save/save_game.h"
#include "system/save/save_slots.h"
#include "system/sysmenu/messagebox.h"
#include "system/sysmenu/sysmenu_hooks.h"
#include "system/toplevel/system_voice.h"
#include "system/toplevel/toplevel_menu.h"

namespace {

constexpr UINT kPlainYesNo = 4;
constexpr UINT kNoticeStyle = 0;

system_flow_hooks_t defaults() {
  system_flow_hooks_t h;
  h.play_voice = PlaySystemVoice;
  h.play_sound = [](const char* name) { PlaySystemSound(name); };
  h.save_game = [](uint32_t command) { return SaveGameData(command, false, true); };
  h.load_game = [](uint32_t command) { return LoadGameData(command, false); };
  h.restart_game = RestartGame;
  h.voice_time = [] { return GetVoiceTime(nullptr); };
  h.hide_window = [] {
    if (WindowedStyle && g_MainWindow) ShowWindow(g_MainWindow, SW_HIDE);
  };
  h.post = PostToMainWindow;
  return h;
}

const char* notice_caption() { return SystemText("お知らせ").c_str(); }
const char* warning_caption() { return SystemText("警告！").c_str(); }

void notice(bool system_menu, const char* utf8, const char* caption) {
  open_messagebox(system_menu, SystemText(utf8), caption, kNoticeStyle, nullptr);
}

std::string slot_title(int32_t slot) {
  // Checked first because the slot number indexes the table directly.
  if (!IsSlot(slot)) return std::string();
  const SaveSlotHeader& entry = save_slot_table()[static_cast<size_t>(slot)];
  if (IsDamagedSlot(entry)) return SystemText("データ破損");
  return entry.used ? std::string(FieldText(entry.header.title)) : std::string();
}

// A save there would replace something: a save, or a file that may yet be
// recovered.
bool holds_file(int32_t slot) {
  // There is no range check here: the caller must have tested the slot, as SaveAndNotify does with
  // IsNormalSlot.
  const SaveSlotHeader& entry = save_slot_table()[static_cast<size_t>(slot)];
  return entry.used || IsDamagedSlot(entry);
}

// Any box of the system menu's chain open: the new box joins that chain.
bool chain_open() {
  for (const auto& menu : toplevel_menus())
    if (menu->system_menu()) return true;
  return false;
}

void done_with(const saveload_done_t& done, int32_t result) {
  // The callback is optional; SaveLoadByCommand passes none.
  if (done) done(static_cast<SAVELOAD_RESULT>(result));
}

// What a question's answer needs of its request.
struct process_t {
  int32_t slot;
  uint32_t command;
  bool system_menu;
  int32_t notice;
  bool reserved;
  saveload_done_t done;
};

// The request's command, or the slot's own (none for a slot above 110).
uint32_t command_of(const process_t& p, int32_t base) {
  // With command 0 and slot 4 the result is base + 4, where the base tells a save from a load.
  if (p.command) return p.command;
  return IsSlot(p.slot) ? static_cast<uint32_t>(base + p.slot) : 0u;
}

void save_finished(const process_t& p, int32_t result) {
  system_flow_hooks_t& h = SystemFlowHooks();
  // The requester learns the result before any voice or notice starts.
  done_with(p.done, result);
  if (result == kSaveDone) {
    h.play_voice("post_save", "se001");
    // Level 0 is enough for this notice, while the one after a load needs 1 or more. Failures are
    // shown at every level.
    if (p.notice >= 0) notice(p.system_menu, "ゲームデータを保存しました。", notice_caption());
  } else {
    h.play_sound("se003");
    notice(p.system_menu, "ゲームデータの保存に失敗しました。", warning_caption());
  }
}

void save_answered(const process_t& p, int answer) {
  system_flow_hooks_t& h = SystemFlowHooks();
  // Any answer other than yes counts as declined: the requester is told so and no save is
  // attempted.
  if (answer != kAnswerYes) {
    done_with(p.done, SAVELOAD_DECLINED);
    h.play_sound("se002");
    return;
  }
  save_finished(p, h.save_game(command_of(p, kSaveCommandBase)));
}

void load_answered(const process_t& p, int answer) {
  system_flow_hooks_t& h = SystemFlowHooks();
  if (answer != kAnswerYes) {
    done_with(p.done, SAVELOAD_DECLINED);
    h.play_sound("se002");
    return;
  }
  const uint32_t command = command_of(p, kLoadCommandBase);
  const int32_t result = h.load_game(command);
  // The running game was replaced (wholly, or without its script data).
  if (result == kSaveDone || result == kSaveDataError) mark_toplevel_interrupted();
  done_with(p.done, result);
  if (result == kSaveDone) {
    h.play_voice("post_load", nullptr);
    if (p.notice >= 1) notice(p.system_menu, "ゲームデータをロードしました。", notice_caption());
  } else {
    h.play_sound("se003");
    notice(p.system_menu, "ゲームデータのロードに失敗しました。", warning_caption());
  }
}

}  // namespace

system_flow_hooks_t& SystemFlowHooks() {
  // Built on first use. A reset assigns into this same object, so references already held stay
  // valid and see the new hooks.
  static system_flow_hooks_t hooks = defaults();
  return hooks;
}

void ResetSystemFlowHooks() { SystemFlowHooks() = defaults(); }

bool HasGameToSave(int32_t slot) {
  // The interrupt slot has a record of its own; every other slot number is judged by the pending
  // one.
  const SaveRecord& record = slot == kInterruptSlot ? InterruptSaveRecord() : PendingSaveRecord();
  return record.header.marker == kSlotMarker;
}

void SaveAndNotify(int32_t slot, uint32_t command, bool system_menu, int32_t ask, int32_t notice_level,
                   bool reserved, const saveload_done_t& done) {
  system_flow_hooks_t& h = SystemFlowHooks();
  // Comes before the tests and titles below, which read the slot table.
  ScanSaveSlots(false);
  process_t p{slot, command, system_menu, notice_level, reserved, done};
  if (IsSlot(slot) && !HasGameToSave(slot)) {
    // Writing the empty record would leave a file that shows as no save.
    LogPrintf("%s:%s: error. slot %03d: no game to save", "saveload", "SaveAndNotify", slot + 1);
    // Goes through the ordinary failure path, so the requester, the sound and the warning behave
    // as for a save that failed.
    save_finished(p, kSaveUnwritable);
    return;
  }
  // A question needs ask at 0 or above, a normal slot and something there to replace; otherwise
  // the save goes ahead at once.
  if (ask >= 0 && IsNormalSlot(slot) && holds_file(slot)) {
    h.play_voice("pre_save", nullptr);
    h.play_sound("se001");
    char text[1024];
    // Slots count from 0 but are shown from 1, so slot 4 reads 005. snprintf cuts a text too long
    // for the buffer and still terminates it.
    std::snprintf(text, sizeof text,
                  SystemText("   『%s』を\r\n%03d『%s』に\r\n上書き保存します。よろしいですか？").c_str(),
                  std::string(FieldText(PendingSaveRecord().header.title)).c_str(), slot + 1,
                  slot_title(slot).c_str());
    // The request moves into the callback because the local one ends with this function.
    open_messagebox(system_menu, text, GetProductDescription(), kQuietYesNo,
                    [p = std::move(p)](int answer) { save_answered(p, answer); });
    return;
  }
  h.play_voice("pre_save_no_ask", nullptr);
  save_answered(p, kAnswerYes);
}

void LoadAndNotify(int32_t slot, uint32_t command, bool system_menu, int32_t ask, int32_t notice_level,
                   bool reserved, const saveload_done_t& done, bool) {
  system_flow_hooks_t& h = SystemFlowHooks();
  ScanSaveSlots(false);
  process_t p{slot, command, system_menu, notice_level, reserved, done};
  // Every slot asks alike: a load throws the running game away, whichever
  // slot it comes from.
  if (ask < 0 || !IsSlot(slot)) {
    // A number outside the slot table has no title to ask about, so it loads directly, using the
    // request's own command if there is one.
    h.play_voice("pre_load_no_ask", nullptr);
    load_answered(p, kAnswerYes);
    return;
  }
  h.play_voice("pre_load", nullptr);
  h.play_sound("se001");
  char text[1024];
  std::snprintf(text, sizeof text, SystemText("『%s』を\r\nロードします。よろしいですか？").c_str(),
                slot_title(slot).c_str());
  open_messagebox(system_menu, text, GetProductDescription(), kQuietYesNo,
                  [p = std::move(p)](int answer) { load_answered(p, answer); });
}

// The result says whether the command was a load command, not whether a load succeeded: its
// question may still be open. Unknown commands only play a sound.
bool SaveLoadByCommand(uint32_t command, int32_t ask, int32_t notice_level) {
  if (const int32_t slot = SaveCommandToSlot(command); slot >= 0) {
    SaveAndNotify(slot, command, false, ask, notice_level, true, nullptr);
    return false;
  }
  if (const int32_t slot = LoadCommandToSlot(command); slot >= 0) {
    LoadAndNotify(slot, command, false, ask, notice_level, true, nullptr);
    return true;
  }
  SystemFlowHooks().play_sound("se003");
  return false;
}

bool RestartAndNotify() {
  system_flow_hooks_t& h = SystemFlowHooks();
  h.play_voice("pre_restart", nullptr);
  h.play_sound("se001");
  open_messagebox(chain_open(), SystemText("タイトルに戻ってもよろしいですか？"), GetProductDescription(),
                  kPlainYesNo, [](int answer) {
                    // Without a yes nothing has changed yet, so the running game simply goes on.
                    if (answer != kAnswerYes) return;
                    system_flow_hooks_t& hooks = SystemFlowHooks();
                    mark_toplevel_interrupted();
                    // The game is over: the title has nothing to save.
                    InitSaveRecord(PendingSaveRecord());
                    hooks.restart_game();
                    hooks.play_voice("post_restart", "se001");
                  });
  return true;
}

namespace {
bool& quit_waiting() {
  static bool waiting = false;
  return waiting;
}
}  // namespace

bool QuitAndNotify() {
  // While the quit question is showing, another request is refused and not queued behind it.
  if (is_end_messagebox_open()) return false;
  // One question at a time: closing while another question waits for its
  // answer asks once that one is answered (AskWaitingQuit).
  if (is_messagebox_open()) {
    // Returns true although nothing is shown yet, since the request has been taken.
    quit_waiting() = true;
    return true;
  }
  // Cleared before asking, so a no to this question is not followed by a second one from
  // AskWaitingQuit.
  quit_waiting() = false;
  system_flow_hooks_t& h = SystemFlowHooks();
  h.play_voice("pre_quit", "se001");
  auto box = std::make_shared<end_messagebox_t>(
      chain_open(), SystemText("本当に終了してもよろしいですか？").c_str(), GetProductDescription(),
      kPlainYesNo, [](int answer) {
        if (answer != kAnswerYes) return;
        system_flow_hooks_t& hooks = SystemFlowHooks();
        if (hooks.play_voice("post_quit", "se001")) {
          // Seconds become milliseconds, so 1.5 posts a wait of 1500; a time of zero or less posts
          // a wait of 0. Without a voice the whole block is skipped.
          const double seconds = hooks.voice_time();
          hooks.hide_window();
          // A plain wait: the hidden window cannot cut it short.
          hooks.post(kMsgWait, seconds > 0 ? static_cast<WPARAM>(seconds * 1000) : 0, 0);
        }
        mark_toplevel_interrupted();
        // Posted after the wait, so that the voice comes to its end before the window closes.
        hooks.post(kMsgCloseNow, 0, 0);
      });
  register_toplevel_menu(box);
  return true;
}

void AskWaitingQuit() {
  // Can be called repeatedly: it does nothing unless a quit is owed and no box is open, and
  // QuitAndNotify clears the flag.
  if (quit_waiting() && !is_messagebox_open()) QuitAndNotify();
}
