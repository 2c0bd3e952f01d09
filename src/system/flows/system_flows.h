// The player's system requests carried out: saving to a slot, loading a
// slot, a window command naming either, returning to the title and quitting.
// Each asks through a message box where it must, announces its steps through
// the scripts' system voices, and reports with a short notice.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/base/win_types.h"

// What a save or load hands its completion: 0 done, -1 the question was not
// answered "yes", else the slot layer's code (save 2, 4, 5; load 1, 3, 4).
enum SAVELOAD_RESULT : int32_t { SAVELOAD_DONE = 0, SAVELOAD_DECLINED = -1 };
using saveload_done_t = std::function<void(SAVELOAD_RESULT)>;

// ask < 0 never asks. A save's success notice shows for notice >= 0, a
// load's for notice >= 1; failure notices always show. `command` 0 derives
// the command from the slot. The reserved flags carry nothing.
void SaveAndNotify(int32_t slot, uint32_t command, bool system_menu, int32_t ask, int32_t notice,
                   bool reserved, const saveload_done_t& done);
void LoadAndNotify(int32_t slot, uint32_t command, bool system_menu, int32_t ask, int32_t notice,
                   bool reserved, const saveload_done_t& done, bool ignored = false);
// Whether a save to the slot has a game to write: the record it writes was
// built by a save point (none on the title, nor after returning to it).
bool HasGameToSave(int32_t slot);
// A save or load command id (40400 + slot, 40200 + slot): true when a load
// was started; a command naming no slot plays "se003".
bool SaveLoadByCommand(uint32_t command, int32_t ask, int32_t notice);
// Asks whether to return to the title; always true.
bool RestartAndNotify();
// Asks whether to quit; false (nothing done) while the question is open.
// While another question is open the quit question waits for its answer.
bool QuitAndNotify();
// A question was answered: the quit question that waited for it comes now
// (unless the answer opened another question).
void AskWaitingQuit();

// What the flows reach beyond the system layer; every member has a working
// default. Tests put doubles in.
struct system_flow_hooks_t {
  std::function<bool(const char* event, const char* fallback)> play_voice;  // PlaySystemVoice
  std::function<void(const char* name)> play_sound;                         // a system sound
  std::function<int32_t(uint32_t command)> save_game;                       // no question, forced
  std::function<int32_t(uint32_t command)> load_game;                       // no warning
  std::function<void()> restart_game;                                       // reset, then "restart"
  // Seconds left of the voices playing now.
  std::function<double()> voice_time;
  // Hides the window while the farewell voice plays (windowed mode only).
  std::function<void()> hide_window;
  std::function<void(UINT message, WPARAM wparam, LPARAM lparam)> post;
};
system_flow_hooks_t& SystemFlowHooks();
void ResetSystemFlowHooks();
